/*
 * Resolves colours in two steps: a token names a role, and a role has one colour for light and one
 * for dark. Several tokens can share a role, so a colour is edited once in the role table and
 * reaches each of them. Both tables are indexed directly by enum value, which means their rows
 * must stand in the order of the enums. For example, ploxenSidebarHover leads to subtleFill, which
 * on dark is white at 0.042, an alpha of about 11 out of 255.
 */
#include "ui/theme/ThemePalette.h"

namespace ploxen {

namespace {

// One row of the role table. The role member documents the row and is not consulted by color(),
// which relies on position alone.
struct PaletteRoleValues {
    PaletteRole role;
    QColor light;
    QColor dark;
};

QColor rgb(int red, int green, int blue)
{
    return QColor(red, green, blue);
}

// The translucent fills and borders use white on dark and black on light, so they shift whatever
// surface they lie on instead of replacing its colour.
QColor whiteAt(double opacity)
{
    return ThemePalette::withOpacity(QColor(255, 255, 255), opacity);
}

QColor blackAt(double opacity)
{
    return ThemePalette::withOpacity(QColor(0, 0, 0), opacity);
}

// Cells that name another role's colour use that role's values, so equal roles stay equal.
const std::array<PaletteRoleValues, 35>& paletteRoleValues()
{
    // Built on the first call and then shared. Initialisation of a local static is thread-safe,
    // and no QColor has to be constructed at program start.
    static const std::array<PaletteRoleValues, 35> values = [] {
        // The named colours below are those used by more than one cell. This one serves card,
        // neutral900 and deepSurface on light, so an edit here moves all three.
        const QColor lightCard = rgb(0xFB, 0xF7, 0xEE);
        const QColor lightRaised = rgb(0xE9, 0xE1, 0xD3);
        const QColor lightText = rgb(0x29, 0x25, 0x1F);
        const QColor lightTextMuted = rgb(0x70, 0x69, 0x5E);
        const QColor lightTextSecondary = rgb(0x81, 0x78, 0x6B);
        // Used for background and deepSurface. The sidebar row spells out the same 12 12 12
        // itself, so it does not follow a change made here.
        const QColor darkBackground = rgb(0x12, 0x12, 0x12);
        // Also the base of the dark overviewMutedText, which is this colour at 0.72 alpha;
        // changing it shifts both.
        const QColor darkTextMuted = rgb(0xAE, 0xAE, 0xAE);
        const QColor darkNeutral900 = rgb(0x16, 0x16, 0x16);
        // Insert a new role at the same position as in the PaletteRole enum and raise the size
        // here and in the return type. A row in the wrong place gives other roles the wrong
        // colours without a compile error, and a missing row leaves an invalid colour pair at the
        // end.
        return std::array<PaletteRoleValues, 35>{{
            {PaletteRole::background, rgb(0xF4, 0xEF, 0xE4), darkBackground},
            {PaletteRole::raisedBackground, lightRaised, rgb(0x1D, 0x1D, 0x1D)},
            {PaletteRole::card, lightCard, rgb(0x1A, 0x1A, 0x1A)},
            {PaletteRole::chrome, rgb(0xF1, 0xEA, 0xDD), rgb(0x13, 0x13, 0x13)},
            {PaletteRole::sidebar, rgb(0xEE, 0xE6, 0xD8), rgb(0x12, 0x12, 0x12)},
            {PaletteRole::homeMeeting, rgb(0xF7, 0xF2, 0xE9), rgb(0x14, 0x14, 0x14)},
            {PaletteRole::border, rgb(0xCF, 0xC4, 0xB3), rgb(0x34, 0x34, 0x34)},
            {PaletteRole::text, lightText, rgb(0xFA, 0xFA, 0xFA)},
            {PaletteRole::textMuted, lightTextMuted, darkTextMuted},
            {PaletteRole::textSecondary, lightTextSecondary, rgb(0x88, 0x88, 0x88)},
            {PaletteRole::accent, rgb(0x75, 0x57, 0xC7), rgb(0xA7, 0x8B, 0xFA)},
            {PaletteRole::green, rgb(0x26, 0x7A, 0x4A), rgb(0x4A, 0xDE, 0x80)},
            {PaletteRole::cyan, rgb(0x17, 0x74, 0x8A), rgb(0x22, 0xD3, 0xEE)},
            {PaletteRole::blue, rgb(0x25, 0x63, 0xEB), rgb(0x3B, 0x82, 0xF6)},
            {PaletteRole::red, rgb(0xC2, 0x41, 0x3B), rgb(0xEF, 0x44, 0x44)},
            {PaletteRole::yellow, rgb(0x9A, 0x67, 0x00), rgb(0xFE, 0xBC, 0x2E)},
            {PaletteRole::overviewBorder, rgb(0xBE, 0xB0, 0x9A), QColor(Qt::transparent)},
            {PaletteRole::overviewMutedText, rgb(0x58, 0x4F, 0x43), ThemePalette::withOpacity(darkTextMuted, 0.72)},
            {PaletteRole::overviewIconBackground, rgb(0xE8, 0xDE, 0xCC), darkNeutral900},
            {PaletteRole::neutral900, lightCard, darkNeutral900},
            {PaletteRole::neutral850, lightRaised, rgb(0x1D, 0x1D, 0x1D)},
            {PaletteRole::neutral800, rgb(0xDE, 0xD4, 0xC4), rgb(0x26, 0x26, 0x26)},
            {PaletteRole::neutral750, rgb(0xD3, 0xC7, 0xB5), rgb(0x2D, 0x2D, 0x2D)},
            {PaletteRole::neutral700, rgb(0xB7, 0xAB, 0x99), rgb(0x38, 0x38, 0x38)},
            {PaletteRole::neutral600, rgb(0x8C, 0x83, 0x75), rgb(0x72, 0x72, 0x72)},
            {PaletteRole::neutral500, lightTextSecondary, rgb(0x92, 0x92, 0x92)},
            {PaletteRole::neutral400, lightTextMuted, rgb(0xB0, 0xB0, 0xB0)},
            {PaletteRole::neutral300, rgb(0x3D, 0x38, 0x31), rgb(0xCA, 0xCA, 0xCA)},
            {PaletteRole::neutral200, lightText, rgb(0xE8, 0xE8, 0xE8)},
            {PaletteRole::deepSurface, lightCard, darkBackground},
            {PaletteRole::contrast, rgb(0, 0, 0), rgb(255, 255, 255)},
            {PaletteRole::subtleFill, blackAt(0.04), whiteAt(0.042)},
            {PaletteRole::activeFill, blackAt(0.075), whiteAt(0.065)},
            {PaletteRole::subtleBorder, blackAt(0.075), whiteAt(0.05)},
            {PaletteRole::strongBorder, blackAt(0.12), whiteAt(0.1)},
        }};
    }();
    return values;
}

// Row n must describe the token whose enum value is n, because roleOf() and nameOf() index by that
// value. The strings are what tokenNamed() matches, so renaming one changes what callers can look
// up by name.
constexpr std::array<ColorTokenInfo, 39> kColorTokens{{
    {ColorToken::ploxenBg, "ploxenBg", PaletteRole::background},
    {ColorToken::ploxenBgLight, "ploxenBgLight", PaletteRole::raisedBackground},
    {ColorToken::ploxenBorder, "ploxenBorder", PaletteRole::border},
    {ColorToken::ploxenText, "ploxenText", PaletteRole::text},
    {ColorToken::ploxenTextMuted, "ploxenTextMuted", PaletteRole::textMuted},
    {ColorToken::ploxenAccent, "ploxenAccent", PaletteRole::accent},
    {ColorToken::ploxenGreen, "ploxenGreen", PaletteRole::green},
    {ColorToken::ploxenCyan, "ploxenCyan", PaletteRole::cyan},
    {ColorToken::ploxenBg925, "ploxenBg925", PaletteRole::background},
    {ColorToken::ploxenBg850, "ploxenBg850", PaletteRole::card},
    {ColorToken::ploxenChromeBase, "ploxenChromeBase", PaletteRole::chrome},
    {ColorToken::ploxenPageBase, "ploxenPageBase", PaletteRole::background},
    {ColorToken::ploxenHomeMeetingBase, "ploxenHomeMeetingBase", PaletteRole::homeMeeting},
    {ColorToken::ploxenSidebarBase, "ploxenSidebarBase", PaletteRole::sidebar},
    {ColorToken::ploxenSidebarActive, "ploxenSidebarActive", PaletteRole::activeFill},
    {ColorToken::ploxenSidebarHover, "ploxenSidebarHover", PaletteRole::subtleFill},
    {ColorToken::ploxenBorder5, "ploxenBorder5", PaletteRole::subtleBorder},
    {ColorToken::ploxenBorder10, "ploxenBorder10", PaletteRole::strongBorder},
    {ColorToken::ploxenTextSecondary, "ploxenTextSecondary", PaletteRole::textSecondary},
    {ColorToken::ploxenBlue, "ploxenBlue", PaletteRole::blue},
    {ColorToken::ploxenRed, "ploxenRed", PaletteRole::red},
    {ColorToken::ploxenYellow, "ploxenYellow", PaletteRole::yellow},
    {ColorToken::ploxenOverviewBorder, "ploxenOverviewBorder", PaletteRole::overviewBorder},
    {ColorToken::ploxenOverviewMutedText, "ploxenOverviewMutedText", PaletteRole::overviewMutedText},
    {ColorToken::ploxenOverviewIconBackground, "ploxenOverviewIconBackground", PaletteRole::overviewIconBackground},
    {ColorToken::ploxenContrast, "ploxenContrast", PaletteRole::contrast},
    {ColorToken::neutral950, "neutral950", PaletteRole::background},
    {ColorToken::neutral925, "neutral925", PaletteRole::deepSurface},
    {ColorToken::neutral900, "neutral900", PaletteRole::neutral900},
    {ColorToken::neutral850, "neutral850", PaletteRole::neutral850},
    {ColorToken::neutral800, "neutral800", PaletteRole::neutral800},
    {ColorToken::neutral750, "neutral750", PaletteRole::neutral750},
    {ColorToken::neutral700, "neutral700", PaletteRole::neutral700},
    {ColorToken::neutral600, "neutral600", PaletteRole::neutral600},
    {ColorToken::neutral500, "neutral500", PaletteRole::neutral500},
    {ColorToken::neutral400, "neutral400", PaletteRole::neutral400},
    {ColorToken::neutral300, "neutral300", PaletteRole::neutral300},
    {ColorToken::neutral200, "neutral200", PaletteRole::neutral200},
    {ColorToken::trueBlack, "trueBlack", PaletteRole::deepSurface},
}};

}  // namespace

namespace ThemePalette {

const std::array<ColorTokenInfo, 39>& tokens()
{
    return kColorTokens;
}

// No range check: the token must be a real enumerator with a row in the table.
PaletteRole roleOf(ColorToken token)
{
    return kColorTokens[static_cast<std::size_t>(token)].role;
}

QString nameOf(ColorToken token)
{
    return QString::fromLatin1(kColorTokens[static_cast<std::size_t>(token)].name);
}

// A linear search that does not depend on row order. The match is exact and case-sensitive:
// "neutral900" is found, "Neutral900" is not.
std::optional<ColorToken> tokenNamed(const QString& name)
{
    for (const ColorTokenInfo& info : kColorTokens) {
        if (name == QLatin1String(info.name))
            return info.token;
    }
    return std::nullopt;
}

QColor color(PaletteRole role, Appearance appearance)
{
    // A reference into the static table, so nothing is copied until the chosen colour is returned.
    const PaletteRoleValues& values = paletteRoleValues()[static_cast<std::size_t>(role)];
    return appearance == Appearance::dark ? values.dark : values.light;
}

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

}  // namespace ThemePalette

}  // namespace ploxen

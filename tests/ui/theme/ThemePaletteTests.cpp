/*
 * Pins the palette's colours to a table written out by hand, then checks how tokens relate to each
 * other. One test walks the table, taking each row through the name lookups and through both
 * appearances; the others compare resolved colours among themselves. The tests change no shared
 * state, so their order does not matter. Adding a token to the palette calls for a row in the
 * table, because the two sizes are compared first.
 */
#include "ui/theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// One row of the table. Colours are written as 0xRRGGBB without an alpha byte, and opacity stands
// apart as a fraction from 0 to 1: ploxenSidebarActive is black at 0.075 when light and white at
// 0.065 when dark.
struct TokenCase {
    ColorToken token;
    const char* name;
    QRgb light;
    double lightAlpha;
    QRgb dark;
    double darkAlpha;
};

// Every token, as the palette defines it: light value, dark value (opacity 1 unless given).
const TokenCase kThemePaletteTokenCases[] = {
    {ColorToken::ploxenBg, "ploxenBg", 0xF4EFE4, 1, 0x121212, 1},
    {ColorToken::ploxenBgLight, "ploxenBgLight", 0xE9E1D3, 1, 0x1D1D1D, 1},
    {ColorToken::ploxenBorder, "ploxenBorder", 0xCFC4B3, 1, 0x343434, 1},
    {ColorToken::ploxenText, "ploxenText", 0x29251F, 1, 0xFAFAFA, 1},
    {ColorToken::ploxenTextMuted, "ploxenTextMuted", 0x70695E, 1, 0xAEAEAE, 1},
    {ColorToken::ploxenAccent, "ploxenAccent", 0x7557C7, 1, 0xA78BFA, 1},
    {ColorToken::ploxenGreen, "ploxenGreen", 0x267A4A, 1, 0x4ADE80, 1},
    {ColorToken::ploxenCyan, "ploxenCyan", 0x17748A, 1, 0x22D3EE, 1},
    {ColorToken::ploxenBg925, "ploxenBg925", 0xF4EFE4, 1, 0x121212, 1},
    {ColorToken::ploxenBg850, "ploxenBg850", 0xFBF7EE, 1, 0x1A1A1A, 1},
    {ColorToken::ploxenChromeBase, "ploxenChromeBase", 0xF1EADD, 1, 0x131313, 1},
    {ColorToken::ploxenPageBase, "ploxenPageBase", 0xF4EFE4, 1, 0x121212, 1},
    {ColorToken::ploxenHomeMeetingBase, "ploxenHomeMeetingBase", 0xF7F2E9, 1, 0x141414, 1},
    {ColorToken::ploxenSidebarBase, "ploxenSidebarBase", 0xEEE6D8, 1, 0x121212, 1},
    {ColorToken::ploxenSidebarActive, "ploxenSidebarActive", 0x000000, 0.075, 0xFFFFFF, 0.065},
    {ColorToken::ploxenSidebarHover, "ploxenSidebarHover", 0x000000, 0.04, 0xFFFFFF, 0.042},
    {ColorToken::ploxenBorder5, "ploxenBorder5", 0x000000, 0.075, 0xFFFFFF, 0.05},
    {ColorToken::ploxenBorder10, "ploxenBorder10", 0x000000, 0.12, 0xFFFFFF, 0.1},
    {ColorToken::ploxenTextSecondary, "ploxenTextSecondary", 0x81786B, 1, 0x888888, 1},
    {ColorToken::ploxenBlue, "ploxenBlue", 0x2563EB, 1, 0x3B82F6, 1},
    {ColorToken::ploxenRed, "ploxenRed", 0xC2413B, 1, 0xEF4444, 1},
    {ColorToken::ploxenYellow, "ploxenYellow", 0x9A6700, 1, 0xFEBC2E, 1},
    {ColorToken::ploxenOverviewBorder, "ploxenOverviewBorder", 0xBEB09A, 1, 0x000000, 0},
    {ColorToken::ploxenOverviewMutedText, "ploxenOverviewMutedText", 0x584F43, 1, 0xAEAEAE, 0.72},
    {ColorToken::ploxenOverviewIconBackground, "ploxenOverviewIconBackground", 0xE8DECC, 1, 0x161616, 1},
    {ColorToken::ploxenContrast, "ploxenContrast", 0x000000, 1, 0xFFFFFF, 1},
    {ColorToken::neutral950, "neutral950", 0xF4EFE4, 1, 0x121212, 1},
    {ColorToken::neutral925, "neutral925", 0xFBF7EE, 1, 0x121212, 1},
    {ColorToken::neutral900, "neutral900", 0xFBF7EE, 1, 0x161616, 1},
    {ColorToken::neutral850, "neutral850", 0xE9E1D3, 1, 0x1D1D1D, 1},
    {ColorToken::neutral800, "neutral800", 0xDED4C4, 1, 0x262626, 1},
    {ColorToken::neutral750, "neutral750", 0xD3C7B5, 1, 0x2D2D2D, 1},
    {ColorToken::neutral700, "neutral700", 0xB7AB99, 1, 0x383838, 1},
    {ColorToken::neutral600, "neutral600", 0x8C8375, 1, 0x727272, 1},
    {ColorToken::neutral500, "neutral500", 0x81786B, 1, 0x929292, 1},
    {ColorToken::neutral400, "neutral400", 0x70695E, 1, 0xB0B0B0, 1},
    {ColorToken::neutral300, "neutral300", 0x3D3831, 1, 0xCACACA, 1},
    {ColorToken::neutral200, "neutral200", 0x29251F, 1, 0xE8E8E8, 1},
    {ColorToken::trueBlack, "trueBlack", 0xFBF7EE, 1, 0x121212, 1},
};

// Compares colour and opacity separately, so a failure tells which of them is off; `what` names
// the appearance in the message.
void expectColour(const QColor& actual, QRgb rgb, double alpha, const char* what)
{
    // A fully transparent colour's components do not matter: only that it draws nothing.
    if (alpha > 0) {
        // QColor::rgb() fills the top byte with 0xFF, which the table's values lack: 0xFFF4EFE4
        // masked becomes 0xF4EFE4.
        EXPECT_EQ(actual.rgb() & 0xFFFFFF, rgb) << what << " got " << actual.name().toStdString();
    }
    // Allows half a step of an 8-bit channel, about 0.002, for an opacity that was rounded to one.
    // 0.075 becomes 19 of 255, or 0.0745, and passes.
    EXPECT_NEAR(actual.alphaF(), alpha, 0.5 / 255) << what;
}

TEST(ThemePalette, EveryTokenResolvesToItsLightAndDarkValue)
{
    // Stops here when a token was added or removed without its row, since the loop below sees only
    // the tokens that have one.
    ASSERT_EQ(std::size(kThemePaletteTokenCases), ThemePalette::tokens().size());
    for (const TokenCase& c : kThemePaletteTokenCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ThemePalette::nameOf(c.token), QString::fromLatin1(c.name));
        // The lookup returns an optional; an unknown name gives an empty one, which compares
        // unequal to the token and fails the check without being dereferenced.
        EXPECT_EQ(ThemePalette::tokenNamed(QString::fromLatin1(c.name)), c.token);
        expectColour(ThemePalette::resolve(c.token, Appearance::light), c.light, c.lightAlpha, "light");
        expectColour(ThemePalette::resolve(c.token, Appearance::dark), c.dark, c.darkAlpha, "dark");
    }
}

TEST(ThemePalette, TokensThatShareARoleAreOneColour)
{
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        const QColor bg = ThemePalette::resolve(ColorToken::ploxenBg, appearance);
        for (ColorToken same : {ColorToken::ploxenBg925, ColorToken::ploxenPageBase, ColorToken::neutral950})
            EXPECT_EQ(ThemePalette::resolve(same, appearance), bg);
        // Compares roles, not just colours: neutral900 shares their light value 0xFBF7EE but is
        // 0x161616 when dark, so matching in one appearance is not enough to share a role.
        EXPECT_EQ(ThemePalette::roleOf(ColorToken::neutral925), ThemePalette::roleOf(ColorToken::trueBlack));
    }
    // "trueBlack" is not black: the near-white card colour when light.
    EXPECT_NE(ThemePalette::resolve(ColorToken::trueBlack, Appearance::light).lightness(), 0);
    // A name the palette does not know yields no token rather than some default colour.
    EXPECT_FALSE(ThemePalette::tokenNamed(QStringLiteral("ploxenPurple")).has_value());
}

// Guards the order of the scale, which the exact values in the table do not express: each listed
// step lies at least as far from the background as the one before it.
TEST(ThemePalette, NeutralScaleRunsFromBackgroundToTextInBothAppearances)
{
    const ColorToken scale[] = {ColorToken::neutral950, ColorToken::neutral850, ColorToken::neutral800,
                                ColorToken::neutral750, ColorToken::neutral700, ColorToken::neutral600,
                                ColorToken::neutral300, ColorToken::neutral200};
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        const QColor background = ThemePalette::resolve(ColorToken::ploxenBg, appearance);
        const QColor text = ThemePalette::resolve(ColorToken::ploxenText, appearance);
        // Lies below every possible distance, so the first token, which is the background colour
        // itself at distance 0, passes.
        int previousDistance = -1;
        for (ColorToken token : scale) {
            // The absolute difference lets one loop serve both directions, as the scale darkens
            // when light and brightens when dark. For neutral850 then neutral800 it gives 14 then
            // 27 when light (222 and 209 against 236), and 11 then 20 when dark (29 and 38 against
            // 18).
            const int distance = std::abs(ThemePalette::resolve(token, appearance).lightness() - background.lightness());
            EXPECT_GE(distance, previousDistance) << ThemePalette::nameOf(token).toStdString();
            previousDistance = distance;
        }
        // The far end has to land near the text colour. When light the two are equal; when dark
        // they are 232 and 250, a gap of 18 that leaves little room under the limit.
        EXPECT_LT(std::abs(ThemePalette::resolve(ColorToken::neutral200, appearance).lightness() - text.lightness()), 20);
    }
}

}  // namespace
}  // namespace ploxen

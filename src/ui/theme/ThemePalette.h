#pragma once

// The colour vocabulary of every window and panel: palette roles with one value for the light and
// one for the dark appearance, and the 39 colour tokens that name them. Views never use literal
// colours for theme surfaces and text; they ask for a token, which resolves to the value of the
// appearance in force when it is drawn (see Theme).

#include <QColor>
#include <QString>

#include <array>
#include <optional>

namespace ploxen {

enum class Appearance { light, dark };

// The palette roles. Several tokens share one role and are then the same colour.
enum class PaletteRole {
    background,
    raisedBackground,
    card,
    chrome,
    sidebar,
    homeMeeting,
    border,
    text,
    textMuted,
    textSecondary,
    accent,
    green,
    cyan,
    blue,
    red,
    yellow,
    overviewBorder,
    overviewMutedText,
    overviewIconBackground,
    neutral900,
    neutral850,
    neutral800,
    neutral750,
    neutral700,
    neutral600,
    neutral500,
    neutral400,
    neutral300,
    neutral200,
    // Roles that exist only as light/dark pairs.
    deepSurface,
    contrast,
    subtleFill,
    activeFill,
    subtleBorder,
    strongBorder,
};

enum class ColorToken {
    ploxenBg,
    ploxenBgLight,
    ploxenBorder,
    ploxenText,
    ploxenTextMuted,
    ploxenAccent,
    ploxenGreen,
    ploxenCyan,
    ploxenBg925,
    ploxenBg850,
    ploxenChromeBase,
    ploxenPageBase,
    ploxenHomeMeetingBase,
    ploxenSidebarBase,
    ploxenSidebarActive,
    ploxenSidebarHover,
    ploxenBorder5,
    ploxenBorder10,
    ploxenTextSecondary,
    ploxenBlue,
    ploxenRed,
    ploxenYellow,
    ploxenOverviewBorder,
    ploxenOverviewMutedText,
    ploxenOverviewIconBackground,
    ploxenContrast,
    neutral950,
    neutral925,
    neutral900,
    neutral850,
    neutral800,
    neutral750,
    neutral700,
    neutral600,
    neutral500,
    neutral400,
    neutral300,
    neutral200,
    trueBlack,
};

struct ColorTokenInfo {
    ColorToken token;
    const char* name;  // as views spell it, e.g. "ploxenBg"
    PaletteRole role;
};

namespace ThemePalette {

// Every token in declaration order.
const std::array<ColorTokenInfo, 39>& tokens();
PaletteRole roleOf(ColorToken token);
QString nameOf(ColorToken token);
std::optional<ColorToken> tokenNamed(const QString& name);

// The fixed colour of a role in one appearance.
QColor color(PaletteRole role, Appearance appearance);
// The value a token shows in one appearance.
inline QColor resolve(ColorToken token, Appearance appearance) { return color(roleOf(token), appearance); }

// A colour with its alpha replaced.
QColor withOpacity(QColor color, double opacity);

}  // namespace ThemePalette

}  // namespace ploxen

#pragma once

// The application's own light or dark look, chosen with one light-mode switch and independent of
// the desktop's setting once applied. The settings shell binds its switch to the preference under
// `lightModeStorageKey` (standard defaults, not a per-account suite) and calls `apply` with the
// stored value when it is shown and with every new value; applying is what makes every colour
// token resolve to its light or dark value in every window.

#include "ui/theme/ThemePalette.h"

#include <QString>

namespace ploxen {

class Theme;
class UserDefaults;

namespace PloxenAppearance {

inline const QString lightModeStorageKey = QStringLiteral("ploxenLightModeEnabled");
inline constexpr bool defaultLightModeEnabled = false;

enum class ColorScheme { light, dark };

// Light for true, dark for false; there is no third value that follows the desktop.
ColorScheme colorScheme(bool lightModeEnabled);
Appearance appearance(bool lightModeEnabled);
// The appearance's name as log lines and QML print it: "light" or "dark".
QString appearanceName(bool lightModeEnabled);
// Imposes the look on the whole application (main thread). Applying the look in force changes
// nothing.
void apply(bool lightModeEnabled, Theme& theme);
void apply(bool lightModeEnabled);
// The stored switch, or the default when nothing (or a value of another type) is stored.
bool storedLightModeEnabled(const UserDefaults& defaults);

}  // namespace PloxenAppearance

}  // namespace ploxen

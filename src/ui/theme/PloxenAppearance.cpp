/*
 * Maps one light-mode flag to a scheme, an appearance or a name, and holds no state: reading the
 * stored flag does not apply it, so a caller passes the result on to `apply`.
 */
#include "ui/theme/PloxenAppearance.h"

#include "platform/UserDefaults.h"
#include "ui/theme/Theme.h"

namespace ploxen::PloxenAppearance {

ColorScheme colorScheme(bool lightModeEnabled)
{
    return lightModeEnabled ? ColorScheme::light : ColorScheme::dark;
}

Appearance appearance(bool lightModeEnabled)
{
    return lightModeEnabled ? Appearance::light : Appearance::dark;
}

QString appearanceName(bool lightModeEnabled)
{
    return lightModeEnabled ? QStringLiteral("light") : QStringLiteral("dark");
}

void apply(bool lightModeEnabled, Theme& theme)
{
    theme.setAppearance(appearance(lightModeEnabled));
}

void apply(bool lightModeEnabled)
{
    // The same object the QML engines get as their `Theme` singleton, so their views follow.
    apply(lightModeEnabled, Theme::shared());
}

bool storedLightModeEnabled(const UserDefaults& defaults)
{
    // Nothing stored gives false, which `appearance` turns into dark.
    return defaults.boolValue(lightModeStorageKey).value_or(defaultLightModeEnabled);
}

}  // namespace ploxen::PloxenAppearance

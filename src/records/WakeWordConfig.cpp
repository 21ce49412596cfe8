/*
 * Supplies the default wake and stop phrases and brings a sensitivity into its allowed range.
 */
#include "records/WakeWordConfig.h"

#include <algorithm>
#include <cmath>

namespace ploxen {

QStringList WakeWordConfig::defaultWakePhrases()
{
    return {QStringLiteral("ploxen"), QStringLiteral("hey ploxen")};
}

QStringList WakeWordConfig::defaultStopPhrases()
{
    // The former name's stop phrases stay: users who learnt them still say them.
    return {QStringLiteral("stop ploxen"), QStringLiteral("cancel"), QStringLiteral("cancel ploxen"), QStringLiteral("never mind"),
            QStringLiteral("stop tuskel"), QStringLiteral("cancel tuskel")};
}

WakeWordConfig WakeWordConfig::clamped() const
{
    WakeWordConfig out = *this;
    // The finite test comes first because std::clamp hands a NaN back unchanged. Infinities take
    // the default 0.65 too, not the nearest bound; 0.1 becomes 0.3 and 1.0 becomes 0.95.
    out.sensitivity = std::isfinite(sensitivity) ? std::clamp(sensitivity, kMinimumSensitivity, kMaximumSensitivity)
                                                 : WakeWordConfig{}.sensitivity;
    return out;
}

}  // namespace ploxen

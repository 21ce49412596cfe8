#include "records/WakeWordConfig.h"

#include <algorithm>
#include <cmath>

namespace ploxen {

QStringList WakeWordConfig::defaultWakePhrases()
{
    return {QStringLiteral("tuskel"), QStringLiteral("hey tuskel")};
}

QStringList WakeWordConfig::defaultStopPhrases()
{
    return {QStringLiteral("stop tuskel"), QStringLiteral("cancel"), QStringLiteral("cancel tuskel"),
            QStringLiteral("never mind")};
}

WakeWordConfig WakeWordConfig::clamped() const
{
    WakeWordConfig out = *this;
    out.sensitivity = std::isfinite(sensitivity) ? std::clamp(sensitivity, kMinimumSensitivity, kMaximumSensitivity)
                                                 : WakeWordConfig{}.sensitivity;
    return out;
}

}  // namespace ploxen

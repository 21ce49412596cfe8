/*
 * Turns a recognizer status into display text, an optional progress fraction and a preparing test,
 * each chosen by its kind alone.
 */
#include "speech/STTProviderStatus.h"

#include <cmath>

namespace ploxen {

namespace {

// Cuts the fraction down to a whole percent instead of rounding, so 0.999 gives "99" and 100
// appears only once the work is complete.
QString wholePercent(double progress)
{
    // NaN and infinity have no integer value, and converting them would be undefined behaviour.
    if (!std::isfinite(progress))
        return QStringLiteral("0");
    return QString::number(static_cast<long long>(std::trunc(progress * 100.0)));
}

}  // namespace

std::optional<double> STTProviderStatus::progressValue() const
{
    switch (kind_) {
    case Kind::loading:
    case Kind::initializing:
    case Kind::downloading: return progress_;
    default: return std::nullopt;
    }
}

QString STTProviderStatus::displayText() const
{
    switch (kind_) {
    case Kind::loading: return QStringLiteral("Loading ") + wholePercent(progress_) + QLatin1Char('%');
    case Kind::initializing: return QStringLiteral("Initializing ") + wholePercent(progress_) + QLatin1Char('%');
    case Kind::downloading: return QStringLiteral("Downloading ") + wholePercent(progress_) + QLatin1Char('%');
    case Kind::unavailable: return QStringLiteral("Unavailable: ") + text_;
    case Kind::error: return QStringLiteral("Error: ") + text_;
    case Kind::ready: return QStringLiteral("Ready");
    case Kind::cached: return QStringLiteral("Cached");
    case Kind::notInstalled: return QStringLiteral("Not installed");
    }
    return {};
}

bool STTProviderStatus::isPreparing() const
{
    // `cached` counts as preparing but has no fraction, so a caller must still test
    // `progressValue()`.
    return kind_ == Kind::loading || kind_ == Kind::initializing || kind_ == Kind::downloading || kind_ == Kind::cached;
}

}  // namespace ploxen

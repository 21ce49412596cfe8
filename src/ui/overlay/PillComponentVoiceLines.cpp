/*
 * Turns a scale, a microphone level, base heights and a time into the bar heights of one row.
 * `heights` unpacks the list QML passes and calls `barHeights`, which has `items` attach the
 * shared inputs to each bar and `barHeight` work out each bar by itself. Nothing is kept between
 * calls, so the row moves only when the caller passes a new time or level.
 */
#include "ui/overlay/PillComponentVoiceLines.h"

#include "platform/Date.h"

#include <algorithm>
#include <cmath>

namespace ploxen {

namespace VoiceLines {

double displayLevel(double level)
{
    return isAnimating(level) ? level : silentDisplayLevel;
}

// NaN compares false here, so `displayLevel` turns an unreadable level into the silent one.
bool isAnimating(double level)
{
    return level >= animationThreshold;
}

QList<VoiceLineItem> items(double scale, double level, const QList<double>& lineHeights, double time)
{
    QList<VoiceLineItem> row;
    row.reserve(lineHeights.size());
    const int count = int(lineHeights.size());
    for (int i = 0; i < count; ++i)
        row.append(VoiceLineItem{i, lineHeights[i] * scale, 20 * scale, displayLevel(level), time, scale, count});
    return row;
}

double barHeight(const VoiceLineItem& item)
{
    const double i = item.index;
    const double n = item.barCount;
    const double s = item.scale;
    const double t = item.time;
    // std::clamp would let NaN through into the height, so it becomes 0 first.
    const double clamped = std::clamp(std::isnan(item.level) ? 0.0 : item.level, 0.0, 1.0);
    const double energy = std::min(0.92 * std::pow(clamped, 0.9), 0.9);
    // 1 for the middle bar, less towards the ends: of seven bars, index 3 gives 1 and index 0
    // gives 1 - 3 / 3.5, about 0.14.
    const double centre = 1 - std::abs(i - (n - 1) / 2) / (n / 2);
    const double low = energy * (0.07 * centre + 0.25) + 0.08;
    const double span = (0.02 * centre + 0.07) + energy * (0.1 * centre + 0.28);
    const double w1 = std::sin(0.85 * i + t * (0.16 * i + 5.3));
    const double w2 = std::sin(1.44 * i + t * (0.21 * i + 9.7));
    const double w3 = std::sin(3.4 * t - 0.58 * i);
    const double w4 = std::sin(2.07 * i + 14.2 * t);
    // The four weights add up to 1, so the weighted sum stays within -1 and 1, and `mix` within 0
    // and 1.
    const double mix = ((0.4 * w1 + 0.24 * w2) + 0.22 * w3 + 0.14 * w4 + 1) * 0.5;
    const double activity = std::min(low + span * mix, 0.96);
    // A zero maximum (scale 0) would divide by zero: such a bar has no share of its own.
    const double share = item.maxHeight > 0 ? item.baseHeight / item.maxHeight : 0;
    const double shape = share < 0.18 ? 0.18 : std::min(share, 0.96);
    // Keeps a bar visible in the troughs: at scale 1, a base height of 12 never falls below 0.94 ×
    // 5.28, about 4.96.
    const double floor = std::max(2 * s, 0.44 * item.baseHeight) * 0.94;
    return std::max(floor, item.maxHeight * std::min(0.24 * shape + 0.76 * activity, 0.99));
}

QList<double> barHeights(double scale, double level, const QList<double>& lineHeights, double time)
{
    QList<double> heights;
    for (const VoiceLineItem& item : items(scale, level, lineHeights, time))
        heights.append(barHeight(item));
    return heights;
}

}  // namespace VoiceLines

QVariantList VoiceLinesGeometry::componentLineHeights() const
{
    QVariantList list;
    for (double height : VoiceLines::componentLineHeights)
        list.append(height);
    return list;
}

QVariantList VoiceLinesGeometry::heights(double scale, double level, const QVariantList& lineHeights,
                                         double time) const
{
    // A value that cannot convert becomes 0 and still gets a bar, so positions match the input
    // list.
    QList<double> bases;
    for (const QVariant& value : lineHeights)
        bases.append(value.toDouble());
    QVariantList result;
    for (double height : VoiceLines::barHeights(scale, level, bases, time))
        result.append(height);
    return result;
}

double VoiceLinesGeometry::referenceSeconds(double unixMilliseconds) const
{
    return Date::fromUnixSeconds(unixMilliseconds / 1000.0).secondsSinceReferenceDate();
}

}  // namespace ploxen

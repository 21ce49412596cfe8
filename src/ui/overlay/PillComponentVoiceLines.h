#pragma once

// The small bar row inside the component pill: bar heights that breathe with the microphone level
// and four sine waves of the time. A pure function of its inputs, so two rows given the same
// inputs at the same moment draw identical bars.

#include <QList>
#include <QObject>
#include <QVariantList>

namespace ploxen {

namespace VoiceLines {

// Below this level the row is drawn at `silentDisplayLevel` and not redrawn periodically.
inline constexpr double animationThreshold = 0.03;
inline constexpr double silentDisplayLevel = 0.06;
// At most this many redraws a second while animating.
inline constexpr double maxFramesPerSecond = 24;
// The component pill's seven base heights, tallest in the middle.
inline const QList<double> componentLineHeights{12, 18, 14, 22, 16, 14, 12};

struct VoiceLineItem {
    int index = 0;
    double baseHeight = 0;
    double maxHeight = 0;
    double level = 0;
    double time = 0;  // seconds since 1 January 2001 UTC
    double scale = 1;
    int barCount = 0;
};

// The level the bars are drawn with: `level` from the threshold up, the silent level below it.
double displayLevel(double level);
// Whether the row is redrawn periodically at this level.
bool isAnimating(double level);

// The bars of a row for the given inputs at time `time`.
QList<VoiceLineItem> items(double scale, double level, const QList<double>& lineHeights, double time);
double barHeight(const VoiceLineItem& item);
// One height per entry of `lineHeights`.
QList<double> barHeights(double scale, double level, const QList<double>& lineHeights, double time);

// Lengths of the row that do not depend on the level.
inline double rowHeight(double scale) { return 20 * scale; }
inline double barWidth(double scale) { return 3 * scale; }
inline double barSpacing(double scale) { return 3 * scale; }
inline double barCornerRadius(double scale) { return 1.5 * scale; }

}  // namespace VoiceLines

// The row's geometry for QML, which has no other way to reach the functions above.
class VoiceLinesGeometry final : public QObject {
    Q_OBJECT
    Q_PROPERTY(double animationThreshold READ animationThreshold CONSTANT)
    Q_PROPERTY(double frameInterval READ frameInterval CONSTANT)
    Q_PROPERTY(QVariantList componentLineHeights READ componentLineHeights CONSTANT)
public:
    using QObject::QObject;

    double animationThreshold() const { return VoiceLines::animationThreshold; }
    // Milliseconds between redraws.
    double frameInterval() const { return 1000.0 / VoiceLines::maxFramesPerSecond; }
    QVariantList componentLineHeights() const;

    Q_INVOKABLE QVariantList heights(double scale, double level, const QVariantList& lineHeights, double time) const;
    // Seconds since 1 January 2001 UTC of a JavaScript time in milliseconds since 1970.
    Q_INVOKABLE double referenceSeconds(double unixMilliseconds) const;
};

}  // namespace ploxen

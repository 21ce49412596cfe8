#pragma once

// The lifetime numbers of the home page and the assistant: the effective dictated-word count with
// its compact and exact renderings, and the estimate of time saved by dictating instead of typing.
// Pure calculations over their arguments; they read no store state.

#include "records/HistoryEntry.h"

#include <QList>
#include <QLocale>
#include <QString>

namespace ploxen {

struct LifetimeDictationMetrics {
    qint64 totalWords = 0;
    QString compactWords {};  // e.g. "1.2K"
    QString exactWords {};    // e.g. "12,345" in the locale's grouping
    qint64 sessionCount = 0;

    friend bool operator==(const LifetimeDictationMetrics&, const LifetimeDictationMetrics&) = default;
};

struct LifetimeTimeSavedMetrics {
    qint64 totalWords = 0;
    qint64 savedMinutes = 0;
    QString savedText {};          // e.g. "2h 5m"
    QString exactSavedMinutes {};  // savedMinutes in the locale's grouping
    qint64 dictationMinutes = 0;
    qint64 typingMinutes = 0;

    friend bool operator==(const LifetimeTimeSavedMetrics&, const LifetimeTimeSavedMetrics&) = default;
};

class LifetimeMetrics {
public:
    static constexpr double kDefaultTypingSpeedWPM = 45;
    static constexpr double kDefaultFallbackDictationWPM = 150;

    // The largest of 0 and the three totals; they are never added together.
    static qint64 effectiveLifetimeDictatedWordCount(qint64 localTotalWords, qint64 syncedTotalWords,
                                                     qint64 syncedCloudWords);

    static LifetimeDictationMetrics lifetimeDictationMetrics(qint64 localTotalWords, qint64 syncedTotalWords,
                                                             qint64 syncedCloudWords, qint64 sessionCount,
                                                             const QLocale& locale = QLocale());

    // "999", "1.3K", "999.9K", "1.0M", "2.3M": one decimal and a full stop whatever the locale; a
    // count that rounds to 1000.0K reads 1.0M. Negative counts show as 0.
    static QString formattedCompactMetricCount(qint64 count);
    // Decimal style with the locale's grouping; plain digits when the formatter gives nothing.
    static QString formattedExactMetricCount(qint64 count, const QLocale& locale = QLocale());
    // "45m", "1h 0m", "25h 0m": no day unit; negative minutes show as 0m.
    static QString formattedMinutesMetric(qint64 minutes);

    // Every entry passed counts (the caller chooses them): its recorded seconds, else its words at
    // the dictation speed but at least 4 s, else 4 s.
    static LifetimeTimeSavedMetrics lifetimeTimeSavedMetrics(qint64 localTotalWords, qint64 syncedTotalWords,
                                                             qint64 syncedCloudWords,
                                                             const QList<HistoryEntry>& historyEntries,
                                                             double typingSpeedWPM = kDefaultTypingSpeedWPM,
                                                             double fallbackDictationWPM = kDefaultFallbackDictationWPM,
                                                             const QLocale& locale = QLocale());

    // Minutes as a whole number: halves away from zero; NaN and anything below 0 give 0, values
    // beyond the integer range the largest integer.
    static qint64 roundedMinutes(double minutes);
};

}  // namespace ploxen

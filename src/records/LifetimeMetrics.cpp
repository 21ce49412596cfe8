#include "records/LifetimeMetrics.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace ploxen {

namespace {

constexpr double kMinimumDictationWPM = 60;
constexpr double kMinimumTypingWPM = 1;
constexpr double kMinimumSecondsPerEntry = 4;

// Speeds clamped from below; NaN counts as the minimum (std::max would pass NaN through).
double atLeast(double value, double minimum)
{
    return std::isnan(value) ? minimum : std::max(value, minimum);
}

}  // namespace

qint64 LifetimeMetrics::effectiveLifetimeDictatedWordCount(qint64 localTotalWords, qint64 syncedTotalWords,
                                                           qint64 syncedCloudWords)
{
    return std::max({qint64(0), localTotalWords, syncedTotalWords, syncedCloudWords});
}

LifetimeDictationMetrics LifetimeMetrics::lifetimeDictationMetrics(qint64 localTotalWords, qint64 syncedTotalWords,
                                                                   qint64 syncedCloudWords, qint64 sessionCount,
                                                                   const QLocale& locale)
{
    const qint64 total = effectiveLifetimeDictatedWordCount(localTotalWords, syncedTotalWords, syncedCloudWords);
    return {
        .totalWords = total,
        .compactWords = formattedCompactMetricCount(total),
        .exactWords = formattedExactMetricCount(total, locale),
        .sessionCount = std::max(sessionCount, qint64(0)),
    };
}

QString LifetimeMetrics::formattedCompactMetricCount(qint64 count)
{
    const qint64 n = std::max(count, qint64(0));
    // QString::asprintf formats in the C locale, so the decimal separator is always a full stop.
    if (n >= 1'000'000)
        return QString::asprintf("%.1fM", static_cast<double>(n) / 1'000'000.0);
    if (n >= 1'000) {
        const QString thousands = QString::asprintf("%.1fK", static_cast<double>(n) / 1'000.0);
        // 999,950 and up round to a thousand thousands: that is a million.
        if (thousands.startsWith(QLatin1String("1000.")))
            return QString::asprintf("%.1fM", static_cast<double>(n) / 1'000'000.0);
        return thousands;
    }
    return QString::number(n);
}

QString LifetimeMetrics::formattedExactMetricCount(qint64 count, const QLocale& locale)
{
    const qint64 n = std::max(count, qint64(0));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    if (U_SUCCESS(status)) {
        std::unique_ptr<icu::NumberFormat> formatter(icu::NumberFormat::createInstance(icuLocale, UNUM_DECIMAL, status));
        if (U_SUCCESS(status) && formatter) {
            icu::UnicodeString formatted;
            formatter->format(static_cast<int64_t>(n), formatted);
            if (!formatted.isEmpty())
                return QString(reinterpret_cast<const QChar*>(formatted.getBuffer()), formatted.length());
        }
    }
    return QString::number(n);
}

QString LifetimeMetrics::formattedMinutesMetric(qint64 minutes)
{
    if (minutes < 60)
        return QString::number(std::max(minutes, qint64(0))) + QLatin1Char('m');
    return QString::number(minutes / 60) + QStringLiteral("h ") + QString::number(minutes % 60) + QLatin1Char('m');
}

LifetimeTimeSavedMetrics LifetimeMetrics::lifetimeTimeSavedMetrics(qint64 localTotalWords, qint64 syncedTotalWords,
                                                                   qint64 syncedCloudWords,
                                                                   const QList<HistoryEntry>& historyEntries,
                                                                   double typingSpeedWPM, double fallbackDictationWPM,
                                                                   const QLocale& locale)
{
    const qint64 total = effectiveLifetimeDictatedWordCount(localTotalWords, syncedTotalWords, syncedCloudWords);
    const double dictationWPM = atLeast(fallbackDictationWPM, kMinimumDictationWPM);

    double dictationSeconds = 0;
    for (const HistoryEntry& entry : historyEntries) {
        if (entry.recordingDurationSeconds > 0) {
            dictationSeconds += entry.recordingDurationSeconds;
            continue;
        }
        const qint64 words = entry.originalWordCount();
        if (words > 0)
            dictationSeconds += std::max(kMinimumSecondsPerEntry, static_cast<double>(words) / dictationWPM * 60.0);
        else
            dictationSeconds += kMinimumSecondsPerEntry;
    }
    double dictationMinutes = dictationSeconds / 60.0;
    if (std::isnan(dictationMinutes) || dictationMinutes < 0)
        dictationMinutes = 0;
    const double typingMinutes = static_cast<double>(total) / atLeast(typingSpeedWPM, kMinimumTypingWPM);

    const qint64 saved = roundedMinutes(typingMinutes - dictationMinutes);
    return {
        .totalWords = total,
        .savedMinutes = saved,
        .savedText = formattedMinutesMetric(saved),
        .exactSavedMinutes = formattedExactMetricCount(saved, locale),
        .dictationMinutes = roundedMinutes(dictationMinutes),
        .typingMinutes = roundedMinutes(typingMinutes),
    };
}

qint64 LifetimeMetrics::roundedMinutes(double minutes)
{
    const double rounded = std::round(minutes);
    if (std::isnan(rounded) || rounded <= 0)
        return 0;
    // 2^63 is exactly representable; anything at or above it would overflow the conversion.
    if (rounded >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(rounded);
}

}  // namespace ploxen

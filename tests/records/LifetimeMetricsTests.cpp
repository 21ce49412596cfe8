/*
 * Checks the figures LifetimeMetrics shows for dictation: word totals, their compact and exact
 * texts, and the minutes saved against typing. Word counts go in as three totals, while dictation
 * time is built from history entries that the small helpers produce. Saved minutes are typing time
 * less dictation time. Expected texts are compared literally, so a locale is passed in where digit
 * grouping matters.
 */
#include "records/LifetimeMetrics.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ploxen;

namespace {

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);
constexpr qint64 kLifetimeMetricsMax = std::numeric_limits<qint64>::max();

// The default text suits tests that care only about the duration. A duration of 0 or less makes
// the metrics estimate the time from the text instead.
HistoryEntry withDuration(double seconds, const QString& text = QStringLiteral("word"))
{
    return HistoryEntry::make({.text = text, .recordingDurationSeconds = seconds});
}

QList<HistoryEntry> repeated(const HistoryEntry& entry, int times)
{
    return QList<HistoryEntry>(times, entry);
}

// Joins single-letter words with one space, so words(10) holds ten words and words(0) is an empty
// string.
QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("w");
    return list.join(QLatin1Char(' '));
}

}  // namespace

TEST(LifetimeMetrics, EffectiveCountIsTheLargestTotalNeverTheSum)
{
    EXPECT_EQ(LifetimeMetrics::effectiveLifetimeDictatedWordCount(-5, -3, -1), 0);
    EXPECT_EQ(LifetimeMetrics::effectiveLifetimeDictatedWordCount(100, 250, 40), 250);
    EXPECT_EQ(LifetimeMetrics::effectiveLifetimeDictatedWordCount(10, 5, 300), 300);
}

TEST(LifetimeMetrics, CompactCountsUseThresholdsBeforeRounding)
{
    // The switch to M comes at 999,950, not at a million: 999.95K would round to 1000.0K at one
    // decimal, while 999,949 still gives 999.9K. Negative counts show as 0.
    const struct {
        qint64 n;
        const char* text;
    } cases[] = {
        {-7, "0"}, {0, "0"}, {999, "999"}, {1'000, "1.0K"}, {1'260, "1.3K"}, {999'949, "999.9K"},
        {999'950, "1.0M"}, {999'999, "1.0M"}, {1'000'000, "1.0M"}, {2'340'000, "2.3M"}, {kLifetimeMetricsMax, "9223372036854.8M"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LifetimeMetrics::formattedCompactMetricCount(c.n), QString::fromUtf8(c.text)) << c.n;
}

TEST(LifetimeMetrics, CompactCountsIgnoreTheProcessLocale)
{
    // A default-constructed QLocale copies the current default, so it must be taken before the
    // change to restore it afterwards. Formatting with the German default would write 1,3K.
    const QLocale previous;
    QLocale::setDefault(kGerman);
    EXPECT_EQ(LifetimeMetrics::formattedCompactMetricCount(1'260), QStringLiteral("1.3K"));
    QLocale::setDefault(previous);
}

TEST(LifetimeMetrics, ExactCountsUseTheLocalesGrouping)
{
    EXPECT_EQ(LifetimeMetrics::formattedExactMetricCount(12'345, kEnglish), QStringLiteral("12,345"));
    EXPECT_EQ(LifetimeMetrics::formattedExactMetricCount(12'345, kGerman), QStringLiteral("12.345"));
    EXPECT_EQ(LifetimeMetrics::formattedExactMetricCount(999, kEnglish), QStringLiteral("999"));
    EXPECT_EQ(LifetimeMetrics::formattedExactMetricCount(-4, kEnglish), QStringLiteral("0"));
}

TEST(LifetimeMetrics, MinutesShowHoursWithoutDays)
{
    // 1,500 minutes are 25 times 60, so the hours run past 24. From 60 minutes on, the minute part
    // is written even when it is 0.
    const struct {
        qint64 minutes;
        const char* text;
    } cases[] = {{-3, "0m"}, {0, "0m"}, {45, "45m"}, {59, "59m"}, {60, "1h 0m"}, {125, "2h 5m"}, {1'500, "25h 0m"}};
    for (const auto& c : cases)
        EXPECT_EQ(LifetimeMetrics::formattedMinutesMetric(c.minutes), QString::fromUtf8(c.text)) << c.minutes;
}

TEST(LifetimeMetrics, DictationMetricsClampTheSessionCount)
{
    const LifetimeDictationMetrics expected{.totalWords = 1'260, .compactWords = "1.3K", .exactWords = "1,260", .sessionCount = 0};
    EXPECT_EQ(LifetimeMetrics::lifetimeDictationMetrics(1'260, 50, 0, -2, kEnglish), expected);
    EXPECT_EQ(LifetimeMetrics::lifetimeDictationMetrics(0, 0, 0, 7, kEnglish).sessionCount, 7);
}

TEST(LifetimeMetrics, TimeSavedFollowsTheWorkedExample)
{
    // 4,500 words at 45 words per minute are 100 typing minutes; 90 s and 30 s make 2 dictation
    // minutes, which leaves 98, or 1h 38m. The speed of 150 plays no part because both entries
    // carry a duration.
    const auto metrics = LifetimeMetrics::lifetimeTimeSavedMetrics(4'500, 0, 0, {withDuration(90), withDuration(30)}, 45, 150, kEnglish);
    const LifetimeTimeSavedMetrics expected{.totalWords = 4'500, .savedMinutes = 98, .savedText = "1h 38m",
                                            .exactSavedMinutes = "98", .dictationMinutes = 2, .typingMinutes = 100};
    EXPECT_EQ(metrics, expected);

    // Members not named here keep their defaults, so without words and entries the result must
    // match a fresh object apart from its two texts.
    const LifetimeTimeSavedMetrics nothing{.savedText = "0m", .exactSavedMinutes = "0"};
    EXPECT_EQ(LifetimeMetrics::lifetimeTimeSavedMetrics(0, 0, 0, {}, 45, 150, kEnglish), nothing);
}

TEST(LifetimeMetrics, EntriesWithoutADurationCountTheirWordsOrFourSeconds)
{
    const HistoryEntry tenWords = withDuration(0, words(10));
    const HistoryEntry hundredWords = withDuration(0, words(100));
    const HistoryEntry failed = withDuration(0, QStringLiteral("⚠️ Transcription failed: timeout after many words"));
    const HistoryEntry empty = withDuration(0, QString());
    // The repeats turn seconds into whole minutes: 15 entries of 4 s are 60 s, and 3 entries of
    // 100 words are 120 s at 150 words per minute or 300 s at 60.
    const struct {
        const char* name;
        QList<HistoryEntry> entries;
        double fallbackWPM;
        qint64 dictationMinutes;
    } cases[] = {
        {"10 words at 150 wpm take 4 s each", repeated(tenWords, 15), 150, 1},
        {"2 words still take at least 4 s", repeated(withDuration(0, QStringLiteral("two words")), 15), 150, 1},
        {"100 words at 150 wpm take 40 s", repeated(hundredWords, 3), 150, 2},
        {"speeds below 60 wpm count as 60", repeated(hundredWords, 3), 30, 5},
        {"a speed that is not a number counts as 60", repeated(hundredWords, 3), std::numeric_limits<double>::quiet_NaN(), 5},
        {"failure placeholders add 4 s", repeated(failed, 15), 150, 1},
        {"empty entries add 4 s", repeated(empty, 15), 150, 1},
        {"a negative duration is no duration", repeated(withDuration(-30, words(100)), 3), 150, 2},
    };
    for (const auto& c : cases) {
        const auto metrics = LifetimeMetrics::lifetimeTimeSavedMetrics(0, 0, 0, c.entries, 45, c.fallbackWPM, kEnglish);
        EXPECT_EQ(metrics.dictationMinutes, c.dictationMinutes) << c.name;
        // The three totals are 0, so typing time is 0 whatever text the entries hold, and the
        // negative difference shows as 0.
        EXPECT_EQ(metrics.savedMinutes, 0) << c.name;
    }
}

TEST(LifetimeMetrics, SavedTimeRoundsHalvesAwayFromZeroAndNeverGoesNegative)
{
    // 5 words at 2 wpm: 2.5 typing minutes.
    auto metrics = LifetimeMetrics::lifetimeTimeSavedMetrics(5, 0, 0, {}, 2, 150, kEnglish);
    EXPECT_EQ(metrics.typingMinutes, 3);
    EXPECT_EQ(metrics.savedMinutes, 3);

    // 45 words: 1 typing minute against 3 dictated minutes.
    metrics = LifetimeMetrics::lifetimeTimeSavedMetrics(45, 0, 0, {withDuration(180)}, 45, 150, kEnglish);
    // 1 - 3 is -2, which is held at 0, while both parts keep their own values.
    EXPECT_EQ(metrics.savedMinutes, 0);
    EXPECT_EQ(metrics.savedText, QStringLiteral("0m"));
    EXPECT_EQ(metrics.dictationMinutes, 3);
    EXPECT_EQ(metrics.typingMinutes, 1);

    // A typing speed that is not a number, or below 1, counts as 1 word per minute.
    EXPECT_EQ(LifetimeMetrics::lifetimeTimeSavedMetrics(90, 0, 0, {}, std::numeric_limits<double>::quiet_NaN(), 150, kEnglish).typingMinutes, 90);
    EXPECT_EQ(LifetimeMetrics::lifetimeTimeSavedMetrics(90, 0, 0, {}, 0.2, 150, kEnglish).typingMinutes, 90);
    EXPECT_EQ(LifetimeMetrics::lifetimeTimeSavedMetrics(3'000, 0, 0, {}, 1, 150, kEnglish).exactSavedMinutes, QStringLiteral("3,000"));
}

// Minute values beyond the integer range used to be converted unchecked (undefined behaviour).
TEST(LifetimeMetrics, ExtremeTotalsAndDurationsSaturate)
{
    // As a double the largest qint64 becomes 2^63, one more than the type can hold, so the
    // conversion back has to be capped.
    auto metrics = LifetimeMetrics::lifetimeTimeSavedMetrics(kLifetimeMetricsMax, 0, 0, {}, 1, 150, kEnglish);
    EXPECT_EQ(metrics.typingMinutes, kLifetimeMetricsMax);
    EXPECT_EQ(metrics.savedMinutes, kLifetimeMetricsMax);

    // Each entry alone is far beyond the qint64 range in minutes, and the two added as seconds
    // exceed the largest double, about 1.8e308.
    metrics = LifetimeMetrics::lifetimeTimeSavedMetrics(100, 0, 0, {withDuration(1e308), withDuration(1e308)}, 45, 150, kEnglish);
    EXPECT_EQ(metrics.dictationMinutes, kLifetimeMetricsMax);
    EXPECT_EQ(metrics.savedMinutes, 0);
    // NaN compares false with both ends of a range, so a plain range check does not settle it; the
    // result here is 0.
    EXPECT_EQ(LifetimeMetrics::roundedMinutes(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(LifetimeMetrics::roundedMinutes(-0.4), 0);
    EXPECT_EQ(LifetimeMetrics::roundedMinutes(-std::numeric_limits<double>::infinity()), 0);
}

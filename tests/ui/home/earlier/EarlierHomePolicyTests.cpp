// The decisions of the alternative home layouts: what each shows for a status word, the bars for
// a microphone level, the record area's taps, how many dictations each card lists, the word
// counts and dates of rows, and the statistics column's figures.

#include "ui/home/earlier/EarlierHomePolicy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ploxen;
namespace HomePolicy = ploxen::EarlierHomePolicy;

namespace {

// Runs tables of inputs through the layouts' decision functions and compares the answers. The
// functions take all they need as arguments, the current time and the locale included, so no
// store, window or timer is set up. The tables deliberately hold values at and beyond the limits:
// unknown status words, NaN levels, negative minutes and empty lists. The model takes the same
// decisions, so a change to a figure here can also show in the tests of the model.
TEST(EarlierHomePolicy, StatusWordsAreComparedExactlyAndEverythingElseIsReady)
{
    // The match is case-sensitive: "Processing" with a capital falls back to ready, as do
    // "loading" and the empty word. The two pills tell fewer states apart than the text does, so
    // success and error both read as ready there.
    const struct {
        const char* state;
        const char* text;
        double classic;
        double compact;
        const char* pagePill;
        const char* sectionPill;
    } cases[] = {
        {"recording", "Recording", 0.12, 0.14, "Recording", "RECORDING"},
        {"processing", "Processing", 0.15, 0.16, "Processing", "PROCESSING"},
        {"success", "Complete", 0.12, 0.12, "Ready", "READY"},
        {"error", "Error", 0.12, 0.12, "Ready", "READY"},
        {"idle", "Ready", 0.08, 0.08, "Ready", "READY"},
        {"Processing", "Ready", 0.08, 0.08, "Ready", "READY"},
        {"", "Ready", 0.08, 0.08, "Ready", "READY"},
        {"loading", "Ready", 0.08, 0.08, "Ready", "READY"},
    };
    for (const auto& c : cases) {
        const HomePolicy::Phase phase = HomePolicy::phaseOf(QString::fromUtf8(c.state));
        EXPECT_EQ(HomePolicy::phaseText(phase), QString::fromUtf8(c.text)) << c.state;
        EXPECT_DOUBLE_EQ(HomePolicy::classicDiscOpacity(phase), c.classic) << c.state;
        EXPECT_DOUBLE_EQ(HomePolicy::compactDiscOpacity(phase), c.compact) << c.state;
        EXPECT_EQ(HomePolicy::professionalPagePill(QString::fromUtf8(c.state)).text, QString::fromUtf8(c.pagePill)) << c.state;
        EXPECT_EQ(HomePolicy::professionalSectionPill(QString::fromUtf8(c.state)).text, QString::fromUtf8(c.sectionPill)) << c.state;
    }
    // The section's ready dot is the muted colour at half strength.
    EXPECT_EQ(HomePolicy::professionalSectionPill(QStringLiteral("idle")).opacity, 0.5);
    EXPECT_EQ(HomePolicy::professionalSectionPill(QStringLiteral("recording")).color, QStringLiteral("green"));
    EXPECT_EQ(HomePolicy::professionalPagePill(QStringLiteral("processing")).color, QStringLiteral("cyan"));
}

TEST(EarlierHomePolicy, BarsFollowEightTimesTheLevelWithinATenthAndEightTenths)
{
    // Eight times the level, held between 0.1 and 0.8: 0.05 gives 0.4, while 0.2 would give 1.6
    // and is cut to 0.8. NaN needs a case of its own, since every ordered comparison with it is
    // false and a plain clamp would let it through.
    const struct {
        float level;
        float bar;
    } cases[] = {{0.0f, 0.1f}, {0.05f, 0.4f}, {0.2f, 0.8f}, {0.9f, 0.8f}, {-1.0f, 0.1f}, {std::numeric_limits<float>::quiet_NaN(), 0.1f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(HomePolicy::barLevel(c.level), c.bar) << c.level;
}

TEST(EarlierHomePolicy, TheRecordAreaShowsAndDoesWhatItsStatusWordSays)
{
    // Being locked changes the label and the hint of a recording, but not its colour or centre
    // word. An unknown word such as "loading" gets the ready look.
    const struct {
        const char* state;
        bool locked;
        const char* label;
        const char* color;
        const char* word;
        const char* hint;
    } looks[] = {
        {"recording", false, "listening...", "cyan", "stop", "release to transcribe"},
        {"recording", true, "recording (locked)", "cyan", "stop", "click to stop"},
        {"processing", false, "processing...", "muted", "", "transcribing..."},
        {"success", false, "transcribed", "green", "done", "text injected"},
        {"error", false, "error", "red", "", "click to retry"},
        {"loading", false, "ready", "muted", "speak", "press fn once to lock dictation"},
    };
    for (const auto& c : looks) {
        const HomePolicy::AreaLook look = HomePolicy::areaLook(QString::fromUtf8(c.state), c.locked);
        EXPECT_EQ(look.label, QString::fromUtf8(c.label)) << c.state;
        EXPECT_EQ(look.color, QString::fromUtf8(c.color)) << c.state;
        EXPECT_EQ(look.centreWord, QString::fromUtf8(c.word)) << c.state;
        EXPECT_EQ(look.hint, QString::fromUtf8(c.hint)) << c.state;
    }
    // The rows fix which input wins. Processing comes first and cancels even when both flags are
    // set. The recording flag comes next and beats the word, so "success" while recording and
    // locked still stops the recording. After that a result goes back to idle, and what is left
    // toggles.
    const struct {
        const char* state;
        bool recording;
        bool locked;
        HomePolicy::AreaTap tap;
    } taps[] = {
        {"processing", false, false, HomePolicy::AreaTap::cancel},   {"processing", true, true, HomePolicy::AreaTap::cancel},
        {"recording", true, true, HomePolicy::AreaTap::stopLocked},  {"recording", true, false, HomePolicy::AreaTap::toggle},
        {"success", false, false, HomePolicy::AreaTap::backToIdle},  {"error", false, false, HomePolicy::AreaTap::backToIdle},
        {"success", true, true, HomePolicy::AreaTap::stopLocked},    {"idle", false, false, HomePolicy::AreaTap::toggle},
    };
    for (const auto& c : taps)
        EXPECT_EQ(HomePolicy::areaTap(QString::fromUtf8(c.state), c.recording, c.locked), c.tap) << c.state << c.recording << c.locked;
}

TEST(EarlierHomePolicy, TheRippleStaysLowInSilenceAndNearTheTopWhenSpeaking)
{
    // 240 steps at 60 a second cover four seconds of the movement for each bar. The large starting
    // time checks that the heights keep within their limits far from zero.
    for (int tick = 0; tick < 240; ++tick) {
        const double seconds = 1.7e9 + tick / 60.0;
        for (int bar = 0; bar < HomePolicy::kBarCount; ++bar) {
            const double quiet = HomePolicy::rippleHeight(seconds, 0.0f, bar);
            // Silence moves the bars between 0.1 and 0.45, and a level of 0.1 is already enough to
            // hold them at 0.85 or more. The small tolerances allow for rounding at the edges of
            // the ranges.
            EXPECT_GE(quiet, 0.1);
            EXPECT_LE(quiet, 0.45 + 1e-9);
            const double loud = HomePolicy::rippleHeight(seconds, 0.1f, bar);
            EXPECT_GE(loud, 0.85 - 1e-9);
            EXPECT_LE(loud, 1.0);
            // This also fails if the height itself comes out as NaN, because NaN compares false
            // with 0.1.
            EXPECT_GE(HomePolicy::rippleHeight(seconds, std::numeric_limits<float>::quiet_NaN(), bar), 0.1);
        }
    }
}

TEST(EarlierHomePolicy, TheShakeDiesAwayAfterThirtyOneTicks)
{
    double progress = 0;
    int ticks = 0;
    double largest = 0;
    // Adds a step first and then stops once the end is passed. The step that passes the end is
    // counted but gives no offset, so 31 ticks mean 30 measured offsets.
    while (true) {
        progress += HomePolicy::kShakeStep;
        ++ticks;
        if (progress > HomePolicy::kShakeEnd)
            break;
        largest = std::max(largest, std::abs(HomePolicy::shakeOffset(progress)));
    }
    EXPECT_EQ(ticks, 31);
    EXPECT_LE(largest, 4.0);
    // The lower limit proves that there is a visible shake at all: an offset stuck at zero would
    // meet the upper limit.
    EXPECT_GT(largest, 3.0);
    // The movement has nearly died away by this point, so ending it makes no visible jump.
    EXPECT_LT(std::abs(HomePolicy::shakeOffset(15)), 1.0);
}

TEST(EarlierHomePolicy, LanguageNamesOfBothBars)
{
    // The classic bar has its own short names for some codes, "JP" for ja and "CN" for zh, and
    // puts the rest in capitals. The compact bar spells out the languages it knows and returns
    // other codes unchanged. Its match is exact, so "EN" stays "EN" and does not become "English".
    const struct {
        const char* code;
        const char* classic;
        const char* compact;
    } cases[] = {{"en", "EN", "English"}, {"ja", "JP", "Japanese"}, {"zh", "CN", "Chinese"}, {"auto", "AUTO", "auto"},
                 {"", "", ""},           {"pt-BR", "PT-BR", "pt-BR"}, {"EN", "EN", "EN"}, {"it", "IT", "it"}};
    for (const auto& c : cases) {
        EXPECT_EQ(HomePolicy::classicLanguageName(QString::fromUtf8(c.code)), QString::fromUtf8(c.classic)) << c.code;
        EXPECT_EQ(HomePolicy::compactLanguageName(QString::fromUtf8(c.code)), QString::fromUtf8(c.compact)) << c.code;
    }
}

TEST(EarlierHomePolicy, EachCardListsItsOwnNumberOfDictations)
{
    using L = HomePolicy::Layout;
    // Classic and dashboard list three until expanded and then everything. Compact goes from three
    // to at most ten, so 12 entries give 10. Professional lists up to five and ignores the
    // expanded flag. A total below the limit is returned as it is.
    const struct {
        L layout;
        int total;
        bool expanded;
        int listed;
    } cases[] = {
        {L::classic, 3, false, 3},       {L::classic, 4, false, 3},      {L::classic, 4, true, 4},       {L::classic, 2, true, 2},
        {L::compact, 2, false, 2},       {L::compact, 12, false, 3},     {L::compact, 12, true, 10},     {L::professional, 5, false, 5},
        {L::professional, 7, true, 5},   {L::professional, 0, false, 0}, {L::dashboard, 3, false, 3},    {L::dashboard, 4, false, 3},
        {L::dashboard, 30, true, 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HomePolicy::listedCount(c.layout, c.total, c.expanded), c.listed) << HomePolicy::layoutId(c.layout).toStdString() << c.total << c.expanded;
}

TEST(EarlierHomePolicy, WordsCountOnlyBetweenSpaces)
{
    // The space character alone separates words, and empty pieces are not counted. "two\nwords" is
    // therefore one word, and "a\tb c" is two: "a\tb" and "c". The label is singular for exactly
    // 1, so 0 reads "0 words".
    const struct {
        const char* text;
        int words;
        const char* label;
    } cases[] = {{"two\nwords", 1, "1 word"}, {"two   words", 2, "2 words"}, {"  word  ", 1, "1 word"}, {"", 0, "0 words"},
                 {"a\tb c", 2, "2 words"}};
    for (const auto& c : cases) {
        const int words = HomePolicy::spaceSeparatedWordCount(QString::fromUtf8(c.text));
        EXPECT_EQ(words, c.words) << c.text;
        EXPECT_EQ(HomePolicy::wordsText(words), QString::fromUtf8(c.label)) << c.text;
    }
}

TEST(EarlierHomePolicy, RowDatesReadTheTimeTodayYesterdayAndMonthAndDayBefore)
{
    // Which day a time belongs to depends on the time zone, so it is fixed here and the results do
    // not vary with the machine. The setting stays in force for the rest of the process.
    qputenv("TZ", "UTC");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime now(QDate(2026, 3, 10), QTime(15, 0), Qt::UTC);
    EXPECT_EQ(HomePolicy::relativeDate(QDateTime(QDate(2026, 3, 10), QTime(7, 5), Qt::UTC), now, english), QStringLiteral("07:05"));
    // The calendar day decides, not the hours passed: 23:59 is only 15 hours and 1 minute before
    // now and still reads as yesterday.
    EXPECT_EQ(HomePolicy::relativeDate(QDateTime(QDate(2026, 3, 9), QTime(23, 59), Qt::UTC), now, english), QStringLiteral("Yesterday"));
    // The same day and month a year earlier must not pass for today. The year is not shown.
    EXPECT_EQ(HomePolicy::relativeDate(QDateTime(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC), now, english), QStringLiteral("Mar 10"));
    // A date after today has no wording of its own and reads as month and day.
    EXPECT_EQ(HomePolicy::relativeDate(QDateTime(QDate(2026, 3, 12), QTime(9, 0), Qt::UTC), now, english), QStringLiteral("Mar 12"));
    EXPECT_EQ(HomePolicy::clockTime(QDateTime(QDate(2026, 3, 10), QTime(18, 4), Qt::UTC)), QStringLiteral("18:04"));
}

TEST(EarlierHomePolicy, TheDashboardsFigures)
{
    // From 60 minutes on, the time is split into hours and a rest: 125 is 2 × 60 + 5. The minutes
    // stay even when they are 0, and a negative total reads as "0 min".
    const struct {
        qint64 minutes;
        const char* text;
    } times[] = {{45, "45 min"}, {59, "59 min"}, {60, "1 hr 0 min"}, {125, "2 hr 5 min"}, {0, "0 min"}, {-3, "0 min"}};
    for (const auto& c : times)
        EXPECT_EQ(HomePolicy::totalDictationTime(c.minutes), QString::fromUtf8(c.text)) << c.minutes;
    EXPECT_EQ(HomePolicy::timeSavedText(QStringLiteral("45m")), QStringLiteral("45 min"));
    EXPECT_EQ(HomePolicy::timeSavedText(QStringLiteral("2h 5m")), QStringLiteral("2 hr 5 min"));

    // With no entries there is nothing to divide by, so a dash stands in for the figure.
    EXPECT_EQ(HomePolicy::averageLatency({}), QStringLiteral("\u2014"));
    QList<HistoryEntry> three;
    for (qint64 latency : {100, 200, 400})
        three << HistoryEntry::make({.text = QStringLiteral("x"), .latencyMs = latency});
    // (100 + 200 + 400) / 3 is 233.3, shown without the fraction.
    EXPECT_EQ(HomePolicy::averageLatency(three), QStringLiteral("233ms"));
    // Only the ten newest count.
    QList<HistoryEntry> twelve;
    // The newest entries come first in the list, so the two slow ones at the end are the oldest.
    // Counting all twelve would give (10 × 100 + 2 × 10000) / 12 = 1750 ms.
    for (int i = 0; i < 12; ++i)
        twelve << HistoryEntry::make({.text = QStringLiteral("x"), .latencyMs = i < 10 ? 100 : 10000});
    EXPECT_EQ(HomePolicy::averageLatency(twelve), QStringLiteral("100ms"));
}

TEST(EarlierHomePolicy, StoredLayoutNamesRoundTripAndUnknownOnesAreNone)
{
    // Goes through the policy's own list, so a layout added there is checked here as well.
    for (HomePolicy::Layout layout : HomePolicy::allLayouts())
        EXPECT_EQ(HomePolicy::layoutFromId(HomePolicy::layoutId(layout)), layout);
    // Names are matched with their case, and no layout is returned for an unknown or empty one,
    // which leaves the choice of a fallback to the caller.
    EXPECT_EQ(HomePolicy::layoutFromId(QStringLiteral("Classic")), std::nullopt);
    EXPECT_EQ(HomePolicy::layoutFromId(QString()), std::nullopt);
    EXPECT_EQ(HomePolicy::allLayouts().first(), HomePolicy::Layout::live);
}

}  // namespace

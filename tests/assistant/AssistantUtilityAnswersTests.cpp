// The answers made without a model: the lifetime questions and their language, time here and in
// a place, the news digest, one calculation (never from a date or a grouped number) and the
// duration label.

#include "assistant/AssistantUtilityAnswers.h"

#include "support/QtPrinters.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace U = AssistantUtilityResponseBuilder;

// The expected texts hold grouped numbers such as 12,345 and clocks such as 4:07 PM, which follow
// the default locale, so each test runs under en_US. The member is built before SetUp runs and so
// still holds the locale found on entry, which TearDown puts back for tests that come later in the
// same process.
struct UtilityAnswersLocale : ::testing::Test {
    QLocale before;
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void TearDown() override { QLocale::setDefault(before); }
};

TEST_F(UtilityAnswersLocale, LifetimeQuestionsAreRecognisedByTheirPhrases)
{
    // A lifetime question needs words that span the whole time, such as "so far" or "bisher". The
    // bare question without them is turned down, just like the one about today.
    const std::pair<const char*, bool> words[] = {
        {"How many words have I dictated so far?", true},
        {"How many words did I dictate today?", false},
        {"How many words did I dictate?", false},
        {"Wie viele Wörter habe ich bisher diktiert?", true},
    };
    for (const auto& [text, yes] : words)
        EXPECT_EQ(U::isLifetimeDictatedWordCountQuestion(QString::fromUtf8(text)), yes) << text;
    // The short form counts only with its question mark: "Time saved?" is a question, "time saved"
    // is not. The last row has the right words spread over two sentences, and that is no match.
    const std::pair<const char*, bool> saved[] = {
        {"How much time have I saved?", true},
        {"time saved", false},
        {"Time saved?", true},
        {"What time is it? Have I saved time?", false},
    };
    for (const auto& [text, yes] : saved)
        EXPECT_EQ(U::isLifetimeTimeSavedQuestion(QString::fromUtf8(text)), yes) << text;
}

TEST_F(UtilityAnswersLocale, LifetimeAnswersSpeakTheQuestionsLanguage)
{
    // The count appears twice, shortened to 12.3K and exact with its group separator. Below one
    // thousand, as with 999 in the next check, both forms read the same.
    EXPECT_EQ(U::deterministicDictatedWordCountReplyIfPossible(QStringLiteral("How many words have I dictated so far?"), 12345, 0, 0, 1),
              QStringLiteral("You have dictated 12.3K words so far (12,345 exact). This uses the same lifetime counter as your Overview card. "
                             "Your local history currently shows 1 sessions."));
    EXPECT_TRUE(U::deterministicDictatedWordCountReplyIfPossible(QStringLiteral("Wie viele Wörter habe ich bisher diktiert?"), 999, 0, 0, 0)
                    ->startsWith(QStringLiteral("Du hast bisher 999 Wörter diktiert (999 exakt).")));
    // A recognised question with no dictated words still gets a sentence giving 0m. Only an
    // unrecognised question, as in the last check, gives no reply at all, even with 100 words
    // counted.
    EXPECT_EQ(U::deterministicTimeSavedReplyIfPossible(QStringLiteral("Wie viel Zeit habe ich gespart?"), 0, 0, 0, {}),
              QStringLiteral("Du hast bisher keine messbare Zeit gespart (0m), weil noch kein diktiertes Wortvolumen vorliegt."));
    EXPECT_EQ(U::deterministicTimeSavedReplyIfPossible(QStringLiteral("time saved"), 100, 0, 0, {}), std::nullopt);
}

TEST_F(UtilityAnswersLocale, TimeAnswersNameThePlaceItsClockAndOffset)
{
    // A January instant keeps summer time out of the sums: 15:07 UTC is 16:07 in Berlin at
    // UTC+01:00, hence 4:07 PM.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-01-15T15:07:00Z"), Qt::ISODate);
    const QString berlin = U::deterministicTimeReplyIfPossible(QStringLiteral("current time in Berlin"), now).value_or(QString());
    EXPECT_TRUE(berlin.startsWith(QStringLiteral("In "))) << berlin.toStdString();
    EXPECT_TRUE(berlin.endsWith(QStringLiteral(" it is currently 4:07 PM (UTC+01:00)."))) << berlin.toStdString();
    EXPECT_TRUE(U::deterministicTimeReplyIfPossible(QStringLiteral("  Current Local Time "), now)->startsWith(QStringLiteral("Your local time is ")));
    // With nothing after "in" there is no reply, while a place that is named but unknown gets a
    // sentence that repeats the name with a capital and suggests what to type.
    EXPECT_EQ(U::deterministicTimeReplyIfPossible(QStringLiteral("current time in"), now), std::nullopt);
    EXPECT_EQ(U::deterministicTimeReplyIfPossible(QStringLiteral("current time in atlantis"), now),
              QStringLiteral("I couldn't map \"Atlantis\" to one clear time zone yet. Try a city or a time zone like Shanghai or Europe/Berlin."));
    // An offset that is not a whole hour keeps its minutes and its sign, and a zero offset is
    // written with a plus.
    EXPECT_EQ(U::utcOffsetLabel(now, QTimeZone("America/St_Johns")), QStringLiteral("UTC-03:30"));
    EXPECT_EQ(U::utcOffsetLabel(now, QTimeZone::utc()), QStringLiteral("UTC+00:00"));
}

TEST_F(UtilityAnswersLocale, NewsDigestListsCleanHeadlines)
{
    QList<std::pair<QString, QString>> results;
    for (int i = 0; i < 10; ++i)
        results.append({QStringLiteral("Storm hits coast - City Times"), i == 0 ? QStringLiteral(" Wire ") : QString()});
    // Four line breaks from ten results show that the list is cut. The ten titles are equal and
    // are not merged into one.
    EXPECT_EQ(U::buildNewsDigest(QStringLiteral("Top Stories"), results).count(QLatin1Char('\n')), 4);
    // The publisher at the end of the title, "City Times", is removed and the separately given
    // source is trimmed and added after a dash.
    EXPECT_EQ(U::buildNewsDigest(QStringLiteral("Berlin"), results).section(QLatin1Char('\n'), 0, 1),
              QStringLiteral("Latest news on Berlin:\n1. Storm hits coast — Wire"));
    EXPECT_EQ(U::buildNewsDigest(QStringLiteral("Berlin"), {}), QStringLiteral("Latest news on Berlin:"));
    // Only the part after the last separator goes, so a headline that has a dash of its own keeps
    // it.
    EXPECT_EQ(U::cleanHeadline(QStringLiteral("A - B - C")), QStringLiteral("A - B"));
    EXPECT_EQ(U::cleanHeadline(QStringLiteral("Rates rise | Daily Paper")), QStringLiteral("Rates rise"));
}

TEST_F(UtilityAnswersLocale, OneCalculationAndNeverADateOrAGroupedNumber)
{
    // The comma is read by what follows it: 2,5 is two and a half, so times 2 gives 5, while 1,000
    // is one thousand, so plus 1 gives 1,001. In "2 + 3 * 4" one operation is worked out, 2 + 3.
    // Leading words are accepted in "what is" but not in "hello", and the date and the clock time
    // give no answer although they contain minus signs between digits.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"12/0", QStringLiteral("Division by zero is not possible.")},
        {"3x4", QStringLiteral("Result: 12")},
        {"what is 2,5 * 2", QStringLiteral("Result: 5")},
        {"2 + 3 * 4", QStringLiteral("Result: 5")},
        {"7 / 2", QStringLiteral("Result: 3.5")},
        {"hello 2+2", std::nullopt},
        {"what is 1,000 + 1", QStringLiteral("Result: 1,001")},
        {"what is on my calendar 2024-01-15", std::nullopt},
        {"what is 10:30 - 2", std::nullopt},
    };
    for (const auto& [text, answer] : cases)
        EXPECT_EQ(U::deterministicArithmeticReplyIfPossible(QString::fromUtf8(text)), answer) << text;
    // The text is 118 + 3 + 119 = 240 characters long and its second number has 120 digits. Such
    // input gets no answer instead of a rounded one.
    EXPECT_EQ(U::deterministicArithmeticReplyIfPossible(QString(118, QLatin1Char(' ')) + QStringLiteral("1+1") + QString(119, QLatin1Char('1'))),
              std::nullopt);
}

TEST(UtilityDurationLabel, HoursThenDays)
{
    // Minutes are rounded to hours with one hour as the floor: 0 and 29 read ~1h, and 90 is 1.5
    // hours and reads ~2h. From 24 hours on, days are split off, so 1800 minutes are 30 hours, ~1d
    // 6h, and a remainder of zero hours is left out.
    const std::pair<qint64, const char*> cases[] = {{0, "~1h"}, {29, "~1h"}, {90, "~2h"}, {1440, "~1d"}, {1800, "~1d 6h"}, {2880, "~2d"}};
    for (const auto& [minutes, label] : cases)
        EXPECT_EQ(U::coarseHourDayDurationLabel(minutes), QString::fromLatin1(label)) << minutes;
}

}  // namespace
}  // namespace ploxen

/*
 * Checks how a question about the time or date becomes an answer: the phrase is recognised, the
 * place is cut out of it, the place is turned into a zone, and the result is written as text with
 * one source. The steps are first called alone, then together through answer(). Most services get
 * an Environment with a fixed clock, device zone and locale, so the expected texts can be written
 * out in full. A step that finds nothing returns an empty optional, and many rows check that case.
 */
#include "research/TimeAnswerService.h"

#include "support/QtPrinters.h"

#include <QDateTime>
#include <QUuid>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// Tuesday, 15 December 2026, 06:07 UTC.
Date decemberMorning()
{
    // Qt::UTC is part of the value: without it QDateTime would read 06:07 in the zone of the
    // machine running the tests, and every expected time would shift with it.
    return Date::fromDateTime(QDateTime(QDate(2026, 12, 15), QTime(6, 7), Qt::UTC));
}

// Builds an Environment that reads nothing from the machine's clock, zone or locale settings. The
// encyclopedia host stays unset, and a test that needs another value changes the returned copy
// before it builds the service.
TimeAnswerService::Environment pinned(const QByteArray& deviceZone = "UTC",
                                      QLocale locale = QLocale(QLocale::English, QLocale::UnitedStates))
{
    TimeAnswerService::Environment environment;
    environment.currentTime = [] { return decemberMorning(); };
    // The lambda copies the zone name although the parameter is a reference, because it runs long
    // after the argument has gone. QTimeZone looks the name up in the zone data available to Qt,
    // so that data must know each zone used here.
    environment.deviceTimeZone = [deviceZone] { return QTimeZone(deviceZone); };
    environment.userLocale = [locale] { return locale; };
    return environment;
}

TEST(TimeAnswerService, RecognisesTimePhrasesOnlyAsWholeWords)
{
    // The phrases cover several languages, both "spät" and "spaet", any letter case and a missing
    // apostrophe. The rejected rows hold time words inside longer words, such as "zeit" in
    // "Arbeitszeit" or "ora" in "corporate", so a plain substring search would fail them.
    const struct {
        const char* text;
        bool isTimeQuestion;
    } cases[] = {
        {"What time is it in Tokyo", true},
        {"CURRENT TIME", true},
        {"local time please", true},
        {"Wie spät ist es in Berlin", true},
        {"wie spaet ist es", true},
        {"Uhrzeit in München", true},
        {"¿Qué hora es?", true},
        {"quelle heure est-il", true},
        {"che ora è", true},
        {"zeit in wien", true},
        {"What's the time in Tokyo?", true},
        {"what is the time in New York", true},
        {"whats the time", true},
        {"Time in Tokyo now", true},
        {"what is the time complexity of quicksort", false},
        // Short foreign time words inside other words are no time question.
        {"What is the corporate tax rate?", false},
        {"temporary files", false},
        {"explorar la ciudad", false},
        {"Arbeitszeit in Deutschland", false},
        {"what timeline fits", false},
        {"weather in Berlin", false},
        {"", false},
    };
    // fromUtf8 is needed for the umlauts, accents and inverted question marks in the table. The
    // text is added to the message because a failed check would otherwise not tell which row it
    // was.
    for (const auto& c : cases)
        EXPECT_EQ(TimeAnswerService::looksTimeQuery(QString::fromUtf8(c.text)), c.isTimeQuestion) << c.text;
}

// The place comes back in lower case, with runs of spaces reduced to one and closing punctuation
// gone, while a comma inside it stays: "Vilnius, Lithuania." gives "vilnius, lithuania". If only
// dots are left, as in "time in ...", there is no place at all.
TEST(TimeAnswerService, ExtractsThePlaceWithoutTimeWordsAndPunctuation)
{
    const struct {
        const char* question;
        // nullopt stands for "no place named", which is a different result from an empty string.
        std::optional<const char*> place;
    } cases[] = {
        {"What time is it in Tokyo", "tokyo"},
        {"What time is it in Tokyo?", "tokyo"},
        {"What's the time in Tokyo?", "tokyo"},
        {"time in Tokyo now", "tokyo"},
        {"Time in new york right now", "new york"},
        {"current time in Vilnius, Lithuania.", "vilnius, lithuania"},
        {"Uhrzeit in München", "münchen"},
        {"hora en Madrid", "madrid"},
        {"time now in  Los   Angeles", "los angeles"},
        // A word for "now" is never the place, whatever stands before it.
        {"what time is it at the moment", std::nullopt},
        {"What time is it in Lisbon at the moment?", "lisbon"},
        {"what's the time in new york at present", "new york"},
        {"time in Tokyo these days", "tokyo"},
        {"what time is it right now in Dubai", "dubai"},
        {"current time at the moment in Sydney", "sydney"},
        {"What's the time in Rome today?", "rome"},
        // The time word and the preposition are apart in these languages' usual question.
        {"Wie spät ist es in Berlin", "berlin"},
        {"¿Qué hora es en Madrid?", "madrid"},
        {"Quelle heure est-il à Paris ?", "paris"},
        {"What time is it", std::nullopt},
        {"current time", std::nullopt},
        {"current time now", std::nullopt},
        {"time in ...", std::nullopt},
        {"what time is it in Europe/Berlin", std::nullopt},
    };
    for (const auto& c : cases) {
        // The expected literal becomes a QString first, so that the comparison is between texts
        // and between present and absent, not between pointers.
        const std::optional<QString> expected =
            c.place ? std::optional<QString>(QString::fromUtf8(*c.place)) : std::nullopt;
        EXPECT_EQ(TimeAnswerService::extractLocation(QString::fromUtf8(c.question)), expected) << c.question;
    }
}

// Input may differ in case and have outer white space. The display name is not simply the typed
// text: "litauen" is shown as Litauen, but "Deutschland" as Germany and "zürich" as Zurich. In
// "somewhere, lithuania" the first part leads nowhere, and the part after the comma gives the
// zone.
TEST(TimeAnswerService, ResolvesAliasesIdentifiersAndCountries)
{
    const TimeAnswerService service(pinned());
    const struct {
        const char* place;
        const char* displayName;
        const char* zoneId;
    } cases[] = {
        {"tokyo", "Tokyo", "Asia/Tokyo"},
        {"New York", "New York", "America/New_York"},
        {" litauen\n", "Litauen", "Europe/Vilnius"},
        // The whole text matches nothing, so its first comma part decides.
        {"vilnius, lithuania", "Vilnius", "Europe/Vilnius"},
        {"somewhere, lithuania", "Lithuania", "Europe/Vilnius"},
        {"zürich", "Zurich", "Europe/Zurich"},
        {"los angeles", "Los Angeles", "America/Los_Angeles"},
        {"sao paulo", "Sao Paulo", "America/Sao_Paulo"},
        // Two-letter region codes are countries, not the beginning of some zone's place name.
        {"de", "Germany", "Europe/Berlin"},
        {"US", "United States", "America/New_York"},
        {"ca", "Canada", "America/Toronto"},
        {"fr", "France", "Europe/Paris"},
        // Countries by their English or German names, shown with the English name.
        {"France", "France", "Europe/Paris"},
        {"japan", "Japan", "Asia/Tokyo"},
        {"Österreich", "Austria", "Europe/Vienna"},
        {"Deutschland", "Germany", "Europe/Berlin"},
        {"gb", "United Kingdom", "Europe/London"},
    };
    for (const auto& c : cases) {
        const auto resolved = service.resolveTimeZone(QString::fromUtf8(c.place));
        // Has to be an ASSERT: the next lines read through the optional, which is undefined when
        // it is empty. It also ends the test, so rows after a failing one are not run.
        ASSERT_TRUE(resolved.has_value()) << c.place;
        EXPECT_EQ(resolved->displayName, QString::fromUtf8(c.displayName)) << c.place;
        // Compares zone ids, not offsets, because different zones can share an offset:
        // Europe/Berlin and Europe/Paris show the same time.
        EXPECT_EQ(resolved->timeZone.id(), QByteArray(c.zoneId)) << c.place;
    }

    // Known countries without a zone of their own in the table, and places nothing knows.
    for (const char* unknown : {"münchen", "china", "atlantis", ",", ""})
        EXPECT_FALSE(service.resolveTimeZone(QString::fromUtf8(unknown)).has_value()) << unknown;
    // An absent place, which extractLocation gives for "current time", is accepted and resolves to
    // no zone.
    EXPECT_FALSE(service.resolveTimeZone(std::nullopt).has_value());
}

// The same word is tried under two locales. The locale only widens the set of names that are
// understood; the display name stays the English "Brazil".
TEST(TimeAnswerService, NamesCountriesInTheUsersLanguageToo)
{
    const QString brasil = QStringLiteral("Brasil");
    // Under US English the word must fail. Without this check the test would also pass if "Brasil"
    // were known under every locale, and would prove nothing about the user's language.
    EXPECT_FALSE(TimeAnswerService(pinned()).resolveTimeZone(brasil).has_value());

    const TimeAnswerService portuguese(pinned("UTC", QLocale(QLocale::Portuguese, QLocale::Brazil)));
    const auto resolved = portuguese.resolveTimeZone(brasil);
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(resolved->displayName, QStringLiteral("Brazil"));
    EXPECT_EQ(resolved->timeZone.id(), QByteArray("America/Sao_Paulo"));
}

// Each row compares the whole text, so line order, labels and line breaks count too. In the first
// row 06:07 UTC plus nine hours is 3:07 PM in Tokyo, while "As of:" shows 6:07 AM for a device on
// UTC. The German row keeps the English wording and 12-hour time in the body.
TEST(TimeAnswerService, AnswersWithTheTimeDateAndOffsetOfThePlace)
{
    const Date december = decemberMorning();
    // A summer instant, with New York at UTC-4 and Berlin at UTC+2: 18:30 UTC is 2:30 PM in the
    // body and 20:30 in the last line.
    const Date july = Date::fromDateTime(QDateTime(QDate(2026, 7, 1), QTime(18, 30), Qt::UTC));
    const struct {
        const char* question;
        // Handed to answer() as the moment to use. The July and 31 December rows show that it
        // takes precedence over the pinned clock, which stays at 15 December.
        Date now;
        QByteArray deviceZone;
        QLocale locale;
        // The "As of:" line has a narrow no-break space (U+202F) before AM or PM, but the "Time:"
        // line has an ordinary one. The two look alike in an editor, so copying one over the other
        // breaks the comparison.
        const char* expected;
    } cases[] = {
        {"What time is it in Tokyo", december, "UTC", QLocale(QLocale::English, QLocale::UnitedStates),
         "Current time in Tokyo\nTime: 3:07 PM\nDate: Tuesday, December 15, 2026\nTimezone: UTC+09:00\n"
         "As of: Dec 15, 2026, 6:07\u202fAM"},
        // Summer time at the place; the "As of:" line follows the device's zone and the user's locale.
        {"What time is it in new york right now", july, "Europe/Berlin", QLocale(QLocale::German, QLocale::Germany),
         "Current time in New York\nTime: 2:30 PM\nDate: Wednesday, July 1, 2026\nTimezone: UTC-04:00\n"
         "As of: 01.07.2026, 20:30"},
        {"What time is it", december, "America/Sao_Paulo", QLocale(QLocale::English, QLocale::UnitedStates),
         "Current local time\nTime: 3:07 AM\nDate: Tuesday, December 15, 2026\nTimezone: UTC-03:00\n"
         "As of: Dec 15, 2026, 3:07\u202fAM"},
        // A named place that nothing resolves: the device's zone, saying that the place was not found.
        {"Uhrzeit in München", december, "Asia/Kolkata", QLocale(QLocale::English, QLocale::UnitedStates),
         "Current local time (no time zone found for München)\nTime: 11:37 AM\nDate: Tuesday, December 15, 2026\nTimezone: UTC+05:30\n"
         "As of: Dec 15, 2026, 11:37\u202fAM"},
        // The place's date, not the device's: Sydney is already on the next day.
        {"What time is it in Sydney?", Date::fromDateTime(QDateTime(QDate(2026, 12, 31), QTime(20, 0), Qt::UTC)),
         "UTC", QLocale(QLocale::English, QLocale::UnitedStates),
         "Current time in Sydney\nTime: 7:00 AM\nDate: Friday, January 1, 2027\nTimezone: UTC+11:00\n"
         "As of: Dec 31, 2026, 8:00\u202fPM"},
        // Asked for the date, the answer leads with it: the device's, or the place's.
        {"What's the date today?", december, "America/Sao_Paulo", QLocale(QLocale::English, QLocale::UnitedStates),
         "Today's date\nDate: Tuesday, December 15, 2026\nTime: 3:07 AM\nTimezone: UTC-03:00\n"
         "As of: Dec 15, 2026, 3:07\u202fAM"},
        {"what day is it in Atlantis", december, "UTC", QLocale(QLocale::English, QLocale::UnitedStates),
         "Today's date (no time zone found for Atlantis)\nDate: Tuesday, December 15, 2026\nTime: 6:07 AM\nTimezone: UTC+00:00\n"
         "As of: Dec 15, 2026, 6:07\u202fAM"},
        // Under LANG=C the user's locale is Qt's C locale, which is English.
        {"What time is it in Tokyo", december, "UTC", QLocale::c(),
         "Current time in Tokyo\nTime: 3:07 PM\nDate: Tuesday, December 15, 2026\nTimezone: UTC+09:00\n"
         "As of: Dec 15, 2026, 6:07\u202fAM"},
        {"what day is it in Sydney", Date::fromDateTime(QDateTime(QDate(2026, 12, 31), QTime(20, 0), Qt::UTC)), "UTC",
         QLocale(QLocale::English, QLocale::UnitedStates),
         "Today's date in Sydney\nDate: Friday, January 1, 2027\nTime: 7:00 AM\nTimezone: UTC+11:00\n"
         "As of: Dec 31, 2026, 8:00\u202fPM"},
    };
    for (const auto& c : cases) {
        // A new service for each row, because device zone and locale belong to the environment and
        // not to the question.
        const TimeAnswerService service(pinned(c.deviceZone, c.locale));
        const auto answer = service.answer(QString::fromUtf8(c.question), c.now);
        ASSERT_TRUE(answer.has_value()) << c.question;
        // The question comes back as it was asked, with its case and punctuation, although the
        // place is extracted in lower case.
        EXPECT_EQ(answer->question, QString::fromUtf8(c.question));
        EXPECT_EQ(answer->answer, QString::fromUtf8(c.expected)) << c.question;
        // The style is standard even for München and Atlantis: a place that was not found is
        // mentioned in the first line and does not turn the answer into a warning.
        EXPECT_EQ(answer->style, FactualAnswer::Style::standard);
    }
}

// Only a whole question for the date is one: a date asked of something else is no clock question.
TEST(TimeAnswerService, ReadsQuestionsForTodaysDateWithTheirPlace)
{
    using DateQuestion = TimeAnswerService::DateQuestion;
    // Two kinds of emptiness are told apart: DateQuestion{} is a date question without a place,
    // nullopt is no date question. "what s today s date" stands for text whose apostrophes were
    // replaced by spaces.
    const struct {
        const char* text;
        std::optional<DateQuestion> question;
    } cases[] = {
        {"what's the date", DateQuestion{}},
        {"What is today's date?", DateQuestion{}},
        {"what day is it", DateQuestion{}},
        {"which day is today", DateQuestion{}},
        {"what day of the week is it", DateQuestion{}},
        {"tell me the date", DateQuestion{}},
        {"today's date", DateQuestion{}},
        {"what s today s date", DateQuestion{}},
        {"what's the date right now in New York?", DateQuestion{QStringLiteral("new york")}},
        {"today's date in Lisbon", DateQuestion{QStringLiteral("lisbon")}},
        {"what is the date of the meeting", std::nullopt},
        {"what day is the concert", std::nullopt},
        {"pick a date", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeAnswerService::parseDateQuestion(QString::fromUtf8(c.text)), c.question) << c.text;
    // The same sentence through answer(): being refused as a date question, it must not be picked
    // up as a time question either.
    EXPECT_EQ(TimeAnswerService(pinned()).answer(QStringLiteral("what is the date of the meeting")), std::nullopt);
}

TEST(TimeAnswerService, WritesOffsetsWithSignHoursAndMinutes)
{
    // The sign has to be worked out apart from the hours. For -1800 seconds the whole hours are 0,
    // which carries no minus, yet the text must be "UTC-00:30". Likewise -12600 is three hours and
    // 1800 seconds west, "UTC-03:30".
    const struct {
        int seconds;
        const char* text;
    } cases[] = {
        {0, "UTC+00:00"},        {19800, "UTC+05:30"}, {-12600, "UTC-03:30"}, {-1800, "UTC-00:30"},
        {2700, "UTC+00:45"},     {50400, "UTC+14:00"}, {-39600, "UTC-11:00"}, {20700, "UTC+05:45"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeAnswerService::offsetText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;

    // A device zone that is only an offset, half an hour west: the minus sign stays.
    TimeAnswerService::Environment environment = pinned();
    // This QTimeZone constructor takes seconds east of UTC and gives a zone without a place name.
    // From 06:07 UTC it leads to 5:37 AM.
    environment.deviceTimeZone = [] { return QTimeZone(-1800); };
    const auto answer = TimeAnswerService(environment).answer(QStringLiteral("current time"));
    ASSERT_TRUE(answer.has_value());
    // The line breaks on both sides make the match cover a complete line, not a part of one.
    EXPECT_TRUE(answer->answer.contains(QStringLiteral("\nTime: 5:37 AM\n"))) << answer->answer.toStdString();
    EXPECT_TRUE(answer->answer.contains(QStringLiteral("\nTimezone: UTC-00:30\n"))) << answer->answer.toStdString();
    EXPECT_TRUE(answer->answer.endsWith(QStringLiteral("As of: Dec 15, 2026, 5:37\u202fAM")))
        << answer->answer.toStdString();
}

// An answer calculated on the device still carries one source. Its fields are fixed apart from the
// id, the time and the host in the link.
TEST(TimeAnswerService, CitesTheSystemClockWithAFreshIdentity)
{
    TimeAnswerService::Environment environment = pinned();
    environment.encyclopediaHost = QStringLiteral("wiki.example.org");
    const TimeAnswerService service(environment);

    // No time given: the environment's current time.
    const auto first = service.answer(QStringLiteral("What time is it in London"));
    const auto second = service.answer(QStringLiteral("What time is it in London"));
    ASSERT_TRUE(first.has_value() && second.has_value());
    // Has to stop the test when it fails, since first() must not be called on an empty list.
    ASSERT_EQ(first->sources.size(), 1);
    const PaperResult& source = first->sources.first();
    EXPECT_EQ(source.title, QStringLiteral("On-device time conversion"));
    EXPECT_TRUE(source.authors.isEmpty());
    EXPECT_EQ(source.venue, QStringLiteral("System clock"));
    EXPECT_EQ(source.publishedAt, decemberMorning());
    EXPECT_EQ(source.url, QUrl(QStringLiteral("https://wiki.example.org/wiki/Time_zone")));
    EXPECT_EQ(source.snippet, QStringLiteral("Calculated locally using system time zone data."));
    EXPECT_EQ(source.source, ResearchSource::web);
    // QUuid::fromString gives a null id for text it can't parse, so this checks the form. The next
    // check asks for capitals, which QUuid does not write by itself.
    EXPECT_FALSE(QUuid::fromString(source.id).isNull()) << source.id.toStdString();
    EXPECT_EQ(source.id, source.id.toUpper());
    // Two answers to the same question at the same pinned time still get different ids, so the id
    // can't be derived from question and time.
    EXPECT_NE(source.id, second->sources.first().id);

    // The live default, and an environment with nothing set, read the device instead.
    TimeAnswerService unset{TimeAnswerService::Environment{}};
    // Here the clock and zone are the machine's own, so only the fixed opening and the link can be
    // compared. With no host set, the link goes to the English Wikipedia.
    for (const TimeAnswerService* live : {&TimeAnswerService::shared(), &unset}) {
        const auto answer = live->answer(QStringLiteral("current time"));
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answer->answer.startsWith(QStringLiteral("Current local time\nTime: ")));
        EXPECT_EQ(answer->sources.first().url, QUrl(QStringLiteral("https://en.wikipedia.org/wiki/Time_zone")));
    }
}

TEST(TimeAnswerService, GivesNothingForOtherQuestions)
{
    const TimeAnswerService service(pinned());
    // The result is an empty optional rather than an answer saying that nothing was found, also
    // for the empty question.
    for (const char* question : {"What is the corporate tax rate?", "weather in Paris", "2 + 2", ""})
        EXPECT_FALSE(service.answer(QString::fromUtf8(question), decemberMorning()).has_value()) << question;
}

TEST(TimeAnswerService, PrettifiesEachWordFromItsFirstCharacter)
{
    // Words are split at white space only, so the letter after an apostrophe or slash stays small.
    // Upper-casing can lengthen a word: "ß" becomes "SS", giving "SStadt". A combining accent
    // stays with its letter.
    const struct {
        const char* text;
        const char* pretty;
    } cases[] = {
        {"new york", "New York"},
        {"NEW YORK", "New York"},
        {"o'neill", "O'neill"},
        {"europe/berlin", "Europe/berlin"},
        {"  sao   paulo ", "Sao Paulo"},
        {"ßtadt", "SStadt"},
        {"e\u0301cole", "E\u0301cole"},
        {"ÉCOLE", "École"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeAnswerService::prettifyLocation(QString::fromUtf8(c.text)), QString::fromUtf8(c.pretty)) << c.text;
}

}  // namespace
}  // namespace ploxen

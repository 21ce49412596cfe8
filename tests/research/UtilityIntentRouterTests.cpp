/*
 * Checks how a line of text becomes a research intent, first through UtilityIntentRouter alone and
 * then through ResearchCommandCoordinator. Most tests are tables: a row holds the text and the
 * intent or topic it must give, a loop parses it, and the row's text is printed when a check
 * fails. Router tests that involve arithmetic either pass in a small check that accepts '*' or use
 * the shared router. The coordinator test passes two callbacks that find nothing, so the intents
 * it sees come from the coordinator's own rules, and its single request carries its flags from one
 * row to the next.
 */
#include "research/UtilityIntentRouter.h"

#include "research/ResearchCommandCoordinator.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// One row of the first table. An intent of std::nullopt means that the router must recognise
// nothing in the text.
struct UtilityCase {
    const char* text;
    std::optional<ResearchIntent> intent;
};

// Builds a whole intent with panel output, so comparing against it also checks the limit, source,
// kind and output mode and not just the topic. A row that needs another output mode has to spell
// out its ResearchIntent itself.
ResearchIntent expected(const char* topic, int limit, ResearchSource source, ResearchIntentKind kind)
{
    return ResearchIntent{QString::fromUtf8(topic), limit, source, kind, ResearchIntentOutputMode::panel};
}

TEST(UtilityIntentRouter, ReadsEachKindOfQuickRequest)
{
    using S = ResearchSource;
    using K = ResearchIntentKind;
    // Arithmetic is accepted wherever the math answers would be asked.
    const UtilityIntentRouter router([](const QString& expression) { return expression.contains(QLatin1Char('*')); });
    // The limit is 5 where the text gives no count, except for arithmetic, which gets 3. A count
    // may be a digit or a word ("Top five" gives 5) and is capped: "top 50 papers on x" gives 10.
    // A weather row with country before city is turned round, so "Weather Germany Berlin" becomes
    // "weather in Berlin, Germany", and words such as "data" or "temperature" do not count as a
    // place.
    const UtilityCase cases[] = {
        {"What's the weather in Berlin?", expected("weather in Berlin", 5, S::web, K::answer)},
        {"Weather Germany Berlin", expected("weather in Berlin, Germany", 5, S::web, K::answer)},
        {"Weather data", expected("weather today", 5, S::web, K::answer)},
        {"weather temperature", expected("weather today", 5, S::web, K::answer)},
        {"What's the weather like in Paris?", expected("weather in Paris", 5, S::web, K::answer)},
        {"wetterdaten berlin", expected("weather in berlin", 5, S::web, K::answer)},
        {"Time in Tokyo", expected("current time in Tokyo", 5, S::web, K::answer)},
        {"What time is it", expected("current local time", 5, S::web, K::answer)},
        {"what time is it atlanta", expected("current time in atlanta", 5, S::web, K::answer)},
        {"uhrzeit innsbruck", expected("current time in innsbruck", 5, S::web, K::answer)},
        {"Latest news", expected("top stories", 5, S::news, K::answer)},
        {"News about climate policy", expected("climate policy", 5, S::news, K::answer)},
        {"latest news formula 1", expected("formula 1", 5, S::news, K::answer)},
        {"Top five papers on graph neural networks", expected("graph neural networks", 5, S::papers, K::lookup)},
        {"top 50 papers on x", expected("x", 10, S::papers, K::lookup)},
        {"Top 5 papers deep learning", expected("deep learning", 5, S::papers, K::lookup)},
        {"Convert 100 usd to eur", expected("Convert 100 usd to eur", 5, S::web, K::answer)},
        {"100 euros", expected("100 euros", 5, S::web, K::answer)},
        {"What is 12 times 7", expected("what is 12 * 7", 3, S::web, K::answer)},
        {"Bitcoin price", expected("Bitcoin price", 5, S::web, K::answer)},
        {"Please find me the nearest cinema", expected("the nearest cinema", 5, S::places, K::lookup)},
        {"Look up quantum entanglement", expected("quantum entanglement", 5, S::web, K::lookup)},
        {"How to bake bread", expected("bake bread", 5, S::web, K::lookup)},
        {"I love the euro", std::nullopt},
        {"   ", std::nullopt},
        // Whole words only: none of these is a quick answer.
        {"The best restaurant in Europe", std::nullopt},
        {"Where is the supermarket?", std::nullopt},
        {"time for lunch", std::nullopt},
        {"News about today", std::nullopt},
    };
    // Both sides are optionals, so one comparison covers the rows with an intent and those
    // without: an unexpected intent fails just as a missing one does.
    for (const UtilityCase& c : cases)
        EXPECT_EQ(router.parse(QString::fromUtf8(c.text)).intent, c.intent) << c.text;
}

// The ways people ask for the clock all reach the time answer, with the place as they wrote it.
TEST(UtilityIntentRouter, ReadsTheTimeAsPeopleAskForIt)
{
    // No arithmetic check is passed in, since no row here is a calculation.
    const UtilityIntentRouter router;
    // The second row has a typographic apostrophe, which is why the texts are read as UTF-8.
    // Filler such as "now" or "right now" and the closing punctuation are dropped while the
    // capitals of the place stay: "whats the time in Lisbon right now" gives "current time in
    // Lisbon". Without a place the topic is "current local time".
    const struct {
        const char* text;
        const char* topic;
    } cases[] = {
        {"What's the time in Tokyo?", "current time in Tokyo"},
        {"what’s the time in Tokyo", "current time in Tokyo"},
        {"What is the time in New York", "current time in New York"},
        {"whats the time in Lisbon right now", "current time in Lisbon"},
        {"Time in Tokyo now", "current time in Tokyo"},
        {"the time in Sydney now?", "current time in Sydney"},
        {"What's the local time in Buenos Aires?", "current time in Buenos Aires"},
        {"Tell me the time in Dubai.", "current time in Dubai"},
        {"Do you know what time it is in Oslo?", "current time in Oslo"},
        {"what time is it now in Paris", "current time in Paris"},
        {"What time is it in Tokyo?", "current time in Tokyo"},
        {"What's the time?", "current local time"},
        {"what is the current time", "current local time"},
    };
    for (const auto& c : cases) {
        const std::optional<ResearchIntent> intent = router.parse(QString::fromUtf8(c.text)).intent;
        // This has to be an ASSERT because the next lines dereference the optional. It also ends
        // the test, so rows after a failing one are not run.
        ASSERT_TRUE(intent.has_value()) << c.text;
        EXPECT_EQ(intent->topic, QString::fromUtf8(c.topic)) << c.text;
        EXPECT_EQ(intent->intentKind, ResearchIntentKind::answer) << c.text;
    }
    // A time that is no clock question stays out.
    for (const char* other : {"time for lunch", "what is the time signature of this song", "spend time in the garden"}) {
        // The router may still return some other intent for these texts. What is ruled out is a
        // topic that begins with "current", which is how both forms of the clock topic start.
        const std::optional<ResearchIntent> intent = router.parse(QString::fromUtf8(other)).intent;
        EXPECT_FALSE(intent && intent->topic.startsWith(QStringLiteral("current"))) << other;
    }
}

// Today's date, the sky in other words, a percentage and a listed company's shares, each as people
// say them, reach their quick answer with the topic it is answered from.
TEST(UtilityIntentRouter, ReadsDatesWeatherPercentagesAndSharesSaidInOtherWords)
{
    const UtilityIntentRouter router;
    // A date question may name a place ("today's date in Tokyo"), but the date of an event or a
    // holiday is no quick answer. For weather, the time of the forecast is dropped, so "on Friday"
    // and "tomorrow morning" leave no trace in the topic. "in April" and "in here" look like
    // places but are not, so both rows fall back to "weather today". Percentages and share
    // questions keep their wording apart from "what's", which is written out in the "15 percent"
    // row.
    const struct {
        const char* text;
        const char* topic;  // nullptr: no quick answer of these kinds
    } cases[] = {
        {"What's the date?", "today's date"},
        {"what day is it today", "today's date"},
        {"Which day is it?", "today's date"},
        {"do you know what day it is", "today's date"},
        {"the current date", "today's date"},
        {"what is the date in Tokyo", "today's date in Tokyo"},
        {"what's the date of the meeting", nullptr},
        {"what day is Christmas", nullptr},
        {"is it going to snow in Denver tonight?", "weather in Denver"},
        {"Will it be windy in Chicago on Friday", "weather in Chicago"},
        {"how cold will it be in Helsinki tomorrow morning", "weather in Helsinki"},
        {"do I need an umbrella in London today", "weather in London"},
        {"what's the weather going to be like this weekend", "weather today"},
        {"what's the weather like in April", "weather today"},
        {"forecast for the weekend", "weather today"},
        {"is it cold in here", "weather today"},
        {"and what about the weather in Lisbon", "weather in Lisbon"},
        {"what's 15 percent of 80", "what is 15 percent of 80"},
        {"take 10% off 250", "take 10% off 250"},
        {"what percent of 80 is 20", "what percent of 80 is 20"},
        {"how's Amazon doing", "how's Amazon doing"},
        {"what is Google trading at right now", "what is Google trading at right now"},
        {"how are Meta shares doing today", "how are Meta shares doing today"},
        {"how is my mom doing today", nullptr},
        {"what are you doing", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<ResearchIntent> intent = router.parse(QString::fromUtf8(c.text)).intent;
        if (!c.topic) {
            // A row without a topic rules out the answer kind alone; a lookup intent would pass.
            // The message dereferences the intent, which works because gtest evaluates the
            // streamed part only on failure, and failure here implies that the intent exists.
            EXPECT_FALSE(intent && intent->intentKind == ResearchIntentKind::answer) << c.text << " -> " << intent->topic.toStdString();
            // The checks below demand an intent, so a row without a topic must not reach them.
            continue;
        }
        ASSERT_TRUE(intent.has_value()) << c.text;
        EXPECT_EQ(intent->topic, QString::fromUtf8(c.topic)) << c.text;
        EXPECT_EQ(intent->intentKind, ResearchIntentKind::answer) << c.text;
    }
}

// Every topic keeps the user's wording, not only a place: the panel's subtitle shows it as said.
TEST(UtilityIntentRouter, ATopicKeepsTheUsersWording)
{
    // The check accepts text holding '*'. "What is 12 times 7" has none as typed and gains it only
    // when "times" is rewritten, so that row depends on the rewriting.
    const UtilityIntentRouter router([](const QString& expression) { return expression.contains(QLatin1Char('*')); });
    const struct {
        const char* text;
        const char* topic;
    } cases[] = {
        {"Apple stock price", "Apple stock price"},
        {"NVIDIA share price", "NVIDIA share price"},
        {"Current Bitcoin price", "Current Bitcoin price"},
        {"News about SpaceX", "SpaceX"},
        {"Top 5 papers on BERT", "BERT"},
        {"Look up the Hubble Space Telescope", "the Hubble Space Telescope"},
        {"Convert 100 USD to EUR", "Convert 100 USD to EUR"},
        {"IKEA near me", "IKEA near me"},
        // The router's own words stay its own.
        {"Latest news", "top stories"},
        {"What time is it", "current local time"},
        {"Weather data", "weather today"},
        {"What is 12 times 7", "what is 12 * 7"},
    };
    for (const auto& c : cases) {
        // Only the topic is compared in this test. Source, limit and kind are covered by the first
        // table.
        const std::optional<ResearchIntent> intent = router.parse(QString::fromUtf8(c.text)).intent;
        ASSERT_TRUE(intent.has_value()) << c.text;
        EXPECT_EQ(intent->topic, QString::fromUtf8(c.topic)) << c.text;
    }
}

// Arithmetic said in words is asked, kept and shown with its numbers as the answer reads them.
TEST(UtilityIntentRouter, SpokenArithmeticIsAskedWithItsNumbers)
{
    // Number words become digits and "times", "plus" or "mal" become operators, in English and in
    // German. The rest of the sentence survives, including its end: "Seventeen times twenty
    // three." gives "17 * 23." with the full stop, and "please" stays too. "What's" is written out
    // as "what is".
    const struct {
        const char* text;
        const char* topic;
    } cases[] = {
        {"What's seventeen times twenty three", "what is 17 * 23"},
        {"seventeen times twenty three", "17 * 23"},
        {"what is seventeen plus twenty three", "what is 17 + 23"},
        {"what is 5 times eight", "what is 5 * 8"},
        {"wie viel ist drei mal vier", "wie viel ist 3 * 4"},
        // As a recogniser writes what was said: a hyphen, and the sentence's own mark after it.
        {"What's seventeen times twenty-three?", "what is 17 * 23?"},
        {"Seventeen times twenty three.", "17 * 23."},
        {"what is seventeen plus twenty three, please", "what is 17 + 23, please"},
        {"Wie viel ist siebzehn mal dreiundzwanzig?", "wie viel ist 17 * 23?"},
    };
    for (const auto& c : cases) {
        // This goes through shared() instead of a router built with the '*' check, so the
        // arithmetic check that the shared router carries has to accept these sentences.
        const std::optional<ResearchIntent> intent = UtilityIntentRouter::shared().parse(QString::fromUtf8(c.text)).intent;
        ASSERT_TRUE(intent.has_value()) << c.text;
        EXPECT_EQ(intent->topic, QString::fromUtf8(c.topic)) << c.text;
    }
}

// Covers what the coordinator decides by itself when the parsers it is given find nothing, then
// the compose switch, and last its static helpers for news topics and follow-ups.
TEST(ResearchCommandCoordinator, FallbacksOverridesAndRescues)
{
    // Passed as the intent parser. It recognises nothing, so an effective intent in the table
    // cannot have come from it.
    const auto nothing = [](const QString&) -> std::optional<ResearchIntent> { return std::nullopt; };
    // Passed as the follow-up parser. It also finds nothing, so no row is taken for a follow-up
    // through it.
    const auto noFollowUp = [](const QString&, bool) -> std::optional<ResearchFollowUpIntent> { return std::nullopt; };
    // One request serves the whole test. The four flags are set once and just the two text fields
    // change from row to row.
    ResearchCommandRoutingRequest request;
    request.commandModeSplitEnabled = true;
    request.isAICommandMode = true;
    request.allowAICommandRouting = true;
    request.allowResearchHotkeyRouting = true;

    // A trigger with nothing behind it gives no intent: "learn how to" and "web search" both end
    // empty, and the latter does not force the web source either. A bare "news" does have a
    // default topic, "top stories", but as a lookup, whereas the router reads "Latest news" as an
    // answer.
    const struct {
        const char* normalized;
        std::optional<ResearchIntent> effective;
        bool forcedWeb;
    } cases[] = {
        {"write an article about solar power",
         ResearchIntent{QStringLiteral("solar power"), 5, ResearchSource::web, ResearchIntentKind::lookup,
                        ResearchIntentOutputMode::assistantChatArticle},
         false},
        {"how do i reset my router", expected("reset my router", 5, ResearchSource::web, ResearchIntentKind::howTo), false},
        {"learn how to", std::nullopt, false},
        {"news", expected("top stories", 5, ResearchSource::news, ResearchIntentKind::lookup), false},
        {"web search best espresso machines", expected("best espresso machines", 5, ResearchSource::web, ResearchIntentKind::lookup), true},
        {"web search", std::nullopt, false},
    };
    for (const auto& c : cases) {
        request.rawText = QString::fromUtf8(c.normalized);
        // Raw and normalized text are the same here, so the table does not show which of the two a
        // rule reads.
        request.normalizedCommandText = request.rawText;
        const ResearchCommandRoutingDecision decision = ResearchCommandCoordinator::route(request, nothing, noFollowUp);
        EXPECT_EQ(decision.effectiveIntent, c.effective) << c.normalized;
        EXPECT_EQ(decision.forcedWebSource, c.forcedWeb) << c.normalized;
    }

    // The flag stays set on the shared request, so this block has to follow the loop. The text is
    // that of the first row, which did give an intent; with the flag set the decision must equal a
    // default-constructed one.
    request.suppressResearchForCompose = true;
    request.rawText = request.normalizedCommandText = QStringLiteral("write an article about solar power");
    EXPECT_EQ(ResearchCommandCoordinator::route(request, nothing, noFollowUp), ResearchCommandRoutingDecision{});

    // The bare request for news prefers the structured route, but the same words with a subject
    // between them do not.
    EXPECT_TRUE(ResearchCommandCoordinator::shouldPreferStructuredResearch(QStringLiteral("latest news")));
    EXPECT_FALSE(ResearchCommandCoordinator::shouldPreferStructuredResearch(QStringLiteral("latest tesla news")));
    // A subject is wrapped as "latest ... today", so "tesla news" becomes "latest tesla news
    // today". With no subject, "global" takes its place, and the capital in "News" makes no
    // difference.
    EXPECT_EQ(ResearchCommandCoordinator::normalizedNewsTopic(QStringLiteral("tesla news")), QStringLiteral("latest tesla news today"));
    EXPECT_EQ(ResearchCommandCoordinator::normalizedNewsTopic(QStringLiteral("News")), QStringLiteral("latest global news today"));
    // "ai" counts only as a word: the letters inside a place name leave its news alone.
    for (const auto& [question, topic] : {std::pair{"taiwan news", "latest taiwan news today"},
                                          std::pair{"ukraine news", "latest ukraine news today"},
                                          std::pair{"ai news", "latest AI news today"},
                                          std::pair{"news about ai chips", "latest AI news today"}})
        EXPECT_EQ(ResearchCommandCoordinator::normalizedNewsTopic(QString::fromUtf8(question)), QString::fromUtf8(topic)) << question;
    // The leading "Please" does not hide a follow-up. "summarize this page" is a request of its
    // own and must not count as one.
    EXPECT_TRUE(ResearchCommandCoordinator::soundsLikeFollowUp(QStringLiteral("Please save all to notes")));
    EXPECT_FALSE(ResearchCommandCoordinator::soundsLikeFollowUp(QStringLiteral("summarize this page")));
}

}  // namespace

/*
 * Feeds requests in English, German and French to the intent detector and compares the parsed
 * intent, and in the ladder tests the log line too, with rows of a table. parse() tries its rungs
 * in order and the first that yields decides, so the rows also pin that order. FakeNeighbours
 * stands in for the conversation context, the utility parser and the user's name, through
 * callbacks that the detector calls while parsing. Text functions, number words, follow-up
 * commands and clarification prompts are then tested directly, without the ladder.
 */
#include "research/ResearchIntentDetector.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

namespace ploxen {

// GoogleTest finds PrintTo by argument-dependent lookup, so the overloads must sit in the
// namespace of the types they print and not in the unnamed one below. Without them a failed
// comparison would show raw bytes instead of topic, limit and source.
static void PrintTo(const ResearchIntent& intent, std::ostream* os)
{
    *os << "{" << intent.topic.toStdString() << ", " << intent.limit << ", " << toString(intent.source).toStdString()
        << ", " << toString(intent.intentKind).toStdString() << ", " << toString(intent.outputMode).toStdString() << "}";
}

// An absent index or count prints as 0, which cannot be mistaken for a real index because those
// start at 1.
static void PrintTo(const ResearchFollowUpIntent& intent, std::ostream* os)
{
    *os << "{kind " << static_cast<int>(intent.action.kind()) << ", index "
        << intent.action.index().value_or(0) << ", count " << intent.action.count().value_or(0) << "}";
}

static void PrintTo(const ClarificationPrompt& prompt, std::ostream* os)
{
    *os << prompt.question.toStdString() << " " << prompt.options.join(QStringLiteral(" | ")).toStdString();
}

namespace {

using ResearchIntentDetectorKind = ResearchIntentKind;
using Mode = ResearchIntentOutputMode;
using Source = ResearchSource;
using Action = ResearchFollowUpAction;

// The tables hold accented letters and emoji in narrow literals, which are read here as UTF-8. The
// parentheses matter at each call: u8 directly before a quote would be the literal prefix of the
// language, not this function.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// The defaults are lookup and panel, so a row spells out a kind or mode only where it differs from
// them.
ResearchIntent intent(const char* topic, int limit, Source source, ResearchIntentDetectorKind kind = ResearchIntentDetectorKind::lookup, Mode mode = Mode::panel)
{
    return ResearchIntent{u8(topic), limit, source, kind, mode};
}

// A detector whose neighbours the test controls: the conversation context, the utility request
// parser (answers only the texts it is given) and the user's full name.
struct FakeNeighbours {
    bool hasContext = false;
    QHash<QString, ResearchIntent> utilityIntents;
    QString fullName;
    // Mutable because detector() is const, and so the callback sees this object as const while it
    // still has to record each query.
    mutable QStringList utilityQueries;

    // The callbacks capture this, not copies of the fields. A later change to hasContext or
    // fullName therefore reaches a detector that already exists, and the FakeNeighbours object
    // must outlive the detector and stay where it is.
    ResearchIntentDetector detector() const
    {
        ResearchIntentDetector::Operations operations;
        operations.hasConversationContext = [this] { return hasContext; };
        // The text is recorded before the lookup, so utilityQueries also shows requests that got
        // no answer. For an unknown text the result goes back as constructed, with no intent
        // assigned, and the ladder goes on.
        operations.parseUtilityRequest = [this](const QString& text) {
            utilityQueries << text;
            UtilityIntentRouterResult result;
            if (utilityIntents.contains(text))
                result.intent = utilityIntents.value(text);
            return result;
        };
        operations.userFullName = [this] { return fullName; };
        return ResearchIntentDetector(operations);
    }
};

TEST(ResearchIntentDetector, EveryPatternListCompilesWhole)
{
    const auto& p = ResearchIntentDetector::patterns();
    // The sizes are written out so that a pattern cannot be dropped or added unnoticed. Whoever
    // changes a list has to change its number here as well.
    const struct {
        const char* name;
        const std::vector<Regex>& list;
        std::size_t count;
    } lists[] = {
        {"papers", p.papersPatterns, 3},
        {"topicBeforePapers", p.topicBeforePapersPatterns, 2},
        {"genericResearch", p.genericResearchPatterns, 3},
        {"explicitWebSearch", p.explicitWebSearchPatterns, 4},
        {"article", p.articlePatterns, 9},
        {"howTo", p.howToPatterns, 7},
        {"docs", p.docsPatterns, 2},
        {"github", p.githubPatterns, 2},
        {"news", p.newsPatterns, 10},  // with the two for news as people ask it
        {"topNewsOfDay", p.topNewsOfDayPatterns, 12},
        {"summarizeResult", p.summarizeResultPatterns, 3},
        {"howToFromResult", p.howToFromResultPatterns, 6},
        {"summarizeAll", p.summarizeAllPatterns, 5},
        {"summarizeSelection", p.summarizeSelectionPatterns, 5},
        {"augmentSelection", p.augmentSelectionPatterns, 3},
        {"saveAll", p.saveAllPatterns, 8},
        {"factualQuestion", p.factualQuestionPatterns, 28},
        {"followUpQuestion", p.followUpQuestionPatterns, 11},
        {"conversationalQuestion", p.conversationalQuestionPatterns, 2},
    };
    for (const auto& list : lists) {
        EXPECT_EQ(list.list.size(), list.count) << list.name;
        // An invalid regular expression simply matches nothing at run time, so validity is checked
        // pattern by pattern and the message carries the pattern with its error.
        for (const Regex& pattern : list.list)
            EXPECT_TRUE(pattern.isValid()) << list.name << ": " << pattern.pattern().toStdString() << " "
                                           << pattern.errorString().toStdString();
    }
}

// The ladder with an empty conversation context and no utility request: which intent comes out and
// which rung's log line says where it came from.
TEST(ResearchIntentDetector, LadderPicksTheFirstRungThatYields)
{
    const struct {
        const char* input;
        std::optional<ResearchIntent> expected;
        // Compared as a prefix, so a row may stop before the character count. Where the count is
        // given it is that of the topic, such as 24 for "quantum error correction", or of the
        // whole normalized input when nothing was parsed.
        const char* logLine;  // the line written, without its emoji and tag
    } cases[] = {
        {"research the latest 3 papers on quantum error correction",
         intent("quantum error correction", 3, Source::papers), "Parsed papers intent topicChars=24"},
        {"research 25 papers on graph neural networks", intent("graph neural networks", 10, Source::papers),
         "Parsed papers intent"},
        {"research quantum papers on graph theory", intent("graph theory", 5, Source::papers), "Parsed papers intent"},
        {"find 99999999999999999999 papers on graph theory", intent("graph theory", 10, Source::papers),
         "Parsed papers intent"},
        {"research the top three quantum computing papers", intent("quantum computing", 3, Source::papers),
         "Parsed topic-before-papers intent topicChars=17"},
        {"research top 25 robotics studies", intent("robotics", 10, Source::papers),
         "Parsed topic-before-papers intent"},
        {"find the top 0 transformer papers", intent("transformer", 1, Source::papers),
         "Parsed topic-before-papers intent"},
        {"find five docs for PostgreSQL", intent("PostgreSQL", 5, Source::docs), "Parsed docs intent topicChars=10"},
        {"find 2 official documentation on Qt Quick", intent("Qt Quick", 2, Source::docs), "Parsed docs intent"},
        {"show docs for Qt Quick.", intent("Qt Quick", 5, Source::docs), "Parsed docs intent"},
        {"find 3 github repos for vector databases", intent("vector databases", 3, Source::github),
         "Parsed github intent topicChars=16"},
        {"show github repositories for ICU", intent("ICU", 5, Source::github), "Parsed github intent"},
        {"how do I bake a bread", intent("bake bread", 5, Source::web, ResearchIntentDetectorKind::howTo),
         "Parsed how-to intent source=web topicChars=10"},
        {"wie backe ich Brot", intent("backe Brot", 5, Source::web, ResearchIntentDetectorKind::howTo), "Parsed how-to intent"},
        {"wie kann ich Brot backen", intent("kann Brot backen", 5, Source::web, ResearchIntentDetectorKind::howTo), "Parsed how-to intent"},
        {"wie schneidet man Zwiebeln", intent("Zwiebeln", 5, Source::web, ResearchIntentDetectorKind::howTo), "Parsed how-to intent"},
        {"research how to brew coffee", intent("brew coffee", 5, Source::web, ResearchIntentDetectorKind::howTo),
         "Parsed generic intent source=web topicChars=11"},
        {"write a short article about coral reefs",
         intent("coral reefs", 5, Source::web, ResearchIntentDetectorKind::lookup, Mode::assistantChatArticle),
         "Parsed article intent topicChars=11"},
        {"article: The future of fusion research summary: notes",
         intent("The future of fusion", 5, Source::web, ResearchIntentDetectorKind::lookup, Mode::assistantChatArticle),
         "Parsed article intent"},
        {"research tidal energy and write a short article",
         intent("tidal energy", 5, Source::web, ResearchIntentDetectorKind::lookup, Mode::assistantChatArticle), "Parsed article intent"},
        {"top news today", intent("top stories", 5, Source::news, ResearchIntentDetectorKind::answer), "Parsed news intent topicChars=11"},
        {"was sind die neuesten Nachrichten?", intent("top stories", 5, Source::news, ResearchIntentDetectorKind::answer),
         "Parsed news intent"},
        {"latest AI news", intent("AI", 5, Source::news, ResearchIntentDetectorKind::answer), "Parsed news intent topicChars=2"},
        {"research the latest news on fusion", intent("fusion", 5, Source::news, ResearchIntentDetectorKind::answer), "Parsed news intent"},
        {"neueste Nachrichten über Berlin", intent("Berlin", 5, Source::news, ResearchIntentDetectorKind::answer), "Parsed news intent"},
        {"web search best hiking boots", intent("best hiking boots", 5, Source::web),
         "Parsed explicit web-search intent topicChars=17"},
        {"suche im Internet nach Wetter morgen", intent("Wetter morgen", 5, Source::web),
         "Parsed explicit web-search intent"},
        {"who is the mayor of Rome?", intent("who is the mayor of Rome?", 5, Source::web, ResearchIntentDetectorKind::answer),
         "Parsed factual question topicChars=25"},
        {"quel âge a Macron", intent("quel âge a Macron", 5, Source::web, ResearchIntentDetectorKind::answer), "Parsed factual question"},
        {"can you explain photosynthesis", intent("can you explain photosynthesis", 5, Source::web, ResearchIntentDetectorKind::answer),
         "Parsed conversational question topicChars=30"},
        {"What's new in Paris?", intent("what is new in Paris?", 5, Source::web, ResearchIntentDetectorKind::answer),
         "Parsed conversational question"},
        {"research on black holes...", intent("black holes", 5, Source::web), "Parsed generic intent source=web"},
        {"summarize this", std::nullopt, "No intent parsed for normalized input chars=14"},
        {"open the pod bay doors?", std::nullopt, "No intent parsed for normalized input chars=23"},
        {"what about Paris", std::nullopt, "No intent parsed"},
    };
    for (const auto& c : cases) {
        const FakeNeighbours neighbours;
        // Created anew for each case, so that the lines counted below come from this one parse.
        test::LogCapture log;
        EXPECT_EQ(neighbours.detector().parse(u8(c.input)), c.expected) << c.input;
        const QStringList lines = log.texts();
        // One parse without context writes exactly one line, whether or not it finds an intent.
        // The assertion is fatal because lines[0] is read next.
        ASSERT_EQ(lines.size(), 1) << c.input;
        EXPECT_TRUE(lines[0].startsWith(u8("🔎 [ResearchIntentDetector] ") + u8(c.logLine))) << lines[0].toStdString();
    }
}

TEST(ResearchIntentDetector, BlankTextIsNothingAndWritesNoLine)
{
    const FakeNeighbours neighbours;
    for (const char* blank : {"", "   ", " \n\t "}) {
        test::LogCapture log;
        EXPECT_EQ(neighbours.detector().parse(u8(blank)), std::nullopt);
        EXPECT_TRUE(log.texts().isEmpty()) << log.texts().join(u8("\n")).toStdString();
    }
    // Blank text has to return before the utility rung, so the fake parser must not have been
    // asked at all.
    EXPECT_TRUE(neighbours.utilityQueries.isEmpty());
}

TEST(ResearchIntentDetector, UnparsedDictationStaysOutOfTheLog)
{
    const FakeNeighbours neighbours;
    test::LogCapture log;
    EXPECT_EQ(neighbours.detector().parse(u8("please remind Anna about the secret merger")), std::nullopt);
    ASSERT_EQ(log.texts().size(), 1);
    // What the user said may hold private matters. The line for an unparsed input gives its length
    // only, so no word of the sentence may turn up in it.
    EXPECT_FALSE(log.texts()[0].contains(u8("merger"))) << log.texts()[0].toStdString();
}

TEST(ResearchIntentDetector, ShortFollowUpQuestionsNeedARememberedExchange)
{
    // Each input is parsed twice, with and without a remembered exchange. "what about Paris" is a
    // web question in the first case and nothing in the second, while "research graph theory"
    // gives the same intent both times.
    const struct {
        const char* input;
        std::optional<ResearchIntent> withContext;
        bool isFollowUp;
        std::optional<ResearchIntent> withoutContext;
    } cases[] = {
        // Without context a question mark still makes it a conversational question.
        {"and tomorrow?", intent("and tomorrow?", 5, Source::web, ResearchIntentDetectorKind::answer), true,
         intent("and tomorrow?", 5, Source::web, ResearchIntentDetectorKind::answer)},
        {"what about Paris", intent("what about Paris", 5, Source::web, ResearchIntentDetectorKind::answer), true, std::nullopt},
        {"und   morgen", intent("und morgen", 5, Source::web, ResearchIntentDetectorKind::answer), true, std::nullopt},
        {"pourquoi", intent("pourquoi", 5, Source::web, ResearchIntentDetectorKind::answer), true, std::nullopt},
        // Not a follow-up form: the context changes nothing.
        {"research graph theory", intent("graph theory", 5, Source::web), false,
         intent("graph theory", 5, Source::web)},
    };
    for (const auto& c : cases) {
        FakeNeighbours neighbours;
        neighbours.hasContext = true;
        test::LogCapture log;
        EXPECT_EQ(neighbours.detector().parse(u8(c.input)), c.withContext) << c.input;
        // The Parsed line is the one counted. A follow-up also writes a Detected line, which this
        // text does not match.
        EXPECT_EQ(log.count({u8("Parsed follow-up question")}), c.isFollowUp ? 1 : 0) << c.input;
        neighbours.hasContext = false;
        // Removes the lines of the run with context, which would otherwise be counted for the run
        // without it.
        log.clear();
        EXPECT_EQ(neighbours.detector().parse(u8(c.input)), c.withoutContext) << c.input;
        EXPECT_EQ(log.count({u8("follow-up")}), 0) << c.input;
    }

    FakeNeighbours neighbours;
    neighbours.hasContext = true;
    test::LogCapture log;
    neighbours.detector().parse(u8("and tomorrow?"));
    // A follow-up is the case that writes two lines, first the detection and then the parse. Both
    // report 13 characters, the length of "and tomorrow?" with its question mark.
    EXPECT_EQ(log.texts(), QStringList({u8("💬 [ResearchIntentDetector] Detected follow-up question chars=13"),
                                        u8("🔎 [ResearchIntentDetector] Parsed follow-up question topicChars=13")}));
}

TEST(ResearchIntentDetector, UtilityRequestsAreTakenUnchangedInTheirPlaceOnTheLadder)
{
    FakeNeighbours neighbours;
    // Limit 3 and the lookup kind are not what the news rung itself produces, which is 5 and
    // answer. If the ladder rebuilt the intent instead of passing it on, the comparison would
    // fail.
    const ResearchIntent headlines = intent("headlines germany", 3, Source::news, ResearchIntentDetectorKind::lookup);
    const ResearchIntent weather = intent("weather berlin", 1, Source::web, ResearchIntentDetectorKind::answer);
    // Without a utility answer this question is a factual one with limit 5 and the whole sentence
    // as topic. Getting limit 2 and the short topic shows that the utility rung comes before the
    // factual one.
    const ResearchIntent mayor = intent("mayor of rome", 2, Source::web, ResearchIntentDetectorKind::answer);
    neighbours.utilityIntents.insert(u8("schlagzeilen deutschland"), headlines);
    neighbours.utilityIntents.insert(u8("weather in berlin"), weather);
    neighbours.utilityIntents.insert(u8("who is the mayor of Rome?"), mayor);
    // A text an earlier rung takes never reaches the utility parser's answer.
    neighbours.utilityIntents.insert(u8("latest AI news"), weather);
    const auto detector = neighbours.detector();

    // The log line follows the source of the utility intent: a news source is reported as a news
    // intent, a web source as a utility intent. "latest AI news" keeps the result of the news
    // rung, which therefore stands above the utility rung.
    const struct {
        const char* input;
        ResearchIntent expected;
        const char* logLine;
    } cases[] = {
        {"schlagzeilen deutschland", headlines, "Parsed news intent topicChars=17"},
        {"weather in   berlin", weather, "Parsed utility intent source=web topicChars=14"},
        {"who is the mayor of Rome?", mayor, "Parsed utility intent source=web"},
        {"latest AI news", intent("AI", 5, Source::news, ResearchIntentDetectorKind::answer), "Parsed news intent"},
    };
    for (const auto& c : cases) {
        test::LogCapture log;
        EXPECT_EQ(detector.parse(u8(c.input)), c.expected) << c.input;
        ASSERT_EQ(log.texts().size(), 1);
        EXPECT_TRUE(log.texts()[0].contains(u8(c.logLine))) << log.texts()[0].toStdString();
    }
    // The parser sees the normalised text.
    EXPECT_TRUE(neighbours.utilityQueries.contains(u8("weather in berlin")));
}

TEST(ResearchIntentDetector, MyNameBecomesTheUsersFullName)
{
    // The name is trimmed before use, and a blank one leaves the words as spoken. The phrase
    // matches regardless of case, accents and extra spaces, but it must be the whole topic: "my
    // name day" stays as it is.
    const struct {
        const char* fullName;
        const char* input;
        const char* topic;
    } cases[] = {
        {"  Ada Lovelace ", "research my name", "Ada Lovelace"},
        {"Ada Lovelace", "research MY  Náme", "Ada Lovelace"},
        // Dictation usually ends with a full stop.
        {"Ada Lovelace", "Research my name.", "Ada Lovelace"},
        {"", "research my name", "my name"},
        {" \n", "research my name", "my name"},
        {"Ada Lovelace", "research my name day", "my name day"},
    };
    test::LogCapture log;
    for (const auto& c : cases) {
        FakeNeighbours neighbours;
        neighbours.fullName = u8(c.fullName);
        EXPECT_EQ(neighbours.detector().parse(u8(c.input)), intent(c.topic, 5, Source::web)) << c.input;
    }
}

TEST(ResearchIntentDetector, TextFunctions)
{
    const FakeNeighbours neighbours;
    const auto detector = neighbours.detector();

    // The contraction is expanded with or without its apostrophe, but only as a whole word, so
    // "whatsapp" is left alone. Runs of whitespace, line breaks included, become one space, and
    // typographic double quotes become straight ones.
    const std::pair<const char*, const char*> normalized[] = {
        {"  What's   up\n\tdoc ", "what is up doc"},
        {"WHATS new", "what is new"},
        {"whatsapp stays", "whatsapp stays"},
        {"\u201Cquoted\u201D and \u201Elow\u201F", "\"quoted\" and \"low\""},
    };
    for (const auto& [input, expected] : normalized)
        EXPECT_EQ(ResearchIntentDetector::normalizeForParsing(u8(input)), u8(expected)) << input;

    // Punctuation is stripped at the ends only: "self-driving" keeps its hyphen and "C++" its plus
    // signs. The bread phrase loses its article and comes out in lower case, while other topics
    // keep their capitals, as "C++" does. A topic of nothing but punctuation ends up empty.
    const std::pair<const char*, const char*> cleaned[] = {
        {"  ...graph   theory?! ", "graph theory"},
        {"- bake a  bread -", "bake bread"},
        {"Bake A Bread recipes", "bake bread recipes"},
        {"C++", "C++"},
        {"?!.", ""},
        {"self-driving cars.", "self-driving cars"},
    };
    for (const auto& [input, expected] : cleaned)
        EXPECT_EQ(detector.cleanTopic(u8(input)), u8(expected)) << input;

    // A topic needs a heading with a colon, so "write an article about tides" gives nothing here.
    // A second heading ends the topic: "The future of fusion" stops before "research summary:".
    // When the second heading follows at once, or only punctuation is left after cleaning, there
    // is no topic.
    const std::pair<const char*, std::optional<QString>> articles[] = {
        {"article: The future of fusion research summary: notes", u8("The future of fusion")},
        {"short research article :  tides ", u8("tides")},
        {"research summary: coral bleaching", u8("coral bleaching")},
        {"kurzer Artikel: Energiewende", u8("Energiewende")},
        {"article: research summary: x", std::nullopt},
        {"article: ...", std::nullopt},
        {"write an article about tides", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& [input, expected] : articles)
        EXPECT_EQ(detector.extractStructuredArticleTopic(u8(input)), expected) << input;

    // The result stays within 1 to 10. Empty or unreadable tokens give the default of 5, while
    // numbers outside the range move to the nearer end: "-3" becomes 1 and "12" becomes 10. The
    // 23-digit token counts as too large, not as unreadable, and so gives 10 rather than 5.
    const std::pair<const char*, int> limits[] = {
        {"", 5}, {"  ", 5}, {"0", 1}, {"+7", 7}, {"12", 10}, {"-3", 1}, {"three", 3}, {"zehn", 10},
        {"quantum", 5}, {"2.", 2}, {"99999999999999999999999", 10},
    };
    for (const auto& [token, expected] : limits)
        EXPECT_EQ(ResearchIntentDetector::parseLimitToken(u8(token)), expected) << token;
}

TEST(NumberWordParser, ReadsIndexesAndFirstNumbers)
{
    EXPECT_EQ(NumberWordParser::mapping().size(), 42);
    for (auto it = NumberWordParser::mapping().cbegin(); it != NumberWordParser::mapping().cend(); ++it) {
        // " Third " is read as 3 although no key has a capital letter, so lookups rely on
        // lower-case keys. A key with a capital would break that rule.
        EXPECT_EQ(it.key(), it.key().toLower());
        EXPECT_TRUE(it.value() >= 1 && it.value() <= 10) << it.key().toStdString();
    }

    // Unlike a limit, an index is not forced into a range: "42" stays 42, and "0" and "-3" give no
    // index. Punctuation drops out, which turns "1,5" into 15, but a space inside does not, so "1
    // 5" is refused. Words that merely sound like numbers count too, such as "won" for 1. Only
    // plain digits are read, not "3rd" or the Arabic-Indic digit.
    const std::pair<const char*, std::optional<int>> indexes[] = {
        {"2.", 2},    {"zweiter", 2},       {"tu", 2},           {"won", 1},          {"0", std::nullopt},
        {"-3", std::nullopt}, {"eleven", std::nullopt}, {"1,5", 15}, {" Third ", 3}, {"fünf", 5},
        {"+4", 4},    {"42", 42},           {"", std::nullopt},  {"3rd", std::nullopt}, {"1 5", std::nullopt},
        {"٣", std::nullopt},
    };
    for (const auto& [text, expected] : indexes)
        EXPECT_EQ(NumberWordParser::parseOneBasedIndex(u8(text)), expected) << text;

    // The first word that can be read as a number wins. In "summarize the 3rd one" the form "3rd"
    // is not readable, so "one" gives 1. Sound-alikes apply here as well, which is why "go to the
    // top" yields 2.
    const std::pair<const char*, std::optional<int>> firsts[] = {
        {"summarize the 3rd one", 1},
        {"Fass das Ergebnis Nummer drei zusammen", 3},
        {"result #4, please", 4},
        {"summarize it", std::nullopt},
        {"go to the top", 2},
    };
    for (const auto& [text, expected] : firsts)
        EXPECT_EQ(NumberWordParser::parseFirstNumber(u8(text)), expected) << text;
}

TEST(ResearchIntentDetector, FollowUpCommands)
{
    const FakeNeighbours neighbours;
    const auto detector = neighbours.detector();
    const std::optional<Action> none;
    // The second column is the result when the heuristic may help, the third when only the pattern
    // tables are used. A result named through the tables keeps its number, so "summarize result
    // 12" gives 12, whereas the heuristic caps "result number 40" at 10. Counts are capped in
    // both: "the first 15 results" becomes 10. "summarize result foo" stays without action even
    // with the heuristic, although a bare "summarize" then means all results.
    const struct {
        const char* command;
        std::optional<Action> withHeuristic;
        std::optional<Action> tablesOnly;
    } cases[] = {
        {"summarize result 2", Action::summarizeResult(2), Action::summarizeResult(2)},
        {"Summarize result two.", Action::summarizeResult(2), Action::summarizeResult(2)},
        {"summary: paper 3", Action::summarizeResult(3), Action::summarizeResult(3)},
        {"fass Ergebnis zwei zusammen", Action::summarizeResult(2), Action::summarizeResult(2)},
        {"summarize result 12", Action::summarizeResult(12), Action::summarizeResult(12)},
        {"summarize result foo", none, none},
        {"summarize the first three results", Action::summarizeFirst(3), Action::summarizeFirst(3)},
        {"summarize the first 15 results", Action::summarizeFirst(10), Action::summarizeFirst(10)},
        {"summarize the first many results", Action::summarizeAll(), Action::summarizeAll()},
        {"fass die ersten drei Ergebnisse zusammen", Action::summarizeFirst(3), Action::summarizeFirst(3)},
        {"summarize all the others", Action::summarizeAll(), Action::summarizeAll()},
        {"summary all", Action::summarizeAll(), Action::summarizeAll()},
        {"summarize this", Action::summarizeSelection(), Action::summarizeSelection()},
        {"fasse das zusammen", Action::summarizeSelection(), Action::summarizeSelection()},
        {"sum this up", Action::summarizeSelection(), Action::summarizeSelection()},
        {"sum it up", Action::summarizeSelection(), Action::summarizeSelection()},
        {"tl;dr this", Action::summarizeSelection(), Action::summarizeSelection()},
        {"tl;dr", Action::summarizeSelection(), Action::summarizeSelection()},
        {"sum up the results", none, none},
        {"step by step guide for result 2", Action::howToFromResult(2), Action::howToFromResult(2)},
        {"summarize and give me a step-by-step recipe from the second result", Action::howToFromResult(2),
         Action::howToFromResult(2)},
        {"rezept in schritten für ergebnis drei", Action::howToFromResult(3), Action::howToFromResult(3)},
        {"step by step guide for result nothing", none, none},
        {"find more information about this", Action::augmentSelectionWithResearch(),
         Action::augmentSelectionWithResearch()},
        {"safe to notes", Action::saveAllToNotes(), Action::saveAllToNotes()},
        {"speichere alles in notizen", Action::saveAllToNotes(), Action::saveAllToNotes()},
        {"write it to my notes", Action::saveAllToNotes(), none},
        {"summarize the second one", Action::summarizeResult(2), none},
        {"summarise the top two", Action::summarizeFirst(2), none},
        {"summarize the top 30", Action::summarizeFirst(10), none},
        {"translate result 4", Action::summarizeResult(4), none},
        {"summarize result number 40!", Action::summarizeResult(10), none},
        {"summarize the small one", Action::summarizeAll(), none},
        {"summarize", Action::summarizeAll(), none},
        {"find something else", none, none},
        {"some rice the third", none, none},
        {"   ", none, none},
    };
    // Lifts the expected action into the type parseFollowUp returns, keeping an empty one empty,
    // so that both sides of the comparison have the same type.
    const auto wrap = [](const std::optional<Action>& action) -> std::optional<ResearchFollowUpIntent> {
        if (!action)
            return std::nullopt;
        return ResearchFollowUpIntent{*action};
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detector.parseFollowUp(u8(c.command), true), wrap(c.withHeuristic)) << c.command;
        // Passing false leaves the pattern tables alone to decide, so a row with an action only in
        // its second column is one that the heuristic supplied.
        EXPECT_EQ(detector.parseFollowUp(u8(c.command), false), wrap(c.tablesOnly)) << c.command;
    }
}

TEST(ResearchIntentDetector, FollowUpHeuristicHearsMisheardSummaries)
{
    // The heuristic is called directly here and accepts more than parseFollowUp lets through:
    // "some rice the third" selects result 3, while the same words give nothing in the command
    // table above. Saving needs a whole word, so "safety" and "safest" do not count, but the
    // hyphens in "save-the-date" do separate words.
    const std::pair<const char*, std::optional<Action>> cases[] = {
        {"some rice the third", Action::summarizeResult(3)},
        {"samurai result two", Action::summarizeResult(2)},
        {"summer race the others", Action::summarizeAll()},
        {"the first resort", Action::summarizeFirst(1)},
        {"notiz bitte", Action::saveAllToNotes()},
        {"please save them", Action::saveAllToNotes()},
        {"safe all of it", Action::saveAllToNotes()},
        {"Speichern!", Action::saveAllToNotes()},
        // Saving words inside other words are not a request to save.
        {"research safety standards", std::nullopt},
        {"find the safest route", std::nullopt},
        {"save-the-date results", Action::saveAllToNotes()},
        {"hello there", std::nullopt},
        {"?!", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const auto parsed = ResearchIntentDetector::parseFollowUpHeuristic(u8(text));
        EXPECT_EQ(parsed ? std::optional<Action>(parsed->action) : std::nullopt, expected) << text;
    }

    // Case and leading spaces are ignored, but the command word has to come first and be complete.
    // "please summarize" and "saf" therefore both fail.
    for (const char* text : {"Summarize", "  save", "Speichern", "fass", "translate"})
        EXPECT_TRUE(ResearchIntentDetector::startsWithExplicitFollowUpPrefix(u8(text))) << text;
    for (const char* text : {"please summarize", "", "saf", "the results"})
        EXPECT_FALSE(ResearchIntentDetector::startsWithExplicitFollowUpPrefix(u8(text))) << text;
}

TEST(ResearchIntentDetector, ClarificationOnlyForVagueHowTo)
{
    // The same options serve the English and the German word for bread, and also a longer word
    // that contains it, as "sourdoughbreadmaking" shows.
    const QStringList bread = {u8("simple white bread"), u8("sourdough bread"), u8("quick no-knead bread")};
    const QStringList cinema = {u8("nearest cinema near me"), u8("best rated cinema nearby"),
                                u8("cinema showtimes tonight")};
    // Repeats the trimmed topic in the question with its capitals kept, so "  Brot\n" is expected
    // as "Brot" in quotes.
    const auto prompt = [](const char* topic, QStringList options) {
        return ClarificationPrompt{u8("Quick clarification for \"") + u8(topic) + u8("\"?"), std::move(options)};
    };
    // A topic is vague when it is a single word of any length tried here, or short. "bake pie" has
    // eight characters and gets a prompt, "cook rice" has nine and gets none. "movie" is asked
    // about, but "movie night" is already specific enough. Topics without a list of their own get
    // three options built from the topic itself.
    const struct {
        const char* topic;
        std::optional<ClarificationPrompt> expected;
    } cases[] = {
        {"bread", prompt("bread", bread)},
        {"  Brot\n", prompt("Brot", bread)},
        {"movie night", std::nullopt},
        {"movie", prompt("movie", cinema)},
        {"origami", prompt("origami", {u8("origami for beginners"), u8("origami step by step"),
                                       u8("origami quick version")})},
        {"cook rice", std::nullopt},
        {"bake pie", prompt("bake pie", {u8("bake pie for beginners"), u8("bake pie step by step"),
                                         u8("bake pie quick version")})},
        {"sourdoughbreadmaking", prompt("sourdoughbreadmaking", bread)},
        // Eight characters as a person counts them, though the u and its diaeresis are two code units.
        {"fix u\u0308ber", prompt("fix u\u0308ber", {u8("fix u\u0308ber for beginners"), u8("fix u\u0308ber step by step"),
                                                 u8("fix u\u0308ber quick version")})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResearchIntentDetector::clarificationPrompt(intent(c.topic, 5, Source::web, ResearchIntentDetectorKind::howTo)),
                  c.expected)
            << c.topic;
    }
    // "bread" would bring up a prompt as a how-to request, so an empty result here is due to the
    // kind alone.
    for (const ResearchIntentDetectorKind kind : {ResearchIntentDetectorKind::lookup, ResearchIntentDetectorKind::answer})
        EXPECT_EQ(ResearchIntentDetector::clarificationPrompt(intent("bread", 5, Source::web, kind)), std::nullopt);
}

TEST(ResearchIntentDetector, LiveFormParsesWithoutNeighbours)
{
    test::LogCapture log;
    // shared() brings its own callbacks in place of the fake ones. The github request is settled
    // by the patterns, so it has to give the same kind of result as in the ladder table, with the
    // 3 taken from the text.
    EXPECT_EQ(ResearchIntentDetector::shared().parse(u8("find 3 github repos for vector databases")),
              intent("vector databases", 3, Source::github));
    // No conversation context exists yet, so this is no follow-up question.
    EXPECT_EQ(ResearchIntentDetector::shared().parse(u8("what about Paris")), std::nullopt);
}

}  // namespace
}  // namespace ploxen

/*
 * Checks the value types of the research code by calling them directly: the text and JSON forms of
 * the enumerations, the defaults and equality of the records, the error texts, the answer fallback
 * rule and the filter for search results pages. Several tests are tables run through a loop, so
 * covering one more value or rule usually means one more row. The tests share no fixture and no
 * state, need no server or event loop, and can run in any order.
 */
#include "research/ResearchRecords.h"

#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(ResearchRecords, SourcesReadOnlyTheirExactRawValuesAndShowTheirDisplayNames)
{
    const struct {
        ResearchSource source;
        const char* raw;
        const char* display;
    } cases[] = {
        {ResearchSource::papers, "papers", "Papers"}, {ResearchSource::docs, "docs", "Docs"},
        {ResearchSource::github, "github", "GitHub"}, {ResearchSource::news, "news", "News"},
        {ResearchSource::places, "places", "Places"}, {ResearchSource::web, "web", "Web"},
    };
    // Each row is checked in both directions. The literal raw text matters: if the writer and the
    // reader were renamed together, the JSON round trip alone would still pass, but stored values
    // under the old name would no longer load.
    for (const auto& c : cases) {
        EXPECT_EQ(toString(c.source), QString::fromUtf8(c.raw));
        EXPECT_EQ(displayName(c.source), QString::fromUtf8(c.display));
        EXPECT_EQ(researchSourceFromString(QString::fromUtf8(c.raw)), c.source);
        EXPECT_EQ(researchSourceFromJson(toJson(c.source)), c.source);
    }
    // A display name is no raw value, and neither is a raw value in other letters or with spaces.
    for (const char* bad : {"GitHub", "Papers", "WEB", " web", "web ", ""})
        EXPECT_EQ(researchSourceFromString(QString::fromUtf8(bad)), std::nullopt) << bad;
}

// A reader gives an empty optional for text it does not know, not a default value, so the caller
// can tell an unknown kind from a real one.
TEST(ResearchRecords, IntentKindsAndOutputModesAreCaseSensitive)
{
    EXPECT_EQ(researchIntentKindFromString(QStringLiteral("howTo")), ResearchIntentKind::howTo);
    // One letter in the wrong case is enough to fail: howTo is read and howto is not. A reader
    // that ignored case would break this line.
    EXPECT_EQ(researchIntentKindFromString(QStringLiteral("howto")), std::nullopt);
    EXPECT_EQ(researchIntentKindFromString(QStringLiteral("Lookup")), std::nullopt);
    EXPECT_EQ(toString(ResearchIntentKind::answer), QStringLiteral("answer"));
    EXPECT_EQ(researchIntentOutputModeFromString(QStringLiteral("assistantChatArticle")),
              ResearchIntentOutputMode::assistantChatArticle);
    EXPECT_EQ(researchIntentOutputModeFromString(QStringLiteral("assistantchatarticle")), std::nullopt);
    EXPECT_EQ(toString(ResearchIntentOutputMode::panel), QStringLiteral("panel"));
}

TEST(ResearchRecords, JsonCodingIsOneStringAndAnythingElseFailsToDecode)
{
    EXPECT_EQ(toJson(ResearchIntentKind::howTo), QJsonValue(QStringLiteral("howTo")));
    EXPECT_EQ(toJson(ResearchIntentOutputMode::assistantChatArticle), QJsonValue(QStringLiteral("assistantChatArticle")));
    EXPECT_EQ(researchIntentKindFromJson(QJsonValue(QStringLiteral("answer"))), ResearchIntentKind::answer);
    // The rows are null, a number, a boolean, an array, an object and a string in the wrong case.
    // The array and the object hold the text web, which is a valid source, so a decoder that
    // looked inside a container would be caught.
    const QJsonValue bad[] = {QJsonValue(), QJsonValue(0), QJsonValue(true), QJsonValue(QJsonArray{QStringLiteral("web")}),
                              QJsonValue(QJsonObject{{QStringLiteral("web"), 1}}), QJsonValue(QStringLiteral("Web"))};
    // All three decoders get the same values. For the source decoder the last row is a near miss
    // of web, for the other two it is simply an unknown string.
    for (const QJsonValue& value : bad) {
        EXPECT_EQ(researchSourceFromJson(value), std::nullopt);
        EXPECT_EQ(researchIntentKindFromJson(value), std::nullopt);
        EXPECT_EQ(researchIntentOutputModeFromJson(value), std::nullopt);
    }
}

TEST(ResearchRecords, AnIntentBuiltFromTopicLimitAndSourceIsALookupForThePanel)
{
    // The kind and the output mode are left out here, so the next two checks pin their defaults.
    // Code that builds an intent from three values depends on them.
    const ResearchIntent intent{QStringLiteral("quantum error correction"), 5, ResearchSource::papers};
    EXPECT_EQ(intent.intentKind, ResearchIntentKind::lookup);
    EXPECT_EQ(intent.outputMode, ResearchIntentOutputMode::panel);
    ResearchIntent other = intent;
    // The copy differs from the first intent in the output mode alone, so the inequality proves
    // that the mode takes part in the comparison.
    other.outputMode = ResearchIntentOutputMode::assistantChatArticle;
    EXPECT_NE(intent, other);
    EXPECT_EQ(FactualAnswer{}.style, FactualAnswer::Style::standard);
}

TEST(ResearchRecords, RequestFailuresAndTheOtherErrorsDescribeThemselvesExactly)
{
    // The status goes into the text as it was given, even a negative one: -1 ends in (-1). A
    // requestFailed(429) also keeps its own text and does not turn into the rate limit error, so
    // whoever builds the error has to choose between the two.
    const struct {
        ResearchServiceError error;
        const char* description;
    } cases[] = {
        {ResearchServiceError::requestFailed(429), "Research request failed (429)"},
        {ResearchServiceError::requestFailed(-1), "Research request failed (-1)"},
        {ResearchServiceError::invalidQuery(), "Please provide a topic"},
        {ResearchServiceError::decodeFailed(), "Unable to parse research results"},
        {ResearchServiceError::noResults(), "No results found"},
        {ResearchServiceError::rateLimited(), "Research is rate limited right now"},
        {ResearchServiceError::timeout(), "Request timed out"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error.errorDescription(), QString::fromUtf8(c.description));
    EXPECT_EQ(ResearchServiceError::requestFailed(500).status(), 500);
    // An error without an HTTP reply has no status at all, not a status of 0, so the optional has
    // to be tested before it is used.
    EXPECT_EQ(ResearchServiceError::timeout().status(), std::nullopt);
    // The same kind with another status is another error. The service tests rely on this when they
    // compare a whole error and not just its kind.
    EXPECT_NE(ResearchServiceError::requestFailed(500), ResearchServiceError::requestFailed(502));
}

TEST(ResearchRecords, RecordsAreEqualFieldByField)
{
    // The record is filled by position, so a change in the order of the fields would shift these
    // values or stop the code from compiling.
    PaperResult result{QStringLiteral("1"), QStringLiteral("Title"), {QStringLiteral("Ada")}, QStringLiteral("arXiv"),
                       Date(100), QUrl(QStringLiteral("https://example.org/1")), QStringLiteral("snippet"),
                       ResearchSource::papers};
    PaperResult sameIdOtherSnippet = result;
    sameIdOtherSnippet.snippet = QStringLiteral("another snippet");
    EXPECT_NE(result, sameIdOtherSnippet) << "the id alone does not make two results equal";

    const HowToStep step(QStringLiteral("Preheat the oven"));
    HowToStep checked = step;
    checked.isChecked = true;
    EXPECT_NE(step, checked);
    EXPECT_FALSE(step.isChecked);
    // A list may hold the same instruction twice, and the ids are what keeps the two steps apart.
    EXPECT_NE(HowToStep(QStringLiteral("a")).id, HowToStep(QStringLiteral("a")).id) << "each step gets a fresh id";

    // Equality needs the same kind of action and the same number. summarizeResult(2) and
    // howToFromResult(2) share the 2 and still differ.
    EXPECT_EQ(ResearchFollowUpAction::summarizeResult(2), ResearchFollowUpAction::summarizeResult(2));
    EXPECT_NE(ResearchFollowUpAction::summarizeResult(2), ResearchFollowUpAction::summarizeResult(3));
    EXPECT_NE(ResearchFollowUpAction::summarizeResult(2), ResearchFollowUpAction::howToFromResult(2));
    EXPECT_EQ(ResearchFollowUpAction::howToFromResult(4).index(), 4);
    // An index points at one result, a count says how many to take. summarizeFirst(3) fills the
    // count and leaves the index empty, so its 3 cannot be mistaken for the result at position 3.
    EXPECT_EQ(ResearchFollowUpAction::summarizeFirst(3).count(), 3);
    EXPECT_EQ(ResearchFollowUpAction::summarizeFirst(3).index(), std::nullopt);
    EXPECT_EQ(ResearchFollowUpAction::saveAllToNotes(), ResearchFollowUpAction::saveAllToNotes());

    // A default snapshot equals another default one. The two inequalities after it each set just
    // one part, the intent or the results, so a comparison that skipped either part would fail one
    // of them.
    const ResearchSessionSnapshot empty;
    EXPECT_EQ(empty, ResearchSessionSnapshot{});
    // The extra parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    EXPECT_NE(empty, (ResearchSessionSnapshot{ResearchIntent{QStringLiteral("x"), 5, ResearchSource::web}, {}}));
    EXPECT_NE(empty, (ResearchSessionSnapshot{std::nullopt, {result}}));
}

TEST(ResearchRecords, OnlyAnswerRequestsOrTheAICommandModeFallBackToAnAnswer)
{
    // The rows pair the three kinds with the mode off and on. For lookup and howTo the mode
    // decides, so howTo gives false without it and true with it; answer gives true either way.
    const struct {
        ResearchIntentKind kind;
        bool aiCommand;
        bool fallback;
    } cases[] = {
        {ResearchIntentKind::lookup, false, false}, {ResearchIntentKind::howTo, false, false},
        {ResearchIntentKind::howTo, true, true},    {ResearchIntentKind::lookup, true, true},
        {ResearchIntentKind::answer, false, true},  {ResearchIntentKind::answer, true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResearchFailureRecoveryPolicy::shouldTryAnswerFallback(c.kind, c.aiCommand), c.fallback)
            << toString(c.kind).toStdString() << " aiCommand=" << c.aiCommand;
}


// A search's results page, whichever engine or site made it and whichever way it shows (its
// address, its title), is no source; an engine's other pages, pages about searching, and pages
// whose address merely holds a query are.
TEST(ResearchRecords, ASearchsResultsPageIsNoSource)
{
    // No single part of the record settles the verdict. Rows with an empty title have to be caught
    // by the address, while example.org/kettle has to be caught by its title. On one and the same
    // host, google.com/search?q=kettle is a results page, but google.com/maps and
    // google.com/url?q= are not, so neither the host nor a q parameter is enough.
    const struct {
        const char* url;
        const char* title;
        // The false rows guard against loose matching. Paths such as /search-tips,
        // /research/kettles and /wiki/Search_engine contain the word search, and a plain substring
        // test would throw these sources away.
        bool resultsPage;
    } cases[] = {
        {"https://www.bing.com/search?q=kettle+descale", "kettle descale - Search", true},
        {"https://example.org/kettle", "kettle descale - Search", true},
        {"https://www.bing.com/search?q=kettle+descale&form=QBLH", "", true},
        {"https://cn.bing.com/search?q=kettle", "Kettle", true},
        {"https://www.google.com/search?q=kettle", "kettle - Google Search", true},
        {"https://www.google.co.uk/search?q=kettle", "", true},
        {"https://www.google.com/", "Google", true},
        {"https://duckduckgo.com/?q=kettle&ia=web", "kettle at DuckDuckGo", true},
        {"https://duckduckgo.com/", "DuckDuckGo", true},
        {"https://html.duckduckgo.com/html/?q=kettle", "", true},
        {"https://search.yahoo.com/search?p=kettle", "kettle - Yahoo Search Results", true},
        {"https://yandex.ru/search/?text=kettle", "", true},
        {"https://www.baidu.com/s?wd=kettle", "", true},
        {"https://www.ecosia.org/search?q=kettle", "kettle - Ecosia", true},
        {"https://www.startpage.com/do/search?q=kettle", "", true},
        {"https://search.brave.com/search?q=kettle", "kettle - Brave Search", true},
        {"https://www.qwant.com/?q=kettle", "", true},
        {"https://www.youtube.com/results?search_query=descale+kettle", "descale kettle - YouTube", true},
        {"https://shop.example/search?q=kettle", "Kettles", true},
        {"https://docs.example/en/search.html?q=descale", "Search", true},
        {"https://example.org/notes", "Search results for kettle", true},
        // Sources.
        {"https://www.which.co.uk/reviews/kettles/article/how-to-descale-a-kettle", "How to descale a kettle - Which?", false},
        {"https://support.google.com/websearch/answer/134479", "Search help", false},
        {"https://www.google.com/maps", "Google Maps", false},
        {"https://duckduckgo.com/Kettle", "Kettle", false},
        {"https://en.wikipedia.org/wiki/Search_engine", "Search engine - Wikipedia", false},
        {"https://blogs.bing.com/search/2024", "Advanced Search", false},
        {"https://example.org/research/kettles?q=limescale", "Limescale research", false},
        {"https://www.google.com/url?q=https://example.org/kettle", "Kettle care", false},
        {"https://example.org/search-tips", "Search tips for kettles", false},
    };
    // Just the address and the title are set, so the verdict has to come from these two, and both
    // are printed when a row fails.
    for (const auto& c : cases) {
        PaperResult result;
        result.url = QUrl(QString::fromUtf8(c.url));
        result.title = QString::fromUtf8(c.title);
        EXPECT_EQ(isSearchResultsPage(result), c.resultsPage) << c.url << " | " << c.title;
    }
    PaperResult source;
    source.url = QUrl(QStringLiteral("https://example.org/kettle"));
    source.title = QStringLiteral("Descaling");
    PaperResult page;
    page.url = QUrl(QStringLiteral("https://www.bing.com/search?q=kettle"));
    page.title = QStringLiteral("kettle - Search");
    // The page stands before and after the source, so a filter that removed only the first match
    // would leave one behind. The source itself has to come through unchanged.
    EXPECT_EQ(withoutSearchResultsPages({page, source, page}), QList<PaperResult>{source});
}

}  // namespace
}  // namespace ploxen

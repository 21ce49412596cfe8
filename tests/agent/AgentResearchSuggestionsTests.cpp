/*
 * Checks how a research request and its sources become follow-up suggestions: a short subject, the
 * offer of a report, an article topic, the next query and an article put together from the sources
 * alone. The functions under test are called directly with literal input and their exact text is
 * compared, so a change of wording or spacing in them shows up here. The tests share nothing but
 * the small source builder, and their order does not matter. Tables carry the request in a trace,
 * which names the failing row.
 */
#include "agent/AgentResearchSuggestions.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::AgentResearchSuggestions;

namespace {

// Sets only type and title and leaves the other fields at their defaults. The default title serves
// cases where only the type or the number of sources counts.
AssistantSourceReference suggestionSource(AssistantKnowledgeSourceType type, const char* title = "Solar storage costs")
{
    AssistantSourceReference ref;
    ref.sourceType = type;
    ref.title = QString::fromUtf8(title);
    return ref;
}

TEST(AgentResearchSuggestions, SubjectAndReportOffer)
{
    using T = AssistantKnowledgeSourceType;
    EXPECT_EQ(conciseSuggestionSubject(QStringLiteral("x"), {suggestionSource(T::research, "  Solar storage costs ")}),
              QStringLiteral("Solar storage costs"));
    // The title "AB" is too short to serve as a subject, so the query is used with its opening
    // "Please remind me" removed. In the case before, a usable title won over the query and was
    // trimmed.
    EXPECT_EQ(conciseSuggestionSubject(QStringLiteral("Please remind me to read about solar panels"), {suggestionSource(T::research, "AB")}),
              QStringLiteral("to read about solar panels"));
    // Once the command words are gone nothing is left to name, so the subject falls back to
    // "this".
    EXPECT_EQ(conciseSuggestionSubject(QStringLiteral("Please create a note for me"), {}), QStringLiteral("this"));
    EXPECT_EQ(conciseSuggestionSubject(QStringLiteral("please create note"), {}), QStringLiteral("this"));

    // Both entries are identical, and still count as two: the offer does not ask for distinct
    // titles.
    const QList<AssistantSourceReference> two{suggestionSource(T::research), suggestionSource(T::research)};
    struct ReportCase {
        const char* query;
        QList<AssistantSourceReference> refs;
        bool offered;
    };
    // The second row has two sources but only one of type research, and gets no offer. The other
    // rows share the same sources, so the query alone decides: "price now for gold" is refused,
    // and adding "trend" turns it into an offer.
    const QList<ReportCase> cases{
        {"market outlook for batteries", two, true},
        {"market outlook for batteries", {suggestionSource(T::research), suggestionSource(T::note)}, false},
        {"battery timeline analysis", two, false},
        {"price now for gold", two, false},
        {"price now for gold trend", two, true},
        {"show me the batteries", two, true},
        {"battery makers", two, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(canOfferCreateReportSuggestion(QString::fromUtf8(c.query), c.refs), c.offered);
    }
}

TEST(AgentResearchSuggestions, ArticleTopicsAndQueries)
{
    struct TopicCase {
        const char* request;
        std::optional<QString> labelled;
        QString normalized;
    };
    // A labelled request gives its topic through both functions, and a following "research
    // summary:" section is cut off. Without a label the first returns nullopt, while the second
    // strips the command words. "article about" would have nothing left after that, so it is kept
    // whole.
    const QList<TopicCase> cases{
        {"Short research article: battery recycling research summary: notes", "battery recycling", "battery recycling"},
        {"Research summary:   grid storage ", "grid storage", "grid storage"},
        {"Kurzer Artikel: Wärmepumpen", QStringLiteral("Wärmepumpen"), QStringLiteral("Wärmepumpen")},
        {"Artículo corto de investigación: baterías", QStringLiteral("baterías"), QStringLiteral("baterías")},
        {"Write a short article about the energy market", std::nullopt, "the energy market"},
        {"article about", std::nullopt, "article about"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(extractStructuredArticleTopic(QString::fromUtf8(c.request)), c.labelled);
        EXPECT_EQ(normalizedArticleTopic(QString::fromUtf8(c.request)), c.normalized);
    }
    EXPECT_EQ(researchSuggestionQuery(QStringLiteral("solar storage"), false), QStringLiteral("research solar storage"));
    EXPECT_EQ(researchSuggestionQuery(QStringLiteral("write about AI"), false), QStringLiteral("latest AI news"));
    // With the flag set, the request's own command is replaced, not nested: "Write an article on
    // heat pumps" keeps just "heat pumps" for the new sentence.
    EXPECT_EQ(researchSuggestionQuery(QStringLiteral("Write an article on heat pumps"), true),
              QStringLiteral("write a short research article about heat pumps"));
}

TEST(AgentResearchSuggestions, ArticleFromTheSourcesAlone)
{
    // The run of spaces and the line break must shrink to single spaces, or the bullet built from
    // this snippet would break across lines.
    const QString longSnippet = QStringLiteral("Grid batteries   now store more\nenergy per dollar than ever before.");
    // Five sources go in and four are listed, so E is left out. A and D have the same snippet,
    // which makes one bullet; "short" and the empty snippet make none, yet B and C keep their
    // references.
    const QString article = deterministicArticleFromSources(
        QStringLiteral("Storage"), {{QStringLiteral("A"), QStringLiteral("https://a.example/x"), longSnippet},
                                    {QStringLiteral("B"), QStringLiteral("https://b.example"), QStringLiteral("short")},
                                    {QStringLiteral("C"), QStringLiteral("https://c.example"), QString()},
                                    {QStringLiteral("D"), QStringLiteral("https://d.example"), longSnippet},
                                    {QStringLiteral("E"), QStringLiteral("https://e.example"), longSnippet}});
    EXPECT_EQ(article, QStringLiteral("# Storage\n\n## Overview\nThis short article is based on the strongest available web sources for "
                                      "this topic.\n\n## Key Points\n- Grid batteries now store more energy per dollar than ever "
                                      "before.\n\n## References\n- [A](https://a.example/x)\n- [B](https://b.example)\n- "
                                      "[C](https://c.example)\n- [D](https://d.example)"));
    const QString empty = deterministicArticleFromSources(QStringLiteral("T"), {});
    EXPECT_TRUE(empty.endsWith(QStringLiteral("Open the references below to verify details directly.")));
    // The comparison is case-sensitive, so it looks for the heading and is not misled by the
    // lower-case "references" in the closing sentence above.
    EXPECT_FALSE(empty.contains(QStringLiteral("References")));
}

}  // namespace

/*
 * Checks summary and key-points documents from JSON through cleaning to markdown in a fixed order.
 * It also covers the fallback that derives a summary from a transcript by simple word rules, and
 * the resolver that matches a text to a transcript sentence. Summary reading cleans as it goes,
 * whereas key-points and citation reading keep stored values as they are. Structural errors in a
 * summary fail the whole document, while blank entries are merely dropped.
 */
#include "records/MeetingKeyPointsDocument.h"
#include "records/MeetingSummaryDocument.h"

#include "RecordJsonCases.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

std::optional<MeetingSummaryDocument> summary(const char* json)
{
    return MeetingSummaryDocument::fromJson(test::parseValue(json));
}

}  // namespace

TEST(MeetingSummaryDocument, ReadingCleansAndTakesTheOlderNames)
{
    const auto only = summary(R"({"title": "  Weekly sync  ", "contextLine": "   "})");
    ASSERT_TRUE(only);
    EXPECT_EQ(only->title, QStringLiteral("Weekly sync"));
    // Text made only of spaces counts as absent for an optional member.
    EXPECT_EQ(only->contextLine, std::nullopt);
    EXPECT_TRUE(only->overview.isEmpty() && only->keyPointSections.isEmpty() && only->actionItems.isEmpty());
    // The Overview heading is written even when its text is empty, while the empty lists get no
    // heading.
    EXPECT_EQ(only->markdownText(), QStringLiteral("# Weekly sync\n\n## Overview\n"));

    // One section of three survives: the second has an empty title, and in the third the empty
    // items list takes precedence over bullets, which leaves it without content. In the first, the
    // blank bullet goes and the other is trimmed. The decision with an empty headline goes too,
    // and a null overview does not stop the read.
    const auto read = summary(R"({"title": "T", "overview": null,
        "keyPointSections": [{"title": "Kept", "bullets": ["  one ", " "]}, {"title": "", "items": [{"headline": "x"}]},
                             {"title": "Old ignored", "items": [], "bullets": ["y"]}],
        "decisions": [{"text": "Ship", "sourceCitations": [{"sentenceIndex": 2, "quote": "We ship"}]}, {"headline": ""}],
        "actionItems": [{"headline": "Mail", "owner": "  "}],
        "openQuestions": ["  ", "Budget?", ""]})");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->keyPointSections.size(), 1);
    EXPECT_EQ(read->keyPointSections[0].items.size(), 1);
    EXPECT_EQ(read->keyPointSections[0].items[0].headline, QStringLiteral("one"));
    ASSERT_EQ(read->decisions.size(), 1);
    EXPECT_EQ(read->decisions[0].citations, (QList<MeetingTranscriptCitation>{{2, QStringLiteral("We ship")}}));
    EXPECT_EQ(read->actionItems[0].owner, std::nullopt);
    // The entry names no priority, so it gets medium.
    EXPECT_EQ(read->actionItems[0].priority, MeetingActionPriority::medium);
    EXPECT_EQ(read->openQuestions, QStringList{QStringLiteral("Budget?")});
    // The decision was read from text and sourceCitations but is written as headline and
    // citations; its absent detail leaves no key.
    const QJsonObject decision = read->toJson().value(QStringLiteral("decisions")).toArray().at(0).toObject();
    EXPECT_EQ(decision.keys(), (QStringList{QStringLiteral("citations"), QStringLiteral("headline")}));

    // Reading twice gives fresh ids, so the two reads differ while their stored forms agree.
    const auto again = summary(R"({"title": "T", "keyPointSections": [{"title": "Kept", "bullets": ["one"]}]})");
    const auto twice = summary(R"({"title": "T", "keyPointSections": [{"title": "Kept", "bullets": ["one"]}]})");
    EXPECT_NE(again, twice);
    EXPECT_EQ(again->toJson(), twice->toJson());
}

TEST(MeetingSummaryDocument, ReadingFailsWholeOnAnyBadMember)
{
    // Priority names are case-sensitive, so High fails. A section without a title key fails the
    // document, though one with an empty title would just be dropped. A citation needs its
    // sentenceIndex.
    const struct {
        const char* json;
        bool reads;
    } cases[] = {
        {R"({"title": "T"})", true},
        {R"({"overview": "no title"})", false},
        {R"({"title": "T", "overview": 3})", false},
        {R"({"title": "T", "actionItems": [{"headline": "a", "priority": "High"}]})", false},
        {R"({"title": "T", "actionItems": [{"headline": "a", "priority": "later"}]})", true},
        {R"({"title": "T", "decisions": [{"headline": "a", "citations": [{"quote": "q"}]}]})", false},
        {R"({"title": "T", "keyPointSections": [{"items": []}]})", false},
        {R"({"title": "T", "nextSteps": [1]})", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summary(c.json).has_value(), c.reads) << c.json;

    EXPECT_FALSE(MeetingKeyPointsDocument::fromJson(test::parseValue(R"({"title": "K"})")));
    // The key-points reader stores what it reads; only `make` drops the empty section.
    const auto keyPoints = MeetingKeyPointsDocument::fromJson(test::parseValue(R"({"title": " K ", "sections": [{"title": "Empty", "items": []}]})"));
    ASSERT_TRUE(keyPoints);
    EXPECT_EQ(keyPoints->title, QStringLiteral(" K "));
    // Of the two spaces after #, one belongs to the heading and one to the untrimmed title.
    EXPECT_EQ(keyPoints->markdownText(), QStringLiteral("#  K \n\n## Empty"));
    EXPECT_TRUE(MeetingKeyPointsDocument::make(*keyPoints).sections.isEmpty());
}

TEST(MeetingSummaryDocument, MarkdownRendersTheDocumentInItsFixedLayout)
{
    // Of the three citations the first two are rendered, labelled S1 and S2 for sentence indexes 0
    // and 1.
    const auto item = MeetingBulletItem::make({.headline = QStringLiteral("H"), .detail = QStringLiteral("D"),
                                               .citations = {{0, QStringLiteral("Q")}, {1, QStringLiteral("R")}, {2, QStringLiteral("dropped")}}});
    const auto document = MeetingSummaryDocument::make({
        .title = QStringLiteral("T"),
        .overview = QStringLiteral("O"),
        .keyPointSections = {MeetingBulletSection::make({.title = QStringLiteral("S"), .items = {item}})},
        .actionItems = {MeetingActionItem::make({.headline = QStringLiteral("L"), .priority = MeetingActionPriority::later}),
                        MeetingActionItem::make({.headline = QStringLiteral("A"), .owner = QStringLiteral("W"), .priority = MeetingActionPriority::high})},
        .decisions = {MeetingBulletItem::make({.headline = QStringLiteral("Dec")})},
        .risksAndBlockers = {MeetingBulletItem::make({.headline = QStringLiteral("never shown")})},
    });
    // Decisions come before action items, and high priority comes before later although the input
    // lists them the other way round. The unused medium priority gets no heading, and the risk
    // does not appear at all.
    EXPECT_EQ(document.markdownText(), QStringLiteral("# T\n\n## Overview\nO\n\n## Key Discussion Points\n\n### S\n- H\n  - D\n"
                                                      "  - Source S1: Q\n  - Source S2: R\n\n## Decisions\n- Dec\n\n## Action Items\n\n"
                                                      "### High Priority\n- A (W)\n\n### Later\n- L"));
}

TEST(MeetingSummaryDocument, MarkdownShowsTheRepliesOpenQuestionsAndNextSteps)
{
    // The blank question is dropped, the control character U+0007 disappears, and the dash that
    // opens the first step is escaped so that it does not start a nested list.
    const auto document = MeetingSummaryDocument::make({
        .title = QStringLiteral("T"),
        .overview = QStringLiteral("O"),
        .actionItems = {MeetingActionItem::make({.headline = QStringLiteral("A"), .priority = MeetingActionPriority::high})},
        .openQuestions = {QStringLiteral("Who books the venue?"), QStringLiteral("  ")},
        .nextSteps = {QStringLiteral("- Send the draft"), QStringLiteral("Meet again on Friday\u0007")},
    });
    EXPECT_EQ(document.markdownText(), QStringLiteral("# T\n\n## Overview\nO\n\n## Action Items\n\n### High Priority\n- A\n\n"
                                                      "## Open Questions\n- Who books the venue?\n\n"
                                                      "## Next Steps\n- \\- Send the draft\n- Meet again on Friday"));
    // Without either, nothing is added.
    EXPECT_FALSE(MeetingSummaryDocument::make({.title = QStringLiteral("T")}).markdownText().contains(QStringLiteral("Next Steps")));
}

TEST(MeetingSummaryDocument, MarkdownKeepsModelTextFromOpeningBlocks)
{
    // Text inserted as it stands could start headings, quotes, lists or code blocks of its own, so
    // a marker at the start of a line gets a backslash. This holds for each line of the overview,
    // not just the first. For 1. the backslash goes before the dot, and a # inside a line needs
    // none.
    const auto document = MeetingSummaryDocument::make({
        .title = QStringLiteral("T"),
        .overview = QStringLiteral("# Not a heading\n> not a quote\n1. not a list\nplain # stays"),
        .decisions = {MeetingBulletItem::make({.headline = QStringLiteral("- nested"), .detail = QStringLiteral("```fence")})},
    });
    EXPECT_EQ(document.markdownText(), QStringLiteral("# T\n\n## Overview\n\\# Not a heading\n\\> not a quote\n1\\. not a list\n"
                                                      "plain # stays\n\n## Decisions\n- \\- nested\n  - \\```fence"));
}

TEST(MeetingSummaryDocument, HeuristicSummaryMatchesFillerWordsWholeOnly)
{
    const QString transcript = QStringLiteral(
        "We reviewed the quarterly summary numbers today. Um this part has filler words in it clearly. "
        "Short one! We decided the launch moves to March. Please send the document to finance soon. "
        "What happens next week in planning?   The seventh sentence was decided too.");
    const MeetingSummaryDocument document = MeetingSummaryDocument::fallback(transcript, QStringLiteral("Title"), std::nullopt);
    // The overview takes the first three sentences, filler included, and ends each with a full
    // stop, so "Short one!" loses its exclamation mark.
    EXPECT_EQ(document.overview,
              QStringLiteral("We reviewed the quarterly summary numbers today. Um this part has filler words in it clearly. Short one."));
    ASSERT_EQ(document.keyPointSections.size(), 1);
    QStringList heads;
    for (const auto& item : document.keyPointSections[0].items)
        heads << item.headline;
    // "summary" and "document" hold "um" inside a word and stay; the sentence opening with "Um" goes.
    EXPECT_EQ(heads, (QStringList{"We reviewed the quarterly summary numbers today", "We decided the launch moves to March",
                                  "Please send the document to finance soon", "What happens next week in planning"}));
    // Decisions reach further than key points: the seventh sentence is absent from the heads above
    // but counts here.
    ASSERT_EQ(document.decisions.size(), 2);
    EXPECT_EQ(document.decisions[1].headline, QStringLiteral("The seventh sentence was decided too"));
    ASSERT_EQ(document.actionItems.size(), 1);
    // The index counts from 0 over the whole transcript, including the two sentences left out of
    // the key points; counting only the kept ones would give 2.
    EXPECT_EQ(document.actionItems[0].citations, (QList<MeetingTranscriptCitation>{{4, QStringLiteral("Please send the document to finance soon")}}));
    // A transcript of spaces offers no sentence to quote, so a fixed text takes the overview's
    // place.
    EXPECT_EQ(MeetingSummaryDocument::fallback(QStringLiteral("  "), QStringLiteral("T"), std::nullopt).overview,
              QStringLiteral("No overview available."));
}

TEST(MeetingTranscriptCitation, ResolverPicksTheSentenceSharingMostMeaningfulWords)
{
    const QString transcript = QStringLiteral("Budget grew 2.5 percent. The budget review moves to Friday!? Friday budget review confirmed.");
    // A full stop ends a sentence even inside a number, so 2.5 is split and the later indexes move
    // up by one. The pair !? leaves no empty sentence between its marks.
    EXPECT_EQ(MeetingTranscriptCitationResolver::sentences(transcript),
              (QStringList{"Budget grew 2", "5 percent", "The budget review moves to Friday", "Friday budget review confirmed"}));
    // Three shared words in sentences 2 and 3: the earlier one wins.
    EXPECT_EQ(MeetingTranscriptCitationResolver::bestCitation(QStringLiteral("Budget review on FRIDAY"), transcript),
              (MeetingTranscriptCitation{2, QStringLiteral("The budget review moves to Friday")}));
    // One shared meaningful word is not enough; stop words and short words never count.
    EXPECT_EQ(MeetingTranscriptCitationResolver::bestCitation(QStringLiteral("percent for the team"), transcript), std::nullopt);
    // Tokens are lower-cased, umlauts included, and split at the hyphen. "your" is as long as
    // "plan", so it goes as a stop word and not for its length.
    EXPECT_EQ(MeetingTranscriptCitationResolver::meaningfulTokens(QStringLiteral("Für your Übergabe-Plan zu ok")),
              (QSet<QString>{QStringLiteral("übergabe"), QStringLiteral("plan")}));

    // make raises a negative index to 0, trims the quote and cuts it to 180 characters, whereas
    // fromJson keeps -3 and the spaces.
    EXPECT_EQ(MeetingTranscriptCitation::make(-3, QStringLiteral("  \nquote\t")), (MeetingTranscriptCitation{0, QStringLiteral("quote")}));
    EXPECT_EQ(MeetingTranscriptCitation::make(1, QString(200, QLatin1Char('a'))).quote.size(), 180);
    const auto read = MeetingTranscriptCitation::fromJson(test::parseValue(R"({"sentenceIndex": -3, "quote": " q "})"));
    EXPECT_EQ(read, (MeetingTranscriptCitation{-3, QStringLiteral(" q ")}));
    // An index with a fraction is refused, not rounded.
    EXPECT_FALSE(MeetingTranscriptCitation::fromJson(test::parseValue(R"({"sentenceIndex": 1.5, "quote": "q"})")));
}

/*
 * Checks how a source reference is turned back into the item it cites. A prefix such as "note:" or
 * "meeting:" selects a lookup, the id after it selects the item, and the result carries a title, a
 * body and a normalised reference. The lookups are lambdas over one item of each kind held by the
 * fixture, so an unknown id plays the part of a deleted item. References that name no local item
 * fall back to the snippet they carry, provided it has text. Duration texts are tested apart from
 * this, through a static function.
 */
#include "assistant/AssistantKnowledgeResolver.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// The lookups capture this and read the members when they are called, so a test may change an item
// after construction. The fixture must stay where it is in memory for as long as the resolver is
// used.
struct KnowledgeResolverFixture : ::testing::Test {
    NoteEntry note;
    MeetingSession meeting;
    ReminderEntry reminder;
    AssistantKnowledgeResolver::ResearchItem research;
    QUuid researchId = QUuid::createUuid();
    std::unique_ptr<AssistantKnowledgeResolver> resolver;

    KnowledgeResolverFixture()
    {
        note.text = QStringLiteral("Buy oat milk");
        note.customCategoryName = QStringLiteral("Errands");
        meeting.transcript = QStringLiteral("we agreed to ship friday");
        // Spaces alone do not count as a summary, so the resolved body has to be the transcript.
        meeting.summary = QStringLiteral("   ");
        reminder.text = QStringLiteral("Call Anna");
        reminder.recurrence = ReminderRecurrence::make(1440);
        research.question = QStringLiteral("Best trains to Rome?");
        research.answer = QStringLiteral("The Frecciarossa.");
        // Seven sources are two more than the resolved body lists, which lets the test see where
        // the list is cut.
        for (int i = 1; i <= 7; ++i)
            research.sources.append({QStringLiteral("Source %1").arg(i), QStringLiteral("https://example.org/%1").arg(i)});
        AssistantKnowledgeResolver::Sources sources;
        sources.note = [this](const QUuid& id) { return id == note.id ? std::optional<NoteEntry>(note) : std::nullopt; };
        sources.meeting = [this](const QUuid& id) { return id == meeting.id ? std::optional<MeetingSession>(meeting) : std::nullopt; };
        sources.reminder = [this](const QUuid& id) { return id == reminder.id ? std::optional<ReminderEntry>(reminder) : std::nullopt; };
        // The id is compared with a separate member, since the research item is looked up by
        // researchId and not by a field of its own.
        sources.research = [this](const QUuid& id) {
            return id == researchId ? std::optional<AssistantKnowledgeResolver::ResearchItem>(research) : std::nullopt;
        };
        sources.formatDate = [](Date) { return QStringLiteral("Jun 15, 2026, 7:00 PM"); };
        resolver = std::make_unique<AssistantKnowledgeResolver>(sources);
    }

    // Leaves the source type and provider at their defaults; a test about a connector has to set
    // both itself.
    static AssistantSourceReference snippetOf(const QString& ref, const QString& snippet)
    {
        AssistantSourceReference reference;
        reference.sourceRef = ref;
        reference.snippet = snippet;
        return reference;
    }
};

TEST_F(KnowledgeResolverFixture, ACitationResolvesToTheWholeItemItNames)
{
    const QString id = note.id.toString(QUuid::WithoutBraces);
    // Spaces before the reference and a line break after it are tolerated, and so is an id in
    // lower case.
    const auto plain = resolver->resolve(QStringLiteral("  note:") + id + QStringLiteral("\n"), std::nullopt);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->body, QStringLiteral("Buy oat milk"));
    EXPECT_EQ(plain->drawerName, QStringLiteral("Errands"));
    // The task id is freshly made and belongs to no task, yet the reference still resolves,
    // because the note's id alone decides. The result names the note, with its id in upper case.
    const auto task = resolver->resolve(QStringLiteral("note-task:") + id + QStringLiteral(":") + QUuid::createUuid().toString(QUuid::WithoutBraces),
                                        std::nullopt);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->sourceRef, QStringLiteral("note:") + id.toUpper());

    // The meeting was given no title, so the generic "Meeting" stands in.
    const auto minutes = resolver->resolve(QStringLiteral("meeting:") + meeting.id.toString(QUuid::WithoutBraces), std::nullopt);
    ASSERT_TRUE(minutes);
    EXPECT_EQ(minutes->title, QStringLiteral("Meeting"));
    EXPECT_EQ(minutes->body, QStringLiteral("we agreed to ship friday"));

    const auto due = resolver->resolve(QStringLiteral("reminder:") + reminder.id.toString(QUuid::WithoutBraces), std::nullopt);
    ASSERT_TRUE(due);
    // Three line breaks mean four lines: text, due date, status and recurrence. The wording of the
    // recurrence is left open, and the next check stops right after its label.
    EXPECT_EQ(due->body.count(QLatin1Char('\n')), 3);
    EXPECT_TRUE(due->body.startsWith(QStringLiteral("Call Anna\nDue: Jun 15, 2026, 7:00 PM\nStatus: open\nRecurrence: ")));

    const auto answer = resolver->resolve(QStringLiteral("research:") + researchId.toString(QUuid::WithoutBraces), std::nullopt);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->body.endsWith(QStringLiteral("- Source 5: https://example.org/5")));
    EXPECT_FALSE(answer->body.contains(QStringLiteral("Source 6")));
}

TEST_F(KnowledgeResolverFixture, AGoneLocalItemStaysGoneWhileAConnectorSnippetStands)
{
    const QString deleted = QStringLiteral("note:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The reference is well formed but its id is unknown. Returning the snippet here would bring
    // back text from a note that has been deleted.
    EXPECT_FALSE(resolver->resolve(snippetOf(deleted, QStringLiteral("old text of a deleted note"))));
    // A wrongly written prefix names no local item: the snippet is all there is.
    const auto misspelt = resolver->resolve(snippetOf(QStringLiteral("Note:") + note.id.toString(QUuid::WithoutBraces), QStringLiteral("oat milk")));
    ASSERT_TRUE(misspelt);
    EXPECT_FALSE(misspelt->isSnippetOnly);
    EXPECT_EQ(misspelt->syncState, AssistantKnowledgeSyncState::local);

    // The same kind of reference as above, but marked as coming from a connector. Its snippet is
    // accepted as the content and flagged as such, with an unknown sync state and a confidence of
    // 0.45, although none was set here.
    AssistantSourceReference slack = snippetOf(QStringLiteral("slack:C123:42"), QStringLiteral("  standup moved\n to 10  "));
    slack.sourceType = AssistantKnowledgeSourceType::connector;
    slack.provider = AssistantConnectorProvider::slack;
    const auto connector = resolver->resolve(slack);
    ASSERT_TRUE(connector);
    EXPECT_TRUE(connector->isSnippetOnly);
    EXPECT_EQ(connector->syncState, AssistantKnowledgeSyncState::unknown);
    EXPECT_EQ(connector->sourceReference().confidence, 0.45);
    EXPECT_EQ(connector->sourceLabel(), QStringLiteral("Slack"));
    // With neither a local item nor any text in the snippet there is nothing to show, so the
    // result is empty.
    EXPECT_FALSE(resolver->resolve(snippetOf(QStringLiteral("slack:C123:42"), QStringLiteral("   "))));
}

TEST(AssistantKnowledgeDurations, MinutesRoundToTheNearestAndNeverToNothing)
{
    // 89 seconds are 1.48 minutes and round to 1, while 90 seconds are 1.5 and round to 2. Twenty
    // seconds would round to 0 and are lifted to 1. A full hour is written without a minutes part,
    // and 5400 seconds are 90 minutes, so "1h 30m".
    const std::pair<double, const char*> cases[] = {{20, "1m"}, {89, "1m"}, {90, "2m"}, {3600, "1h"}, {5400, "1h 30m"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(AssistantKnowledgeResolver::durationText(seconds), QString::fromLatin1(text)) << seconds;
}

}  // namespace
}  // namespace ploxen

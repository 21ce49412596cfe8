// What the chat shows of the store's conversation: cleaned replies (kept when they still carry a
// card, files or sources), hidden check-ins and overtaken placeholders, action cards placed by
// their source reply, and a reply's copy text.

#include "ui/assistant/AssistantChatPresentation.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::AssistantChatPresentation;

namespace {

// `isPending` is assigned only for a pending message; otherwise it keeps the default of the type,
// as in a message nobody marked.
AssistantChatMessage chatPresentationMessage(AssistantMessageRole role, const char* content, bool pending = false)
{
    AssistantChatMessage m;
    m.role = role;
    m.content = QString::fromUtf8(content);
    if (pending)
        m.isPending = true;
    return m;
}

AssistantChatMessage chatReply(const char* content, bool pending = false)
{
    return chatPresentationMessage(AssistantMessageRole::assistant, content, pending);
}

AssistantChatMessage chatUser(const char* content)
{
    return chatPresentationMessage(AssistantMessageRole::user, content);
}

AssistantSourceReference chatSource(AssistantKnowledgeSourceType type)
{
    AssistantSourceReference s;
    s.sourceType = type;
    return s;
}

// Reduces a list to its texts, so one comparison covers which messages remain and in what order.
QStringList chatContents(const QList<AssistantChatMessage>& messages)
{
    QStringList out;
    for (const auto& m : messages)
        out << m.content;
    return out;
}

}  // namespace

TEST(AssistantChatPresentation, InternalCheckInsAreHiddenFromTheAssistantOnly)
{
    // Case is ignored and the opening words are enough, so "check-ins are useful" counts too. The
    // summary phrases are also found in the middle of a text, between "x" and "y".
    for (const char* text : {"Check-in", "CHECK-IN done", "check-ins are useful", "x Tuskel check-in summary y",
                             "Showing only the latest reminders.", "tuskel check-in: 2", "x Ploxen check-in summary y",
                             "Ploxen check-in: work timer running"})
        EXPECT_TRUE(isInternalCheckInMessage(chatReply(text))) << text;
    EXPECT_FALSE(isInternalCheckInMessage(chatUser("Check-in")));
    AssistantChatMessage events = chatReply("Ordinary");
    // With ordinary wording the sources decide: the reply is hidden when its sources are all
    // assistant events, and one note among them keeps it visible.
    events.sourceRefs = QList<AssistantSourceReference>{chatSource(AssistantKnowledgeSourceType::assistantEvent)};
    EXPECT_TRUE(isInternalCheckInMessage(events));
    events.sourceRefs->append(chatSource(AssistantKnowledgeSourceType::note));
    EXPECT_FALSE(isInternalCheckInMessage(events));
    // A list that is present but empty must not hide the reply. A bare "all are events" test would
    // be true for it, so emptiness needs its own check.
    events.sourceRefs = QList<AssistantSourceReference>{};
    EXPECT_FALSE(isInternalCheckInMessage(events));
}

TEST(AssistantChatPresentation, PlaceholdersOvertakenByASettledReplyAreHidden)
{
    // A pending reply disappears once a settled reply follows it. In the next case the settled "a"
    // comes before "wait", so the placeholder is still the current one and stays.
    EXPECT_EQ(chatContents(displayedMessages({chatUser("q"), chatReply("wait", true), chatReply("answer")})), (QStringList{"q", "answer"}));
    EXPECT_EQ(chatContents(displayedMessages({chatUser("q"), chatReply("a"), chatUser("q2"), chatReply("wait", true)})),
              (QStringList{"q", "a", "q2", "wait"}));
    EXPECT_EQ(chatContents(displayedMessages({chatUser("q"), chatReply("wait", true)})), (QStringList{"q", "wait"}));
    EXPECT_TRUE(displayedMessages({}).isEmpty());
}

TEST(AssistantChatPresentation, CardsRideOnTheirReplyOrTheNewestOrAboveTheList)
{
    const AssistantChatMessage older = chatReply("older");
    // The newest reply is pending on purpose: a placeholder counts as the latest assistant message
    // too and can carry cards.
    const AssistantChatMessage newest = chatReply("thinking", true);
    AssistantActionProposal owned, loose;
    // `owned` names its source reply, while `loose` names none and has to find a place by the
    // fallback rules.
    owned.sourceMessageID = older.id;
    const QList<AssistantActionProposal> proposals{owned, loose};
    const auto latest = latestAssistantMessageID({chatUser("q"), older, newest});
    ASSERT_EQ(latest, newest.id);
    // Each card shows in one place: `owned` stays with the older reply although a newer one
    // exists, and `loose` goes to the newest.
    ASSERT_EQ(pendingActionProposals(older, proposals, latest).size(), 1);
    EXPECT_EQ(pendingActionProposals(older, proposals, latest)[0].id, owned.id);
    ASSERT_EQ(pendingActionProposals(newest, proposals, latest).size(), 1);
    EXPECT_EQ(pendingActionProposals(newest, proposals, latest)[0].id, loose.id);
    EXPECT_TRUE(pendingActionProposals(chatUser("q"), proposals, latest).isEmpty());
    EXPECT_TRUE(rootLevelPendingActionProposals(proposals, latest).isEmpty());
    // Without any assistant message `loose` moves above the list. `owned` does not follow it
    // there, because it still names a source reply.
    ASSERT_EQ(rootLevelPendingActionProposals(proposals, std::nullopt).size(), 1);
    EXPECT_EQ(rootLevelPendingActionProposals(proposals, std::nullopt)[0].id, loose.id);
}

TEST(AssistantChatPresentation, CopyTextJoinsContentAnswerFilesAndRows)
{
    AssistantChatMessage done = chatReply("Done.");
    done.agentPayload = AssistantAgentRenderPayload{};
    // The answer differs from the content only by outer spaces, so it counts as the same text and
    // is copied once, not twice.
    done.agentPayload->markdown = QStringLiteral(" Done. ");
    EXPECT_EQ(copyablePlainText(done), QStringLiteral("Done."));

    AssistantChatMessage moved = chatReply("Moved.");
    moved.agentPayload = AssistantAgentRenderPayload{};
    // Two groups of one file each, to show that files from separate groups run on as one list: a
    // blank line after the content, then one line per file.
    for (const char* name : {"a.txt", "b.txt"}) {
        AssistantAgentFileGroupPayload group;
        AssistantAgentFileEntryPayload item;
        item.name = QString::fromUtf8(name);
        item.path = QStringLiteral("/x/") + item.name;
        group.items = {item};
        moved.agentPayload->fileGroups.append(group);
    }
    EXPECT_EQ(copyablePlainText(moved), QStringLiteral("Moved.\n\n- a.txt \u2014 /x/a.txt\n- b.txt \u2014 /x/b.txt"));

    // With no content the text starts directly with the rows. Title and body take a line each and
    // a blank line parts the rows; "Bank" has no body and leaves no empty line behind.
    AssistantChatMessage card = chatReply("");
    card.structuredResult = AssistantStructuredResultPayload{};
    AssistantStructuredResultRow r1, r2;
    r1.title = QStringLiteral("Milk");
    r1.body = QStringLiteral("Shop");
    r2.title = QStringLiteral("Bank");
    card.structuredResult->rows = {r1, r2};
    EXPECT_EQ(copyablePlainText(card), QStringLiteral("Milk\nShop\n\nBank"));
    EXPECT_EQ(copyablePlainText(chatReply("")), QString());
}

TEST(AssistantChatPresentation, RepliesAreCleanedAndOnlyEmptyOnesAreDropped)
{
    struct ChatCleanCase {
        const char* text;
        const char* cleaned;
    };
    // The longer phrase has to be replaced before the bare word: "fallback link" becomes "extra
    // link", whereas replacing "fallback" first would give "extra source link". A capital at the
    // start survives, as in "It is configured".
    const ChatCleanCase cases[] = {
        {"Our enterprise-level application", "Our app"},
        {"the system is configured to sync", "it is configured to sync"},
        {"The system is configured", "It is configured"},
        {"Use the fallback link or another fallback.", "Use the extra link or another extra source."},
        {"Check-in\n\nTuskel check-in summary: 3 tasks due", ""},
        {"Action dismissed.", ""},
        {"Memory compacted (auto).\nHere is the summary", "Here is the summary"},
        {"a\n\n\n\nb", "a\n\nb"},
    };
    for (const ChatCleanCase& c : cases)
        EXPECT_EQ(sanitizeAssistantContent(QString::fromUtf8(c.text)).toStdString(), c.cleaned) << c.text;

    // The text of this reply cleans to nothing, yet a single row, even a blank one, is enough to
    // keep the message.
    AssistantChatMessage withCard = chatReply("Action dismissed.");
    withCard.structuredResult = AssistantStructuredResultPayload{};
    withCard.structuredResult->rows = {AssistantStructuredResultRow{}};
    AssistantChatMessage withFiles = chatReply("");
    withFiles.agentPayload = AssistantAgentRenderPayload{};
    withFiles.agentPayload->fileResults = {AssistantAgentFileResultPayload{}};
    const AssistantChatMessage unchanged = chatReply("Hello");
    // Five go in and four come out: only the dismissed reply without card or files is dropped. The
    // user's empty message stays, since dropping applies to replies.
    const QList<AssistantChatMessage> out =
        postprocessMessages({chatUser(""), chatReply("Action dismissed."), withCard, withFiles, unchanged});
    ASSERT_EQ(out.size(), 4);
    EXPECT_EQ(out[0].role, AssistantMessageRole::user);
    EXPECT_EQ(out[1].id, withCard.id);
    // The kept card loses its text all the same. The comparison with QString() holds for a null
    // and an empty string alike.
    EXPECT_EQ(out[1].content, QString());
    EXPECT_TRUE(out[1].structuredResult);
    EXPECT_EQ(out[2].id, withFiles.id);
    EXPECT_EQ(out[3], unchanged);
}

// The chat's list in one pass: what cleaning and then hiding give, and the store's list itself,
// not a copy, when there is nothing to clean or hide.
TEST(AssistantChatPresentation, ShownMessagesCleanAndHideInOnePass)
{
    AssistantChatMessage withFiles = chatReply("Action dismissed.");
    withFiles.agentPayload = AssistantAgentRenderPayload{};
    withFiles.agentPayload->fileResults = {AssistantAgentFileResultPayload{}};
    // Used in two lists with opposite results: followed by "answer" it is hidden, but after "a"
    // and a new question it is still waiting and stays.
    const AssistantChatMessage placeholder = chatReply("wait", true);
    const QList<QList<AssistantChatMessage>> lists{
        {},
        {chatUser("q"), chatReply("Hello")},
        {chatUser("q"), chatReply("Action dismissed."), withFiles, chatReply("Our enterprise-level application")},
        {chatUser("q"), placeholder, chatReply("answer"), chatReply("Check-in\n\nTuskel check-in summary: 3 tasks due")},
        // A reply that only cleaning turns into a check-in is hidden as one.
        {chatUser("q"), chatReply("Quick Context\nCheck-in done")},
        {chatUser("q"), chatReply("a"), chatUser("q2"), placeholder},
    };
    for (const QList<AssistantChatMessage>& list : lists) {
        // The two separate steps serve as the reference for the single pass. Cleaning comes first
        // because it can change what a reply is recognised as.
        const QList<AssistantChatMessage> expected = displayedMessages(postprocessMessages(list));
        EXPECT_EQ(shownMessages(list), expected) << chatContents(list).join(QLatin1Char('|')).toStdString();
    }
    const QList<AssistantChatMessage> plain{chatUser("q"), chatReply("Hello"), chatReply("Done")};
    // QList shares its data until one side is written to, so equal pointers prove that no copy was
    // made. A write to the list, even one that changes nothing, would detach it and fail here.
    EXPECT_EQ(shownMessages(plain).constData(), plain.constData());
    const QList<AssistantChatMessage> cleaned{chatUser("q"), chatReply("Our enterprise-level application")};
    EXPECT_EQ(chatContents(shownMessages(cleaned)), (QStringList{"q", "Our app"}));
    // The other side of that sharing: when a text does change, the caller's list must keep its
    // original wording.
    EXPECT_EQ(chatContents(cleaned), (QStringList{"q", "Our enterprise-level application"}));
}

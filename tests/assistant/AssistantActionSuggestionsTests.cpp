/*
 * Checks how a suggestion chip under an assistant reply becomes a command, a request and finally
 * an action. The first three tests call the static functions of AssistantActionSuggestions
 * directly with tables of inputs. The fixture tests then tap chips through a real
 * AssistantChatTurns and AssistantMemoryStore, while lambdas stand in for the router, the action
 * runner, the report writer and the workspace. These lambdas record their calls in fixture fields,
 * so a test can compare the text shown to the user with what was run. Virtual time drives both the
 * store's saves and the tapped tasks.
 */
#include "assistant/AssistantActionSuggestions.h"

#include "assistant/AssistantChatTurns.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using SuggestionType = AssistantActionSuggestionType;

// Sets just the three fields that decide a chip's command. Tests that need an execution mode or a
// source reference set it on the returned chip.
AssistantActionSuggestion suggestionChip(SuggestionType type, const QString& prompt, const QString& title = QStringLiteral("Chip"))
{
    AssistantActionSuggestion chip;
    chip.type = type;
    chip.title = title;
    chip.promptTemplate = prompt;
    return chip;
}

TEST(AssistantActionSuggestions, AChipRunsItsTemplateAsTheCommandItsTypeNeeds)
{
    // Most types appear with plain text, which gets wrapped, and with text that already reads as a
    // command, which must pass through unchanged. Wrapping "Add task Call Anna" again would give
    // "create task Add task Call Anna". Plain events and reminders also get a default delay, 60
    // and 30 minutes. Surrounding spaces are trimmed, and a template of spaces gives an empty
    // command.
    const struct {
        SuggestionType type;
        const char* prompt;
        const char* command;
    } cases[] = {
        {SuggestionType::createEvent, "Team sync", "create calendar task Team sync in 60 minutes"},
        {SuggestionType::createEvent, "Calendar task: Team sync", "Calendar task: Team sync"},
        {SuggestionType::createReminder, "call mom", "remind me to call mom in 30 minutes"},
        {SuggestionType::createReminder, "Recuérdame llamar", "Recuérdame llamar"},
        {SuggestionType::createTask, "  Call Anna ", "create task Call Anna"},
        {SuggestionType::createTask, "Add task Call Anna", "Add task Call Anna"},
        {SuggestionType::addToNotes, "tide tables", "note: tide tables"},
        {SuggestionType::runResearch, "What is the GDP of France", "What is the GDP of France"},
        {SuggestionType::runResearch, "EU AI act", "research EU AI act"},
        {SuggestionType::openSource, "https://example.com", "https://example.com"},
        {SuggestionType::createTask, "   ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        // Both sides are decoded as UTF-8 because one row holds an accented letter, which a
        // Latin-1 conversion would split in two.
        EXPECT_EQ(AssistantActionSuggestions::canonicalPrompt(suggestionChip(c.type, QString::fromUtf8(c.prompt))), QString::fromUtf8(c.command));
    }
}

TEST(AssistantActionSuggestions, AReplyThatAlreadyPlansOrCalculatesGetsNoChips)
{
    // The four rows that share the input "plan my move" but differ in result show that the reply
    // decides there. A numbered line counts as a plan, while the "1." inside "1.5 weeks" must not
    // be taken for a list marker.
    const struct {
        const char* input;
        const char* reply;
        bool suppressed;
    } cases[] = {
        {"what is 12 * 7", "Result: 84", true},
        {"plan my move", "Sure.\n1. Book the venue\n2. Pack", true},
        {"plan my move", "Here’s what I recommend: start early.", true},
        {"plan my move", "These are the next steps.", true},
        {"plan my move", "Book the venue in 1.5 weeks.", false},
        {"tell me about tea", "Tea is a drink.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(AssistantActionSuggestions::shouldSuppressInlineActionSuggestions(QString::fromUtf8(c.input), QString::fromUtf8(c.reply)),
                  c.suppressed);
    }

    // The second chip differs from the first in letter case alone, so it is a duplicate. The third
    // repeats the first one's title and prompt under another type and must survive.
    const QList<AssistantActionSuggestion> chips{suggestionChip(SuggestionType::createTask, QStringLiteral("Call Anna"), QStringLiteral("Create Task")),
                                                 suggestionChip(SuggestionType::createTask, QStringLiteral("call anna"), QStringLiteral("create task")),
                                                 suggestionChip(SuggestionType::addToNotes, QStringLiteral("Call Anna"), QStringLiteral("Create Task"))};
    const QList<AssistantActionSuggestion> kept = AssistantActionSuggestions::deduplicatedActionSuggestions(chips);
    ASSERT_EQ(kept.size(), 2);
    // Comparing ids shows that the earlier of two duplicates is kept and that the order is
    // preserved.
    EXPECT_EQ(kept[0].id, chips[0].id);
    EXPECT_EQ(kept[1].id, chips[2].id);
}

TEST(AssistantActionSuggestions, TheFallbackRequestOfAChipTheRouterCannotRead)
{
    // A fixed moment is passed in as the current time, so the minute counts below do not depend on
    // the clock.
    const Date now = Date::fromUnixSeconds(1'800'000'000);
    const auto dueIn = [now](double seconds) { return [now, seconds](const QString&) { return std::optional<Date>(now.addingSeconds(seconds)); }; };
    // The date parser is left empty here, so a task request has to come from the command text
    // alone. The chip's own template "x" must not show up in the result.
    const auto task = AssistantActionSuggestions::fallbackRequest(suggestionChip(SuggestionType::createTask, QStringLiteral("x")),
                                                                  QStringLiteral("create task Call Anna"), {}, now);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->intent, AssistantActionIntent::createTask);
    EXPECT_EQ(task->title, QStringLiteral("Create task"));
    EXPECT_EQ(task->details, QStringLiteral("create task Call Anna"));
    EXPECT_EQ(task->payload.value(QStringLiteral("text")), QStringLiteral("create task Call Anna"));
    // An event chip puts an event in the calendar, not a task.
    const auto event = AssistantActionSuggestions::fallbackRequest(suggestionChip(SuggestionType::createEvent, QStringLiteral("x")),
                                                                   QStringLiteral("team sync"), {}, now);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->intent, AssistantActionIntent::createCalendarEvent);
    EXPECT_EQ(event->title, QStringLiteral("Create calendar event"));

    // Minutes to the reminder, up to the next whole minute; below two minutes it is one.
    const struct {
        double seconds;
        const char* minutes;
    } reminders[] = {{1801, "31"}, {1800, "30"}, {100, "2"}, {60, "1"}, {30, "1"}};
    for (const auto& r : reminders) {
        SCOPED_TRACE(r.seconds);
        // With 1801 seconds the reminder is 30 minutes and 1 second away and becomes 31, while
        // exactly 1800 stays 30. At 30 seconds the result is 1, never 0.
        const auto reminder = AssistantActionSuggestions::fallbackRequest(suggestionChip(SuggestionType::createReminder, QStringLiteral("x")),
                                                                          QStringLiteral("remind me to stretch"), dueIn(r.seconds), now);
        ASSERT_TRUE(reminder);
        EXPECT_EQ(reminder->payload.value(QStringLiteral("offsetMinutes")), QString::fromLatin1(r.minutes));
        EXPECT_EQ(reminder->details, QStringLiteral("remind me to stretch (") + QString::fromLatin1(r.minutes) + QStringLiteral("m)"));
    }
    // A reminder whose text yields no date gives no request, rather than one with a guessed time.
    EXPECT_FALSE(AssistantActionSuggestions::fallbackRequest(suggestionChip(SuggestionType::createReminder, QStringLiteral("x")),
                                                             QStringLiteral("remind me"), [](const QString&) { return std::optional<Date>(); }, now));
    // A report chip has no fallback request, since reports go through createAssistantReport
    // instead.
    EXPECT_FALSE(AssistantActionSuggestions::fallbackRequest(suggestionChip(SuggestionType::createReport, QStringLiteral("x")),
                                                             QStringLiteral("x"), {}, now));
}

// Taps on chips in a chat: the action runner, the report writer and the workspace are recorded.
struct SuggestionTapsFixture : ::testing::Test {
    // Declaration order matters: the scope is built from the domain and notifications, the store
    // from the scope and folder, and the turns from the store. Members are destroyed in reverse,
    // so each goes before what it was built on.
    QTemporaryDir folder;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    test::VirtualTime time;
    QUuid accountA = QUuid::createUuid();
    std::unique_ptr<AssistantMemoryStore> store;
    std::unique_ptr<AssistantChatTurns> turns;
    // Requests that reached the action runner. A chip that only produces a card leaves this
    // unchanged.
    std::vector<AssistantActionRequest> executed;
    // The router's answer to every command. It stays empty in these tests, which is the case
    // fallbackRequest covers.
    std::optional<AssistantActionRequest> routed;
    // The report writer: the reports it was asked for, whether it writes one, whether the
    // account switches meanwhile, and the documents shown.
    QList<AssistantActionSuggestions::ReportContext> reportsAsked;
    bool reportWritten = true;
    bool switchAccountWhileReporting = false;
    int reportsShown = 0;
    QUuid shownDocument = QUuid::createUuid();
    QList<std::optional<QString>> reopened;

    SuggestionTapsFixture()
    {
        // An account is signed in before the store is created, so the tests start with a usable
        // chat.
        scope.transition(accountA);
        store = std::make_unique<AssistantMemoryStore>(AssistantMemoryStore::Dependencies{
            .scope = scope, .baseFolder = folder.path(), .saveQueue = time.queue(QStringLiteral("assistant-memory")), .scheduler = time.scheduler()});
        AssistantChatTurns::Operations ops;
        ops.routeExplicitAction = [this](const QString&) { return routed; };
        // The request is taken by value, so the coroutine frame owns its copy even if the body
        // runs later.
        ops.executeAction = [this](AssistantActionRequest request, AccountDataLease) -> QCoro::Task<ActionResult> {
            executed.push_back(request);
            co_return ActionResult::success(QStringLiteral("Task created."));
        };
        ops.createAssistantReport = [this](QString topic, QString answer, QList<AssistantSourceReference> sources)
            -> QCoro::Task<std::optional<AssistantChatTurns::Operations::ReportDraft>> {
            // The call is recorded before the switch and the failure, so a test can tell a report
            // that was never asked for from one that was asked for and then dropped.
            reportsAsked.append({topic, answer, sources});
            if (switchAccountWhileReporting)
                scope.transition(QUuid::createUuid());
            if (!reportWritten)
                co_return std::nullopt;
            AssistantChatTurns::Operations::ReportDraft draft;
            draft.title = QStringLiteral("Report Draft: ") + topic;
            // Showing is a separate step from writing, which lets a finished draft be discarded
            // without opening. The count proves whether that step ran.
            draft.show = [this]() -> std::optional<QUuid> {
                ++reportsShown;
                return shownDocument;
            };
            co_return draft;
        };
        ops.reopenWorkspaceDocument = [this](const std::optional<QString>& reference) {
            reopened.append(reference);
            // Accepts a reference by its prefix alone; a missing reference or another kind is
            // refused.
            return reference && reference->startsWith(QLatin1String("summary_workspace_document:"));
        };
        turns = std::make_unique<AssistantChatTurns>(*store, scope, ops);
    }

    QString tap(const AssistantActionSuggestion& chip) { return test::finishOn(time, turns->applyActionSuggestion(chip)); }

    // A research answer with its sources, under which a report chip was offered.
    AssistantActionSuggestion reportChipUnderAnswer(bool withResearch)
    {
        // The question must come before the answer, because the chip's empty template leaves the
        // report to take its topic from it.
        store->appendUserMessage(QStringLiteral("compare heat pumps and gas boilers"));
        AssistantReply answer;
        answer.content = QStringLiteral("Heat pumps cost less to run.");
        AssistantSourceReference research;
        research.sourceType = withResearch ? AssistantKnowledgeSourceType::research : AssistantKnowledgeSourceType::note;
        research.title = QStringLiteral("Heat pump study");
        research.sourceRef = QStringLiteral("research:web:https://example.org/study");
        answer.sourceRefs = QList<AssistantSourceReference>{research};
        AssistantActionSuggestion chip = suggestionChip(SuggestionType::createReport, QString(), QStringLiteral("Create Report"));
        answer.actionSuggestions = QList<AssistantActionSuggestion>{chip};
        store->appendAssistantMessage(answer);
        // The store ties the chip to its reply.
        return store->messages().last().actionSuggestions->first();
    }
};

TEST_F(SuggestionTapsFixture, ATappedChipRunsAsTypedAndAChipThatAsksFirstBecomesACard)
{
    EXPECT_EQ(tap(suggestionChip(SuggestionType::createTask, QStringLiteral("Call Anna"))), QStringLiteral("Task created."));
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0].intent, AssistantActionIntent::createTask);
    EXPECT_EQ(executed[0].payload.value(QStringLiteral("text")), QStringLiteral("create task Call Anna"));
    // The chat records the full command as the user's message, not the chip's title or bare
    // template.
    EXPECT_EQ(store->messages().first().content, QStringLiteral("create task Call Anna"));
    EXPECT_EQ(store->messages().first().role, AssistantMessageRole::user);

    // The chip's own mode wins over the request's.
    AssistantActionSuggestion asks = suggestionChip(SuggestionType::addToNotes, QStringLiteral("tide tables"));
    asks.executionMode = AssistantActionExecutionMode::confirmRequired;
    tap(asks);
    EXPECT_EQ(executed.size(), 1u) << "a card waits for the user's click";
    ASSERT_EQ(store->pendingActionProposals().size(), 1);
    EXPECT_EQ(store->pendingActionProposals()[0].type, AssistantActionType::createNote);

    // This chip has a command but no request can be made from it, whereas the blank template below
    // fails earlier with its own message.
    EXPECT_EQ(tap(suggestionChip(SuggestionType::openSource, QStringLiteral("https://example.com"))),
              QStringLiteral("I could not map that quick action to a real Ploxen feature yet. Try the command directly."));
    EXPECT_EQ(tap(suggestionChip(SuggestionType::createTask, QStringLiteral(" "))), QStringLiteral("I could not run that quick action. Please try again."));
    // Signing out comes last, since the taps above need an account.
    scope.transition(std::nullopt);
    EXPECT_EQ(tap(suggestionChip(SuggestionType::createTask, QStringLiteral("Call Anna"))), AssistantChatTurns::kSignIn);
}

TEST_F(SuggestionTapsFixture, CreateReportDraftsTheResearchAnswerItWasOfferedUnderAndOffersToOpenIt)
{
    const AssistantActionSuggestion chip = reportChipUnderAnswer(true);
    EXPECT_EQ(tap(chip), QStringLiteral("Report draft is ready. I opened it in the summary workspace, and Google Docs is the quickest next step."));
    ASSERT_EQ(reportsAsked.size(), 1);
    // The empty template takes its topic from the question before the answer.
    EXPECT_EQ(reportsAsked[0].topic, QStringLiteral("compare heat pumps and gas boilers"));
    EXPECT_EQ(reportsAsked[0].answer, QStringLiteral("Heat pumps cost less to run."));
    ASSERT_EQ(reportsAsked[0].sourceRefs.size(), 1);
    EXPECT_EQ(reportsShown, 1);
    const AssistantChatMessage reply = store->messages().last();
    EXPECT_FALSE(reply.pending());
    // The tap appends the user's command and then the reply, so the command is the last message
    // but one.
    EXPECT_EQ(store->messages()[store->messages().size() - 2].content, QStringLiteral("create report about this research"));
    // The optional list is checked with ASSERT because the next line dereferences it.
    ASSERT_TRUE(reply.actionSuggestions && reply.actionSuggestions->size() == 1);
    const AssistantActionSuggestion open = reply.actionSuggestions->first();
    EXPECT_EQ(open.type, SuggestionType::openWorkspaceDocument);
    EXPECT_EQ(open.title, QStringLiteral("Open Report"));
    EXPECT_EQ(open.promptTemplate, QStringLiteral("Report Draft: compare heat pumps and gas boilers"));

    EXPECT_EQ(tap(open), QStringLiteral("Opened it again in the summary workspace."));
    ASSERT_EQ(reopened.size(), 1);
    EXPECT_EQ(reopened[0], open.sourceRef);
    AssistantActionSuggestion stale = open;
    stale.sourceRef = QStringLiteral("note:1");
    EXPECT_EQ(tap(stale), QStringLiteral("I couldn't reopen that summary workspace document anymore. Try generating it again."));
}

TEST_F(SuggestionTapsFixture, AReportWithoutResearchFailingOrForAnotherAccountOpensNothing)
{
    EXPECT_EQ(tap(reportChipUnderAnswer(false)),
              QStringLiteral("I couldn't find the grounded research answer behind that action yet. Try the research question again, then click Create Report."));
    // Without a research source the tap ends before the report writer is asked.
    EXPECT_TRUE(reportsAsked.isEmpty());
    EXPECT_FALSE(store->messages().last().pending());

    reportWritten = false;
    EXPECT_EQ(tap(reportChipUnderAnswer(true)), QStringLiteral("I couldn't turn that research into a report draft yet. Please try again."));
    // The failure reply still carries the source of the research answer.
    EXPECT_EQ(store->messages().last().sourceRefs->size(), 1);

    // The account changes while the report is written: it is shown to nobody.
    reportWritten = true;
    switchAccountWhileReporting = true;
    // The writer must succeed here, so that the account change alone can keep the draft from being
    // shown.
    EXPECT_EQ(tap(reportChipUnderAnswer(true)), AssistantChatTurns::kAccountChanged);
    EXPECT_EQ(reportsShown, 0);
    // The store now shows the new account's chat, which is empty, so nothing from the old
    // account's tap has leaked into it.
    EXPECT_TRUE(store->messages().isEmpty());
}

}  // namespace
}  // namespace ploxen

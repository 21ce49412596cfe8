#include "agent/AgentRequestRouting.h"

#include "agent/AgentExecutionCoordinator.h"
#include "agent/AgentExecutionContext.h"
#include "agent/AgentVoiceControlPlanner.h"
#include "agent/FilesNamedInWords.h"
#include "agent/TuskelFolderResolver.h"
#include "commands/TranscriptionCommandRouting.h"
#include "platform/FileSelection.h"
#include "support/EverydayCalendarQuestions.h"
#include "support/EverydayFileRequests.h"
#include "support/QtPrinters.h"
#include "support/KeptDocuments.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace ploxen;
using namespace ploxen::AgentRequestRouting;

namespace {

const QString kRoutingHome = QStringLiteral("/home/ada");

using Sort = AssistantFileSortMode;
using Strategy = AssistantFileOrganizationStrategy;
using FileMode = AssistantFileOperationMode;

TEST(AgentRequestRouting, FileOperationContexts)
{
    struct FileContextCase {
        const char* request;
        std::optional<FileMode> mode;
        std::optional<QString> root;
        std::optional<Strategy> strategy;
        std::optional<Sort> sort;
        bool confirm;
    };
    const QList<FileContextCase> cases{
        {"Organize my downloads by type", FileMode::plan, "/home/ada/Downloads", Strategy::byType, Sort::fileType, true},
        {"Tidy up", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
        {"Sort my screenshots", FileMode::plan, std::nullopt, Strategy::hybridTopicType, std::nullopt, true},
        {"List the files in my downloads sorted by date", FileMode::inspect, "/home/ada/Downloads", Strategy::hybridTopicType,
         Sort::dateModified, false},
        {"Move the pdfs in ~/Downloads into one folder called Invoices", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         false},
        {"Show the files in ~/Projects/site", FileMode::inspect, "/home/ada/Projects/site", std::nullopt, std::nullopt, false},
        {"Find the report on my desktop and in downloads", FileMode::inspect, "/home/ada/Downloads", std::nullopt, std::nullopt,
         false},
        // A folder from the words is canonical, and one outside home needs the user's yes.
        {"Show the files in ~/Projects/../../../etc", FileMode::inspect, "/etc", std::nullopt, std::nullopt, true},
        {"List the files in /tmp/../", FileMode::inspect, "/", std::nullopt, std::nullopt, true},
        {"what is the weather tomorrow", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const auto context = detectedFileOperationContext(QString::fromUtf8(c.request), kRoutingHome);
        ASSERT_EQ(context.has_value(), c.mode.has_value());
        if (!context)
            continue;
        EXPECT_EQ(context->mode, *c.mode);
        EXPECT_EQ(context->targetRootPath, c.root);
        EXPECT_EQ(context->organizationStrategy, c.strategy);
        EXPECT_EQ(context->requestedSort, c.sort);
        EXPECT_EQ(context->requiresConfirmation, c.confirm);
    }
}

// A change to files that reaches the agent is never handed on as a read-only inspection: it
// carries its change, its folder and the user's confirmation.
TEST(AgentRequestRouting, AWriteIsNeverSentAsAnInspection)
{
    struct WriteCase {
        const char* request;
        std::optional<QString> root;
    };
    for (const WriteCase& c : {WriteCase{"make a folder named Receipts on the Desktop", kRoutingHome + "/Desktop"},
                               WriteCase{"create a new folder called Tax 2025 in my Documents folder", kRoutingHome + "/Documents"},
                               WriteCase{"put the images from Downloads in Pictures", kRoutingHome + "/Pictures"},
                               WriteCase{"copy the invoices from Downloads into Backup", std::nullopt}}) {
        const auto context = detectedFileOperationContext(QString::fromUtf8(c.request), kRoutingHome);
        ASSERT_TRUE(context) << c.request;
        EXPECT_EQ(context->mode, FileMode::execute) << c.request;
        EXPECT_TRUE(context->requiresConfirmation) << c.request;
        if (c.root)
            EXPECT_EQ(context->targetRootPath, c.root) << c.request;
    }
    EXPECT_EQ(detectedFileOperationContext(QStringLiteral("find my notes about the boat"), kRoutingHome)->mode, FileMode::inspect);
}

TEST(AgentRequestRouting, FileWordTests)
{
    EXPECT_TRUE(isExplicitBatchFileMoveIntent(QStringLiteral("move the PDFs in ~/Downloads into one folder called Invoices"), kRoutingHome));
    EXPECT_FALSE(isExplicitBatchFileMoveIntent(QStringLiteral("move the PDFs in Downloads into one folder"), kRoutingHome))
        << "no path written";
    EXPECT_FALSE(looksLikeBareLocalFilenameTarget(QStringLiteral("open budget.xlsx")));
    EXPECT_TRUE(looksLikeBareLocalFilenameTarget(QStringLiteral("open notes.md")));
    EXPECT_TRUE(looksLikeBareLocalFilenameTarget(QStringLiteral("open downloads")));
    EXPECT_FALSE(looksLikeBareLocalFilenameTarget(QStringLiteral("downloads")));
    EXPECT_EQ(explicitTargetRootPath(QStringLiteral("sort \"~/My Stuff/\" now"), kRoutingHome), QStringLiteral("/home/ada/My"));
    EXPECT_EQ(explicitTargetRootPath(QStringLiteral("clean my home folder"), kRoutingHome), kRoutingHome);
}

TEST(AgentRequestRouting, ToolingRequirementsFollowTheWords)
{
    struct ToolingCase {
        const char* request;
        std::optional<FileMode> mode;
        QStringList set;
    };
    const QList<ToolingCase> cases{
        {"what's on my desktop", std::nullopt, {"requiresFilesystemTools"}},
        {"run npm test", std::nullopt, {"requiresWorkspaceShellTools"}},
        {"latest pricing of the API", std::nullopt, {"requiresFetchTools"}},
        {"set a keyboard shortcut for dictation", std::nullopt, {}},
        {"run my Morning shortcut", std::nullopt, {"requiresWorkspaceShellTools", "requiresMacOSAutomationTools"}},
        {"which shortcuts are installed", std::nullopt, {"requiresMacOSAutomationTools"}},
        {"find my invoice pdf", std::nullopt, {"requiresFilesystemTools", "requiresLocalFileSearch"}},
        {"organize my downloads", FileMode::plan, {"requiresFilesystemTools", "requiresLocalFileSearch"}},
        {"read ~/notes/todo.md", std::nullopt, {"requiresFilesystemTools", "requiresFilesystemMCP"}},
        {"move the pdfs in ~/Downloads into one folder called Invoices", FileMode::plan, {"requiresFilesystemTools", "requiresLocalFileSearch"}},
        {"move the pdfs in ~/Downloads into one folder called Invoices", FileMode::execute,
         {"requiresFilesystemTools", "requiresLocalFileSearch"}},
        // The planner reads an undo as a file operation, so it counts as a file search too.
        {"undo that", std::nullopt, {"requiresFilesystemTools", "requiresLocalFileSearch"}},
        {"tell me a joke", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        std::optional<AssistantFileOperationContext> context;
        if (c.mode)
            context = AssistantFileOperationContext{*c.mode, std::nullopt, std::nullopt, std::nullopt, *c.mode != FileMode::inspect};
        const AgentToolingRequirements r = agentToolingRequirements(QString::fromUtf8(c.request), context, kRoutingHome);
        QStringList set;
        for (const auto& flag : AgentToolingRequirements::flags())
            if (r.*flag.field)
                set << QString::fromLatin1(flag.key);
        EXPECT_EQ(set, c.set);
    }
    // A plan context never asks for the integration server, whatever path it names.
    const AssistantFileOperationContext plan{FileMode::plan, std::nullopt, std::nullopt, std::nullopt, true};
    EXPECT_FALSE(requiresFilesystemMCPIntent(QStringLiteral("read ~/notes/todo.md"), plan, kRoutingHome));
}

TEST(AgentRequestRouting, WorkflowRequestCarriesTheFlagsLaneAndPlan)
{
    const AgentExecutionCoordinator coordinator(AgentExecutionCoordinator::routedBy({}));
    const auto request = coordinator.makeWorkflowRequest(QStringLiteral("Agent"), QStringLiteral("  Hey, find my invoice pdf  "));
    EXPECT_EQ(request.payload.value(QStringLiteral("query")), QStringLiteral("Hey, find my invoice pdf"));
    EXPECT_EQ(request.payload.value(QStringLiteral("requiresLocalFileSearch")), QStringLiteral("true"));
    EXPECT_EQ(request.payload.value(QStringLiteral("requiresFetchTools")), QStringLiteral("false"));
    EXPECT_EQ(request.payload.value(QStringLiteral("executionLane")), QStringLiteral("local_files"));
    ASSERT_TRUE(request.fileOperation);
    EXPECT_EQ(request.fileOperation->mode, FileMode::inspect);
    // The run reads back exactly what the request carries.
    const AgentExecutionContext context = AgentExecutionChecks::agentExecutionContext(request);
    ASSERT_TRUE(context.voicePlan);
    EXPECT_EQ(context.voicePlan->intent, QStringLiteral("manageFiles"));
    EXPECT_TRUE(request.payload.value(QStringLiteral("voicePlan")).contains(QStringLiteral("\"intent\":\"ManageFiles\"")));
    EXPECT_TRUE(context.requirements.requiresFilesystemTools);

    const auto web = coordinator.makeWorkflowRequest(QStringLiteral("Agent"), QStringLiteral("latest news about solar storage"));
    EXPECT_EQ(web.payload.value(QStringLiteral("requiresFetchTools")), QStringLiteral("true"));
    EXPECT_EQ(web.payload.value(QStringLiteral("executionLane")), QStringLiteral("web"));
    EXPECT_FALSE(web.fileOperation);
}

TEST(AgentRequestRouting, WorkflowHints)
{
    EXPECT_TRUE(matchesWorkflowHintHeuristic(QStringLiteral("  Check my GitHub notifications")));
    EXPECT_TRUE(matchesWorkflowHintHeuristic(QStringLiteral("Tidy my room")));
    EXPECT_FALSE(matchesWorkflowHintHeuristic(QStringLiteral("tell me a joke")));
}

TEST(AgentRequestRouting, HandOffToTheAgent)
{
    AgentHandOffChecks checks;
    checks.isTextTransformCommand = [](const QString& t) { return t.startsWith(u"translate"); };
    checks.isQuickAnswerRequest = [](const QString& t) { return t.contains(u"weather"); };
    struct HandOffCase {
        const char* input;
        bool prefers;
        std::optional<QString> title;
    };
    const QList<HandOffCase> cases{
        {"translate the file notes.md into German", false, std::nullopt},
        {"what's the weather in Paris", false, std::nullopt},
        {"what's the weather on my desktop", true, "Inspect files"},
        {"latest news about solar storage", true, "Agent workflow"},
        {"check my github", true, "Agent workflow"},
        {"tell me a joke", false, std::nullopt},
        {"organize my downloads", true, "Plan file organization"},
        {"organize everything on my Mac", true, "Choose a folder to organize"},
        // The router's own tests: the capabilities question and an inline writing job are no agent work.
        {"what can you do on my computer?", false, std::nullopt},
        {"Organize my thoughts: check my github, tidy my desktop", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const QString input = QString::fromUtf8(c.input);
        EXPECT_EQ(shouldPreferAgentWorkflow(input, checks, kRoutingHome), c.prefers);
        const auto request = routeToAgentIfAvailable(input, true, checks, {}, kRoutingHome);
        ASSERT_EQ(request.has_value(), c.title.has_value());
        if (!request)
            continue;
        EXPECT_EQ(request->title, *c.title);
        EXPECT_EQ(request->details, input);
        EXPECT_EQ(request->payload.value(QStringLiteral("query")), input);
        EXPECT_EQ(request->payload.value(QStringLiteral("useAssistant2Canary")), QStringLiteral("true"));
        EXPECT_FALSE(request->requiresConfirmation);
        EXPECT_EQ(request->isPartial, *c.title == QLatin1String("Choose a folder to organize"));
        EXPECT_EQ(request->clarificationPrompt.has_value(), request->isPartial);
    }
    const auto downloads = routeToAgentIfAvailable(QStringLiteral("organize my downloads"), false, checks, {}, kRoutingHome);
    ASSERT_TRUE(downloads && downloads->fileOperation);
    EXPECT_EQ(downloads->fileOperation->targetRootPath, QStringLiteral("/home/ada/Downloads"));
    EXPECT_TRUE(downloads->fileOperation->requiresConfirmation);
}

// Every everyday wording of a file request reaches the agent with the file tools: the plain chat
// model has none and would answer a look at the user's folders with a guess. A change to files
// travels as that change, waiting for the user's yes.
TEST(AgentRequestRouting, EverydayFileRequestsGoToTheAgentWithFileTools)
{
    const QList<EverydayFileRequests::Wording> wordings = EverydayFileRequests::looks() + EverydayFileRequests::writes() + EverydayFileRequests::undos();
    QStringList missed;
    for (const EverydayFileRequests::Wording& wording : wordings) {
        const auto request = routeToAgentIfAvailable(wording.text, false, {}, {}, kRoutingHome);
        if (!shouldPreferAgentWorkflow(wording.text, {}, kRoutingHome) || !request
            || request->payload.value(QStringLiteral("requiresFilesystemTools")) != QLatin1String("true"))
            missed << wording.told();
    }
    EXPECT_TRUE(missed.isEmpty()) << missed.size() << " of " << wordings.size() << " missed:\n" << missed.join(u'\n').toStdString();
}

// A question about what the user's files say (which one mentions a thing, whether any does,
// what a named one says) is file work however it is put: only the agent can read the files, and
// the chat model would make the answer up. It travels as a look, changing nothing.
TEST(AgentRequestRouting, QuestionsAboutWhatTheFilesSayGoToTheAgentWithFileTools)
{
    const QList<EverydayFileRequests::Wording> wordings = EverydayFileRequests::contentRequests();
    QStringList missed;
    for (const EverydayFileRequests::Wording& wording : wordings) {
        const auto request = routeToAgentIfAvailable(wording.text, false, {}, {}, kRoutingHome);
        if (!shouldPreferAgentWorkflow(wording.text, {}, kRoutingHome) || !request
            || request->payload.value(QStringLiteral("requiresFilesystemTools")) != QLatin1String("true")
            || (request->fileOperation && request->fileOperation->mode != FileMode::inspect))
            missed << wording.told();
    }
    EXPECT_TRUE(missed.isEmpty()) << missed.size() << " of " << wordings.size() << " missed:\n" << missed.join(u'\n').toStdString();
}

// A second breath after a find request that asks for nothing more ("..., can you find it", "...,
// right?", "..., could you look for it") changes nothing of what is asked: the same command text,
// a search that answers it, the same native search on the agent keys. A tail that asks for more
// keeps its words.
TEST(AgentRequestRouting, ATailThatAsksNothingMoreChangesNothingOfAFindRequest)
{
    QStringList wrong;
    for (const QString& bare : EverydayFileRequests::findRequests()) {
        const std::optional<AgentVoiceControlPlan> plain = AssistantActionRouter::nativeVoicePlan(commandText(bare), {});
        if (!aFileSearchAnswers(bare) || !plain) {
            wrong << QStringLiteral("the bare request is no search: ") + bare;
            continue;
        }
        for (const EverydayFileRequests::Wording& wording : EverydayFileRequests::padded(EverydayFileRequests::restatingTails(), {bare})) {
            if (commandText(wording.text) != commandText(bare))
                wrong << QStringLiteral("read as \"%1\": ").arg(commandText(wording.text)) + wording.told();
            else if (!aFileSearchAnswers(wording.text))
                wrong << QStringLiteral("the search does not answer it: ") + wording.told();
            else if (AssistantActionRouter::nativeVoicePlan(commandText(wording.text), {}) != plain)
                wrong << QStringLiteral("another search: ") + wording.told();
        }
    }
    for (const char* more : {"where's the lease, can you open it", "where's the lease, and what does it say",
                             "where's the lease, can you read it to me"}) {
        if (commandText(QString::fromUtf8(more)) == commandText(QStringLiteral("where's the lease")))
            wrong << QStringLiteral("what it asks more was dropped: ") + QString::fromUtf8(more);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

// A question about what a document says, in words no rule knows, is decided by what is there:
// where the user's folders hold a document its words name (by file name, title or subject), it
// goes to the agent with the read tools, changing nothing; in a home without it, it stays a
// question for the chat model. Questions that only share a word with a document stay where they
// are, and a question where a named document is stays a search.
TEST(AgentRequestRouting, AQuestionNamingADocumentThatIsThereGoesToTheReadTools)
{
    QTemporaryDir kept;
    QTemporaryDir empty;
    ASSERT_TRUE(kept.isValid() && empty.isValid());
    ASSERT_TRUE(test::writeKeptDocuments(kept.path()));
    QStringList wrong;
    const QList<EverydayFileRequests::Wording> named =
        EverydayFileRequests::padded(EverydayFileRequests::questionPaddings(), EverydayFileRequests::questionsNamingWhatIsThere());
    for (const EverydayFileRequests::Wording& wording : named) {
        const auto request = routeToAgentIfAvailable(wording.text, false, {}, {}, kept.path());
        if (!asksWhatTheFilesSay(wording.text, kept.path()) || !request
            || request->payload.value(QStringLiteral("requiresFilesystemTools")) != QLatin1String("true")
            || (request->fileOperation && request->fileOperation->mode != FileMode::inspect))
            wrong << QStringLiteral("not read there: ") + wording.told();
        if (asksWhatTheFilesSay(wording.text, empty.path()) || shouldPreferAgentWorkflow(wording.text, {}, empty.path()))
            wrong << QStringLiteral("a file question where no such file is: ") + wording.told();
    }
    for (const EverydayFileRequests::Wording& wording :
         EverydayFileRequests::padded(EverydayFileRequests::questionPaddings(), EverydayFileRequests::questionsNamingNothingThere())) {
        if (asksWhatTheFilesSay(wording.text, kept.path()) || shouldPreferAgentWorkflow(wording.text, {}, kept.path()))
            wrong << QStringLiteral("read as a file question: ") + wording.told();
    }
    for (const char* where : {"where's the wifi setup", "where did I put the harbour insurance claim", "find the tenants association minutes"}) {
        if (!aFileSearchAnswers(QString::fromUtf8(where), kept.path()))
            wrong << QStringLiteral("no longer a search: ") + QString::fromUtf8(where);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << named.size() * 2 << " went wrong:\n" << wrong.join(u'\n').toStdString();
}

// A question shaped as one of the calendar's ("when is my next check-up", "my next appointment",
// "my ... schedule") that names a document the user keeps asks what the document says: with it
// there, it is no calendar question and goes to the agent with the read tools, in English and
// German; where no such document is, the English ones are the calendar's again.
TEST(AgentRequestRouting, ACalendarQuestionNamingADocumentThatIsThereAsksTheDocument)
{
    QTemporaryDir kept;
    QTemporaryDir empty;
    ASSERT_TRUE(kept.isValid() && empty.isValid());
    ASSERT_TRUE(test::writeKeptDocuments(kept.path()));
    QStringList wrong;
    const QList<EverydayFileRequests::Wording> asked =
        EverydayFileRequests::padded(EverydayFileRequests::questionPaddings(), EverydayFileRequests::calendarQuestionsNamingWhatIsThere());
    for (const EverydayFileRequests::Wording& wording : asked) {
        const auto request = routeToAgentIfAvailable(wording.text, false, {}, {}, kept.path());
        if (asksWhatIsOnTheCalendar(wording.text, kept.path()))
            wrong << QStringLiteral("a calendar question with the document there: ") + wording.told();
        if (!asksWhatTheFilesSay(wording.text, kept.path()) || !request
            || request->payload.value(QStringLiteral("requiresFilesystemTools")) != QLatin1String("true"))
            wrong << QStringLiteral("not read there: ") + wording.told();
    }
    // What is there decides: without the schedule, the first is the calendar's.
    const QString first = EverydayFileRequests::calendarQuestionsNamingWhatIsThere().first();
    if (!asksWhatIsOnTheCalendar(first, empty.path()))
        wrong << QStringLiteral("no calendar question with nothing there: ") + first;
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << asked.size() << " went wrong:\n" << wrong.join(u'\n').toStdString();
}

// A thing said without "my" or a kind of file ("where's the boat papers", "open the boat papers",
// "öffne die Bootspapiere") is a look at the user's files where a file the words name is there,
// and stays what it was where none is.
TEST(AgentRequestRouting, AThingNamedWithoutMyIsALookAtTheFilesWhereAFileItNamesIsThere)
{
    QStringList there;
    AssistantActionRouter::VoicePlanContext context;
    context.namesAFileThere = [&there](const QStringList& words) { return !FilesNamedInWords::best(there, words).isEmpty(); };
    QStringList wrong;
    for (const char* said : {"where's the boat papers", "open the boat papers", "can you open the papers for the boat",
                             "öffne die Bootspapiere", "finde die Bootspapiere"}) {
        there = {QStringLiteral("/home/ada/Documents/Boat/boat-papers.pdf"), QStringLiteral("/home/ada/Documents/Boot/Bootspapiere.pdf")};
        const auto request = routeToAgentIfAvailable(QString::fromUtf8(said), false, {}, context, kRoutingHome);
        if (!request || request->payload.value(QStringLiteral("requiresFilesystemTools")) != QLatin1String("true"))
            wrong << QStringLiteral("no look with the file there: ") + QString::fromUtf8(said);
        there.clear();
        const auto without = routeToAgentIfAvailable(QString::fromUtf8(said), false, {}, context, kRoutingHome);
        if (without && without->payload.value(QStringLiteral("requiresFilesystemTools")) == QLatin1String("true"))
            wrong << QStringLiteral("a look with no such file: ") + QString::fromUtf8(said);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

AssistantActionRouter::VoicePlanContext chatBefore(QStringList userMessagesNewestFirst)
{
    AssistantActionRouter::VoicePlanContext context;
    context.recentUserMessages = [userMessagesNewestFirst] { return userMessagesNewestFirst; };
    return context;
}

// A short follow-up to a look at files that names another folder, typed or said however it is
// put, looks at that folder as the look before it did, with the file tools, and changes nothing:
// so does one after another such follow-up. Words that name no folder, and a folder named after
// a turn that was no look, are not read as that look.
TEST(AgentRequestRouting, AFollowUpToALookAtFilesLooksAtTheFolderItNames)
{
    QStringList wrong;
    int asked = 0;
    const auto looksAt = [&wrong](const std::optional<AssistantActionRequest>& request, const QString& folder, const QString& home,
                                  const QString& told) {
        if (!request || request->payload.value(QStringLiteral("requiresFilesystemTools")) != QLatin1String("true"))
            wrong << QStringLiteral("not a look with the file tools: ") + told;
        else if (!request->fileOperation || request->fileOperation->mode != FileMode::inspect
                 || request->fileOperation->targetRootPath != home + QLatin1Char('/') + folder)
            wrong << QStringLiteral("not a look at %1 (%2): ").arg(folder, request->fileOperation ? request->fileOperation->targetRootPath.value_or(QStringLiteral("no folder")) : QStringLiteral("no look")) + told;
    };
    for (const QString& look : EverydayFileRequests::followedLooks()) {
        for (const auto& [followUp, folder] : EverydayFileRequests::lookFollowUps()) {
            for (const EverydayFileRequests::Wording& wording : EverydayFileRequests::padded(EverydayFileRequests::followUpPaddings(), {followUp})) {
                ++asked;
                const QString told = look + QStringLiteral(" → ") + wording.told();
                looksAt(routeToAgentIfAvailable(wording.text, false, {}, chatBefore({look}), kRoutingHome), folder, kRoutingHome, told);
                // After a first follow-up, and said on the agent keys.
                looksAt(routeToAgentIfAvailable(wording.text, false, {}, chatBefore({QStringLiteral("and the desktop?"), look}), kRoutingHome),
                        folder, kRoutingHome, QStringLiteral("after a follow-up: ") + told);
                const AgentExecutionCoordinator said(AgentExecutionCoordinator::routedBy(chatBefore({look})));
                const AssistantActionRequest spoken = said.makeWorkflowRequest(QStringLiteral("Agent"), wording.text);
                if (spoken.payload.value(QStringLiteral("requiresFilesystemTools")) != QLatin1String("true"))
                    wrong << QStringLiteral("said, without the file tools: ") + told;
                if (!spoken.fileOperation || spoken.fileOperation->targetRootPath != QDir::homePath() + QLatin1Char('/') + folder)
                    wrong << QStringLiteral("said, no look at %1: ").arg(folder) + told;
            }
        }
        for (const QString& other : EverydayFileRequests::notLookFollowUps()) {
            if (const auto request = routeToAgentIfAvailable(other, false, {}, chatBefore({look}), kRoutingHome))
                wrong << QStringLiteral("read as a look: ") + look + QStringLiteral(" → ") + other;
        }
    }
    for (const auto& [followUp, folder] : EverydayFileRequests::lookFollowUps()) {
        for (const char* before : {"how was your weekend", "move report.pdf to the Archive folder", "remind me to call Anna at 5"}) {
            if (const auto read = lookAtFilesFollowedUp(followUp, chatBefore({QString::fromUtf8(before)}), kRoutingHome))
                wrong << QStringLiteral("read as \"%1\" after \"%2\": ").arg(*read, QString::fromUtf8(before)) + followUp;
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " went wrong, over " << asked << " follow-ups:\n" << wrong.join(u'\n').toStdString();
}

TEST(AgentRequestRouting, EverydayFileChangesCarryTheirChange)
{
    // The chat's hand-off, and the spoken agent command's workflow request.
    const AgentExecutionCoordinator coordinator(AgentExecutionCoordinator::routedBy({}));
    QStringList missed;
    for (const EverydayFileRequests::Wording& wording : EverydayFileRequests::writes()) {
        const auto request = routeToAgentIfAvailable(wording.text, false, {}, {}, kRoutingHome);
        if (coordinator.makeWorkflowRequest(QStringLiteral("Agent"), wording.text).payload.value(QStringLiteral("voicePlan")).isEmpty())
            missed << QStringLiteral("said, no plan: ") + wording.told();
        // The runtime is handed the planner's plan of the change, whatever was said around it.
        if (!request || !request->fileOperation || request->fileOperation->mode != FileMode::execute
            || !request->fileOperation->requiresConfirmation || request->payload.value(QStringLiteral("voicePlan")).isEmpty())
            missed << wording.told();
    }
    EXPECT_TRUE(missed.isEmpty()) << missed.size() << " missed:\n" << missed.join(u'\n').toStdString();
}

// The operation of the plan a workflow request carries to the runtime; empty without one.
QString carriedOperation(const AssistantActionRequest& request)
{
    const std::optional<AgentVoiceControlPlan> plan =
        AgentExecutionChecks::decodedVoicePlanPayload(request.payload.value(QStringLiteral("voicePlan")));
    return plan ? plan->operation.value_or(QString()) : QString();
}

// A change to files asked for as a wish ("I want a new folder ...", "can I have a folder called
// ...", "I'd like report.pdf moved to ..."), typed or said, reaches the runtime as that change: to be
// confirmed, with the plan of the change, never as a look that may only read.
TEST(AgentRequestRouting, AChangeAskedForAsAWishTravelsAsThatChange)
{
    const AgentExecutionCoordinator coordinator(AgentExecutionCoordinator::routedBy({}));
    QStringList missed;
    int asked = 0;
    for (const auto& [wish, operation] : EverydayFileRequests::changeWishes()) {
        for (const EverydayFileRequests::Wording& wording : EverydayFileRequests::padded(EverydayFileRequests::wishPaddings(), {wish})) {
            ++asked;
            const auto request = routeToAgentIfAvailable(wording.text, false, {}, {}, kRoutingHome);
            if (!request || !request->fileOperation || request->fileOperation->mode != FileMode::execute
                || !request->fileOperation->requiresConfirmation || carriedOperation(*request) != operation)
                missed << QStringLiteral("typed, as %1: ").arg(request ? carriedOperation(*request) : QStringLiteral("nothing")) + wording.told();
            const AssistantActionRequest spoken = coordinator.makeWorkflowRequest(QStringLiteral("Agent"), wording.text);
            if (carriedOperation(spoken) != operation || !spoken.fileOperation || spoken.fileOperation->mode != FileMode::execute)
                missed << QStringLiteral("said, as %1: ").arg(carriedOperation(spoken)) + wording.told();
            // On the agent keys the words are read as the spoken road reads them, and the
            // application's own file tools take the change.
            const std::optional<AgentVoiceControlPlan> keys =
                AssistantActionRouter::nativeVoicePlan(TranscriptionCommandRoutingCoordinator::spokenCommandText(wording.text), {});
            if (!keys || keys->operation != operation)
                missed << QStringLiteral("on the keys, as %1: ").arg(keys ? keys->operation.value_or(QString()) : QStringLiteral("nothing"))
                              + wording.told();
        }
    }
    // A wish that names no folder changes no file, on any road.
    for (const EverydayFileRequests::Wording& wording :
         EverydayFileRequests::padded(EverydayFileRequests::wishPaddings(), EverydayFileRequests::wishesOfNoFileChange())) {
        ++asked;
        const auto request = routeToAgentIfAvailable(wording.text, false, {}, {}, kRoutingHome);
        if (request && request->fileOperation && request->fileOperation->mode == FileMode::execute)
            missed << QStringLiteral("typed, a change of files: ") + wording.told();
        const std::optional<AgentVoiceControlPlan> keys =
            AssistantActionRouter::nativeVoicePlan(TranscriptionCommandRoutingCoordinator::spokenCommandText(wording.text), {});
        if (keys && QStringList({"move", "copy_to_folder", "create_folder"}).contains(keys->operation.value_or(QString())))
            missed << QStringLiteral("on the keys, a %1: ").arg(*keys->operation) + wording.told();
    }
    EXPECT_TRUE(missed.isEmpty()) << missed.size() << " of " << asked << " missed:\n" << missed.join(u'\n').toStdString();
}

// A short follow-up to a move or a copy that names another file ("and the travel booking pdf too",
// "the boat insurance letter as well, into documents", "copy the ferry tickets as well", after a
// change said with words after its folder or without) is that change of that file, typed or said,
// on the agent's road and the native tools' alike: to the folder it names, else where the change
// before it went. After a look, or said as no file at all, it is no change.
TEST(AgentRequestRouting, AFollowUpToAChangeOfFilesIsThatChangeOfTheFileItNames)
{
    QStringList wrong;
    int asked = 0;
    for (const auto& [before, operation] : EverydayFileRequests::followedChanges()) {
        const AssistantActionRouter::VoicePlanContext context = chatBefore({before});
        const AgentExecutionCoordinator said(AgentExecutionCoordinator::routedBy(context));
        const QString verb = operation == QLatin1String("move") ? QStringLiteral("move") : QStringLiteral("copy");
        for (const auto& [followUp, named] : EverydayFileRequests::changeFollowUps() + EverydayFileRequests::verbFollowUps(verb)) {
            for (const EverydayFileRequests::Wording& wording : EverydayFileRequests::padded(EverydayFileRequests::followUpPaddings(), {followUp})) {
                ++asked;
                const QString told = before + QStringLiteral(" → ") + wording.told();
                const auto request = routeToAgentIfAvailable(wording.text, false, {}, context, kRoutingHome);
                if (!request || !request->fileOperation || request->fileOperation->mode != FileMode::execute || carriedOperation(*request) != operation)
                    wrong << QStringLiteral("typed, as %1: ").arg(request ? carriedOperation(*request) : QStringLiteral("nothing")) + told;
                const std::optional<QString> read = changeOfFilesFollowedUp(wording.text, context);
                if (!read || !read->contains(named))
                    wrong << QStringLiteral("read as \"%1\": ").arg(read.value_or(QStringLiteral("nothing"))) + told;
                if (carriedOperation(said.makeWorkflowRequest(QStringLiteral("Agent"), wording.text)) != operation)
                    wrong << QStringLiteral("said, another plan: ") + told;
                const std::optional<AgentVoiceControlPlan> native = AssistantActionRouter::resolvedVoicePlan(commandText(wording.text), context);
                if (!native || native->operation != operation)
                    wrong << QStringLiteral("no native change: ") + told;
                // The native tool finds the file by the words the request names it with, and only those.
                const QStringList names =
                    TuskelFolderResolver::spokenFileNames(TuskelFolderResolver::spokenTransfer(commandText(wording.text)).subject);
                if (!names.contains(named, Qt::CaseInsensitive)
                    || std::any_of(names.cbegin(), names.cend(), [](const QString& name) {
                           return QStringList({"too", "well", "also"}).contains(name, Qt::CaseInsensitive);
                       }))
                    wrong << QStringLiteral("the native tool looks for %1: ").arg(names.join(u' ')) + told;
            }
        }
        for (const QString& other : EverydayFileRequests::notLookFollowUps() + QStringList{QStringLiteral("and the desktop?"), QStringLiteral("and what does it say?")}) {
            if (const auto read = changeOfFilesFollowedUp(other, context))
                wrong << QStringLiteral("read as \"%1\" after \"%2\": ").arg(*read, before) + other;
        }
        // A change said whole is its own, though the chat holds it as its newest turn already.
        for (const QString& whole : EverydayFileRequests::wholeChanges()) {
            if (const auto read = changeOfFilesFollowedUp(whole, chatBefore({whole, before})))
                wrong << QStringLiteral("read as \"%1\" after \"%2\": ").arg(*read, before) + whole;
            // The native tools take it as they take it said first.
            const auto alone = AssistantActionRouter::resolvedVoicePlan(commandText(whole), {});
            const auto after = AssistantActionRouter::resolvedVoicePlan(commandText(whole), chatBefore({before}));
            if ((alone ? alone->operation : std::nullopt) != (after ? after->operation : std::nullopt)
                || (alone ? alone->nameHints : QStringList()) != (after ? after->nameHints : QStringList()))
                wrong << QStringLiteral("another native change after \"%1\" (%2, not %3): ")
                             .arg(before, after ? after->operation.value_or(QString()) : QStringLiteral("none"),
                                  alone ? alone->operation.value_or(QString()) : QStringLiteral("none"))
                             + whole;
        }
    }
    for (const QString& look : EverydayFileRequests::followedLooks()) {
        for (const auto& [followUp, named] : EverydayFileRequests::changeFollowUps()) {
            if (const auto read = changeOfFilesFollowedUp(followUp, chatBefore({look})))
                wrong << QStringLiteral("read as \"%1\" after the look \"%2\": ").arg(*read, look) + followUp;
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " went wrong, over " << asked << " follow-ups:\n" << wrong.join(u'\n').toStdString();
}

// A question about what is on the user's calendar or their day ("what's on tomorrow", "remind me
// what I have on Friday") is agent work, as a calendar check is, and no look at a folder ("what's
// on" names none here): it goes without the file tools, is known for what it is however it is put,
// and on the agent keys is no reminder to set. Adding to the calendar, recorded meetings, events in
// the world and a folder's contents are no such question, and what is on in the world is no look
// at a folder either.
TEST(AgentRequestRouting, CalendarQuestionsAreAgentWorkWithoutFileTools)
{
    QStringList wrong;
    for (const EverydayFileRequests::Wording& wording : EverydayCalendarQuestions::paddedQuestions()) {
        const auto request = routeToAgentIfAvailable(wording.text, false, {}, {}, kRoutingHome);
        if (!asksWhatIsOnTheCalendar(wording.text))
            wrong << QStringLiteral("not a calendar question: ") + wording.told();
        else if (!request || request->fileOperation
                 || request->payload.value(QStringLiteral("requiresFilesystemTools")) != QLatin1String("false")
                 || request->payload.value(QStringLiteral("requiresLocalFileSearch")) != QLatin1String("false"))
            wrong << QStringLiteral("not agent work without files: ") + wording.told();
        if (const auto keys = AssistantActionRouter::nativeVoicePlan(TranscriptionCommandRoutingCoordinator::spokenCommandText(wording.text), {}))
            wrong << QStringLiteral("on the keys, a %1: ").arg(keys->operation.value_or(QString())) + wording.told();
    }
    for (const QString& other : EverydayCalendarQuestions::others()) {
        if (asksWhatIsOnTheCalendar(other))
            wrong << QStringLiteral("read as a calendar question: ") + other;
    }
    for (const char* world : {"what's on tv tonight", "what's on the radio tomorrow", "what's on at the cinema this weekend"}) {
        const auto request = routeToAgentIfAvailable(QString::fromUtf8(world), false, {}, {}, kRoutingHome);
        if (request && request->payload.value(QStringLiteral("requiresFilesystemTools")) == QLatin1String("true"))
            wrong << QStringLiteral("a look at files: ") + QString::fromUtf8(world);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " went wrong:\n" << wrong.join(u'\n').toStdString();
    // A folder's contents are still a look at it.
    const auto downloads = routeToAgentIfAvailable(QStringLiteral("what's in my downloads folder"), false, {}, {}, kRoutingHome);
    ASSERT_TRUE(downloads);
    EXPECT_EQ(downloads->payload.value(QStringLiteral("requiresFilesystemTools")), QStringLiteral("true"));
}

// A request about the files the user picked in the file manager, however it is put, goes to the
// agent as a look at files with no search to run: only the selection names those files, so the run
// reads it (and is given the files: the question points at them), and a search it was held to
// would call the selection's answer no answer. Nothing reads it as a copy to make or as the
// clipboard's text, spoken or typed.
TEST(AgentRequestRouting, RequestsAboutTheFilesPickedInTheFileManagerReadTheSelection)
{
    const AgentExecutionCoordinator coordinator(AgentExecutionCoordinator::routedBy({}));
    const QStringList changes{"copy", "copy_file", "copy_to_folder", "move", "rename", "get_clipboard_text"};
    QStringList wrong;
    for (const EverydayFileRequests::Wording& wording : EverydayFileRequests::pickedFileRequests()) {
        const auto typed = routeToAgentIfAvailable(wording.text, false, {}, {}, kRoutingHome);
        const auto spoken = coordinator.makeWorkflowRequest(QStringLiteral("Agent"), wording.text);
        const std::optional<AgentVoiceControlPlan> plan = AgentVoiceControlPlanner::plan(commandText(wording.text));
        if (!asksAboutTheFileManagersPicks(wording.text, kRoutingHome))
            wrong << QStringLiteral("not about the picked files: ") + wording.told();
        // The selection route gives the files to a question that points at them.
        else if (!questionPointsAtFiles(commandText(wording.text), {kRoutingHome + "/Documents/harbour-lease.pdf"}))
            wrong << QStringLiteral("the selection is not given: ") + wording.told();
        else if (plan && changes.contains(plan->operation.value_or(QString())))
            wrong << QStringLiteral("planned as ") + *plan->operation + QStringLiteral(": ") + wording.told();
        else if (!typed || !typed->fileOperation || typed->fileOperation->mode != FileMode::inspect || typed->fileOperation->targetRootPath)
            wrong << QStringLiteral("not a look at files: ") + wording.told();
        for (const AssistantActionRequest* request : {typed ? &*typed : nullptr, &spoken}) {
            if (!request)
                continue;
            if (request->payload.value(QStringLiteral("requiresFilesystemTools")) != QLatin1String("true")
                || request->payload.value(QStringLiteral("requiresLocalFileSearch")) != QLatin1String("false")
                || request->payload.value(QStringLiteral("requiresClipboardTools")) != QLatin1String("false"))
                wrong << QStringLiteral("%1 with the wrong tools: ").arg(request == &spoken ? "said" : "typed") + wording.told();
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " went wrong:\n" << wrong.join(u'\n').toStdString();
}

// Requests near those that keep their own road, however they are put: copied text is the
// clipboard's, a change to the picked files is that change, files copied to a folder are searched
// for there, a folder is listed, selected text is read, and "summarize this" is the chat model's.
TEST(AgentRequestRouting, RequestsNearThePickedFilesKeepTheirRoad)
{
    enum class Road { clipboard, change, search, listing, selectedText, chatModel };
    struct RoadCase {
        const char* bare;
        bool question;
        Road road;
    };
    const QList<RoadCase> cases{
        {"what did I copy", true, Road::clipboard},
        {"what have I copied", true, Road::clipboard},
        {"what's on my clipboard", true, Road::clipboard},
        {"copy these files to my desktop", false, Road::change},
        {"rename the selected file to plan", false, Road::change},
        {"move the files I copied to my documents", false, Road::change},
        {"find the files I copied to the backup folder", false, Road::search},
        {"which files did I copy to my documents yesterday", true, Road::search},
        {"where did I copy the invoice to", true, Road::search},
        {"list the files in my downloads", false, Road::listing},
        {"what's in my downloads folder", true, Road::listing},
        {"what text is selected", true, Road::selectedText},
        {"summarize this", false, Road::chatModel},
    };
    QStringList wrong;
    for (const RoadCase& c : cases) {
        const QStringList bare{QString::fromUtf8(c.bare)};
        for (const EverydayFileRequests::Wording& wording : EverydayFileRequests::padded(
                 c.question ? EverydayFileRequests::questionPaddings() : EverydayFileRequests::commandPaddings(), bare)) {
            const auto request = routeToAgentIfAvailable(wording.text, false, {}, {}, kRoutingHome);
            const auto flag = [&request](const char* key) {
                return request && request->payload.value(QString::fromLatin1(key)) == QLatin1String("true");
            };
            const auto mode = request && request->fileOperation ? std::optional(request->fileOperation->mode) : std::nullopt;
            bool kept = !asksAboutTheFileManagersPicks(wording.text, kRoutingHome);
            switch (c.road) {
            case Road::clipboard:
                kept = kept && flag("requiresClipboardTools") && !flag("requiresLocalFileSearch");
                break;
            case Road::change:
                kept = kept && mode == FileMode::execute && request->fileOperation->requiresConfirmation;
                break;
            case Road::search:
                kept = kept && mode == FileMode::inspect && flag("requiresLocalFileSearch");
                break;
            case Road::listing:
                kept = kept && mode == FileMode::inspect && request->fileOperation->targetRootPath == kRoutingHome + "/Downloads";
                break;
            case Road::selectedText:
                kept = kept && flag("requiresSelectedTextTools") && !flag("requiresFilesystemTools");
                break;
            case Road::chatModel:
                kept = kept && !request;
                break;
            }
            if (!kept)
                wrong << wording.told();
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " left their road:\n" << wrong.join(u'\n').toStdString();
}

// A question about the page in front in the browser, however it is put, reads the desktop context
// (whose tool gives the page): it is no look at a folder, and it opens no application, spoken or
// typed. Opening and switching to a browser stay what they are.
TEST(AgentRequestRouting, QuestionsAboutThePageInTheBrowserReadTheDesktopContext)
{
    const QStringList questions{
        "which page is open in my browser",
        "what page is open in firefox",
        "what page do I have open in chromium",
        "which website am I on",
        "what's the title of the page in my browser",
        "what's on the page in my browser",
        "what is the page I'm looking at in firefox",
        "what's in the tab I have open",
        "is the page in my browser about tides",
    };
    const QStringList commands{
        "summarize the page I have open in firefox",
        "give me the link of the page in my browser",
        "read me the title of the tab in chromium",
    };
    const QList<EverydayFileRequests::Wording> wordings = EverydayFileRequests::padded(EverydayFileRequests::questionPaddings(), questions)
                                                        + EverydayFileRequests::padded(EverydayFileRequests::commandPaddings(), commands);
    QStringList wrong;
    for (const EverydayFileRequests::Wording& wording : wordings) {
        const auto request = routeToAgentIfAvailable(wording.text, false, {}, {}, kRoutingHome);
        const std::optional<AgentVoiceControlPlan> plan = AgentVoiceControlPlanner::plan(commandText(wording.text));
        if (!asksAboutTheBrowserPage(wording.text) || !request
            || request->payload.value(QStringLiteral("requiresDesktopContextTools")) != QLatin1String("true")
            || request->payload.value(QStringLiteral("requiresFilesystemTools")) != QLatin1String("false")
            || request->payload.value(QStringLiteral("requiresLocalAppTools")) != QLatin1String("false")
            || (plan && plan->intent == QLatin1String("openApplication")))
            wrong << wording.told();
    }
    for (const char* opens : {"open firefox", "switch to firefox", "launch the browser firefox"}) {
        const std::optional<AgentVoiceControlPlan> plan = AgentVoiceControlPlanner::plan(QString::fromUtf8(opens));
        if (asksAboutTheBrowserPage(QString::fromUtf8(opens)) || !plan || plan->intent != QLatin1String("openApplication"))
            wrong << QStringLiteral("no longer opens: ") + QString::fromUtf8(opens);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " went wrong:\n" << wrong.join(u'\n').toStdString();
}

// Questions that only mention files stay with the chat model.
TEST(AgentRequestRouting, PlainQuestionsAboutFilesStayWithTheChatModel)
{
    QStringList routed;
    for (const QString& input : EverydayFileRequests::plainQuestions()) {
        if (shouldPreferAgentWorkflow(input, {}, kRoutingHome) || routeToAgentIfAvailable(input, false, {}, {}, kRoutingHome))
            routed << input;
    }
    EXPECT_TRUE(routed.isEmpty()) << routed.size() << " routed to the agent:\n" << routed.join(u'\n').toStdString();
}

}  // namespace

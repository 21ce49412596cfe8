// The router's reading of an agent command as a voice plan: the rule planner's plan, or for a
// short follow-up that names no file ("open it") a read-only search for the user's most recent
// file search in the chat; and which of those plans a native tool carries out on its own.

#include "agent/AssistantActionRouter.h"

#include "agent/AgentCommandCoordinator.h"
#include "agent/AgentRequestRouting.h"
#include "agent/AgentVoiceControlPlanner.h"
#include "agent/FilesNamedInWords.h"
#include "agent/LocalDocumentNames.h"
#include "agent/LocalFileSearch.h"
#include "agent/TaskState.h"
#include "agent/ToolRegistry.h"
#include "platform/Regex.h"
#include "records/SpokenApplicationNames.h"
#include "settings/AccountDataScope.h"
#include "text/Diacritics.h"

#include <QDir>

#include <initializer_list>

namespace ploxen {

namespace {

// The request as the router's word tests read it: fillers off, lower case, no diacritics.
QString foldedActionInput(const QString& text)
{
    return withoutDiacritics(AssistantActionRouter::normalizedActionInput(text).toLower()).trimmed();
}

bool voicePlanContainsAny(const QString& text, std::initializer_list<const char*> parts)
{
    for (const char* part : parts) {
        if (text.contains(QString::fromUtf8(part)))
            return true;
    }
    return false;
}

std::optional<QString> recentLocalFileSearchHint(const QString& request, const QStringList& userMessagesNewestFirst)
{
    const QString current = request.trimmed().toLower();
    for (const QString& message : userMessagesNewestFirst) {
        const QString content = message.trimmed();
        if (content.isEmpty() || content.toLower() == current)
            continue;
        const std::optional<AgentVoiceControlPlan> plan = AgentVoiceControlPlanner::plan(content);
        if (!plan || !plan->fileSearchQuery)
            continue;
        if (std::optional<QString> hint = AssistantActionRouter::fileSearchHint(*plan->fileSearchQuery))
            return hint;
    }
    return std::nullopt;
}

AgentVoiceControlPlan contextualFollowUpPlan(const QString& request, const QString& target)
{
    const bool wantsOpen = voicePlanContainsAny(foldedActionInput(request), {"open", "oeffne", "offne", "öffne"});
    const std::optional<AgentVoiceControlPlan> hintPlan = AgentVoiceControlPlanner::plan(target);
    AgentVoiceControlPlan plan;
    plan.intent = QStringLiteral("manageFiles");
    plan.capabilities = {QStringLiteral("desktopAutomation"), QStringLiteral("documentProcessing")};
    plan.userGoal = wantsOpen ? QStringLiteral("Find and open the file from recent context.")
                              : QStringLiteral("Find the file referenced in recent context.");
    plan.actionPlan = {QStringLiteral("Recover the likely file target from recent conversation."),
                       QStringLiteral("Search local files by that target."),
                       wantsOpen ? QStringLiteral("Open the top real match.") : QStringLiteral("Return the best matches.")};
    plan.safetyChecks = {QStringLiteral("Read-only search only."), QStringLiteral("Do not move, rename, edit, or delete files.")};
    plan.exampleUtterances = {QStringLiteral("Find the file"), QStringLiteral("Open the file"), QStringLiteral("Find it")};
    plan.constraints = {QStringLiteral("read only")};
    if (hintPlan) {
        plan.paths = hintPlan->targetRoots;
        plan.targetRoots = hintPlan->targetRoots;
        plan.fileTypes = hintPlan->fileTypes;
        plan.nameHints = hintPlan->nameHints;
    }
    plan.operation = wantsOpen ? QStringLiteral("find_open") : QStringLiteral("find");
    plan.fileSearchQuery = QStringLiteral("Find ") + target + QStringLiteral(" in ~/");
    plan.shouldOpenTopLocalFileMatch = wantsOpen;
    return plan;
}

}  // namespace

AssistantActionRouter::VoicePlanContext AssistantActionRouter::VoicePlanContext::live()
{
    VoicePlanContext context;
    // A newest change that cannot be undone counts too: the undo tool says so of that change.
    context.hasUndoableTask = [] { return TaskStateStore::forAccount(AccountDataScope::shared())->newestChange().has_value(); };
    // The documents the user keeps, as the routing lists them.
    context.namesAFileThere = [](const QStringList& words) {
        QStringList paths;
        for (const LocalDocumentNames::Document& document : LocalDocumentNames::documents(QDir::homePath()))
            paths.append(document.path);
        return !FilesNamedInWords::best(paths, words).isEmpty();
    };
    return context;
}

QString AssistantActionRouter::normalizedActionInput(const QString& text)
{
    static const Regex fillers(
        QStringLiteral(R"((?i)^\s*(?:(?:hey|hi|hello|yo|eh|uh|um|okay|ok|please|buddy|bro|)") + SpokenApplicationNames::pattern()
        + QStringLiteral(R"()\b[\s,!.\-:]*)+)"));
    QString current = text.trimmed();
    while (true) {
        const std::optional<RegexMatch> match = fillers.firstMatch(current);
        if (!match || match->length() == 0)
            return current;
        current = current.mid(match->end()).trimmed();
    }
}

bool AssistantActionRouter::shouldUseContextualFileFollowUpPlan(const QString& request,
                                                                const std::optional<AgentVoiceControlPlan>& basePlan)
{
    if (basePlan && basePlan->fileSearchQuery)
        return false;
    const QString n = foldedActionInput(request);
    static const QStringList fixedFollowUps{"find the file",   "find file",       "find it",         "find that file",
                                            "find that one",   "open the file",   "open file",       "open it",
                                            "open that file",  "finde die datei", "suche die datei", "oeffne die datei",
                                            "offne die datei", "öffne die datei"};
    if (fixedFollowUps.contains(n))
        return true;
    return n.split(u' ', Qt::SkipEmptyParts).size() <= 6
           && voicePlanContainsAny(n, {"find", "search", "locate", "open", "suche", "finde", "oeffne", "offne", "öffne"})
           && voicePlanContainsAny(n, {"file", "datei", "it", "that", "one"});
}

std::optional<QString> AssistantActionRouter::fileSearchHint(const QString& query)
{
    static const Regex trailingHome(QStringLiteral(R"((?i)\s+in\s+~/$)"));
    QString text = query.trimmed();
    if (text.toLower().startsWith(u"find "))
        text = text.mid(5);
    text = trailingHome.replaceFirst(text, QString());
    const QString target = AgentVoiceControlPlanner::trimmedSpaceAndPunctuation(text);
    return target.isEmpty() ? std::nullopt : std::optional<QString>(target);
}

std::optional<AgentVoiceControlPlan> AssistantActionRouter::resolvedVoicePlan(const QString& request, const VoicePlanContext& context)
{
    // "and the travel booking pdf too, into documents" after a move is that move of this file.
    if (const std::optional<QString> change = AgentRequestRouting::changeOfFilesFollowedUp(request, context))
        return AgentVoiceControlPlanner::plan(*change);
    std::optional<AgentVoiceControlPlan> base = AgentVoiceControlPlanner::plan(request);
    // "where's the boat papers", "open the boat papers": a search (and the open of what it finds)
    // when the user keeps a file the words name.
    if ((!base || !ToolRegistry::shared().isNativeTool(base->operation)) && context.namesAFileThere) {
        std::optional<AgentVoiceControlPlan> find = AgentVoiceControlPlanner::findAndOpenNamedThingPlan(request);
        if (!find)
            find = AgentVoiceControlPlanner::findNamedThingPlan(request);
        // Read as a file named in words is read: "the scan of my passport" names it by "passport".
        if (find && context.namesAFileThere(FilesNamedInWords::namingWords(find->nameHints.join(u' '))))
            return find;
    }
    if (!shouldUseContextualFileFollowUpPlan(request, base))
        return base;
    const QStringList messages = context.recentUserMessages ? context.recentUserMessages() : QStringList();
    if (const std::optional<QString> target = recentLocalFileSearchHint(request, messages))
        return contextualFollowUpPlan(request, *target);
    return base;
}

namespace {

// A plan that finds files (and opens the best one) ends a request only when finding is all the
// words ask: for a question about what the file says, or one a search leaves unanswered, the agent
// goes on to read it and answer.
bool findsWithoutAnswering(const AgentVoiceControlPlan& plan, const QString& request)
{
    static const QStringList finds{QStringLiteral("find"), QStringLiteral("find_files"), QStringLiteral("find_open"),
                                   QStringLiteral("open_file")};
    return finds.contains(plan.operation.value_or(QString())) && !AgentRequestRouting::aFileSearchAnswers(request);
}

}  // namespace

std::optional<AgentVoiceControlPlan> AssistantActionRouter::nativeVoicePlan(const QString& request, const VoicePlanContext& context)
{
    // A command to delete is refused, never turned into a search for the files it names.
    if (AgentCommandCoordinator::isUnsupportedDestructiveFileCommand(request))
        return std::nullopt;
    // What the files say is read by the agent's read tools: the native search finds files by name
    // and would answer such a question with a refusal or with files that only share a word.
    if (AgentRequestRouting::asksWhatTheFilesSay(request))
        return std::nullopt;
    std::optional<AgentVoiceControlPlan> plan = resolvedVoicePlan(request, context);
    if (!plan || !ToolRegistry::shared().isNativeTool(plan->operation))
        return std::nullopt;
    if (plan->fileSearchQuery && LocalFileSearchService::searchesContents(*plan->fileSearchQuery))
        return std::nullopt;
    if (findsWithoutAnswering(*plan, request))
        return std::nullopt;
    // Nothing to undo: the agent explains that better than a failing tool.
    if (*plan->operation == QLatin1String("undo_last_action") && !(context.hasUndoableTask && context.hasUndoableTask()))
        return std::nullopt;
    return plan;
}

QCoro::Task<std::optional<AgentVoiceControlPlan>> AssistantActionRouter::nativeVoicePlanUnderstood(QString request, bool hasSelection,
                                                                                                std::optional<QString> frontApp,
                                                                                                VoicePlanContext context,
                                                                                                VoicePlanClassifier classify)
{
    QCoro::Task<AgentVoicePlanUnderstood> reading =
        voicePlanUnderstood(std::move(request), hasSelection, std::move(frontApp), std::move(context), std::move(classify));
    AgentVoicePlanUnderstood understood = co_await std::move(reading);
    co_return std::move(understood.native);
}

QCoro::Task<AgentVoicePlanUnderstood> AssistantActionRouter::voicePlanUnderstood(QString request, bool hasSelection,
                                                                               std::optional<QString> frontApp,
                                                                               VoicePlanContext context, VoicePlanClassifier classify)
{
    if (std::optional<AgentVoiceControlPlan> plan = nativeVoicePlan(request, context))
        co_return AgentVoicePlanUnderstood{std::move(plan), std::nullopt};
    // Nor does the model's reading turn such a question into a native search.
    if (!classify || AgentRequestRouting::asksWhatTheFilesSay(request))
        co_return AgentVoicePlanUnderstood{};
    const QString asked = request;
    QCoro::Task<std::optional<AgentVoiceControlPlan>> classifying = classify(std::move(request), hasSelection, std::move(frontApp));
    std::optional<AgentVoiceControlPlan> understood = co_await std::move(classifying);
    // The model saw a file in a question our words did not know: the search is no answer, but the
    // file it found is what the agent reads to give one.
    if (understood && findsWithoutAnswering(*understood, asked))
        co_return AgentVoicePlanUnderstood{std::nullopt, std::move(understood)};
    co_return AgentVoicePlanUnderstood{std::move(understood), std::nullopt};
}

}  // namespace ploxen

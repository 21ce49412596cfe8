#include "commands/TuskelIntentRouter.h"

#include "text/TextTools.h"

#include <QJsonDocument>

namespace ploxen::TuskelIntentRouter {

namespace {

std::optional<QString> optionalString(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

void insertIfPresent(QJsonObject& object, const char* key, const std::optional<QString>& value)
{
    if (value)
        object.insert(QLatin1String(key), *value);
}

// The operations that change, create or open something: the user confirms them first.
bool needsConfirmation(const QString& operation)
{
    static const QSet<QString> changing = {QStringLiteral("open_file"),         QStringLiteral("open_folder"),
                                           QStringLiteral("open_url"),          QStringLiteral("move_files"),
                                           QStringLiteral("rename_file"),       QStringLiteral("copy_file"),
                                           QStringLiteral("edit_file"),         QStringLiteral("summarize_to_file"),
                                           QStringLiteral("research_to_file"),  QStringLiteral("organize_folder"),
                                           QStringLiteral("run_shortcut")};
    return changing.contains(operation);
}

}  // namespace

QJsonObject ParsedIntent::toJson() const
{
    QJsonObject object{{QStringLiteral("operation"), operation}};
    insertIfPresent(object, "target", target);
    insertIfPresent(object, "source", source);
    insertIfPresent(object, "destination", destination);
    insertIfPresent(object, "instruction", instruction);
    insertIfPresent(object, "fileType", fileType);
    insertIfPresent(object, "url", url);
    return object;
}

std::optional<ParsedIntent> ParsedIntent::fromJson(const QJsonObject& object)
{
    const QJsonValue operation = object.value(QStringLiteral("operation"));
    if (!operation.isString())
        return std::nullopt;
    return ParsedIntent{operation.toString(),          optionalString(object, "target"),      optionalString(object, "source"),
                        optionalString(object, "destination"), optionalString(object, "instruction"),
                        optionalString(object, "fileType"),    optionalString(object, "url")};
}

const QSet<QString>& allowedOperations()
{
    static const QSet<QString> operations = {
        QStringLiteral("find_files"),  QStringLiteral("open_file"),         QStringLiteral("open_folder"),
        QStringLiteral("open_url"),    QStringLiteral("move_files"),        QStringLiteral("rename_file"),
        QStringLiteral("copy_file"),   QStringLiteral("edit_file"),         QStringLiteral("summarize_to_file"),
        QStringLiteral("research_to_file"), QStringLiteral("organize_folder"), QStringLiteral("create_reminder"),
        QStringLiteral("create_note"), QStringLiteral("run_shortcut"),
    };
    return operations;
}

QString systemPrompt()
{
    return QStringLiteral(
        "You are Ploxen's intent router. Classify the user's spoken request into ONE native operation and extract its parameters. "
        "Respond with ONLY a JSON object, no prose.\n"
        "\n"
        "Operations:\n"
        "- find_files: locate local files\n"
        "- open_file: open a file in its default app\n"
        "- open_folder: reveal/open a folder\n"
        "- open_url: open a web address\n"
        "- move_files: move files to a folder\n"
        "- rename_file: rename the selected file (destination = the new name)\n"
        "- copy_file: duplicate the selected file\n"
        "- edit_file: edit the selected file in place (instruction = the change)\n"
        "- summarize_to_file: read the selected file, transform it, save as a NEW file (instruction = the transform)\n"
        "- research_to_file: research a topic on the web, write a document, save it (target = the topic)\n"
        "- organize_folder: group a folder's files into subfolders\n"
        "- create_reminder: set a reminder\n"
        "- create_note: create a note\n"
        "- run_shortcut: run a shortcut the user set up, by its name\n"
        "- none: the request is not one of the above (conversation, dictation, unknown)\n"
        "\n"
        "JSON shape: {\"operation\":\"...\",\"target\":\"...\",\"source\":\"...\",\"destination\":\"...\",\"instruction\":\"...\","
        "\"fileType\":\"...\",\"url\":\"...\"}\n"
        "Only include fields that apply. If unsure, use \"none\".");
}

QString userPrompt(const QString& utterance, bool hasSelection, const std::optional<QString>& frontApp)
{
    QString prompt = QStringLiteral("Request: ") + utterance + QStringLiteral("\nA file the user copied in the file manager is selected for this request: ")
                     + (hasSelection ? QStringLiteral("yes") : QStringLiteral("no"));
    if (frontApp && !frontApp->isEmpty())
        prompt += QStringLiteral("\nFrontmost app: ") + *frontApp;
    return prompt;
}

std::optional<QString> extractJSONObject(const QString& text)
{
    const qsizetype first = text.indexOf(QLatin1Char('{'));
    const qsizetype last = text.lastIndexOf(QLatin1Char('}'));
    if (first < 0 || last < 0 || first >= last)
        return std::nullopt;
    return text.mid(first, last - first + 1);
}

std::optional<AgentVoiceControlPlan> planFromJSON(const QString& text)
{
    const std::optional<QString> json = extractJSONObject(text);
    if (!json)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(json->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const std::optional<ParsedIntent> parsed = ParsedIntent::fromJson(document.object());
    if (!parsed)
        return std::nullopt;
    const QString operation = TextTools::trimmedOf(parsed->operation.toLower(), u" \t");
    if (!allowedOperations().contains(operation))
        return std::nullopt;

    AgentVoiceControlPlan plan;
    plan.intent = QStringLiteral("manageFiles");
    plan.capabilities = {QStringLiteral("desktopAutomation"), QStringLiteral("documentProcessing")};
    plan.userGoal = parsed->instruction.value_or(parsed->target.value_or(QString()));
    if ((operation == QLatin1String("open_file") || operation == QLatin1String("run_shortcut")) && parsed->target
        && !parsed->target->isEmpty())
        plan.apps = {parsed->target->toLower()};
    plan.operation = operation;
    plan.fileSearchQuery = parsed->target;
    plan.shouldOpenTopLocalFileMatch = operation == QLatin1String("open_file");
    // What the request named stays in the plan: where from, where to, which kind of file, which
    // address. Moving, renaming or opening without them would act on the wrong thing.
    if (parsed->source && !parsed->source->isEmpty())
        plan.paths << *parsed->source;
    if (parsed->destination && !parsed->destination->isEmpty()) {
        plan.paths << *parsed->destination;
        plan.targetRoots << *parsed->destination;
    }
    if (parsed->fileType && !parsed->fileType->isEmpty())
        plan.fileTypes << *parsed->fileType;
    if (parsed->url && !parsed->url->isEmpty())
        plan.entities << *parsed->url;
    if (needsConfirmation(operation))
        plan.safetyChecks << kConfirmBeforeActing;
    return plan;
}

QCoro::Task<std::optional<AgentVoiceControlPlan>> classify(TextCommandRunner& runner, QString utterance, bool hasSelection,
                                                           std::optional<QString> frontApp)
{
    const QString trimmed = TextTools::trimmed(utterance);
    if (trimmed.isEmpty())
        co_return std::nullopt;
    TextCommandRequest request;
    request.kind = TextCommandKind::summarize;
    request.executionPolicy = TextCommandExecutionPolicy::fastTransform;
    request.deliveryTarget = DeliveryTarget::assistantChat;
    request.systemPrompt = systemPrompt();
    request.userPrompt = userPrompt(trimmed, hasSelection, frontApp);
    request.localInputText = trimmed;
    request.localTask = LLMTaskType::jsonExtract;
    request.temperature = 0;
    request.maxTokens = 256;
    request.jsonMode = true;
    request.sanitizationMode = TextCommandSanitizationMode::passthrough;
    request.continuationLimit = 0;
    request.preferWarmLocalFirst = true;
    const TextCommandOutcome outcome = co_await runner.execute(std::move(request));
    if (!outcome.ok())
        co_return std::nullopt;
    co_return planFromJSON(outcome.value().cleanOutput);
}

}  // namespace ploxen::TuskelIntentRouter

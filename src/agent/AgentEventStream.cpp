#include "agent/AgentEventStream.h"

#include "agent/AgentResultAssembly.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace ploxen::AgentEventStream {

namespace {

QString trimmedOfSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == QLatin1Char(' ') || text[start] == QLatin1Char('\t')))
        ++start;
    while (end > start && (text[end - 1] == QLatin1Char(' ') || text[end - 1] == QLatin1Char('\t')))
        --end;
    return text.mid(start, end - start);
}

std::optional<QString> firstString(const QJsonObject& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString())
            return value.toString();
    }
    return std::nullopt;
}

AgentStep textStep(AgentStepKind kind, const QString& text, const Clock& clock)
{
    AgentStep step = AgentStep::make(kind, clock);
    step.text = text;
    return step;
}

}  // namespace

bool isAllowedToolName(const QString& name)
{
    static const QSet<QString> allowed{
        QStringLiteral("batch_move_files"), QStringLiteral("fetch_url"),         QStringLiteral("find_files"),
        QStringLiteral("get_active_application"), QStringLiteral("get_clipboard_text"), QStringLiteral("get_selected_text"),
        QStringLiteral("intentCheck"),      QStringLiteral("list_directory"),    QStringLiteral("list_shortcuts"),
        QStringLiteral("local_file_search"), QStringLiteral("tuskel_ui_payload"), QStringLiteral("move_file"),
        QStringLiteral("open_application"), QStringLiteral("open_file"),         QStringLiteral("open_url"),
        QStringLiteral("read_document"),    QStringLiteral("read_file"),         QStringLiteral("rename_file"),
        QStringLiteral("run_command"),      QStringLiteral("run_shortcut"),      QStringLiteral("runtime_intent_check"),
        QStringLiteral("summarize_document"), QStringLiteral("web_browse"),      QStringLiteral("web_search"),
        QStringLiteral("write_file"),
    };
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > longestToolName)
        return false;
    if (trimmed.startsWith(QLatin1String("open-dozuve-")) || trimmed.startsWith(QLatin1String("Filesystem_")))
        return true;
    return allowed.contains(trimmed);
}

std::optional<AgentStep> stepFromEvent(const QString& eventName, const QString& joinedData, const Clock& clock)
{
    QString data;
    for (const QString& line : joinedData.split(QLatin1Char('\n')))
        data += trimmedOfSpacesAndTabs(line);
    if (data.isEmpty() || data == QLatin1String("[DONE]"))
        return std::nullopt;
    const QByteArray bytes = data.toUtf8();
    if (bytes.size() > largestDecodedDataBytes)
        return textStep(AgentStepKind::textChunk, data, clock);
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return textStep(AgentStepKind::textChunk, data, clock);
    const QJsonObject event = document.object();
    const QJsonValue typeValue = event.value(QLatin1String("type"));
    const QString type = typeValue.isString() ? typeValue.toString() : trimmedOfSpacesAndTabs(eventName);

    static const QSet<QString> textTypes{QStringLiteral("text"), QStringLiteral("text-delta")};
    static const QSet<QString> callTypes{QStringLiteral("tool-call"), QStringLiteral("tool_call"),
                                         QStringLiteral("tool-input-available"), QStringLiteral("tool-input-start"),
                                         QStringLiteral("tool-input-error")};
    static const QSet<QString> resultTypes{QStringLiteral("tool-result"), QStringLiteral("tool_result"),
                                           QStringLiteral("tool-output-available"), QStringLiteral("tool-output-error")};
    static const QSet<QString> finishTypes{QStringLiteral("finish"), QStringLiteral("done"), QStringLiteral("finish-step")};

    if (textTypes.contains(type))
        return textStep(AgentStepKind::textChunk, firstString(event, {"text", "value", "textDelta", "delta"}).value_or(QString()),
                        clock);
    if (callTypes.contains(type)) {
        const auto name = AgentResultAssembly::toolName(event, &event);
        if (!name || !isAllowedToolName(*name))
            return textStep(AgentStepKind::error, QStringLiteral("Agent stream included an unknown tool name."), clock);
        AgentStep step = AgentStep::make(AgentStepKind::toolCall, clock);
        step.toolName = name;
        step.toolArguments = AgentResultAssembly::serializedJSONString(AgentResultAssembly::firstPresent(event, {"args", "arguments", "input"}));
        return step;
    }
    if (resultTypes.contains(type)) {
        AgentStep step = AgentStep::make(AgentStepKind::toolResult, clock);
        if (const auto name = AgentResultAssembly::toolName(event, &event); name && isAllowedToolName(*name))
            step.toolName = name;
        step.toolResultContent = AgentResultAssembly::serializedToolResultContent(event).value_or(QString());
        const QJsonValue isError = event.value(QLatin1String("isError"));
        if (isError.isBool())
            step.toolResultIsError = isError.toBool();
        else if (const auto intent = AgentResultAssembly::inferredIntentCheckError(event))
            step.toolResultIsError = intent;
        else if (const auto output = AgentResultAssembly::inferredToolResultError(event.value(QLatin1String("output"))))
            step.toolResultIsError = output;
        else
            step.toolResultIsError = type.contains(QLatin1String("error"));
        return step;
    }
    if (finishTypes.contains(type)) {
        AgentStep step = textStep(AgentStepKind::finalAnswer, firstString(event, {"text", "value"}).value_or(QString()), clock);
        if (const QJsonValue conversation = event.value(QLatin1String("conversationId")); conversation.isString())
            step.conversationId = conversation.toString();
        AgentResultAssembly::decodeMetadataFrames(event, step);
        return step;
    }
    if (type == QLatin1String("error"))
        return textStep(AgentStepKind::error,
                        firstString(event, {"message", "errorText", "error"}).value_or(QStringLiteral("Unknown error")), clock);
    if (const auto value = firstString(event, {"value"}))
        return textStep(AgentStepKind::textChunk, *value, clock);
    return std::nullopt;
}

std::optional<AgentStep> parseSSEEvent(const QString& eventText, const Clock& clock)
{
    StepReader reader(clock);
    const QList<AgentStep> steps = reader.feed(eventText.toUtf8() + "\n\n");
    return steps.isEmpty() ? std::nullopt : std::optional<AgentStep>(steps.first());
}

StepReader::StepReader(const Clock& clock)
    : clock_(clock)
{
}

QList<AgentStep> StepReader::feed(const QByteArray& chunk)
{
    return stepsOf(reader_.feed(chunk));
}

QList<AgentStep> StepReader::finish()
{
    // The body's last event may end without its blank line.
    QList<AgentStep> steps = stepsOf(reader_.feed("\n\n"));
    reader_.finish();
    return steps;
}

QList<AgentStep> StepReader::stepsOf(const QList<ServerSentEvent>& events)
{
    QList<AgentStep> steps;
    for (const ServerSentEvent& event : events) {
        if (auto step = stepFromEvent(event.event, event.data, clock_))
            steps.append(std::move(*step));
    }
    return steps;
}

}  // namespace ploxen::AgentEventStream

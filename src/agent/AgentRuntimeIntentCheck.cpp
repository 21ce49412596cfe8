/*
 * Looks through a run's steps for a sign that the runtime refused an action, and picks a short
 * text out of tool output. runtimeIntentCheckFailure makes two passes: first over verdicts
 * embedded in JSON tool results, then over failed tools recognised by name. Both passes fall back
 * on extractedToolErrorDetail for the wording and on a fixed sentence when that yields nothing. No
 * state is kept between calls.
 */
#include "agent/AgentRuntimeIntentCheck.h"

#include "agent/AgentExecutionContext.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ploxen::AgentRuntimeIntentCheck {

namespace {

using AgentExecutionChecks::boolValue;
using AgentExecutionChecks::stringValue;

const QString& defaultSuggestion()
{
    static const QString text = QStringLiteral("The requested action did not match the approved plan.");
    return text;
}

ActionResult blocked(const QString& suggestion)
{
    return ActionResult::failure(QStringLiteral("The runtime blocked this action."), suggestion);
}

std::optional<QJsonObject> objectOf(const QString& text)
{
    // Text that does not parse gives a null document, so plain prose and a JSON array both end as
    // nullopt here.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QString> nonEmptyString(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString() && !value.toString().isEmpty())
        return value.toString();
    return std::nullopt;
}

}  // namespace

// Tries the top-level keys first, then structuredContent, then intentCheck, and returns the first
// non-empty string. For {"error":"","message":"Denied"} the empty error is passed over and the
// result is "Denied". Content that is not blank always yields something, at worst itself,
// untrimmed.
std::optional<QString> extractedToolErrorDetail(const std::optional<QString>& content)
{
    if (!content || content->trimmed().isEmpty())
        return std::nullopt;
    const auto object = objectOf(*content);
    if (!object)
        return *content;
    for (const char* key : {"error", "message", "reason"})
        if (auto found = nonEmptyString(*object, key))
            return found;
    const QJsonValue structured = object->value(QStringLiteral("structuredContent"));
    if (structured.isObject())
        if (auto found = nonEmptyString(structured.toObject(), "error"))
            return found;
    const QJsonValue check = object->value(QStringLiteral("intentCheck"));
    if (!check.isUndefined()) {
        if (!check.isObject())
            return *content;
        for (const char* key : {"message", "reason", "error"})
            if (auto found = nonEmptyString(check.toObject(), key))
                return found;
    }
    return *content;
}

std::optional<ActionResult> runtimeIntentCheckFailure(const QList<AgentStep>& steps)
{
    for (const AgentStep& step : steps) {
        if (step.kind != AgentStepKind::toolResult || !step.toolResultContent)
            continue;
        const auto object = objectOf(*step.toolResultContent);
        if (!object)
            continue;
        QJsonValue verdictValue = object->value(QStringLiteral("intentCheck"));
        // A top-level verdict wins over one nested in structuredContent. When structuredContent is
        // absent or no object, toObject() gives an empty object, so the nested lookup is simply
        // undefined and the step is skipped below.
        if (!verdictValue.isObject())
            verdictValue = object->value(QStringLiteral("structuredContent")).toObject().value(QStringLiteral("intentCheck"));
        if (!verdictValue.isObject())
            continue;
        const QJsonObject verdict = verdictValue.toObject();
        std::optional<bool> passed = boolValue(verdict.value(QStringLiteral("passed")));
        if (!passed)
            passed = boolValue(verdict.value(QStringLiteral("success")));
        // Tested before the pass flag, because a verdict such as {"passed":false,"noMatch":true}
        // must not count as a refusal.
        if (boolValue(verdict.value(QStringLiteral("noMatch"))) == true || boolValue(verdict.value(QStringLiteral("no_match"))) == true)
            continue;
        // An empty optional also differs from false, so a verdict with neither flag readable is
        // skipped. Only an explicit false goes on to block.
        if (passed != false)
            continue;
        std::optional<QString> suggestion = stringValue(verdict.value(QStringLiteral("message")));
        if (!suggestion)
            suggestion = stringValue(verdict.value(QStringLiteral("reason")));
        if (!suggestion)
            suggestion = stringValue(verdict.value(QStringLiteral("error")));
        if (!suggestion)
            suggestion = extractedToolErrorDetail(step.toolResultContent);
        return blocked(suggestion.value_or(defaultSuggestion()));
    }
    // Reached only when no step carried an explicit refusal, so a verdict in a late step takes
    // precedence over a failed check tool in an earlier one.
    for (const AgentStep& step : steps) {
        if (step.kind != AgentStepKind::toolResult || step.toolResultIsError != true)
            continue;
        const QString name = step.toolName.value_or(QString()).toLower();
        if (name.contains(QLatin1String("intentcheck")) || name.contains(QLatin1String("intent_check")))
            return blocked(extractedToolErrorDetail(step.toolResultContent).value_or(defaultSuggestion()));
    }
    return std::nullopt;
}

}  // namespace ploxen::AgentRuntimeIntentCheck

/*
 * Maps the error of an agent run to one ActionResult with a message and, for most failures, a way
 * out. Typed transport errors are decided first; whatever remains is matched by words in the
 * lowercased error description, and the first rule that fits returns. The order of the rules is
 * therefore part of the behaviour. The application is reached through the callbacks of
 * Environment, each tested before it is called, so an Environment with empty callbacks still gets
 * an answer.
 */
#include "agent/AgentExecutionFailures.h"

#include "agent/AssistantActionRouter.h"

#include <initializer_list>

namespace ploxen::AgentExecutionFailures {

namespace {

// The comparison is case-sensitive, so the text must already be lowercased and the words written
// in lower case.
bool containsAny(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (text.contains(QLatin1String(word)))
            return true;
    return false;
}

// Gives a hint only while the agent is switched on but not operational. An unset
// isAgentOperational counts as not operational, an unset isAgentEnabled as switched off.
std::optional<QString> missingKeyHint(const Environment& environment)
{
    if (environment.isAgentOperational && environment.isAgentOperational())
        return std::nullopt;
    if (!environment.isAgentEnabled || !environment.isAgentEnabled() || !environment.missingProviderKeyMessage)
        return std::nullopt;
    return environment.missingProviderKeyMessage(
        QStringLiteral("in Assistant settings under AI service & model, then test again"));
}

}  // namespace

const QString runtimeStoppedMessage = QStringLiteral("The agent stopped before it could finish this.");
const QString runtimeStoppedRecovery = QStringLiteral("It starts again with your next request: ask again to retry.");
const QString switchedOffMessage = QStringLiteral("Ploxen Agent was switched off before it could finish this.");

ActionResult agentExecutionFailure(const AgentClientError& error, const AgentToolingRequirements& requirements,
                                   const Environment& environment, const QString& asked)
{
    // Cancellation is itself a transport error, told apart by its inner kind; it returns a marker
    // instead of a sentence for the user.
    if (error.kind == AgentClientError::Kind::transport && error.transportError.kind == HttpError::Kind::cancelled)
        return ActionResult::failure(AssistantActionRouter::cancelledAgentExecutionMarker);
    if (error.kind == AgentClientError::Kind::transport && error.transportError.kind == HttpError::Kind::transport) {
        // The runtime process is gone. With the Agent switch off now, the user switched it off
        // under the run, and nothing starts again by itself; otherwise it stopped, was killed or
        // crashed, and the next command starts it.
        if (environment.isAgentEnabled && !environment.isAgentEnabled())
            return ActionResult::failure(switchedOffMessage, UserCommandReadiness::agentOffRecovery);
        return ActionResult::failure(runtimeStoppedMessage, runtimeStoppedRecovery);
    }
    // The original spelling is kept for the last rule, which shows it; the lowercased copy serves
    // the matching.
    const QString shown = error.errorDescription();
    const QString description = shown.toLower();
    // Comes before the key rules: with file tools required, a description holding both "file" and
    // "api key" ends here.
    if (requirements.requiresFilesystemTools && containsAny(description, {"permission", "forbidden", "filesystem", "file", "searchfs"})) {
        const QString suggestion = environment.snapshot ? environment.snapshot().fileSearchRecoverySuggestion(requirements, asked)
                                                        : AgentAvailabilitySnapshot().fileSearchRecoverySuggestion(requirements, asked);
        return ActionResult::failure(QStringLiteral("File search failed."), suggestion);
    }
    if (requirements.requiresFetchTools && containsAny(description, {"fetch", "network", "mcp"}))
        return ActionResult::failure(QStringLiteral("Web search failed."), QStringLiteral("Auto reconfigure and check the connection."));
    // The two parts may stand apart: "API key for the model is missing" matches too.
    const bool keyMissing = description.contains(QLatin1String("api key is missing"))
                         || (description.contains(QLatin1String("api key")) && description.contains(QLatin1String("missing")));
    if (keyMissing) {
        if (auto hint = missingKeyHint(environment))
            return ActionResult::failure(QStringLiteral("The assistant AI model is not configured correctly."), *hint);
        // No hint was available, so a 500 asks for a refresh in 0.2 seconds. With another status
        // the next rule catches the error, since its words include "api key".
        if (error.statusCode() == 500) {
            if (environment.scheduleConfigurationRefresh)
                environment.scheduleConfigurationRefresh(0.2);
            return ActionResult::failure(
                QStringLiteral("The local assistant is reloading its AI setup."),
                QStringLiteral("Try the same request again in a moment. If it still fails, open Assistant settings and press Restart agent."));
        }
    }
    if (containsAny(description, {"model:", "api key", "anthropic", "openai", "google", "groq"}))
        return ActionResult::failure(
            QStringLiteral("The assistant AI model is not configured correctly."),
            missingKeyHint(environment).value_or(QStringLiteral("Open Assistant settings and verify AI service, model, and API key.")));
    // Reached only by descriptions without a provider name, "model:" or "api key".
    if (containsAny(description, {"rate limit", "input tokens per minute"}))
        return ActionResult::failure(
            QStringLiteral("The assistant is busy right now and hit its AI request limit."),
            requirements.requiresFilesystemTools
                ? QStringLiteral("Please try the file request again in a few seconds.")
                : QStringLiteral("Please try again in a few seconds."));
    return ActionResult::failure(QStringLiteral("Ploxen Agent hit a problem: ") + shown);
}

}  // namespace ploxen::AgentExecutionFailures

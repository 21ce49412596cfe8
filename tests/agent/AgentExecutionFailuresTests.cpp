/*
 * Pins how an error thrown by the agent client becomes a result the user can read. The same error
 * can be worded differently by what the request needed and by what the environment reports, so
 * most errors are passed in several times with one of these changed. The environment is a set of
 * functions, which lets the test switch the agent's state between calls and record a scheduled
 * refresh instead of waiting for it.
 */
#include "agent/AgentExecutionFailures.h"

#include "agent/AssistantActionRouter.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// Builds an error answered with an HTTP status. Cancellations and refused connections are not made
// here, because they are told by transportError instead.
AgentClientError executionFailureError(int status, QString message)
{
    AgentClientError error;
    error.kind = AgentClientError::Kind::httpError;
    error.status = status;
    error.message = std::move(message);
    return error;
}

TEST(AgentExecutionFailures, ThrownErrorsBecomeReadableFailures)
{
    QList<double> refreshes;
    AgentExecutionFailures::Environment environment;
    environment.isAgentOperational = [] { return true; };
    environment.isAgentEnabled = [] { return true; };
    environment.missingProviderKeyMessage = [](const QString&) { return std::optional<QString>(QStringLiteral("Add a key.")); };
    // Records the delay and starts no timer. The list is captured by reference, so it has to
    // outlive the environment.
    environment.scheduleConfigurationRefresh = [&refreshes](double delay) { refreshes.append(delay); };
    AgentToolingRequirements fetchOnly;
    fetchOnly.requiresFetchTools = true;
    AgentToolingRequirements files;
    files.requiresFilesystemTools = true;

    // Cancellation is recognised from the transport error alone. It gives the exact marker that
    // buildOutcome compares against, so no text may be added to it.
    AgentClientError cancelled;
    cancelled.transportError.kind = HttpError::Kind::cancelled;
    EXPECT_EQ(AgentExecutionFailures::agentExecutionFailure(cancelled, {}, environment).userMessage,
              AssistantActionRouter::cancelledAgentExecutionMarker);

    const AgentClientError permission = executionFailureError(403, QStringLiteral("Permission Denied"));
    EXPECT_EQ(AgentExecutionFailures::agentExecutionFailure(permission, fetchOnly, environment),
              ActionResult::failure(QStringLiteral("Ploxen Agent hit a problem: ") + permission.errorDescription()));
    // For a file request the same 403 becomes a short file search message, while a fetch request
    // gets the error's own description.
    EXPECT_EQ(AgentExecutionFailures::agentExecutionFailure(permission, files, environment).userMessage, QStringLiteral("File search failed."));

    const AgentClientError keyMissing = executionFailureError(500, QStringLiteral("API key is MISSING"));
    EXPECT_EQ(AgentExecutionFailures::agentExecutionFailure(keyMissing, {}, environment).userMessage,
              QStringLiteral("The local assistant is reloading its AI setup."));
    // One refresh in the four calls so far: the cancelled and refused requests add none beside the
    // missing key.
    EXPECT_EQ(refreshes, QList<double>{0.2});
    // With the agent down there is no reload to wait for, so the same missing key is now reported
    // as a setup problem, with the provider's message as the way out.
    environment.isAgentOperational = [] { return false; };
    EXPECT_EQ(AgentExecutionFailures::agentExecutionFailure(keyMissing, {}, environment),
              ActionResult::failure(QStringLiteral("The assistant AI model is not configured correctly."), QStringLiteral("Add a key.")));

    // The runtime was killed or stopped: said in the user's words, whatever the request needed.
    AgentClientError refused;
    refused.kind = AgentClientError::Kind::transport;
    refused.transportError.kind = HttpError::Kind::transport;
    refused.transportError.detail = QStringLiteral("ConnectionRefusedError");
    for (const AgentToolingRequirements& needs : {AgentToolingRequirements{}, files, fetchOnly}) {
        const ActionResult told = AgentExecutionFailures::agentExecutionFailure(refused, needs, environment);
        EXPECT_EQ(told, ActionResult::failure(QStringLiteral("The agent stopped before it could finish this."),
                                              QStringLiteral("It starts again with your next request: ask again to retry.")));
        EXPECT_FALSE(told.userMessage.contains(QStringLiteral("Error")) || told.userMessage.contains(QStringLiteral("server")));
    }

    // The recovery text mentions the file request only if the request needed files; the empty
    // requirement set gets the general wording.
    const AgentClientError busy = executionFailureError(429, QStringLiteral("Rate Limit reached"));
    EXPECT_EQ(AgentExecutionFailures::agentExecutionFailure(busy, files, environment).recoverySuggestion,
              QStringLiteral("Please try the file request again in a few seconds."));
    EXPECT_EQ(AgentExecutionFailures::agentExecutionFailure(busy, {}, environment).recoverySuggestion,
              QStringLiteral("Please try again in a few seconds."));
}

}  // namespace
}  // namespace ploxen

#pragma once

#include "records/AssistantConnectorProvider.h"
#include "records/MCPServerConfig.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

// The agent's language-model providers ("anthropic", "openai", "google", "groq") and the models
// that suit each of them.
namespace ProModeRecommendedTools {

QString defaultModel(const QString& normalizedProvider);

// A provider identifier, a provider alias or a model name to one of the four providers;
// "anthropic" for anything unrecognised.
QString normalizedProvider(const QString& provider);

// The trimmed model when it suits the (normalised) provider, else the provider's default model.
QString normalizedModel(const QString& provider, const QString& currentModel);

// The existing arguments with each required one appended that is missing (compared trimmed);
// nothing is removed, reordered or rewritten.
QStringList ensureFilesystemDefaults(const QStringList& existingArgs, const QStringList& requiredDefaults);

// The integration servers with the starter file-system server added at the end, or the first
// server of that name (any case) switched on and given the home folders it lacks. The starter
// names no program to fetch: it records the folders the runtime's own file tools cover.
QList<MCPServerConfig> mergedStarterPack(const QList<MCPServerConfig>& existing, const QString& homeDirectory);

// One row of the recommended tools the Assistant settings show.
struct ToolStatus {
    enum class Kind { builtIn, connector, mcp };
    enum class State { ready, available, needsCredential };
    QString id;
    QString title;
    QString subtitle;
    Kind kind = Kind::builtIn;
    State state = State::available;
    bool operator==(const ToolStatus&) const = default;
};

// Whether the agent's loaded tools (their names; none without a tool report) include page fetch,
// or the file tools; file search counts only while the agent is ready.
bool isFetchToolLoaded(const std::optional<QStringList>& loadedTools);
bool isFilesystemToolLoaded(const std::optional<QStringList>& loadedTools);
bool isLocalFileSearchToolLoaded(const std::optional<QStringList>& loadedTools, bool agentReady);

struct StatusInputs {
    bool braveKeySet = false;
    // The user is signed in and the managed search proxy has credentials.
    bool managedSearchAvailable = false;
    // An enabled tool server named "Filesystem" (any case) is configured.
    bool filesystemConfigured = false;
    bool agentReady = false;
    // The agent's runtime is set up and at rest: its tools load with the next request, which
    // starts it by itself.
    bool agentRests = false;
    std::optional<QStringList> loadedTools;
    QList<AssistantConnectorProvider> connectedProviders;
};
// All seven rows, in this order: "web-search", "filesystem", "fetch", "google-calendar",
// "outlook-calendar", "notion", "slack".
QList<ToolStatus> currentStatuses(const StatusInputs& inputs);

}  // namespace ProModeRecommendedTools

}  // namespace ploxen

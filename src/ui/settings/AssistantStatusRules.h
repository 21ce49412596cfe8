#pragma once

// What the Assistant settings say about the local agent: its readiness, why it needs the user,
// the status card's lines, the diagnostic rows and which cards show. Pure decisions over one
// snapshot of the switches, the keys and the runtime; the page model reads them on every change.

#include "agent/AgentProcessManager.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

namespace AssistantStatusRules {

inline constexpr const char* kMissingKeyHint = "in AI service & model before testing the assistant";

struct Inputs {
    bool proModeEnabled = false;
    bool localAgentRuntimeEnabled = true;
    bool hasManagedAgentOpenAIProxyCredentials = false;
    // The selected provider's key, trimmed, is not empty.
    bool hasSelectedAssistantProviderKey = false;
    // A downloaded local model answers the agent's turns without any key.
    bool hasKeylessModelLane = false;
    // The store's missing-key message for kMissingKeyHint; none when a key, managed credentials or
    // the keyless lane exist.
    std::optional<QString> missingKeyMessage;
    bool hasInvalidCustomMCPServerConfigs = false;
    std::optional<QString> invalidCustomMCPConfigSummary;
    AgentProcessManager::State agent;
    // Set when this build has no agent runtime at all: what to tell the user.
    std::optional<QString> runtimeUnavailable;
};

bool isCoreAssistantStarting(const Inputs& in);
// Something can answer the agent's turns: the managed cloud, the selected provider's key or a
// downloaded local model.
bool hasModelLane(const Inputs& in);
// Turning the agent on, restarting and checking it can work: this build has the runtime and
// something can answer. Otherwise none of them is offered and the status card says why.
bool actionsOffered(const Inputs& in);
bool coreReadiness(const Inputs& in);
bool fileToolsLoaded(const Inputs& in);
bool webToolsLoaded(const Inputs& in);
bool isPartiallyReady(const Inputs& in);
bool isTrustSurfaceReady(const Inputs& in);
// The agent is on and can answer, its runtime set up and at rest: the next request starts it by
// itself, so nothing is offline, loading or waiting for the user.
bool restsUntilNextRequest(const Inputs& in);
// The key is missing while agent and local runtime are on.
bool needsKey(const Inputs& in);
std::optional<QString> assistantAttentionReason(const Inputs& in);
QString recoveryHint(const QString& problem);
// The recovery hint, else the hint for the attention reason, else none.
std::optional<QString> hintFor(const Inputs& in);

// The availability texts of the agent's tool side.
std::optional<QString> runtimeStatusHeadline(const Inputs& in);
std::optional<QString> runtimeStartupDetail(const Inputs& in);
QString toolReadinessLabel(const Inputs& in);

// Tones: "muted", "blue", "yellow", "green", "red".
struct StatusCard {
    QString dotTone;
    QString title;
    QString badge;
    QString badgeTone;
    QString headline;
    QString detail;
    // The recovery line under the switches; none: no line.
    std::optional<QString> hint;
    bool operator==(const StatusCard&) const = default;
};
StatusCard statusCard(const Inputs& in);

// "Repair setup" under core readiness, none while the runtime rests until the next request (it
// starts by itself), else "Turn on agent".
QString setupButtonTitle(const Inputs& in);
// The "Why it looks like this" card shows unless everything is in order.
bool showsWhyCard(const Inputs& in);
// The "File Access" card shows while the agent works but its file tools are missing.
bool showsFileAccessCard(const Inputs& in);

// Tones: "good", "warning", "neutral".
struct DiagnosticRow {
    QString title;
    QString value;
    QString tone;
    QString detail;  // empty: no detail line
    bool operator==(const DiagnosticRow&) const = default;
};
// `timeText` writes a time of day in the user's locale.
QList<DiagnosticRow> diagnosticRows(const Inputs& in, const std::function<QString(const QDateTime&)>& timeText);

}  // namespace AssistantStatusRules

}  // namespace ploxen

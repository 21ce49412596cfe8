#pragma once

// The native tools the application runs itself, and the rule that decides before a tool acts
// whether it may run at once or must first be confirmed by the user.

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

enum class RiskLevel { low = 0, medium = 1, high = 2 };

std::optional<RiskLevel> riskLevelFromRawValue(int raw);

enum class ToolConfirmationPolicy { riskLevelDefault, runWithoutConfirmation, requiresConfirmation, blocked };

enum class ToolRequiredPermission {
    none,
    fileSystemRead,
    fileSystemWrite,
    accessibilityTextWrite,
    userNotifications,
    shortcutsAutomation,
    externalURLLaunch,
};

QString toString(ToolRequiredPermission permission);
std::optional<ToolRequiredPermission> toolRequiredPermissionFromString(const QString& raw);

enum class ToolVerificationMethod {
    resolvedPathsExist,
    openRequestAccepted,
    urlLaunchRequested,
    textOutputGenerated,
    textMutationConfirmed,
    sourceDestinationPairVerified,
    organizedFilesVerified,
    notificationPendingRequest,
    noteFileExists,
    shortcutLaunchRequested,
    outputFileExists,
    copiedFileExists,
};

QString toString(ToolVerificationMethod method);
std::optional<ToolVerificationMethod> toolVerificationMethodFromString(const QString& raw);

struct ToolDefinition {
    QString name;
    QString description;
    RiskLevel riskLevel = RiskLevel::medium;
    bool isReadOnly = false;
    bool undoable = false;
    ToolConfirmationPolicy confirmationPolicy = ToolConfirmationPolicy::riskLevelDefault;
    ToolRequiredPermission requiredPermission = ToolRequiredPermission::none;
    ToolVerificationMethod verificationMethod = ToolVerificationMethod::resolvedPathsExist;
    QStringList commonFailureModes;
    QString confirmationHint;
};

// A read-only table of the seventeen tools, keyed by name, and the operation words of a voice
// plan that stand for them. Safe to use from any thread.
class ToolRegistry {
public:
    static const ToolRegistry& shared();

    // The tool of a name or operation word (trimmed, any case; a tool name wins over an alias).
    std::optional<ToolDefinition> definition(const QString& name) const;
    // `medium` for a name that is no tool.
    RiskLevel riskLevel(const QString& name) const;
    bool isNativeTool(const std::optional<QString>& name) const;
    // The tool names in ascending order.
    QStringList allToolNames() const;

private:
    ToolRegistry();
    std::optional<QString> canonicalName(const QString& name) const;

    QHash<QString, ToolDefinition> table_;
    QHash<QString, QString> operationAliases_;
};

struct RiskGateDecision {
    bool shouldProceed = true;
    bool requiresConfirmation = false;
    std::optional<QString> confirmationPrompt;

    friend bool operator==(const RiskGateDecision&, const RiskGateDecision&) = default;
};

namespace RiskGate {

// Whether the tool may act at once; `override` replaces the question of one that must ask.
RiskGateDecision evaluate(const QString& toolName, const std::optional<QString>& confirmationHintOverride = std::nullopt);

}  // namespace RiskGate

}  // namespace ploxen

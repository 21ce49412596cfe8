#pragma once

// The Assistant page: the local agent's status and actions (AssistantStatusModel), the AI service
// (provider, its key in the keyring, model override, the managed cloud brain and its route), the
// Brave Search key, and the integration servers the agent runtime loads as tools.

#include "ui/settings/SettingsValues.h"

#include <QUuid>
#include <QVariantList>

#include <functional>
#include <map>

namespace ploxen {

class AgentProcessManager;
class ConnectorManager;
class Scheduler;
class SecretKeyEditor;
class SettingsStore;
struct MCPServerConfig;

// Where the recommended tools' states come from; none: no tool loaded, nothing connected.
struct AssistantSettingsToolSources {
    AgentProcessManager* agent = nullptr;
    ConnectorManager* connectors = nullptr;
};

class AssistantSettingsModel final : public SettingsValues {
    Q_OBJECT
    // The local agent's status, switches and actions (an AssistantStatusModel); none: not shown.
    Q_PROPERTY(QObject* status READ status CONSTANT)
    Q_PROPERTY(QVariantList providerOptions READ providerOptions CONSTANT)
    Q_PROPERTY(QVariantList brainOptions READ brainOptions CONSTANT)
    Q_PROPERTY(QObject* serviceKey READ serviceKey NOTIFY changed)
    Q_PROPERTY(QObject* braveKey READ braveKey CONSTANT)
    Q_PROPERTY(QString modelPlaceholder READ modelPlaceholder NOTIFY changed)
    Q_PROPERTY(QString routeText READ routeText NOTIFY changed)
    Q_PROPERTY(QString routeModel READ routeModel NOTIFY changed)
    // Per integration: {id, name, type, enabled, command, args, url, env [{id, key, value}], issue}.
    Q_PROPERTY(QVariantList integrations READ integrations NOTIFY changed)
    // The recommended tools this page keeps (web search, files, web browsing), {id, title,
    // subtitle, state ("ready", "available", "needsCredential"), badge}, and the starter
    // integrations, {title, detail}, as the agent's last tool report, its readiness, the
    // connectors and the store leave them.
    Q_PROPERTY(QVariantList starterTools READ starterTools NOTIFY changed)
    Q_PROPERTY(QVariantList starterIntegrations READ starterIntegrations NOTIFY changed)
    Q_PROPERTY(QString composerMessage READ composerMessage NOTIFY changed)

public:
    using ToolSources = AssistantSettingsToolSources;

    // `makeStatus` makes the status part, owned by the given parent.
    AssistantSettingsModel(SettingsStore& store, Scheduler& scheduler, QObject* parent = nullptr,
                           const std::function<QObject*(QObject*)>& makeStatus = {}, ToolSources tools = {});
    ~AssistantSettingsModel() override;

    QObject* status() const { return status_; }
    QVariantList providerOptions() const;
    QVariantList brainOptions() const;
    QObject* serviceKey() const;
    QObject* braveKey() const;
    QString modelPlaceholder() const;
    QString routeText() const;
    QString routeModel() const;
    QVariantList integrations() const;
    QVariantList starterTools() const;
    QVariantList starterIntegrations() const;
    QString composerMessage() const { return composerMessage_; }

    // A new integration by its name; the starter's own name is kept for the starter setup.
    Q_INVOKABLE bool addIntegration(const QString& name);
    Q_INVOKABLE void removeIntegration(const QString& id);
    Q_INVOKABLE void setIntegrationEnabled(const QString& id, bool enabled);
    // "name", "command", "args" (one line, split like a shell) or "url"; on commit.
    Q_INVOKABLE void setIntegrationText(const QString& id, const QString& field, const QString& text);
    Q_INVOKABLE void setIntegrationType(const QString& id, const QString& type);
    Q_INVOKABLE void addEnvironmentVariable(const QString& id);
    Q_INVOKABLE void setEnvironmentVariable(const QString& id, const QString& variableId, const QString& key, const QString& value);
    Q_INVOKABLE void removeEnvironmentVariable(const QString& id, const QString& variableId);

private:
    void editIntegration(const QString& id, const std::function<void(MCPServerConfig&)>& change);

    SettingsStore& store_;
    ToolSources tools_;
    std::map<QString, SecretKeyEditor*> serviceKeys_;
    SecretKeyEditor* braveKey_ = nullptr;
    QString composerMessage_;
    QObject* status_ = nullptr;
};

}  // namespace ploxen

#pragma once

// The Assistant page: the local agent's status and actions (AssistantStatusModel), the AI service
// (provider, its key in the keyring, model override, the managed cloud brain and its route), the
// Brave Search key (offered only while nobody is signed in: the managed cloud searches then), and
// the integration servers the agent runtime loads as tools. A new integration is composed as a
// draft that reaches the store only when it is saved, valid and trimmed.

#include "ui/settings/SettingsValues.h"

#include "records/MCPServerConfig.h"

#include <QUuid>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <map>
#include <optional>

namespace ploxen {

class PageDrafts;

class AgentProcessManager;
class ConnectorManager;
class Scheduler;
class SecretKeyEditor;
class SettingsStore;

// Where the recommended tools' states come from; none: no tool loaded, nothing connected. And
// whether someone is signed in (the page hears of changes through `accountChanged`).
struct AssistantSettingsToolSources {
    AgentProcessManager* agent = nullptr;
    ConnectorManager* connectors = nullptr;
    std::function<bool()> isSignedIn = [] { return false; };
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
    // While signed in the managed cloud searches the live web, and no Brave key is asked for.
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QString toolsExplanation READ toolsExplanation NOTIFY changed)
    // The yellow line over the custom integrations naming the saved ones that cannot go live;
    // empty when none.
    Q_PROPERTY(QString invalidIntegrationsSummary READ invalidIntegrationsSummary NOTIFY changed)
    // The integration being composed, as one of `integrations` (its issue left to `draftIssue`);
    // null when none. Edits of it through the integration setters stay here until it is saved.
    Q_PROPERTY(QVariant draft READ draft NOTIFY draftChanged)
    Q_PROPERTY(QString draftIssue READ draftIssue NOTIFY draftChanged)
    Q_PROPERTY(bool draftCanBeSaved READ draftCanBeSaved NOTIFY draftChanged)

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
    bool signedIn() const { return tools_.isSignedIn(); }
    QString toolsExplanation() const;
    QString invalidIntegrationsSummary() const;
    // The custom integration being composed is kept in `drafts` from now on, and one an earlier
    // Assistant page kept there comes back.
    void keepDrafts(PageDrafts& drafts);
    QVariant draft() const;
    QString draftIssue() const;
    bool draftCanBeSaved() const;

    // "Add custom integration": a fresh draft (a local program run with "npx", enabled, unnamed).
    Q_INVOKABLE void startDraft();
    // Appends the draft, trimmed, to the saved integrations when it can go live, and ends it;
    // false (the draft kept as it is) when it cannot.
    Q_INVOKABLE bool saveDraft();
    Q_INVOKABLE void discardDraft();
    // Someone signed in or out.
    Q_INVOKABLE void accountChanged() { Q_EMIT changed(); }

    // Removes the saved integration, or ends the draft, with that id.
    Q_INVOKABLE void removeIntegration(const QString& id);
    Q_INVOKABLE void setIntegrationEnabled(const QString& id, bool enabled);
    // "name", "command", "args" (one line, split like a shell) or "url"; on commit.
    Q_INVOKABLE void setIntegrationText(const QString& id, const QString& field, const QString& text);
    Q_INVOKABLE void setIntegrationType(const QString& id, const QString& type);
    Q_INVOKABLE void addEnvironmentVariable(const QString& id);
    Q_INVOKABLE void setEnvironmentVariable(const QString& id, const QString& variableId, const QString& key, const QString& value);
    Q_INVOKABLE void removeEnvironmentVariable(const QString& id, const QString& variableId);

Q_SIGNALS:
    void draftChanged();

private:
    void editIntegration(const QString& id, const std::function<void(MCPServerConfig&)>& change);

    SettingsStore& store_;
    ToolSources tools_;
    std::map<QString, SecretKeyEditor*> serviceKeys_;
    SecretKeyEditor* braveKey_ = nullptr;
    std::optional<MCPServerConfig> draft_;
    PageDrafts* drafts_ = nullptr;
    QObject* status_ = nullptr;
};

}  // namespace ploxen

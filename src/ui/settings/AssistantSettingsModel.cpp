/*
 * Builds the values the Assistant page shows from the settings store, the agent's state and the
 * connectors' state, and writes the page's edits back. The list and text getters compute their
 * result on every read and cache nothing, so the page refreshes only when `changed` or
 * `draftChanged` is emitted. Integration setters go through `editIntegration`, which picks the
 * draft or the stored list by id. A draft lives in `draft_` until `saveDraft` appends it to the
 * store; once `keepDrafts` has run, each `draftChanged` is mirrored into the PageDrafts. Store,
 * tool sources and drafts are held by reference or raw pointer, so they must outlive their use
 * here.
 */
#include "ui/settings/AssistantSettingsModel.h"

#include "ui/window/PageDrafts.h"

#include "agent/AgentProcessManager.h"
#include "assistant/ConnectorManager.h"
#include "records/CloudTextPreset.h"
#include "records/MCPServerConfig.h"
#include "records/ProModeRecommendedTools.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "ui/settings/IntegrationArguments.h"
#include "ui/settings/SecretKeyEditor.h"

#include <QVariantMap>

namespace ploxen {

namespace {

// Expects a provider id that is already normalized, since the comparison is exact. OpenAI gets its
// own text here; the other providers show the default model of the recommended tools.
QString placeholderModel(const QString& provider)
{
    if (provider == QStringLiteral("openai"))
        return QStringLiteral("gpt-5.4-mini");
    return ProModeRecommendedTools::defaultModel(provider);
}

}  // namespace

// The lambdas registered below capture the store by reference and run long after construction, so
// the store has to outlive this object.
AssistantSettingsModel::AssistantSettingsModel(SettingsStore& store, Scheduler& scheduler, QObject* parent,
                                               const std::function<QObject*(QObject*)>& makeStatus, ToolSources tools)
    : SettingsValues(parent)
    , store_(store)
    , tools_(tools)
{
    // The starter getters read the agent and the connectors live and notify through `changed`, so
    // the signals of both are forwarded to it. Either source may be null and is then not
    // connected.
    if (tools_.agent)
        connect(tools_.agent, &AgentProcessManager::changed, this, &SettingsValues::changed);
    if (tools_.connectors)
        connect(tools_.connectors, &ConnectorManager::statesChanged, this, &SettingsValues::changed);
    if (makeStatus)
        status_ = makeStatus(this);
    add(store.proModeLLMProvider);
    add(store.proModeLLMModel);
    // Reads and writes go through the store's brain selection functions rather than the raw
    // preset, while the preset setting is the one observed for changes.
    add(
        QStringLiteral("brainPreset"), [&store] { return QVariant(store.brenvikBrainPresetSelection()); },
        [&store](const QVariant& value) { store.setBrenvikBrainPresetSelection(value.toString()); },
        observing(store.cloudTextPreset));
    // Carries no value and ignores writes: it is registered for the observation of the server
    // list. The page gets the entries themselves from `integrations()`.
    add(QStringLiteral("integrations"), [] { return QVariant(); }, [](const QVariant&) {}, observing(store.mcpServerConfigs));
    // Exposes only whether a key is held, not the key, and ignores writes; the key is edited
    // through `braveKey_`.
    add(QStringLiteral("braveKeySet"), [&store] { return QVariant(store.holdsKey(store.proModeBraveApiKey)); },
        [](const QVariant&) {}, observing(store.proModeBraveApiKey));
    // The map keys must equal the normalized provider ids, because `serviceKey()` looks them up by
    // that text. The "anthropic" entry must stay, as it is the fallback there. The editors are
    // children of this object, so the raw pointers in the map need no deleting.
    serviceKeys_[QStringLiteral("anthropic")] = new SecretKeyEditor(store, store.proModeAnthropicApiKey, scheduler, this);
    serviceKeys_[QStringLiteral("openai")] = new SecretKeyEditor(store, store.proModeOpenAIApiKey, scheduler, this);
    serviceKeys_[QStringLiteral("google")] = new SecretKeyEditor(store, store.proModeGoogleApiKey, scheduler, this);
    serviceKeys_[QStringLiteral("groq")] = new SecretKeyEditor(store, store.proModeGroqApiKey, scheduler, this);
    braveKey_ = new SecretKeyEditor(store, store.proModeBraveApiKey, scheduler, this);
}

AssistantSettingsModel::~AssistantSettingsModel() = default;

// The first text of each choice is the id that `serviceKeys_` is keyed by. A provider added here
// without an editor in the constructor would show the Anthropic key field.
QVariantList AssistantSettingsModel::providerOptions() const
{
    return {SettingsValues::choice(QStringLiteral("anthropic"), QStringLiteral("Claude")), SettingsValues::choice(QStringLiteral("openai"), QStringLiteral("OpenAI")),
            SettingsValues::choice(QStringLiteral("google"), QStringLiteral("Google")), SettingsValues::choice(QStringLiteral("groq"), QStringLiteral("Groq"))};
}

QVariantList AssistantSettingsModel::brainOptions() const
{
    return {SettingsValues::choice(QStringLiteral("openai-managed-gpt-5.4-mini"), QStringLiteral("ChatGPT 5.4 mini")),
            SettingsValues::choice(QStringLiteral("groq-gpt-oss-120b"), QStringLiteral("Groq OSS 120B"))};
}

// Follows the selected provider: with "groq" stored it returns the Groq editor, and an id without
// an editor gets the Anthropic one. `at` throws when its key is absent, so it relies on the
// constructor having filled the map.
QObject* AssistantSettingsModel::serviceKey() const
{
    const auto found = serviceKeys_.find(ProModeRecommendedTools::normalizedProvider(store_.proModeLLMProvider()));
    return found != serviceKeys_.end() ? found->second : serviceKeys_.at(QStringLiteral("anthropic"));
}

QObject* AssistantSettingsModel::braveKey() const
{
    return braveKey_;
}

QString AssistantSettingsModel::modelPlaceholder() const
{
    return placeholderModel(ProModeRecommendedTools::normalizedProvider(store_.proModeLLMProvider()));
}

QString AssistantSettingsModel::routeText() const
{
    return CloudTextPresets::detailText(store_.normalizedCloudTextPreset());
}

// Resolves the model for the dictation cleanup task, from the same normalized preset as
// `routeText`, so the two lines describe one route.
QString AssistantSettingsModel::routeModel() const
{
    return CloudTextPreferences::resolvedCloudTextModel(store_.normalizedCloudTextPreset(), CloudTextTaskProfile::dictationCleanup);
}

namespace {

// Ids leave as text and come back through the setters, which parse them into QUuid again. The
// arguments are joined into one editable line, the counterpart of the split in
// `setIntegrationText`. The caller supplies the issue, so that the draft can leave it empty.
QVariantMap integrationMap(const MCPServerConfig& config, const QString& issue)
{
    QVariantList env;
    for (const MCPServerEnvVar& variable : config.envVars)
        env << QVariantMap{{QStringLiteral("id"), variable.id.toString()}, {QStringLiteral("key"), variable.key},
                           {QStringLiteral("value"), variable.value}};
    return QVariantMap{{QStringLiteral("id"), config.id.toString()},
                       {QStringLiteral("name"), config.name},
                       {QStringLiteral("type"), toString(config.serverType)},
                       {QStringLiteral("enabled"), config.enabled},
                       {QStringLiteral("command"), config.command},
                       {QStringLiteral("args"), IntegrationArguments::join(config.args)},
                       {QStringLiteral("url"), config.url},
                       {QStringLiteral("env"), env},
                       {QStringLiteral("issue"), issue}};
}

}  // namespace

QVariantList AssistantSettingsModel::integrations() const
{
    QVariantList list;
    for (const MCPServerConfig& config : store_.mcpServerConfigs()) {
        // Servers managed by the starter setup stay in the store but are left out of the user's
        // list.
        if (!config.isStarterManagedServer())
            list << integrationMap(config, config.validationIssue().value_or(QString()));
    }
    return list;
}

QString AssistantSettingsModel::toolsExplanation() const
{
    // Asked on each read; `accountChanged` has to be called after a sign-in or sign-out for the
    // page to read the text again.
    if (signedIn())
        return QStringLiteral("Browsing and page fetch are already built in, and the managed cloud already includes private live web search "
                              "automatically.");
    return QStringLiteral("Browsing and page fetch are already built in. A Brave Search API key is optional and only improves fresh "
                          "live-search coverage.");
}

QString AssistantSettingsModel::invalidIntegrationsSummary() const
{
    if (!store_.hasInvalidCustomMCPServerConfigs())
        return {};
    return store_.invalidCustomMCPConfigSummary().value_or(QString());
}

QVariant AssistantSettingsModel::draft() const
{
    // Its issue shows under the editor, not inside the row.
    return draft_ ? QVariant(integrationMap(*draft_, QString())) : QVariant();
}

QString AssistantSettingsModel::draftIssue() const
{
    if (!draft_)
        return {};
    // Saved under the starter's name it would be hidden with the starter setup's own server, out
    // of the user's reach: the name is refused instead.
    if (draft_->isStarterManagedServer())
        return QStringLiteral("\"%1\" is kept for the built-in file access. Choose another name.").arg(draft_->normalizedName());
    // Reached only when the name is acceptable, so the user sees one problem at a time, the
    // reserved name first.
    return draft_->validationIssue().value_or(QString());
}

namespace {
// The name under which one page leaves its draft and the next finds it, so keeping, dropping and
// restoring must all use it.
const QString kIntegrationDraft = QStringLiteral("settings.customIntegration");
}  // namespace

// Meant to be called once per model, since each call adds another connection. The `drafts` object
// must stay alive as long as this model can emit `draftChanged`.
void AssistantSettingsModel::keepDrafts(PageDrafts& drafts)
{
    drafts_ = &drafts;
    const QVariant kept = drafts.value(kIntegrationDraft);
    // A draft already started here wins over the kept one. When nothing usable was kept the
    // conversion check fails and no draft appears.
    if (!draft_ && kept.canConvert<MCPServerConfig>()) {
        draft_ = kept.value<MCPServerConfig>();
        Q_EMIT draftChanged();
    }
    // Connected after the restore, so bringing a draft back does not write it out again. From here
    // each edit stores a full copy, and saving or discarding, which both empty `draft_` before
    // emitting, removes it.
    connect(this, &AssistantSettingsModel::draftChanged, this, [this] {
        if (draft_)
            drafts_->keep(this, kIntegrationDraft, QVariant::fromValue(*draft_));
        else
            drafts_->drop(this, kIntegrationDraft);
    });
}

bool AssistantSettingsModel::draftCanBeSaved() const
{
    return draft_ && draftIssue().isEmpty();
}

// Replaces a draft in progress without asking. The new id is what lets the ordinary integration
// setters reach the draft before it is in the store.
void AssistantSettingsModel::startDraft()
{
    MCPServerConfig config;
    config.id = QUuid::createUuid();
    config.serverType = MCPServerType::stdio;
    config.enabled = true;
    config.command = QStringLiteral("npx");
    draft_ = config;
    Q_EMIT draftChanged();
}

bool AssistantSettingsModel::saveDraft()
{
    if (!draftCanBeSaved())
        return false;
    // Copied out before the reset below, which destroys the draft.
    const MCPServerConfig config = draft_->normalizedConfig();
    store_.mcpServerConfigs.mutate([&](QList<MCPServerConfig>& list) { list << config; });
    // Emptied before the signals, so whoever reacts to them already sees no draft and finds the
    // entry in the store. `draftChanged` also lets the `keepDrafts` handler drop its copy;
    // `changed` refreshes the list.
    draft_.reset();
    Q_EMIT draftChanged();
    Q_EMIT changed();
    return true;
}

// Without a draft it emits nothing.
void AssistantSettingsModel::discardDraft()
{
    if (!draft_)
        return;
    draft_.reset();
    Q_EMIT draftChanged();
}

// Applies `change` to whichever integration has the id, the draft being checked first. `change`
// runs before this returns, which is why callers can capture their arguments by reference. An id
// that matches nothing alters no entry, yet `changed` is still emitted.
void AssistantSettingsModel::editIntegration(const QString& id, const std::function<void(MCPServerConfig&)>& change)
{
    const QUuid uuid(id);
    // The draft's edits stay with the draft until it is saved.
    if (draft_ && draft_->id == uuid) {
        // Returns without touching the store, so a half-typed integration does not reach the saved
        // list.
        change(*draft_);
        Q_EMIT draftChanged();
        return;
    }
    store_.mcpServerConfigs.mutate([&](QList<MCPServerConfig>& list) {
        for (MCPServerConfig& config : list) {
            // Works on a reference into the list, so the entry is edited in place and keeps its
            // position.
            if (config.id == uuid)
                change(config);
        }
    });
    Q_EMIT changed();
}

void AssistantSettingsModel::removeIntegration(const QString& id)
{
    const QUuid uuid(id);
    // A draft is not in the stored list, so removing it means discarding it, and the store is left
    // alone.
    if (draft_ && draft_->id == uuid) {
        discardDraft();
        return;
    }
    store_.mcpServerConfigs.mutate([&](QList<MCPServerConfig>& list) {
        list.removeIf([&](const MCPServerConfig& config) { return config.id == uuid; });
    });
    Q_EMIT changed();
}

void AssistantSettingsModel::setIntegrationEnabled(const QString& id, bool enabled)
{
    editIntegration(id, [enabled](MCPServerConfig& config) { config.enabled = enabled; });
}

// A field name other than these four changes nothing. Text is stored as typed here; a draft is
// trimmed later, when it is saved.
void AssistantSettingsModel::setIntegrationText(const QString& id, const QString& field, const QString& text)
{
    editIntegration(id, [&](MCPServerConfig& config) {
        if (field == QStringLiteral("name"))
            config.name = text;
        else if (field == QStringLiteral("command"))
            config.command = text;
        else if (field == QStringLiteral("args"))
            config.args = IntegrationArguments::split(text);
        else if (field == QStringLiteral("url"))
            config.url = text;
    });
}

void AssistantSettingsModel::setIntegrationType(const QString& id, const QString& type)
{
    // Parsed before any edit, so an unknown type leaves the integration as it was and emits no
    // signal.
    const auto parsed = mcpServerTypeFromString(type);
    if (!parsed)
        return;
    editIntegration(id, [&](MCPServerConfig& config) { config.serverType = *parsed; });
}

void AssistantSettingsModel::addEnvironmentVariable(const QString& id)
{
    // An entry without a key is dropped when the list is saved, so it starts with a name to edit.
    editIntegration(id, [](MCPServerConfig& config) {
        // The number is the current count plus one: the first variable is KEY_1, and with two
        // present the next is KEY_3. Later edits find the entry by its new id, not by this name,
        // so the key can be renamed freely.
        config.envVars << MCPServerEnvVar{QUuid::createUuid(), QStringLiteral("KEY_%1").arg(config.envVars.size() + 1), QString()};
    });
}

// Overwrites key and value together, so a caller changing one must pass the other's current text
// as well. Both ids must match; an unknown variable id leaves the list as it is.
void AssistantSettingsModel::setEnvironmentVariable(const QString& id, const QString& variableId, const QString& key,
                                                    const QString& value)
{
    const QUuid variable(variableId);
    editIntegration(id, [&](MCPServerConfig& config) {
        for (MCPServerEnvVar& entry : config.envVars) {
            if (entry.id == variable) {
                entry.key = key;
                entry.value = value;
            }
        }
    });
}

void AssistantSettingsModel::removeEnvironmentVariable(const QString& id, const QString& variableId)
{
    const QUuid variable(variableId);
    editIntegration(id, [&](MCPServerConfig& config) {
        config.envVars.removeIf([&](const MCPServerEnvVar& entry) { return entry.id == variable; });
    });
}

namespace {

// Gathers everything the tool statuses depend on into one value. Whatever has no source keeps the
// default of `StatusInputs`.
ProModeRecommendedTools::StatusInputs starterInputs(const SettingsStore& store, const AssistantSettingsModel::ToolSources& tools)
{
    ProModeRecommendedTools::StatusInputs inputs;
    inputs.braveKeySet = store.holdsKey(store.proModeBraveApiKey);
    const ManagedCloudCredentials* cloud = store.services().managedCloud;
    // The managed cloud service may be absent; managed search then counts as unavailable.
    inputs.managedSearchAvailable = cloud && cloud->hasManagedProxyCredentials();
    for (const MCPServerConfig& config : store.mcpServerConfigs()) {
        // Matched by name in any letter case, so "Filesystem" counts too, but a disabled server
        // does not.
        if (config.enabled && config.name.compare(QStringLiteral("filesystem"), Qt::CaseInsensitive) == 0)
            inputs.filesystemConfigured = true;
    }
    if (tools.agent) {
        // Taken once, so the three fields below come from the same moment.
        const AgentProcessManager::State agent = tools.agent->state();
        inputs.agentReady = agent.isOperational;
        inputs.agentRests = agent.restsUntilNextRequest;
        inputs.loadedTools = agent.loadedTools;
    }
    if (tools.connectors) {
        for (const AssistantConnectorProvider provider : {AssistantConnectorProvider::googleCalendar, AssistantConnectorProvider::outlookCalendar,
                                                          AssistantConnectorProvider::notion, AssistantConnectorProvider::slack}) {
            if (tools.connectors->state(provider).isConnected())
                inputs.connectedProviders.append(provider);
        }
    }
    return inputs;
}

}  // namespace

// Maps the shared tool statuses to the texts the page needs. Order, titles and subtitles come from
// `currentStatuses`; only state and badge are worded here.
QVariantList AssistantSettingsModel::starterTools() const
{
    using S = ProModeRecommendedTools::ToolStatus::State;
    // The page shows just these ids; other recommended tools are skipped even when a status for
    // them exists.
    static const QStringList kShownHere{QStringLiteral("web-search"), QStringLiteral("filesystem"), QStringLiteral("fetch")};
    QVariantList list;
    for (const auto& status : ProModeRecommendedTools::currentStatuses(starterInputs(store_, tools_))) {
        if (!kShownHere.contains(status.id))
            continue;
        const QString state = status.state == S::ready ? QStringLiteral("ready")
                              : status.state == S::needsCredential ? QStringLiteral("needsCredential")
                                                                     : QStringLiteral("available");
        // A missing credential reads "Optional", in line with `toolsExplanation`, which calls the
        // Brave key optional. A state that is neither ready nor lacking a credential falls through
        // to "Built in".
        const QString badge = status.state == S::ready ? QStringLiteral("Ready")
                              : status.state == S::needsCredential ? QStringLiteral("Optional")
                                                                     : QStringLiteral("Built in");
        list << QVariantMap{{QStringLiteral("id"), status.id},       {QStringLiteral("title"), status.title},
                            {QStringLiteral("subtitle"), status.subtitle}, {QStringLiteral("state"), state},
                            {QStringLiteral("badge"), badge}};
    }
    return list;
}

QVariantList AssistantSettingsModel::starterIntegrations() const
{
    // One copy of the state serves both rows, so they cannot disagree about the agent.
    const std::optional<AgentProcessManager::State> agent = tools_.agent ? std::optional(tools_.agent->state()) : std::nullopt;
    // Empty both when there is no agent and when the agent has no tool report; the rows then use
    // their not-loaded texts.
    const std::optional<QStringList> report = agent ? agent->loadedTools : std::nullopt;
    const bool rests = agent && agent->restsUntilNextRequest;
    // For the filesystem a loaded tool wins over a resting agent, and only when neither holds is
    // it described as loading or waiting for approval. Web browsing does not tell a resting agent
    // apart and has two texts only.
    return {QVariantMap{{QStringLiteral("title"), QStringLiteral("Filesystem")},
                        {QStringLiteral("detail"), ProModeRecommendedTools::isFilesystemToolLoaded(report)
                                                       ? QStringLiteral("Ready for Documents, Downloads, and Desktop.")
                                                   : rests ? QStringLiteral("Prepared automatically. Loads with the agent's next request.")
                                                           : QStringLiteral("Prepared automatically. Still loading or waiting for approval.")}},
            QVariantMap{{QStringLiteral("title"), QStringLiteral("Web browsing")},
                        {QStringLiteral("detail"), ProModeRecommendedTools::isFetchToolLoaded(report)
                                                       ? QStringLiteral("Ready to open and read web pages with the built-in assistant tools.")
                                                       : QStringLiteral("Built in. This comes online together with the local assistant service.")}}};
}

}  // namespace ploxen

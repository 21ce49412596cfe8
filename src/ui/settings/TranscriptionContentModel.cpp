/*
 * Backs a settings page that combines preferences bound by name through SettingsValues, rows
 * computed from the store on each read, and the status of the on-device model. The constructor
 * registers the preferences and builds the key editors and the optional cards as children.
 * `appear` reads the provider's status and may start a preparation, whose callback reads the
 * status once more. Rows follow `changed` and the model block follows `modelChanged`, so a change
 * must emit the signal its properties listen to.
 */
#include "ui/settings/TranscriptionContentModel.h"

#include "records/CloudTextPreset.h"
#include "settings/SettingsStore.h"
#include "speech/SpeechSettings.h"
#include "ui/settings/OwnKeySettingsRules.h"
#include "ui/settings/SecretKeyEditor.h"

#include <QPointer>
#include <QVariantMap>

namespace ploxen {

namespace TranscriptionContentRules {

// Folds the provider's states into four texts plus an instruction for the stored error, which
// `updateModelStatus` carries out. A cached model still counts as loading, so "ready" appears for
// `ready` alone.
ModelStatus modelStatusFor(const STTProviderStatus& status)
{
    using K = STTProviderStatus::Kind;
    using E = ModelStatus::ErrorUpdate;
    switch (status.kind()) {
    case K::loading:
    case K::initializing:
    case K::downloading:
    case K::cached:
        return {QStringLiteral("loading"), E::clear, {}};
    case K::unavailable:
    case K::error:
        return {QStringLiteral("error"), E::set, status.text()};
    case K::ready:
        return {QStringLiteral("ready"), E::clear, {}};
    case K::notInstalled:
        return {QStringLiteral("not_loaded"), E::keep, {}};
    }
    return {QStringLiteral("not_loaded"), E::keep, {}};
}

// All three conditions must hold. With the on-device switch on but a cloud provider in force, the
// result is false, however unusable that provider is.
bool needsPreparation(bool useOnDevice, STTProviderType effectiveType, const STTProviderStatus& status)
{
    return useOnDevice && effectiveType == SettingsStore::canonicalLocalSTTProvider && !status.isUsable();
}

// The order of the tests is the priority. A running preparation hides an older "ready" or error,
// and "ready" hides a leftover error. With status "not_loaded" and the kept error "disk full", the
// line reads "Error: disk full" instead of "Model not loaded".
StatusLine statusLine(bool isModelLoading, const QString& modelStatus, const std::optional<QString>& modelError)
{
    if (isModelLoading)
        return {QStringLiteral("loading"), QStringLiteral("Loading model...")};
    if (modelStatus == QStringLiteral("ready"))
        return {QStringLiteral("ready"), QStringLiteral("Model ready • No internet required")};
    if (modelError)
        return {QStringLiteral("error"), QStringLiteral("Error: ") + *modelError};
    return {QStringLiteral("idle"), QStringLiteral("Model not loaded")};
}

MeetingReadiness meetingReadiness(const MeetingTranscriptionReadiness& readiness)
{
    using Action = MeetingTranscriptionReadiness::Action;
    QString action = QStringLiteral("none");
    if (readiness.canStartRecording())
        return {true, {}, {}, {}, {}, action};
    switch (readiness.primaryAction()) {
    case Action::login: action = QStringLiteral("login"); break;
    case Action::addKey: action = QStringLiteral("addKey"); break;
    case Action::retry: action = QStringLiteral("retry"); break;
    case Action::none: break;
    }
    return {false, readiness.title(), readiness.body(), readiness.iconSystemName(), readiness.primaryActionTitle(), action};
}

}  // namespace TranscriptionContentRules

namespace {

QVariantMap contentOption(const QString& value, const QString& title)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("title"), title}};
}

// Looks a stored value up among the options of a picker. The language "es" gives "ES" from the
// card's list, while the row's list has no such entry and gives "es".
QString contentTitleOf(const QVariantList& options, const QString& value)
{
    for (const QVariant& entry : options) {
        const QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("value")).toString() == value)
            return map.value(QStringLiteral("title")).toString();
    }
    // A code the list does not offer shows as itself.
    return value;
}

}  // namespace

TranscriptionContentModel::TranscriptionContentModel(SettingsStore& store, Services services, QObject* parent)
    : SettingsValues(parent)
    , store_(store)
    , s_(std::move(services))
    , speech_(SpeechSettings::over(store))
{
    // The plus sign turns the lambda into a plain function pointer; `addRaw` could not deduce its
    // type from the lambda itself.
    addRaw(store.managedTranscriptionEngine, &ManagedTranscription::rawValue,
           +[](const QString& raw) -> std::optional<ManagedTranscriptionEngine> { return ManagedTranscription::resolve(raw); });
    add(store.language);
    add(store.showPartialDuringProcessing);
    add(store.enforceMinimumPolishLevel);
    add(store.localPrivacyModeEnabled);
    add(store.useOnDevice);
    add(store.useOwnApiKey);
    add(store.byokProvider);
    add(
        QStringLiteral("selectedProvider"), [&store] { return QVariant(STTProvider::persistedRawValue(store.selectedProvider())); },
        [&store](const QVariant& value) {
            if (const auto type = STTProvider::persistedProviderType(value.toString()))
                store.selectedProvider = *type;
        },
        observing(store.selectedProvider));
    // This entry has no preference of its own: it reads and writes through the store's functions
    // and observes the preset behind them.
    add(
        QStringLiteral("brainPreset"), [&store] { return QVariant(store.brenvikBrainPresetSelection()); },
        [&store](const QVariant& value) { store.setBrenvikBrainPresetSelection(value.toString()); },
        observing(store.cloudTextPreset));
    // The key lines and the readiness row follow the stored keys.
    for (Published<QString>* key : {&store.groqApiKey, &store.openaiApiKey, &store.byokApiKey})
        add(key->name(), [key] { return QVariant(!(*key)().trimmed().isEmpty()); }, [](const QVariant&) {}, observing(*key));

    groqKey_ = new SecretKeyEditor(store, store.groqApiKey, s_.scheduler, this);
    openaiKey_ = new SecretKeyEditor(store, store.openaiApiKey, s_.scheduler, this);
    if (s_.makePicker)
        picker_ = s_.makePicker(this);
    if (s_.makeBenchmark)
        benchmark_ = s_.makeBenchmark(this);
    if (s_.makeLocalModels)
        localModels_ = s_.makeLocalModels(this);
}

TranscriptionContentModel::~TranscriptionContentModel()
{
    // The flag belongs to the host and outlives the page. It is asked first, so the setter runs
    // only when a key is shown.
    if (s_.showingApiKey())
        s_.setShowingApiKey(false);
}

QObject* TranscriptionContentModel::groqKey() const
{
    return groqKey_;
}

QObject* TranscriptionContentModel::openaiKey() const
{
    return openaiKey_;
}

QVariantList TranscriptionContentModel::engineOptions() const
{
    QVariantList list;
    for (const auto engine : {ManagedTranscriptionEngine::groq, ManagedTranscriptionEngine::openai})
        list << contentOption(ManagedTranscription::rawValue(engine), ManagedTranscription::displayName(engine));
    return list;
}

// Shorter than the card's list, yet both show the same `language` preference, so a choice made in
// one can be missing in the other.
QVariantList TranscriptionContentModel::rowLanguageOptions() const
{
    return {contentOption(QStringLiteral("auto"), QStringLiteral("Auto-detect")),
            contentOption(QStringLiteral("de"), QStringLiteral("🇩🇪 Deutsch")),
            contentOption(QStringLiteral("en"), QStringLiteral("🇬🇧 English"))};
}

QVariantList TranscriptionContentModel::cardLanguageOptions() const
{
    return {contentOption(QStringLiteral("auto"), QStringLiteral("Auto")), contentOption(QStringLiteral("en"), QStringLiteral("EN")),
            contentOption(QStringLiteral("de"), QStringLiteral("DE")),     contentOption(QStringLiteral("es"), QStringLiteral("ES")),
            contentOption(QStringLiteral("fr"), QStringLiteral("FR")),     contentOption(QStringLiteral("it"), QStringLiteral("IT")),
            contentOption(QStringLiteral("ja"), QStringLiteral("JP")),     contentOption(QStringLiteral("zh"), QStringLiteral("CN"))};
}

QVariantList TranscriptionContentModel::byokProviderOptions() const
{
    return {contentOption(QStringLiteral("groq"), QStringLiteral("Groq")), contentOption(QStringLiteral("openai"), QStringLiteral("OpenAI"))};
}

QVariantList TranscriptionContentModel::brainOptions() const
{
    return {contentOption(QStringLiteral("openai-managed-gpt-5.4-mini"), QStringLiteral("ChatGPT 5.4 mini")),
            contentOption(QStringLiteral("groq-gpt-oss-120b"), QStringLiteral("Groq OSS 120B"))};
}

bool TranscriptionContentModel::showsCloudEngine() const
{
    return store_.selectedProvider() == STTProviderType::groqCloud && !store_.useOwnApiKey();
}

// Groq cloud with an own key is neither local nor managed, so this row and the engine row are both
// hidden.
bool TranscriptionContentModel::showsRowLanguage() const
{
    return store_.selectedProvider() == SettingsStore::canonicalLocalSTTProvider || showsCloudEngine();
}

bool TranscriptionContentModel::showsOnDeviceRows() const
{
    return store_.selectedProvider() == SettingsStore::canonicalLocalSTTProvider;
}

// Takes a new snapshot on each call, so the answer fits the current settings and sign-in state;
// nothing is cached to go stale.
TranscriptionContentRules::MeetingReadiness TranscriptionContentModel::meetingReadiness() const
{
    return TranscriptionContentRules::meetingReadiness(MeetingTranscriptionReadiness::currentSnapshot(*speech_, s_.isSignedIn()));
}

// The action itself is not in the map. The page gets its title, and `meetingReadinessAction` works
// out anew what to do when called.
QVariantMap TranscriptionContentModel::meetingReadinessMap() const
{
    const auto r = meetingReadiness();
    return {{QStringLiteral("canStartRecording"), r.canStartRecording}, {QStringLiteral("title"), r.title},
            {QStringLiteral("body"), r.body},
            {QStringLiteral("icon"), r.icon},
            {QStringLiteral("actionTitle"), r.actionTitle}};
}

QString TranscriptionContentModel::rowLanguageText() const
{
    return contentTitleOf(rowLanguageOptions(), store_.language());
}

QString TranscriptionContentModel::cardLanguageText() const
{
    return contentTitleOf(cardLanguageOptions(), store_.language());
}

void TranscriptionContentModel::setShowingApiKey(bool showing)
{
    if (showing == s_.showingApiKey())
        return;
    s_.setShowingApiKey(showing);
    Q_EMIT showingApiKeyChanged();
}

bool TranscriptionContentModel::groqKeyConfigured() const
{
    // A key of blanks is no key; one the locked keyring keeps is configured.
    return store_.holdsKey(store_.groqApiKey);
}

bool TranscriptionContentModel::openaiKeyConfigured() const
{
    return store_.holdsKey(store_.openaiApiKey);
}

QString TranscriptionContentModel::brainHint() const
{
    if (store_.localPrivacyModeEnabled())
        return QStringLiteral("Local privacy mode blocks cloud cleanup routes");
    return CloudTextPresets::brainDisplayName(store_.normalizedCloudTextPreset()) + QStringLiteral(" primary · Quality cleanup uses Prompt Enhance cloud route");
}

QString TranscriptionContentModel::statusKind() const
{
    return TranscriptionContentRules::statusLine(isModelLoading_, modelStatus_, modelError_).kind;
}

QString TranscriptionContentModel::statusText() const
{
    return TranscriptionContentRules::statusLine(isModelLoading_, modelStatus_, modelError_).text;
}

QString TranscriptionContentModel::loadedText() const
{
    return QStringLiteral("Loaded: ") + (modelStatus_ == QStringLiteral("ready") ? QStringLiteral("Parakeet TDT v3") : QStringLiteral("none"))
           + QStringLiteral(" • Runtime: Sonvale");
}

// Until the first call the model status is an empty text, which `statusLine` shows as "Model not
// loaded". The status is read first, then the need for a preparation is judged.
void TranscriptionContentModel::appear()
{
    updateModelStatus();
    loadModelIfNeeded();
}

// `keep` matches neither branch and leaves the error alone. After a failed preparation with the
// text "timeout", a status of `notInstalled` keeps "timeout", `ready` drops it, and `error`
// replaces it with the provider's text.
void TranscriptionContentModel::updateModelStatus()
{
    using E = TranscriptionContentRules::ModelStatus::ErrorUpdate;
    const auto mapped = TranscriptionContentRules::modelStatusFor(s_.effective().status);
    modelStatus_ = mapped.status;
    if (mapped.errorUpdate == E::set)
        modelError_ = mapped.error;
    else if (mapped.errorUpdate == E::clear)
        modelError_.reset();
    Q_EMIT modelChanged();
}

void TranscriptionContentModel::loadModelIfNeeded()
{
    const Effective effective = s_.effective();
    // With no preparation function, one already running or none needed, the page just shows the
    // present status.
    if (!s_.prepareEffective || isModelLoading_
        || !TranscriptionContentRules::needsPreparation(store_.useOnDevice(), effective.type, effective.status)) {
        updateModelStatus();
        return;
    }
    // Set before the call below: if the callback ran at once, setting it afterwards would leave
    // the page loading for good. It also keeps a second appearance from starting another
    // preparation.
    isModelLoading_ = true;
    modelError_.reset();
    Q_EMIT modelChanged();
    // A preparation that ends after the page has gone changes nothing.
    QPointer<TranscriptionContentModel> self(this);
    // The callback must come in the end, even on failure, as nothing else clears the loading flag.
    s_.prepareEffective([self](std::optional<QString> error) {
        if (!self)
            return;
        // Stored before the status is read, because `updateModelStatus` decides whether this text
        // stays.
        if (error)
            self->modelError_ = *error;
        // Cleared first, so listeners of the signal sent by `updateModelStatus` no longer see a
        // loading model.
        self->isModelLoading_ = false;
        self->updateModelStatus();
    });
}

void TranscriptionContentModel::meetingReadinessAction()
{
    const auto readiness = meetingReadiness();
    if (readiness.action == QStringLiteral("login"))
        s_.showSignIn();
    else if (readiness.action == QStringLiteral("addKey"))
        s_.showTranscriptionSettings();
}

void TranscriptionContentModel::providersChanged()
{
    // Sends `changed` once for a burst of statuses; `modelChanged` is not sent, as the stored
    // model status is left alone.
    announceLater();
}

}  // namespace ploxen

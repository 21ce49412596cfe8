/*
 * Backs a settings page for transcription, polishing and the user's own key. Preferences are bound
 * by name through SettingsValues, while `choosePreset` and `commitBaseURL` cover changes that
 * touch several preferences or can be refused. A connection test sends one authorized request to
 * the stored address and reports through `setConnection`. A shown result is dropped when the key,
 * the address or the preset changes, so the constructor watches all three and the destructor ends
 * those watches.
 */
#include "ui/settings/TranscriptionSettingsModel.h"

#include "platform/Async.h"
#include "platform/HttpClient.h"
#include "platform/Scheduler.h"
#include "records/CloudTextPreset.h"
#include "records/PolishSettings.h"
#include "records/STTProviderType.h"
#include "settings/ApiKeyPreferences.h"
#include "settings/SettingsStore.h"
#include "text/TextPolishingEndpointPolicy.h"
#include "ui/settings/OwnKeySettingsRules.h"
#include "ui/settings/SecretKeyEditor.h"

#include <QPointer>
#include <QVariantMap>

namespace ploxen {

TranscriptionSettingsModel::TranscriptionSettingsModel(SettingsStore& store, Services services, QObject* parent)
    : SettingsValues(parent)
    , store_(store)
    , s_(std::move(services))
{
    addRaw(store.managedTranscriptionEngine, &ManagedTranscription::rawValue,
           +[](const QString& raw) -> std::optional<ManagedTranscriptionEngine> {
               // Other texts give no value, so `addRaw` writes nothing and the stored engine
               // stays.
               if (raw == QStringLiteral("groq") || raw == QStringLiteral("openai"))
                   return ManagedTranscription::resolve(raw);
               return std::nullopt;
           });
    add(store.language);
    add(store.localPrivacyModeEnabled);
    // The brain is a two-valued view of the cloud text preset.
    add(
        QStringLiteral("brainPreset"), [&store] { return QVariant(store.brenvikBrainPresetSelection()); },
        [&store](const QVariant& value) { store.setBrenvikBrainPresetSelection(value.toString()); },
        observing(store.cloudTextPreset));
    add(store.cloudDictationPostProcessingMode);
    add(store.saveAudioRecordings);
    add(store.useOwnApiKey);
    add(store.byokPreset);
    add(store.byokBaseURL);
    add(store.byokTranscriptionModel);
    addRaw(store.polishLevel, &toString, &polishLevelFromString);
    addRaw(store.contextPreset, &toString, &contextPresetFromString);
    addRaw(store.appProfile, &toString, &appProfileFromString);
    addRaw(store.outputMode, &toString, &outputModeFromString);

    apiKey_ = new SecretKeyEditor(store, store.byokApiKey, s_.scheduler, this);
    // `canTest` depends on the typed text, so typing must announce `changed` too.
    connect(apiKey_, &SecretKeyEditor::textChanged, this, &SettingsValues::changed);
    if (s_.makePicker)
        picker_ = s_.makePicker(this);
    if (s_.makeLocalModels)
        localModels_ = s_.makeLocalModels(this);

    // A result says something only about the key and address it was made with.
    const auto clearConnection = [this] {
        // A running test is left alone: clearing here would also reset its flag and let a second
        // test start beside it.
        if (!connectionStatus_.isEmpty() && !testInFlight_)
            setConnection(QString(), false);
    };
    // These watches are apart from those the base class ends, so their ids are kept for the
    // destructor.
    for (Published<QString>* watched : {&store.byokApiKey, &store.byokBaseURL, &store.byokPreset}) {
        const quint64 id = watched->observe([clearConnection](const QString&) { clearConnection(); });
        unobserve_.push_back([watched, id] { watched->removeObserver(id); });
    }
    connect(apiKey_, &SecretKeyEditor::textChanged, this, clearConnection);
}

TranscriptionSettingsModel::~TranscriptionSettingsModel()
{
    // The callbacks capture `this` and would run on a dead object if the store changed later.
    for (const auto& unobserve : unobserve_)
        unobserve();
    if (s_.showingApiKey())
        s_.setShowingApiKey(false);
}

QObject* TranscriptionSettingsModel::apiKey() const
{
    return apiKey_;
}

QVariantList TranscriptionSettingsModel::engineOptions() const
{
    QVariantList list;
    for (const auto engine : {ManagedTranscriptionEngine::groq, ManagedTranscriptionEngine::openai})
        list << SettingsValues::choice(ManagedTranscription::rawValue(engine), ManagedTranscription::displayName(engine));
    return list;
}

QVariantList TranscriptionSettingsModel::languageOptions() const
{
    return {SettingsValues::choice(QStringLiteral("auto"), QStringLiteral("Auto-detect")), SettingsValues::choice(QStringLiteral("de"), QStringLiteral("Deutsch")),
            SettingsValues::choice(QStringLiteral("en"), QStringLiteral("English")),      SettingsValues::choice(QStringLiteral("es"), QStringLiteral("Spanish")),
            SettingsValues::choice(QStringLiteral("fr"), QStringLiteral("French")),       SettingsValues::choice(QStringLiteral("ja"), QStringLiteral("Japanese")),
            SettingsValues::choice(QStringLiteral("zh"), QStringLiteral("Chinese"))};
}

QVariantList TranscriptionSettingsModel::brainOptions() const
{
    return {SettingsValues::choice(QStringLiteral("openai-managed-gpt-5.4-mini"), QStringLiteral("ChatGPT 5.4 mini")),
            SettingsValues::choice(QStringLiteral("groq-gpt-oss-120b"), QStringLiteral("Groq OSS 120B"))};
}

QVariantList TranscriptionSettingsModel::postProcessingOptions() const
{
    QVariantList list;
    for (const auto mode : CloudDictationPostProcessingModes::allCases())
        list << SettingsValues::choice(CloudDictationPostProcessingModes::rawValue(mode), CloudDictationPostProcessingModes::displayName(mode));
    return list;
}

// The ids offered here are those `choosePreset` looks up.
QVariantList TranscriptionSettingsModel::presetOptions() const
{
    QVariantList list;
    for (const auto& preset : OwnKeySettingsRules::presets())
        list << SettingsValues::choice(preset.id, preset.title);
    return list;
}

// Lowercases everything, then raises the first letter and each one after a hyphen:
// "feature-REQUEST" becomes "Feature-Request", while "autoFormat" becomes "Autoformat". An empty
// text stays empty.
QString TranscriptionSettingsModel::cleanUpTitle(const QString& raw)
{
    QString title = raw.toLower();
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (i == 0 || title[i - 1] == u'-')
            title[i] = title[i].toUpper();
    }
    return title;
}

// `T` appears in no parameter, so the caller must name it; it selects the `toString` overload for
// both the value and its title.
template <typename T, typename List>
static QVariantList cleanUpOptions(const List& cases)
{
    QVariantList list;
    for (const T value : cases)
        list << SettingsValues::choice(toString(value), TranscriptionSettingsModel::cleanUpTitle(toString(value)));
    return list;
}

QVariantList TranscriptionSettingsModel::polishLevelOptions() const
{
    using P = PolishLevel;
    // The list is typed in full, because a bare braced list cannot be deduced as a template
    // argument. Its order is the picker's order.
    return cleanUpOptions<P>(std::initializer_list<P>{P::off, P::light, P::medium, P::heavy});
}

QVariantList TranscriptionSettingsModel::contextPresetOptions() const
{
    using C = ContextPreset;
    return cleanUpOptions<C>(std::initializer_list<C>{C::autoPreset, C::raw, C::email, C::slack, C::jira, C::notes, C::creative,
                                                      C::vibecoding, C::coding, C::projectManagement, C::featureRequest,
                                                      C::formal, C::casual});
}

QVariantList TranscriptionSettingsModel::appProfileOptions() const
{
    using A = AppProfile;
    return cleanUpOptions<A>(std::initializer_list<A>{A::whatsapp, A::slack, A::gmail, A::linkedin, A::support, A::notes, A::none});
}

QVariantList TranscriptionSettingsModel::outputModeOptions() const
{
    return {SettingsValues::choice(toString(OutputMode::autoFormat), QStringLiteral("Auto-Format")), SettingsValues::choice(toString(OutputMode::rewrite), QStringLiteral("Rewrite"))};
}

QString TranscriptionSettingsModel::postProcessingSubtitle() const
{
    if (store_.localPrivacyModeEnabled())
        return QStringLiteral("Forced to Fast while local privacy mode is on");
    return CloudDictationPostProcessingModes::detailText(store_.normalizedCloudDictationPostProcessingMode());
}

QString TranscriptionSettingsModel::presetTitle() const
{
    return OwnKeySettingsRules::presetTitle(store_.byokPreset());
}

void TranscriptionSettingsModel::setShowingApiKey(bool showing)
{
    if (showing == s_.showingApiKey())
        return;
    s_.setShowingApiKey(showing);
    Q_EMIT showingApiKeyChanged();
}

// Blanks do not count as a key. The address is left out here and is checked by `testConnection`.
bool TranscriptionSettingsModel::canTest() const
{
    return !testInFlight_ && !apiKey_->text().trimmed().isEmpty();
}

// Writes the preset's id and whatever else it defines: an empty address or model leaves the user's
// own in place. An unknown id changes nothing and sends no signal.
void TranscriptionSettingsModel::choosePreset(const QString& id)
{
    const auto preset = OwnKeySettingsRules::preset(id);
    if (!preset)
        return;
    store_.byokPreset = preset->id;
    if (!preset->baseURL.isEmpty())
        store_.byokBaseURL = preset->baseURL;
    if (!preset->model.isEmpty())
        store_.byokTranscriptionModel = preset->model;
    // An address that `commitBaseURL` refuses is not stored, so its message can go even when the
    // preset brings no address.
    if (!baseURLError_.isEmpty()) {
        baseURLError_.clear();
        Q_EMIT baseURLErrorChanged();
    }
    Q_EMIT changed();
}

void TranscriptionSettingsModel::commitBaseURL(const QString& text)
{
    // The key travels to this address: only https is kept.
    const auto valid = ApiKeyPreferences::validatedHTTPSBaseURL(text);
    const QString error = valid ? QString() : OwnKeySettingsRules::kInsecureBaseMessage;
    // Writing only a different address spares the watchers, so committing the same one keeps the
    // last test result.
    if (valid && *valid != store_.byokBaseURL())
        store_.byokBaseURL = *valid;
    if (error != baseURLError_) {
        baseURLError_ = error;
        Q_EMIT baseURLErrorChanged();
    }
    // Sent after a refusal as well, so bindings read the stored address again in place of the
    // refused text.
    Q_EMIT changed();
}

void TranscriptionSettingsModel::testConnection()
{
    if (testInFlight_)
        return;
    // The key as typed counts even before its save has come back.
    const QString key = apiKey_->text().trimmed();
    // The address is the stored one, so a text still being edited is not tested.
    const QString base = store_.byokBaseURL().trimmed();
    if (key.isEmpty() || base.isEmpty()) {
        setConnection(kConnectionFailed, false);
        return;
    }
    runConnectionTest(key, base);
}

void TranscriptionSettingsModel::runConnectionTest(QString key, QString base)
{
    const auto url = TextPolishingEndpointPolicy::modelsURL(base, false);
    // Checked as text, as a save checks it: in UTF-8 a next-line or zero-width character has no
    // byte below 0x20 and would pass a check of the header's bytes.
    if (!url || !ApiKeyPreferences::isAcceptableKeyText(key)) {
        setConnection(kConnectionFailed, false);
        return;
    }
    const QByteArray authorization = "Bearer " + key.toUtf8();
    // Marks the test as running before it starts, so a second press returns early. The previous
    // status stays up until the answer comes.
    setConnection(connectionStatus_, true);
    HttpRequest request;
    request.url = url.value();
    request.timeout = std::chrono::duration_cast<std::chrono::milliseconds>(kConnectionTestTimeout);
    request.setHeader("Authorization", authorization);
    // This is 1,048,576 bytes. Only the status code is looked at below, so a larger body is of no
    // use.
    request.maximumResponseBytes = 1024 * 1024;
    QPointer<TranscriptionSettingsModel> self(this);
    // The client is used without `this` and has to outlive the request.
    HttpClient* http = &s_.http;
    // The lambda must capture nothing. Its object dies when this method returns, while the
    // coroutine may still wait for the answer; parameters are moved into the coroutine's own frame
    // and live on, captures would not.
    auto test = [](QPointer<TranscriptionSettingsModel> self, HttpClient* http, HttpRequest request) -> QCoro::Task<void> {
        const auto response = co_await http->send(std::move(request));
        // The page may have closed meanwhile: then nothing is left to tell.
        if (!self)
            co_return;
        // `ok()` comes first, since a failed send has no response to read. Status 204 passes; 401
        // and 500 fail.
        const bool ok = response.ok() && response.value().status >= 200 && response.value().status <= 299;
        self->setConnection(ok ? kConnectionOK : kConnectionFailed, false);
    };
    startDetached(test(self, http, std::move(request)), QStringLiteral("own-key connection test"));
}

// Sets both fields before either signal, so a listener never sees a new status with the old flag.
// `changed` goes out too, because `canTest` depends on the flag.
void TranscriptionSettingsModel::setConnection(const QString& status, bool inFlight)
{
    connectionStatus_ = status;
    testInFlight_ = inFlight;
    Q_EMIT connectionChanged();
    Q_EMIT changed();
}

}  // namespace ploxen

/*
 * Turns recorded audio into text in the cloud, either with one HTTP request carrying a saved key
 * or through the managed backend, and works out whether a meeting can be transcribed. A
 * transcription first recomputes the direct route from the settings, prepares managed credentials
 * where they may be needed, then takes the proxy if it is allowed and otherwise the direct route,
 * opening the keyring first when the key waits there. The route, its error text and the status are
 * cached on the provider, and the helpers that choose a path read that cache, so the route must be
 * refreshed before they are asked. The readiness type is a plain value that maps one state to the
 * texts and the action a screen shows.
 */
#include "speech/GroqCloudProvider.h"

#include "platform/Log.h"
#include "platform/SharedCompletion.h"
#include "settings/ApiKeyPreferences.h"
#include "speech/CloudTranscriptionInstructions.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUuid>

#include <qcoro6/qcoro/qcorosignal.h>

namespace ploxen {

namespace {

const QString kGroqProviderTag = QStringLiteral("[GroqCloudProvider]");
const QString kDefaultCloudModel = QStringLiteral("whisper-large-v3-turbo");

QString trimmedKey(const QString& key)
{
    return key.trimmed();
}

// Covers the codes below 0x20 and 0x7F: a tab (0x09) or a line feed (0x0A) is found, a space
// (0x20) is not. Callers trim the key first, so a line break pasted at its end does no harm, while
// one in the middle is caught.
bool hasControlCharacters(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

void groqLog(const QString& emoji, const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine(kGroqProviderTag, emoji, level).text(text);
}

}  // namespace

// One run of the credential preparation in ensureManagedCloudReady. The provider, the running call
// and each waiting call hold it by shared pointer, so the completion outlives the moment the
// provider lets go of it.
struct GroqSelfHeal {
    SharedCompletion<bool> done;
};

// A reference: bound at compile time, so no order of static starts matters.
const QString& GroqCloudProvider::kKeyringLeftLockedMessage = ApiKeyPreferences::kKeyringLeftLockedMessage;
const QString& GroqCloudProvider::kKeyringStillWaitingMessage = ApiKeyPreferences::kKeyringStillWaitingMessage;

GroqCloudProvider::GroqCloudProvider(Dependencies dependencies) : deps_(std::move(dependencies)) {}

GroqCloudProvider::~GroqCloudProvider() = default;

// "auto" is not a language but the request for detection: the result builders compare with this
// exact text and then do not report it as the language of the transcript.
QStringList GroqCloudProvider::supportedLanguages() const
{
    return {QStringLiteral("auto"), QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("es"),
            QStringLiteral("it"),   QStringLiteral("pt"), QStringLiteral("nl"), QStringLiteral("pl"), QStringLiteral("ru"),
            QStringLiteral("zh"),   QStringLiteral("ja"), QStringLiteral("ko")};
}

// Three outcomes must stay apart: a route, a success without a route (no key saved), and a failure
// (a key exists but cannot be used). The method is const for the provider only; hydration may
// still load keys into the shared settings object.
Result<std::optional<CloudDirectRoute>, SpeechError> GroqCloudProvider::directRoute(bool forceHydrate) const
{
    using R = Result<std::optional<CloudDirectRoute>, SpeechError>;
    SpeechSettings& settings = *deps_.settings;
    if (forceHydrate)
        settings.hydrateApiKeysFromKeychainIfNeeded(true);
    // Works on a copy of the configured host, and setPath replaces any path that host already has.
    QUrl groqEndpoint = deps_.groqHost;
    groqEndpoint.setPath(QStringLiteral("/openai/v1/audio/transcriptions"));
    // The key ends up in an Authorization header, where a line break would cut the header short,
    // so a key with control characters becomes a failure instead of a route.
    auto keyed = [](const QUrl& endpoint, const QString& key) -> R {
        if (hasControlCharacters(key))
            return failure(SpeechError(ProviderError::providerNotReady(QStringLiteral("The saved API key contains invalid characters"))));
        return std::optional<CloudDirectRoute>(CloudDirectRoute{endpoint, key});
    };
    // A key the locked keyring keeps is not read here (readiness is asked at launch, before the
    // user did anything): it counts as saved, and the request that needs it opens it.
    using Key = SpeechSettings::SavedKey;
    // The key is left empty and the flag is set, so this route must not be sent as it is:
    // transcribe opens the keyring and computes the route again first.
    const auto waiting = [](const QUrl& endpoint) { return std::optional<CloudDirectRoute>(CloudDirectRoute{endpoint, QString(), true}); };
    if (settings.useOwnApiKey()) {
        settings.hydrateApiKeysFromKeychainIfNeeded(forceHydrate);
        const QString byok = trimmedKey(settings.byokApiKey());
        const QString openai = trimmedKey(settings.openaiApiKey());
        const bool openaiProvider = settings.byokProvider().trimmed().toLower() == QStringLiteral("openai");
        // The general own key wins over the OpenAI key, which counts only if the provider name is
        // "openai" after trimming and lowercasing. With a blank own key and the provider " OpenAI
        // ", the OpenAI key is taken; with another provider name the result is empty and the saved
        // Groq key is tried further down.
        const QString ownKey = !byok.isEmpty() ? byok : (openaiProvider ? openai : QString());
        // Waiting keys matter only when no readable own key was found, so a key at hand does not
        // lead to an unlock prompt.
        const bool ownKeyWaits = ownKey.isEmpty()
                                 && (settings.keyWaitsForKeyring(Key::byok) || (openaiProvider && settings.keyWaitsForKeyring(Key::openai)));
        if (!ownKey.isEmpty() || ownKeyWaits) {
            // The own key belongs to the service the user named by its base address; it never goes
            // anywhere else, also when that address is unusable.
            const auto base = ApiKeyPreferences::validatedHTTPSBaseURL(settings.byokBaseURL());
            // Returning here, rather than going on to the Groq key, makes the bad address visible
            // to the user instead of quietly using another service.
            if (!base)
                return failure(SpeechError(ProviderError::providerNotReady(
                    QStringLiteral("The own-key base address is not a valid https address; the key was not sent"))));
            // The base address is expected to carry the API version itself: a base whose path is
            // /v1 gives /v1/audio/transcriptions.
            const QUrl endpoint(*base + QStringLiteral("/audio/transcriptions"));
            return ownKeyWaits ? R(waiting(endpoint)) : keyed(endpoint, ownKey);
        }
    }
    const QString groq = trimmedKey(settings.groqApiKey());
    if (!groq.isEmpty())
        return keyed(groqEndpoint, groq);
    if (settings.keyWaitsForKeyring(Key::groq))
        return waiting(groqEndpoint);
    // An empty optional inside a success: no key is a normal state, and callers go on to the
    // managed cloud.
    return std::optional<CloudDirectRoute>();
}

// Reads the cached route, so it is only as fresh as the last directRoute result stored in route_.
// A key still waiting in the keyring counts too, which means true does not promise a non-empty
// apiKey.
bool GroqCloudProvider::hasKey() const
{
    return route_.has_value();
}

// In own-key mode a saved key rules the proxy out; without one the managed cloud serves as
// fallback. Outside that mode managed credentials win even when a Groq key is saved, and that key
// is used only when they are missing.
bool GroqCloudProvider::useProxy() const
{
    if (deps_.settings->useOwnApiKey() && hasKey())
        return false;
    return deps_.managed->hasManagedProxyCredentials();
}

QString GroqCloudProvider::model() const
{
    if (deps_.settings->useOwnApiKey()) {
        const QString chosen = deps_.settings->byokTranscriptionModel().trimmed();
        if (!chosen.isEmpty())
            return chosen;
    }
    return kDefaultCloudModel;
}

// Derives the status from routeError_, route_ and the sign-in state, so call it after these have
// changed, also after an await during which credentials may have been issued.
void GroqCloudProvider::updateStatus()
{
    const bool signedIn = deps_.managed->isSignedIn();
    if (!routeError_.isEmpty() && !signedIn)
        status_ = STTProviderStatus::unavailable(routeError_);
    else if (deps_.settings->useOwnApiKey())
        status_ = hasKey() || signedIn ? STTProviderStatus::ready() : STTProviderStatus::unavailable(QStringLiteral("BYOK key required"));
    else
        status_ = signedIn ? STTProviderStatus::ready()
                           : STTProviderStatus::unavailable(QStringLiteral("Managed cloud requires sign-in, or use BYOK key"));
}

// Returns a plain outcome even when nothing is usable: that state is reported through status(). It
// asks for the route without forcing hydration and does not open a locked keyring.
QCoro::Task<SpeechOutcome> GroqCloudProvider::initialize()
{
    const auto route = directRoute(false);
    route_ = route.ok() ? route.value() : std::nullopt;
    // route_ and routeError_ are replaced together, so an old error text cannot outlive a good
    // route, nor an old route a new error.
    routeError_ = route.ok() ? QString() : route.error().localizedDescription();
    updateStatus();
    const bool ownKey = deps_.settings->useOwnApiKey();
    const bool signedIn = deps_.managed->isSignedIn();
    // Only yes/no facts are logged, not the keys or tokens themselves.
    LogLine(kGroqProviderTag, QStringLiteral("🔎"))
        .text(QStringLiteral("init:"))
        .kv(QStringLiteral("useOwnApiKey"), ownKey)
        .kv(QStringLiteral("hasDirectKey"), hasKey())
        .kv(QStringLiteral("signedIn"), signedIn)
        .kv(QStringLiteral("hasDeviceToken"), deps_.managed->hasDeviceToken())
        .kv(QStringLiteral("hasCloudSession"), deps_.managed->hasCloudSession());
    if (ownKey) {
        if (hasKey())
            groqLog(QStringLiteral("🔑"), QStringLiteral("BYOK mode: preset=") + deps_.settings->byokPreset());
        else if (signedIn)
            groqLog(QStringLiteral("↩️"), QStringLiteral("BYOK enabled without key - using managed cloud fallback"));
        else
            groqLog(QStringLiteral("⚠️"), QStringLiteral("BYOK enabled but key missing"), LogLevel::Warning);
    } else if (signedIn && deps_.managed->hasManagedProxyCredentials()) {
        status_ = STTProviderStatus::ready();
        groqLog(QStringLiteral("✅"), QStringLiteral("Ready via managed cloud proxy"));
        co_return SpeechOutcome();
    } else if (hasKey()) {
        groqLog(QStringLiteral("✅"), QStringLiteral("Ready via direct key fallback"));
    } else if (!signedIn) {
        groqLog(QStringLiteral("⚠️"), QStringLiteral("Managed cloud unavailable - sign in required, or use BYOK"), LogLevel::Warning);
    }
    updateStatus();
    if (status_.isUsable())
        groqLog(QStringLiteral("✅"), QStringLiteral("Ready"));
    co_return SpeechOutcome();
}

// Restores stored credentials first and asks for new ones only if that was not enough. Concurrent
// callers share one run and get the same answer. A failed run is not remembered, so a later call
// tries again.
QCoro::Task<bool> GroqCloudProvider::ensureManagedCloudReady()
{
    deps_.settings->hydrateApiKeysFromKeychainIfNeeded(false);
    deps_.managed->restoreCredentialsFromKeychainIfNeeded();
    if (deps_.managed->hasManagedProxyCredentials())
        co_return true;
    if (selfHeal_) {
        // The local copy keeps the run alive while this caller waits, since the running call
        // clears selfHeal_ before it completes.
        std::shared_ptr<GroqSelfHeal> running = selfHeal_;
        co_return co_await running->done.wait();
    }
    auto heal = std::make_shared<GroqSelfHeal>();
    // Must be set before the first co_await below: a second caller can enter while this one is
    // suspended, and would otherwise start its own issue.
    selfHeal_ = heal;
    bool healed = false;
    const std::optional<QString> token = co_await deps_.managed->ensureAccessToken();
    if (!token || token->isEmpty()) {
        groqLog(QStringLiteral("⚠️"), QStringLiteral("Self-heal skipped: missing auth access token (user must sign in)"), LogLevel::Warning);
    } else if (deps_.managed->hasManagedProxyCredentials()) {
        healed = true;
    } else {
        const Result<void, SpeechError> issued = co_await deps_.managed->issueDeviceToken(*token);
        if (issued.ok()) {
            groqLog(QStringLiteral("✅"), QStringLiteral("Self-heal: issued managed-cloud token/session"));
            // A successful issue is not taken as proof: the answer comes from the same check the
            // proxy decision uses, so true here means the credentials were really present.
            healed = deps_.managed->hasManagedProxyCredentials();
        } else {
            groqLog(QStringLiteral("⚠️"), QStringLiteral("Self-heal failed issuing managed-cloud token/session: ")
                                              + issued.error().localizedDescription(), LogLevel::Warning);
        }
    }
    // Cleared before the waiters are released, so that a caller arriving from then on starts a
    // fresh run instead of joining a finished one. The comparison makes sure that only this run's
    // own entry is removed.
    if (selfHeal_ == heal)
        selfHeal_.reset();
    heal->done.complete(healed);
    co_return healed;
}

// Follows the key choice of directRoute and has to change with it. It asks only whether a key is
// present: the base address and the characters of the key are judged by directRoute, and nothing
// is hydrated here. With a blank Groq key, own-key mode on, the provider "OpenAI" and a saved
// OpenAI key the answer is true; with own-key mode off it is false.
bool MeetingTranscriptionReadiness::hasUsableDirectKey(const SpeechSettings& settings)
{
    // A key the locked keyring keeps counts: it is read when the meeting's first part needs it.
    using Key = SpeechSettings::SavedKey;
    const auto saved = [&settings](const QString& value, Key key) {
        return !value.trimmed().isEmpty() || settings.keyWaitsForKeyring(key);
    };
    if (saved(settings.groqApiKey(), Key::groq))
        return true;
    if (!settings.useOwnApiKey())
        return false;
    if (saved(settings.byokApiKey(), Key::byok))
        return true;
    const bool openaiProvider = settings.byokProvider().trimmed().toLower() == QStringLiteral("openai");
    return openaiProvider && saved(settings.openaiApiKey(), Key::openai);
}

// Passes no provider error, so this snapshot cannot come out as providerUnavailable; that state
// needs a real attempt such as prepareForMeetingTranscription.
MeetingTranscriptionReadiness MeetingTranscriptionReadiness::currentSnapshot(const SpeechSettings& settings, bool signedIn)
{
    return resolve(signedIn, hasUsableDirectKey(settings), settings.useOwnApiKey(), std::nullopt);
}

// The order of the checks is the rule. Signed in with a saved key gives the directKey route, and
// an error text of blanks only is ignored as if there were none. usesOwnKey matters only when
// neither route exists, to choose between asking for a key and asking for a login.
MeetingTranscriptionReadiness MeetingTranscriptionReadiness::resolve(bool signedIn, bool hasDirectKey, bool usesOwnKey,
                                                                     const std::optional<QString>& providerError)
{
    if (providerError && !providerError->trimmed().isEmpty())
        return providerUnavailable(*providerError);
    if (hasDirectKey)
        return ready(Route::directKey);
    if (signedIn)
        return ready(Route::managedCloud);
    if (usesOwnKey)
        return {Kind::missingApiKey, std::nullopt, {}};
    return {Kind::signedOut, std::nullopt, {}};
}

// The switch has no default, so a compiler with switch warnings on points out a new Kind here and
// in the text methods below. The return after it serves values outside the enum.
MeetingTranscriptionReadiness::Action MeetingTranscriptionReadiness::primaryAction() const
{
    switch (kind) {
    case Kind::ready: return Action::none;
    case Kind::providerUnavailable: return Action::retry;
    case Kind::signedOut: return Action::login;
    case Kind::missingApiKey: return Action::addKey;
    }
    return Action::none;
}

QString MeetingTranscriptionReadiness::title() const
{
    switch (kind) {
    case Kind::ready: return QStringLiteral("Ready to transcribe");
    case Kind::providerUnavailable: return QStringLiteral("Transcription provider unavailable");
    case Kind::signedOut: return QStringLiteral("Log in to transcribe meetings");
    case Kind::missingApiKey: return QStringLiteral("Add API key");
    }
    return QString();
}

QString MeetingTranscriptionReadiness::body() const
{
    switch (kind) {
    case Kind::ready:
        // An empty route also gets the managed cloud text, so a ready value should be built with
        // its route set.
        return route == Route::directKey ? QStringLiteral("A saved Groq/BYOK key is available for meeting transcription.")
                                         : QStringLiteral("Managed cloud transcription is available for this account.");
    case Kind::providerUnavailable:
        // A blank message is replaced by a general hint, so the screen does not show an empty
        // body.
        return message.trimmed().isEmpty() ? QStringLiteral("Groq could not initialize. Try again after checking your account or API key.")
                                           : message;
    case Kind::signedOut:
        return QStringLiteral("Meeting recording needs a signed-in account or a saved Groq key.");
    case Kind::missingApiKey:
        return QStringLiteral("No usable Groq/BYOK key is saved. Add a key or use managed cloud access.");
    }
    return QString();
}

QString MeetingTranscriptionReadiness::primaryActionTitle() const
{
    switch (kind) {
    // The label says "Record" although primaryAction gives none for this kind: a view has to check
    // canStartRecording as well, not the action alone.
    case Kind::ready: return QStringLiteral("Record");
    case Kind::providerUnavailable: return QStringLiteral("Retry");
    case Kind::signedOut: return QStringLiteral("Log in");
    case Kind::missingApiKey: return QStringLiteral("Add key");
    }
    return QString();
}

QString MeetingTranscriptionReadiness::iconSystemName() const
{
    switch (kind) {
    case Kind::ready: return QStringLiteral("mic.fill");
    case Kind::providerUnavailable: return QStringLiteral("exclamationmark.triangle.fill");
    case Kind::signedOut: return QStringLiteral("person.crop.circle.badge.exclamationmark");
    case Kind::missingApiKey: return QStringLiteral("key.fill");
    }
    return QString();
}

// Does the slow work before recording starts: keys are hydrated by force and managed credentials
// are issued if needed. A direct key ends the search at once, even one that still waits in the
// keyring, which is opened when the first request needs it.
QCoro::Task<MeetingTranscriptionReadiness> GroqCloudProvider::prepareForMeetingTranscription(QString)
{
    using Readiness = MeetingTranscriptionReadiness;
    deps_.settings->hydrateApiKeysFromKeychainIfNeeded(true);
    deps_.managed->restoreCredentialsFromKeychainIfNeeded();
    const auto route = directRoute(true);
    route_ = route.ok() ? route.value() : std::nullopt;
    routeError_ = route.ok() ? QString() : route.error().localizedDescription();
    updateStatus();
    if (hasKey())
        co_return Readiness{Readiness::Kind::ready, Readiness::Route::directKey, {}};
    if (deps_.managed->isSignedIn()) {
        const bool managed = co_await ensureManagedCloudReady();
        updateStatus();
        if (managed)
            co_return Readiness{Readiness::Kind::ready, Readiness::Route::managedCloud, {}};
        // The user is signed in but has no credentials, so this is reported as a provider problem
        // with a retry action, not as signed out.
        co_return Readiness{Readiness::Kind::providerUnavailable, std::nullopt,
                            QStringLiteral("Managed cloud credentials could not be prepared. Log in again or add a Groq/BYOK key.")};
    }
    status_ = STTProviderStatus::unavailable(QStringLiteral("Managed cloud requires sign-in, or use BYOK key"));
    // Both routes are ruled out by now, so only the own-key choice decides: missingApiKey when it
    // is on, signedOut when it is off.
    co_return Readiness::resolve(false, false, deps_.settings->useOwnApiKey(), std::nullopt);
}

QCoro::Task<TranscriptionOutcome> GroqCloudProvider::transcribe(QByteArray audioData, TranscriptionProgress progress,
                                                                CancellationToken token)
{
    // Not a coroutine itself: it hands back the task of the full overload, with the stored config
    // passed by value. A setConfig during the request therefore does not reach it, and the empty
    // callback is skipped there.
    return transcribe(std::move(audioData), config_, std::move(progress), {}, std::move(token));
}

// Picks the path for one request. The order matters: refresh the route, prepare managed
// credentials, try the proxy, open the keyring, then send directly. Cancellation is checked again
// after waits, because the user may have given up in the meantime.
QCoro::Task<TranscriptionOutcome> GroqCloudProvider::transcribe(QByteArray audioData, STTProviderConfig requestConfig, TranscriptionProgress,
                                                                std::function<void()> managedRequestStarted, CancellationToken token)
{
    using R = TranscriptionOutcome;
    // Taken before any preparation, so the latency of a managed request includes the time spent on
    // getting credentials.
    const qint64 startedAt = QDateTime::currentMSecsSinceEpoch();
    if (token.isCancelled())
        co_return R(failure(SpeechError::cancelled()));
    // Read before the first suspension, so a change of engine in the settings while credentials
    // are prepared does not affect this request.
    const ManagedTranscriptionEngine engine = deps_.settings->managedTranscriptionEngine();
    const auto route = directRoute(false);
    route_ = route.ok() ? route.value() : std::nullopt;
    routeError_ = route.ok() ? QString() : route.error().localizedDescription();
    // In own-key mode an unusable key ends the request with its own message. Outside that mode the
    // error is only kept, and the managed cloud may still serve the request.
    if (!route.ok() && deps_.settings->useOwnApiKey())
        co_return R(failure(route.error()));
    if (!hasKey()) {
        co_await ensureManagedCloudReady();
        updateStatus();
    }
    // Here a signed-in user without own-key mode lacks managed credentials. They are asked for
    // even if a Groq key is saved, because the managed cloud comes first in this mode; if that
    // fails, the saved key is used below.
    if (!useProxy() && !deps_.settings->useOwnApiKey() && deps_.managed->isSignedIn()) {
        co_await ensureManagedCloudReady();
        if (token.isCancelled())
            co_return R(failure(SpeechError::cancelled()));
        updateStatus();
    }
    if (useProxy()) {
        if (token.isCancelled())
            co_return R(failure(SpeechError::cancelled()));
        // Called only on the managed path and only after the last cancellation check, just before
        // the request starts.
        if (managedRequestStarted)
            managedRequestStarted();
        co_return co_await managedRequest(std::move(audioData), requestConfig, engine, startedAt, token);
    }
    if (route_ && route_->keyWaitsForKeyring) {
        // The user asked for this transcription: now the keyring may ask them to unlock it.
        const UserOpening opening = co_await deps_.settings->openWaitingKeys();
        if (token.isCancelled())
            co_return R(failure(SpeechError::cancelled()));
        if (opening == UserOpening::open) {
            // The earlier route was built without the key, so it is computed again now that the
            // keyring is open. This can fail where the first pass did not, since the characters of
            // the key can be checked only now.
            const auto opened = directRoute(false);
            route_ = opened.ok() ? opened.value() : std::nullopt;
            routeError_ = opened.ok() ? QString() : opened.error().localizedDescription();
            if (!opened.ok())
                co_return R(failure(opened.error()));
        }
        // Also covers a keyring that opened while the needed key remained unread. Without this
        // stop, a request with an empty key would be sent.
        if (opening != UserOpening::open || (route_ && route_->keyWaitsForKeyring)) {
            groqLog(QStringLiteral("🔐"), QStringLiteral("The saved key stays in the keyring; this transcription cannot use it"),
                    LogLevel::Warning);
            co_return R(failure(SpeechError(ProviderError::providerNotReady(
                opening == UserOpening::waiting ? kKeyringStillWaitingMessage : kKeyringLeftLockedMessage))));
        }
    }
    // The route is passed by value: another call may replace route_ while this request is
    // suspended.
    if (route_)
        co_return co_await directRequest(std::move(audioData), requestConfig, *route_, token);
    co_return R(failure(SpeechError(ProviderError::providerNotReady(
        deps_.managed->isSignedIn() ? QStringLiteral("Managed cloud credentials unavailable. Please wait a moment and try again.")
                                    : QStringLiteral("API key not configured")))));
}

// Builds a multipart/form-data body. Each part is a line of two dashes and the boundary, its
// headers, an empty line, the value and a line break. The boundary must be the one named in the
// Content-Type header, and must not occur in the audio.
QByteArray GroqCloudProvider::multipartBody(const QByteArray& boundary, const QByteArray& audioData, const QString& model,
                                            const STTProviderConfig& config)
{
    QByteArray body;
    auto field = [&](const QByteArray& name, const QByteArray& value) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    // Room for the audio plus 2048 bytes of framing and fields avoids copying the audio again as
    // the body grows. It is not a limit: a long prompt simply makes the array grow.
    body.reserve(audioData.size() + 2048);
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"audio.wav\"\r\n"
                              "Content-Type: audio/wav\r\n\r\n";
    body += audioData;
    body += "\r\n";
    field("model", model.toUtf8());
    // Word timings come only with the verbose format, so the format and the granularity field
    // depend on the same flag and have to change together.
    field("response_format", config.enableTimestamps ? "verbose_json" : "json");
    if (config.enableTimestamps)
        field("timestamp_granularities[]", "word");
    const QString prompt = CloudTranscriptionInstructions::naturalDictationPrompt(config.language, config.vocabularyHints);
    if (!prompt.isEmpty())
        field("prompt", prompt.toUtf8());
    // Two dashes after the boundary as well mark the end of the whole body; without them a server
    // may treat it as cut off.
    body += "--" + boundary + "--\r\n";
    return body;
}

// Sends one request and turns the reply into a result. Failures are sorted in a fixed order:
// cancelled, no HTTP answer, a status other than 200, then a body that cannot be read.
QCoro::Task<TranscriptionOutcome> GroqCloudProvider::directRequest(QByteArray audioData, STTProviderConfig config, CloudDirectRoute route,
                                                                   CancellationToken token)
{
    using R = TranscriptionOutcome;
    // Started here, so unlike the managed path the latency leaves out keyring and credential work.
    // It is also monotonic, so a clock change does not distort it.
    QElapsedTimer timer;
    timer.start();
    // Kept for the whole request: the settings may change during the wait, and the result must
    // name the model that was really sent.
    const QString sentModel = model();
    // A fresh UUID for each request makes a clash with bytes of the audio practically impossible.
    const QByteArray boundary = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    QNetworkRequest request(route.endpoint);
    request.setRawHeader("Authorization", "Bearer " + route.apiKey.toUtf8());
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    // In milliseconds, 60000 by default. Qt aborts the transfer when no data moves for that long,
    // so a large upload that keeps moving may take longer in total.
    request.setTransferTimeout(static_cast<int>(deps_.requestTimeout.count()));
    // Keeps the reply, which holds the transcript, out of a network cache.
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (deps_.sslConfiguration)
        request.setSslConfiguration(*deps_.sslConfiguration);
    if (token.isCancelled())
        co_return R(failure(SpeechError::cancelled()));
    QNetworkReply* reply = deps_.network->post(request, multipartBody(boundary, audioData, sentModel, config));
    // Queued, so the abort runs later from the event loop of the reply and not inside the cancel
    // call, where it would emit finished at once.
    const quint64 cancelId = token.onCancel([reply] { QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection); });
    // A reply that is already finished will not emit the signal again, and waiting for it would
    // suspend this request for good.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    // The callback holds a bare pointer to the reply, so it is removed before the reply is handed
    // over for deletion.
    token.removeOnCancel(cancelId);
    // Deletion happens only when control returns to the event loop, so the reads below are still
    // valid. A co_await added after this line would break that.
    reply->deleteLater();
    // Checked before any error of the reply, so that the user's own abort is reported as cancelled
    // and not as a network failure.
    if (token.isCancelled())
        co_return R(failure(SpeechError::cancelled()));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray body = reply->readAll();
    // The log names the host only: the address and the reply may carry the key or the transcript.
    LogLine(kGroqProviderTag, QStringLiteral("🔍"))
        .text(QStringLiteral("direct transcription reply"))
        .kv(QStringLiteral("host"), route.endpoint.host())
        .kv(QStringLiteral("status"), status.isValid() ? status.toInt() : 0);
    // No status means that no HTTP answer came. A cancel by the user has already returned above,
    // so OperationCanceledError here means another abort, such as the transfer timeout.
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            co_return R(failure(SpeechError::network(QStringLiteral("The transcription service could not be reached (network error %1).")
                                                         .arg(int(reply->error())),
                                                     reply->error() == QNetworkReply::OperationCanceledError)));
        co_return R(failure(SpeechError(ProviderError::transcriptionFailed(QStringLiteral("Invalid response")))));
    }
    if (status.toInt() != 200) {
        const QString text = QString::fromUtf8(body);
        // Decoding replaces invalid bytes, so encoding the text again gives the same bytes only if
        // the body was valid. Otherwise a general text stands in for unreadable characters.
        const bool validUtf8 = text.toUtf8() == body;
        co_return R(failure(SpeechError(ProviderError::transcriptionFailed(QStringLiteral("API error: ")
                                                                           + (validUtf8 ? text : QStringLiteral("Unknown error"))))));
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    const QJsonObject object = document.object();
    // The text field must be a string but may be empty: silence can give an empty transcript,
    // which is a success.
    if (parseError.error != QJsonParseError::NoError || !document.isObject() || !object.value(QStringLiteral("text")).isString())
        co_return R(failure(SpeechError::other(QStringLiteral("DecodingError"), QStringLiteral("The transcription reply could not be read."))));
    STTTranscriptionResult result;
    result.text = object.value(QStringLiteral("text")).toString().trimmed();
    // Only a language the caller asked for is reported; with "auto" the field keeps its default,
    // as the reply is not searched for one.
    if (config.language != QStringLiteral("auto"))
        result.language = config.language;
    result.latencyMs = int(timer.elapsed());
    const QJsonValue words = object.value(QStringLiteral("words"));
    if (words.isArray()) {
        QList<TranscriptionWordTiming> timings;
        // One entry without a word, a start or an end fails the whole reply, so a result does not
        // carry timings with gaps. The confidence is optional. isDouble accepts whole JSON numbers
        // too, so a start of 3 is fine.
        for (const QJsonValue& value : words.toArray()) {
            const QJsonObject word = value.toObject();
            if (!word.value(QStringLiteral("word")).isString() || !word.value(QStringLiteral("start")).isDouble()
                || !word.value(QStringLiteral("end")).isDouble())
                co_return R(failure(SpeechError::other(QStringLiteral("DecodingError"), QStringLiteral("A word timing could not be read."))));
            TranscriptionWordTiming timing{word.value(QStringLiteral("word")).toString(), word.value(QStringLiteral("start")).toDouble(),
                                           word.value(QStringLiteral("end")).toDouble()};
            if (word.value(QStringLiteral("confidence")).isDouble())
                timing.confidence = word.value(QStringLiteral("confidence")).toDouble();
            timings.append(timing);
        }
        result.wordTimings = timings;
    }
    result.providerInfo = ProviderInfo{id(), sentModel, QStringLiteral("1.0.0"), QStringLiteral("Cloud (Direct)"), false};
    result.latencyDiagnostics = TranscriptionLatencyDiagnostics::cloudDirect();
    co_return result;
}

// Lets the managed backend do the transcription and adds language, latency and provider details.
// The token is not handed on: a cancel during the call takes effect once the reply is there, and
// the text is then dropped.
QCoro::Task<TranscriptionOutcome> GroqCloudProvider::managedRequest(QByteArray audioData, STTProviderConfig config,
                                                                    ManagedTranscriptionEngine engine, qint64 startedAtMs,
                                                                    CancellationToken token)
{
    using R = TranscriptionOutcome;
    // The second engine goes along with the request, so a reply may come from either of the two.
    const ManagedTranscriptionEngine fallbackEngine = ManagedTranscription::alternate(engine);
    const QString engineModel = ManagedTranscription::defaultModel(engine);
    Result<ProxyTranscriptionResult, SpeechError> reply = co_await deps_.managed->transcribe(
        std::move(audioData), engine, fallbackEngine, engineModel, config.language, config.vocabularyHints);
    if (!reply.ok())
        co_return R(failure(reply.error()));
    if (token.isCancelled())
        co_return R(failure(SpeechError::cancelled()));
    const ProxyTranscriptionResult& proxy = reply.value();
    LogLine line(kGroqProviderTag, QStringLiteral("📊"));
    line.text(QStringLiteral("managed cloud latency:")).kv(QStringLiteral("rtt"), QStringLiteral("%1ms").arg(proxy.endToEndRttMs));
    if (!proxy.processingMs) {
        line.kv(QStringLiteral("groq_processing"), QStringLiteral("unknown"));
    } else {
        // The measured overhead is preferred; otherwise it is the round trip less the processing
        // time, and not below zero. 900 ms and 650 ms give 250 ms, while 600 ms and 650 ms give 0
        // instead of -50.
        const int overhead = proxy.edgePostOverheadMs.value_or(std::max(0, proxy.endToEndRttMs - *proxy.processingMs));
        line.kv(QStringLiteral("groq_processing"), QStringLiteral("%1ms").arg(*proxy.processingMs))
            .kv(QStringLiteral("edge_post_overhead"), QStringLiteral("%1ms").arg(overhead));
    }
    STTTranscriptionResult result;
    result.text = proxy.text.trimmed();
    if (config.language != QStringLiteral("auto"))
        result.language = config.language;
    else if (proxy.detectedLanguages.size() == 1)
        result.language = proxy.detectedLanguages.first();
    result.latencyMs = int(QDateTime::currentMSecsSinceEpoch() - startedAtMs);
    result.wordTimings = proxy.wordTimings;
    // What the reply names comes first, because the fallback engine may have done the work. The
    // requested engine and its default model fill in only where the reply is silent.
    result.providerInfo = ProviderInfo{proxy.provider.value_or(ManagedTranscription::rawValue(engine)),
                                       proxy.model.value_or(ManagedTranscription::defaultModel(engine)), QStringLiteral("1.0.0"),
                                       QStringLiteral("Cloud (Proxy)"), false};
    result.latencyDiagnostics = cloudProxyLatencyDiagnostics(proxy);
    co_return result;
}

}  // namespace ploxen

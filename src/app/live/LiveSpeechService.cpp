#include "app/live/LiveSpeechService.h"

#include "app/AppDelegate.h"
#include "platform/Async.h"
#include "platform/Log.h"
#include "platform/Regex.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsStore.h"
#include "speech/LiveSpeechSettingsTargets.h"
#include "speech/TranscriptionManager.h"
#include "speech/WakeWordManager.h"
#include "text/CodeSwitchingDetector.h"
#include "text/PunctuationRecognizer.h"
#include "text/TextTools.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace ploxen {

namespace {

// Recognizes the words said after a spotted wake phrase with the registry's selected provider.
QCoro::Task<void> recognizeWakeFollowUp(QPointer<ProviderManager> registry, QByteArray wav,
                                        std::function<void(const std::optional<QString>&)> done)
{
    if (!registry) {
        done(std::nullopt);
        co_return;
    }
    // As a dictation does, the words wait for the provider to be ready.
    const auto ready = co_await registry->ensureEffectiveProviderReady({});
    if (!registry) {
        done(std::nullopt);
        co_return;
    }
    if (!ready.ok()) {
        LogLine(QStringLiteral("[WakeWord]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Words after the wake phrase not recognized"))
            .kv(QStringLiteral("error"), ready.error().typeName());
        done(std::nullopt);
        co_return;
    }
    TranscriptionOutcome outcome =
        co_await registry->transcribe(std::move(wav), std::nullopt, std::nullopt, std::nullopt, {}, {}, CancellationToken{});
    if (outcome.ok()) {
        done(outcome.value().text);
        co_return;
    }
    LogLine(QStringLiteral("[WakeWord]"), QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Words after the wake phrase not recognized"))
        .kv(QStringLiteral("error"), outcome.error().typeName());
    done(std::nullopt);
}

// A dictated transcript in the transcription language the user set: German and automatic
// recognition keep their English words first, then spoken punctuation and layout commands become
// what they name. Paragraph commands stay words here: the final normalisation renders them, with
// the next paragraph's capital and the last one's full stop. A dictation of nothing but such
// commands ("new line") is left as said: it asks for the break itself, which the dictation's own
// road types.
QString finishedDictatedTranscript(const QString& text, const QString& language)
{
    static const Regex paragraphCommand(QString::fromUtf16(
        uR"((?i)(?<![\p{L}])(?:(?:neuer|neuen|nächster|naechster|new|next)\s+(?:absatz|paragraph|paragraf)|paragraph\s+break)(?![\p{L}]))"));
    // Each paragraph command stands aside as one private-use character while the marks are read.
    constexpr char16_t kSetAside = 0xE200;
    QString out = text;
    if (language == QStringLiteral("de") || language == QStringLiteral("auto"))
        out = CodeSwitchingDetector::preserveCodeSwitching(out, language);
    QStringList setAside;
    out = TextTools::replaceEachMatch(paragraphCommand, out, [&setAside](const RegexMatch& match) -> std::optional<QString> {
        if (setAside.size() >= 64)
            return std::nullopt;
        setAside << match.captured(0);
        return QString(QChar(char16_t(kSetAside + setAside.size() - 1)));
    });
    out = PunctuationRecognizer::replacePunctuation(out, language);
    QString restored;
    for (const QChar c : out) {
        const qsizetype index = c.unicode() - kSetAside;
        restored += index >= 0 && index < setAside.size() ? setAside[index] : QString(c);
    }
    return std::any_of(restored.begin(), restored.end(), [](QChar c) { return c.isLetterOrNumber(); }) ? restored : text;
}

}  // namespace

LiveSpeechService::LiveSpeechService(SystemAudioInputMonitor& microphoneNames, SettingsStore& settings, AccountDataScope& accountScope,
                                     Scheduler& scheduler, QProcessEnvironment environment, Hooks hooks)
    : SpeechRecognitionService([this]() -> ProviderManager& { return stack().registry(); },
                               [this](const QString& text) { return finishedDictatedTranscript(text, settings_.language()); })
    , microphoneNames_(microphoneNames)
    , settings_(settings)
    , accountScope_(accountScope)
    , scheduler_(scheduler)
    , environment_(std::move(environment))
    , hooks_(std::move(hooks))
{
    // The settings store's handles reach the listener from now on.
    LiveSpeechSettingsTargets::registerWakeWordListener(this);
    // A listener waiting for a language it can hear tries the one chosen. Observers hear of a
    // change before the store holds it: the listener reads it from the main loop.
    languageObserver_ = settings_.language.observe([this](const QString&) {
        std::weak_ptr<int> alive = alive_;
        scheduler_.schedule(Duration::zero(), [this, alive] {
            if (!alive.expired() && wakeWord_)
                wakeWord_->languageChanged();
        });
    });
}

LiveSpeechService::~LiveSpeechService()
{
    settings_.language.removeObserver(languageObserver_);
    LiveSpeechSettingsTargets::registerWakeWordListener(nullptr);
    LiveSpeechSettingsTargets::registerTranscriptionManager(nullptr);
    if (wakeWord_)
        wakeWord_->stopListening();
    wakeWord_.reset();
}

SpeechRecognitionStack& LiveSpeechService::stack()
{
    if (!stack_)
        stack_ = std::make_unique<SpeechRecognitionStack>(settings_, accountScope_, scheduler_, environment_, &telemetry_);
    return *stack_;
}

TranscriptionManager& LiveSpeechService::transcriptionManager()
{
    if (transcriptionManager_)
        return *transcriptionManager_;
    TranscriptionManager::Operations ops;
    AccountDataScope* scope = &accountScope_;
    ops.currentLease = [scope] { return scope->current(); };
    ops.isCurrent = [scope](const AccountDataLease& lease) { return scope->isCurrent(lease); };
    ops.markActivity = hooks_.markActivity ? hooks_.markActivity : [] {};
    ops.selectedProviderName = [this] {
        const STTProviderType type = stack().registry().selectedProviderType();
        return STTProvider::persistedRawValue(type) + QStringLiteral(" (") + STTProvider::displayName(type) + QLatin1Char(')');
    };
    ops.selectedProviderIsLocal = [this] { return STTProvider::isLocal(stack().registry().selectedProviderType()); };
    ops.transcribe = [this](QByteArray audio, TranscriptionProgress progress, CancellationToken token) {
        return stack().registry().transcribe(std::move(audio), std::nullopt, std::nullopt, std::nullopt, {}, std::move(progress),
                                             std::move(token));
    };
    ops.preserveCodeSwitching = CodeSwitchingDetector::preserveCodeSwitching;
    ops.replacePunctuation = PunctuationRecognizer::replacePunctuation;
    LiveSpeechTelemetry* telemetry = &telemetry_;
    ops.logTranscription = [telemetry](const STTTranscriptionResult& result, int audioLengthMs) {
        telemetry->logTranscription(result, audioLengthMs);
    };
    // Speech's requests go out without a response cache: there is nothing to empty.
    transcriptionManager_ = std::make_unique<TranscriptionManager>(std::move(ops));
    // The mirrors start from the store; the store keeps them current from now on.
    transcriptionManager_->useOnDevice = settings_.useOnDevice();
    transcriptionManager_->useCloud = !settings_.localPrivacyModeEnabled() && settings_.useCloud();
    const QString key = settings_.groqApiKey();
    transcriptionManager_->groqApiKey = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
    transcriptionManager_->language = settings_.language();
    LiveSpeechSettingsTargets::registerTranscriptionManager(transcriptionManager_.get());
    return *transcriptionManager_;
}

void LiveSpeechService::clearTranscriptionCache()
{
    transcriptionManager().clearCache();
}

void LiveSpeechService::handleSignInChanged()
{
    // Before the registry exists there is no status to refresh: it reads the sign-in when made.
    if (stack_)
        startDetached(stack_->registry().refreshProviderStatus(STTProviderType::groqCloud),
                      QStringLiteral("ProviderManager.refreshProviderStatus"));
}

bool LiveSpeechService::setTranscriptionDelegate(AppDelegate* delegate)
{
    transcriptionManager().setDelegate(delegate);
    return true;
}

WakeWordManager* LiveSpeechService::wakeWordManager()
{
    if (wakeWord_ || !hooks_.input)
        return wakeWord_.get();
    WakeWordManager::Dependencies deps;
    deps.audioInput = hooks_.input.get();
    deps.recognizerFor = hooks_.recognizerFor;
    deps.scheduler = &scheduler_;
    SettingsStore* settings = &settings_;
    deps.settingsLanguage = [settings] { return settings->language(); };
    deps.systemLanguage = [] {
        const QString name = QLocale::system().name();
        return name.section(QLatin1Char('_'), 0, 0);
    };
    // The meeting's recorder is not the dictation's: the listener stays off while either has the
    // microphone, also when a configuration change or its own duty cycle would start it.
    deps.isCapturing = [this] { return (hooks_.isCapturing && hooks_.isCapturing()) || isMeetingRecording(); };
    deps.isProcessing = hooks_.isProcessing ? hooks_.isProcessing : [] { return false; };
    deps.transcribeFollowingSpeech = [this](const QByteArray& wav, std::function<void(const std::optional<QString>&)> done) {
        startDetached(recognizeWakeFollowUp(QPointer<ProviderManager>(&stack().registry()), wav, std::move(done)),
                      QStringLiteral("WakeWordManager.recognizeFollowUp"));
    };
    wakeWord_ = std::make_unique<WakeWordManager>(std::move(deps));
    wakeWord_->setDelegate(wakeDelegate_);
    wakeWord_->setListeningProblemHandler([this] {
        const std::optional<WakeWordListeningProblem>& problem = wakeWord_->listeningProblem();
        wakeWordProblem_ = problem ? problem->text : QString();
    });
    return wakeWord_.get();
}

void LiveSpeechService::setWakeWordDelegate(AppDelegate* delegate)
{
    wakeDelegate_ = delegate;
    if (wakeWord_)
        wakeWord_->setDelegate(delegate);
}

void LiveSpeechService::updateWakeWordListeningState(const QString& reason)
{
    wakeListening_.updateWakeWordListeningState(reason);
}

void LiveSpeechService::stopWakeWordListening()
{
    if (wakeWord_)
        wakeWord_->stopListening();
}

bool LiveSpeechService::wakeWordEnabled() const
{
    return settings_.wakeWordEnabled();
}

WakeWordConfig LiveSpeechService::wakeWordConfiguration() const
{
    return settings_.wakeWordConfiguration();
}

bool LiveSpeechService::isRecording() const
{
    return hooks_.isRecording && hooks_.isRecording();
}

bool LiveSpeechService::isMeetingRecording() const
{
    return hooks_.meetingRecords && hooks_.meetingRecords();
}

bool LiveSpeechService::isHotkeyProcessing() const
{
    return hooks_.isProcessing && hooks_.isProcessing();
}

void LiveSpeechService::updateConfiguration(const WakeWordConfig& config)
{
    // Nothing is opened for a listener that is off: the recognizer and the capture start only
    // once the user enables a wake phrase.
    if (!config.enabled && !wakeWord_)
        return;
    if (WakeWordManager* manager = wakeWordManager())
        manager->updateConfiguration(config);
    else if (config.enabled)
        LogLine(QStringLiteral("[WakeWord]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Wake word listening unavailable: no microphone capture for it in this process"));
}

void LiveSpeechService::startListening()
{
    if (wakeWord_)
        wakeWord_->startListening();
}

void LiveSpeechService::stopListening()
{
    if (wakeWord_)
        wakeWord_->stopListening();
}

}  // namespace ploxen

#include "speech/WakeWordManager.h"

#include "platform/AudioInput.h"
#include "platform/Log.h"
#include "speech/WakePhraseMatching.h"

#include <cmath>

namespace ploxen {

namespace {

const QString kWakeWordTag = QStringLiteral("[WakeWord]");

qint64 wakeNanoseconds(SteadyTime time)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

}  // namespace

QString wakeWordErrorDescription(WakeWordManagerError error, const QString& message)
{
    switch (error) {
    case WakeWordManagerError::audioEngineStartFailed: return QStringLiteral("Wake word audio engine failed to start: ") + message;
    case WakeWordManagerError::microphonePermissionMissing: return QStringLiteral("Microphone permission is required for wake word listening.");
    case WakeWordManagerError::speechPermissionMissing: return QStringLiteral("Speech recognition permission is required for wake word listening.");
    case WakeWordManagerError::recognizerUnavailable: return QStringLiteral("Speech recognizer is currently unavailable.");
    case WakeWordManagerError::onDeviceRecognitionUnavailable:
        return QStringLiteral("On-device speech recognition is unavailable for the current locale.");
    case WakeWordManagerError::recognitionFailed: return message;
    }
    return message;
}

WakeWordManager::WakeWordManager(Dependencies dependencies) : deps_(std::move(dependencies)) {}

WakeWordManager::~WakeWordManager()
{
    *alive_ = false;
    teardownPipeline();
}

QString WakeWordManager::canonicalLocaleIdentifier(const QString& language)
{
    const QString trimmed = language.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("en-US");
    if (trimmed.contains(QLatin1Char('-')))
        return trimmed;
    static const QHash<QString, QString> table{{QStringLiteral("en"), QStringLiteral("en-US")}, {QStringLiteral("de"), QStringLiteral("de-DE")},
                                               {QStringLiteral("fr"), QStringLiteral("fr-FR")}, {QStringLiteral("es"), QStringLiteral("es-ES")},
                                               {QStringLiteral("it"), QStringLiteral("it-IT")}, {QStringLiteral("pt"), QStringLiteral("pt-PT")}};
    const auto found = table.constFind(trimmed.toLower());
    if (found != table.constEnd())
        return *found;
    return trimmed + QLatin1Char('-') + trimmed.toUpper();
}

void WakeWordManager::updateConfiguration(const WakeWordConfig& config)
{
    config_ = config.clamped();
    if (config_.enabled)
        startListening();
    else
        stopListening();
}

void WakeWordManager::startListening()
{
    if (!config_.enabled || running_ || deps_.isCapturing() || deps_.isProcessing())
        return;
    if (deps_.audioInput->authorizationStatus() != MicrophoneAuthorizationStatus::authorized) {
        emitError(WakeWordManagerError::microphonePermissionMissing);
        stopListening();
        return;
    }
    // Recognition never leaves the device and needs no separate permission here.
    startRecognitionPipeline();
}

void WakeWordManager::startRecognitionPipeline()
{
    // The dictation language decides; "auto" asks the system's language. A language without an
    // on-device model is reported, not silently replaced by English.
    QString language = deps_.settingsLanguage().trimmed();
    if (language.isEmpty() || language.compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0)
        language = deps_.systemLanguage ? deps_.systemLanguage().trimmed() : QString();
    recognizer_ = deps_.recognizerFor(canonicalLocaleIdentifier(language));
    if (!recognizer_) {
        emitError(WakeWordManagerError::onDeviceRecognitionUnavailable);
        stopListening();
        return;
    }
    if (!recognizer_->isAvailable()) {
        emitError(WakeWordManagerError::recognizerUnavailable);
        stopListening();
        return;
    }
    if (!recognizer_->supportsOnDeviceRecognition()) {
        emitError(WakeWordManagerError::onDeviceRecognitionUnavailable);
        stopListening();
        return;
    }
    lastNormalizedTranscript_.clear();
    QStringList phrases;
    for (const QString& phrase : config_.phrases) {
        const QString normalized = WakePhraseMatching::normalizeForMatching(phrase);
        if (!normalized.isEmpty() && !phrases.contains(normalized))
            phrases.append(normalized);
    }
    std::weak_ptr<bool> alive = alive_;
    recognizer_->startTask(phrases, config_.sensitivity,
                           [this, alive](const std::optional<StreamingRecognitionResult>& result, const std::optional<QString>& error) {
                               if (!alive.expired())
                                   handleRecognitionResult(result, error);
                           });
    const auto device = deps_.audioInput->defaultDevice();
    StreamingSpeechRecognizer* recognizer = recognizer_.get();
    auto voice = lastVoiceActivity_;
    const auto started = device ? deps_.audioInput->start(*device, [recognizer, voice](const AudioInputBlock& block) {
        if (block.hasChannelData()) {
            double sum = 0;
            const float* samples = block.channel(0);
            for (int i = 0; i < block.frameCount; ++i)
                sum += double(samples[i]) * samples[i];
            if (std::sqrt(sum / block.frameCount) >= kVoiceActivityThreshold)
                voice->store(wakeNanoseconds(block.timestamp));
        }
        recognizer->append(block);
    })
                                : Result<void, AudioInputError>(failure(AudioInputError{AudioInputError::Kind::noDevice, QStringLiteral("no microphone")}));
    if (!started.ok()) {
        emitError(WakeWordManagerError::audioEngineStartFailed, started.error().description);
        stopListening();
        return;
    }
    running_ = true;
    state_ = WakeWordManagerState::listening();
    LogLine(kWakeWordTag, QStringLiteral("🗣️")).text(QStringLiteral("Listening started"));
    scheduleDutyCyclePause(kDutyCycleListenSeconds);
}

void WakeWordManager::handleRecognitionResult(const std::optional<StreamingRecognitionResult>& result,
                                              const std::optional<QString>& error)
{
    if (error) {
        emitError(WakeWordManagerError::recognitionFailed, *error);
        stopListening();
        return;
    }
    if (!result)
        return;
    const QString normalized = WakePhraseMatching::normalizeForMatching(result->text);
    if (normalized.isEmpty() || normalized == lastNormalizedTranscript_)
        return;
    lastNormalizedTranscript_ = normalized;
    LogLine(kWakeWordTag, QStringLiteral("🗣️")).text(QStringLiteral("Heard")).kv(QStringLiteral("chars"), int(normalized.size()));
    const SteadyTime now = deps_.scheduler->clock().now();
    if (now < cooldownUntil_)
        return;
    const auto match = WakePhraseMatching::matchWakePhrase(normalized, config_.phrases, config_.sensitivity);
    if (!match)
        return;
    cooldownUntil_ = now + secondsToDuration(kCooldownSeconds);
    state_ = WakeWordManagerState::cooldown(cooldownUntil_);
    const float segment = result->segmentConfidences.isEmpty() ? match->confidence : std::min(result->segmentConfidences.last(), 1.0f);
    const float confidence = std::max(segment, match->confidence);
    const std::optional<QString> trailing = WakePhraseMatching::extractTrailingText(result->text, match->phrase);
    if (delegate_)
        delegate_->wakeWordDetected(match->phrase, confidence, trailing);
    std::weak_ptr<bool> alive = alive_;
    deps_.scheduler->schedule(secondsToDuration(kCooldownSeconds), [this, alive] {
        if (!alive.expired() && running_)
            state_ = WakeWordManagerState::listening();
    });
}

void WakeWordManager::scheduleDutyCyclePause(double afterSeconds)
{
    dutyCycle_.cancel();
    std::weak_ptr<bool> alive = alive_;
    dutyCycle_ = deps_.scheduler->schedule(secondsToDuration(std::max(afterSeconds, 0.2)), [this, alive] {
        if (alive.expired() || !config_.enabled)
            return;
        const qint64 heard = lastVoiceActivity_->load();
        const qint64 now = wakeNanoseconds(deps_.scheduler->clock().now());
        if (heard != std::numeric_limits<qint64>::min() && now - heard < 700'000'000)
            scheduleDutyCyclePause(kVoiceHoldExtensionSeconds);
        else
            pausePipelineForDutyCycle();
    });
}

void WakeWordManager::pausePipelineForDutyCycle()
{
    if (!running_)
        return;
    teardownPipeline();
    state_ = WakeWordManagerState::idle();
    std::weak_ptr<bool> alive = alive_;
    dutyCycle_ = deps_.scheduler->schedule(secondsToDuration(kDutyCycleSleepSeconds), [this, alive] {
        if (!alive.expired() && config_.enabled && !deps_.isCapturing() && !deps_.isProcessing())
            startListening();
    });
}

void WakeWordManager::teardownPipeline()
{
    dutyCycle_.cancel();
    if (running_)
        deps_.audioInput->stop();
    if (recognizer_) {
        recognizer_->cancelTask();
        recognizer_.reset();
    }
    running_ = false;
}

void WakeWordManager::stopListening()
{
    teardownPipeline();
    state_ = WakeWordManagerState::idle();
    lastNormalizedTranscript_.clear();
    lastVoiceActivity_->store(std::numeric_limits<qint64>::min());
}

void WakeWordManager::emitError(WakeWordManagerError error, const QString& message)
{
    const QString description = wakeWordErrorDescription(error, message);
    LogLine(kWakeWordTag, QStringLiteral("❌"), LogLevel::Warning).text(description);
    if (delegate_)
        delegate_->wakeWordError(error, description);
}

}  // namespace ploxen

#pragma once

// What speech recognition reads of the user's settings and does to them. The live form reads the
// settings store; tests give their own values.

#include "platform/SecretStore.h"
#include "records/DictationVocabularyResolutionContext.h"
#include "records/STTProviderType.h"

#include <QString>
#include <QStringList>

#include <qcoro6/qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ploxen {

class SpeechSettings {
public:
    virtual ~SpeechSettings() = default;

    virtual QString language() const = 0;
    virtual bool localPrivacyModeEnabled() const = 0;
    virtual STTProviderType selectedProvider() const = 0;
    virtual bool temporaryCloudTranscriptionFallback() const = 0;
    // Clears the temporary cloud route and moves the selection back to the on-device provider.
    virtual void resolveTemporaryCloudTranscriptionFallbackToLocal() = 0;
    virtual bool liveStreamingEnabled() const = 0;
    virtual QStringList effectivePersonalDictionary(const std::optional<DictationVocabularyResolutionContext>& context) const = 0;
    // Own-key mode and the saved keys (loaded from the keychain when `force` or first asked).
    virtual bool useOwnApiKey() const = 0;
    virtual void hydrateApiKeysFromKeychainIfNeeded(bool force) = 0;
    virtual QString byokProvider() const = 0;
    virtual QString byokPreset() const = 0;
    virtual QString byokBaseURL() const = 0;
    virtual QString byokTranscriptionModel() const = 0;
    virtual QString byokApiKey() const = 0;
    virtual QString groqApiKey() const = 0;
    virtual QString openaiApiKey() const = 0;
    // Whether the saved key sits unread in a keyring only the user can open (its value above is
    // blank meanwhile): it counts as saved, and `openWaitingKeys` reads it.
    enum class SavedKey { byok, openai, groq };
    virtual bool keyWaitsForKeyring(SavedKey key) const = 0;
    // A request needs the keys that wait in the keyring: its window comes (once per launch), the
    // user's answer is awaited, and the keys are read once it opened. At once `open` when none waits.
    virtual QCoro::Task<UserOpening> openWaitingKeys() = 0;
    virtual ManagedTranscriptionEngine managedTranscriptionEngine() const = 0;
    virtual bool wakeWordEnabled() const = 0;
    virtual bool enableWorkTimer() const = 0;

    // Reads and changes `store`.
    static std::unique_ptr<SpeechSettings> over(class SettingsStore& store);
};

// The counters and latency notes the diagnostics keep of speech requests. The default body of each
// does nothing; the diagnostics subsystem fills them in.
struct SonvaleTranscriptionRequestSnapshot;
struct SonvaleASRMetrics;
struct STTTranscriptionResult;

class SpeechTelemetry {
public:
    virtual ~SpeechTelemetry() = default;
    virtual void bump(const QString& /*name*/, const QString& /*reason*/) {}
    virtual void noteLocalASRRequestStarted(const SonvaleTranscriptionRequestSnapshot& /*request*/) {}
    virtual void noteLocalASRRequestCompleted(const SonvaleASRMetrics& /*metrics*/) {}
    virtual void noteLocalASRRequestFailed(const SonvaleTranscriptionRequestSnapshot& /*request*/, const QString& /*errorType*/,
                                           const std::optional<SonvaleASRMetrics>& /*metrics*/) {}
    virtual void logTranscription(const STTTranscriptionResult& /*result*/, std::optional<int> /*audioLengthMs*/) {}
};

}  // namespace ploxen

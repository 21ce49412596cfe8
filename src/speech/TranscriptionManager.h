#pragma once

// The legacy transcription entry beside the provider registry: account check, a quick silence
// check, the registry's transcription, code-switching and spoken-punctuation rewrites, the
// transcription log, and reports to its delegate. The dictation cycle does not use it. Outcomes of
// an account that is no longer current, or of a cancelled call, are dropped silently.

#include "platform/CancellationToken.h"
#include "settings/AccountDataScope.h"
#include "speech/PloxenTranscriptionResult.h"
#include "speech/TranscriptionManagerDelegate.h"
#include "speech/ProviderError.h"
#include "speech/SpeechToTextProvider.h"

#include <QByteArray>

#include <functional>
#include <optional>

namespace ploxen {


class TranscriptionManager {
public:
    struct Operations {
        std::function<AccountDataLease()> currentLease;
        std::function<bool(const AccountDataLease&)> isCurrent;
        std::function<void()> markActivity;
        std::function<QString()> selectedProviderName;  // "<raw value> (<display name>)" for the log
        std::function<bool()> selectedProviderIsLocal;
        std::function<QCoro::Task<TranscriptionOutcome>(QByteArray, TranscriptionProgress, CancellationToken)> transcribe;
        std::function<QString(const QString&, const QString& primaryLanguage)> preserveCodeSwitching;
        std::function<QString(const QString&, const QString& language)> replacePunctuation;
        std::function<void(const STTTranscriptionResult&, int audioLengthMs)> logTranscription;
        std::function<void(const QString& provider, const SpeechError&, int audioLengthMs)> logError;
        // Empties the response cache of the manager's network access, where it keeps one.
        std::function<void()> clearResponseCache;
    };

    explicit TranscriptionManager(Operations operations) : ops_(std::move(operations)) {}

    void setDelegate(TranscriptionManagerDelegate* delegate) { delegate_ = delegate; }
    // Mirrors of the settings; only the language is read.
    bool useOnDevice = true;
    bool useCloud = false;
    std::optional<QString> groqApiKey;
    QString language = QStringLiteral("auto");

    // Memory relief and the settings' clear-all-caches: no cached response survives it.
    void clearCache();

    QCoro::Task<void> transcribe(QByteArray audioData, std::optional<AccountDataLease> owner, CancellationToken token = {});

    // Root mean square of up to 2000 samples after the 44-byte header, when the data holds more
    // than 2000 of them. The whole recording is examined in windows of 2000 samples: speech that
    // starts late is still speech.
    static bool looksSilent(const QByteArray& wav, double* rms = nullptr);

private:
    Operations ops_;
    TranscriptionManagerDelegate* delegate_ = nullptr;
};

}  // namespace ploxen

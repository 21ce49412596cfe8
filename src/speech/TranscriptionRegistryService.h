#pragma once

// What the dictation cycle asks of the speech-provider registry: how ready the recognizer a
// dictation would use is now, making it ready, and transcribing one recording. Without a
// registry the effective provider is unavailable, readiness fails as "not ready" and a
// transcription fails as "no provider selected"; the log says once that recognition is absent.
//
// Callbacks may be called on any thread; the caller brings them to its own.

#include "platform/CancellationToken.h"
#include "platform/Result.h"
#include "records/DictationVocabularyResolutionContext.h"
#include "speech/ProviderError.h"
#include "speech/STTTranscriptionResult.h"
#include "speech/TranscriptionSnapshots.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ploxen {

class TranscriptionRegistryService {
public:
    // Reported while one transcription runs: just before the audio goes to the managed cloud
    // route, and when a cached on-device attempt follows a cloud failure.
    enum class RouteEvent { managedCloudStarted, cachedLocalFallbackStarted };

    using ReadinessProgress = std::function<void(double fraction, const QString& message)>;
    using RouteEventHandler = std::function<void(RouteEvent)>;
    using PartialTranscriptHandler = std::function<void(const QString& partialText, float progress)>;

    struct Request {
        QByteArray audioData;  // 16 kHz mono 16-bit WAV
        std::optional<QUuid> cycleID;
        std::optional<double> recordingDurationSeconds;
        std::optional<DictationVocabularyResolutionContext> vocabularyContext;
        // The words are typed as dictated text: spoken punctuation and layout commands in them
        // become the marks and breaks they name. A command recording's words are read as said.
        bool dictatedText = false;
    };

    virtual ~TranscriptionRegistryService() = default;

    // True while a transcription runs; a second one is refused meanwhile.
    virtual bool isTranscriptionInProgress() const { return false; }
    // The provider a dictation would use now, at once.
    virtual EffectiveSTTProviderSnapshot effectiveProviderSnapshot() const;
    // Prepares the effective provider and answers its fresh snapshot, whose status the caller
    // tests again.
    virtual QCoro::Task<Result<EffectiveSTTProviderSnapshot, SpeechError>> ensureEffectiveProviderReady(
        ReadinessProgress progress, CancellationToken token);
    virtual QCoro::Task<Result<STTTranscriptionResult, SpeechError>> transcribe(Request request, RouteEventHandler routeEvent,
                                                                             PartialTranscriptHandler progress,
                                                                             CancellationToken token);
};

}  // namespace ploxen

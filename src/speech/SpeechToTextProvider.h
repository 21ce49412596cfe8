#pragma once

// The interface every speech-to-text recognizer implements (the provider protocol). Providers live on the main thread;
// their asynchronous operations resume there. Failures come back as values.

#include "platform/CancellationToken.h"
#include "platform/Result.h"
#include "speech/ProviderError.h"
#include "speech/STTProviderConfig.h"
#include "speech/STTProviderStatus.h"
#include "speech/STTTranscriptionResult.h"

#include <QByteArray>
#include <QStringList>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>

namespace ploxen {

using SpeechOutcome = Result<void, SpeechError>;
using TranscriptionOutcome = Result<STTTranscriptionResult, SpeechError>;
// A partial transcript and a progress fraction, always on the main thread.
using TranscriptionProgress = std::function<void(const QString& partialText, float progress)>;

class SpeechToTextProvider {
public:
    virtual ~SpeechToTextProvider() = default;

    virtual QString id() const = 0;
    virtual QString displayName() const = 0;
    virtual QString description() const = 0;
    virtual STTProviderStatus status() const = 0;
    virtual bool isLocal() const = 0;
    virtual QStringList supportedLanguages() const = 0;
    virtual STTProviderConfig config() const = 0;
    virtual void setConfig(const STTProviderConfig& config) = 0;

    virtual QCoro::Task<SpeechOutcome> initialize() = 0;
    virtual void unload() = 0;
    // `audioData`: a 16 kHz mono 16-bit PCM WAV image.
    virtual QCoro::Task<TranscriptionOutcome> transcribe(QByteArray audioData, TranscriptionProgress progress,
                                                         CancellationToken token) = 0;
    virtual bool needsDownload() const = 0;
    virtual QCoro::Task<SpeechOutcome> downloadModel(std::function<void(double)> progress) = 0;
    virtual qint64 modelSizeBytes() const { return 0; }
};

}  // namespace ploxen

#pragma once

// The on-device provider: Parakeet TDT 0.6B v3 run by the on-device speech engine (the sherpa-onnx
// recognizer in the inference worker). It prepares itself (model files from the model cache, the
// model set, the resident batch recognizer), frees its models, decodes requests in one batch call
// or by replaying the recording as a stream, biases decoding toward the user's vocabulary where
// the engine accepts it, and describes every request with a snapshot and metrics. Main thread.

#include "speech/OnDeviceSpeechEngine.h"
#include "speech/SpeechToTextProvider.h"
#include "speech/SonvaleMetrics.h"
#include "speech/TransducerTokenTable.h"

#include <QElapsedTimer>
#include <QPointer>

#include <memory>
#include <optional>

namespace ploxen {

class SonvaleModelCache;

// One request's stage timings, shared by its stages so that a failed stage leaves its time behind.
struct SonvaleASRStageRecorder {
    int tempWAVMs = 0;
    int vocabularySetupMs = 0;
    std::optional<int> managerSetupMs;
    std::optional<int> decodeMs;
    std::optional<int> feedMs;
    std::optional<int> finishMs;
    std::optional<int> inputBufferCount;
    std::optional<int> streamingWindowCount;

    static void add(std::optional<int>& field, int milliseconds) { field = field.value_or(0) + milliseconds; }
};

class SonvaleParakeetProvider final : public SpeechToTextProvider {
public:
    // (fraction, "<stage raw value>:<text>")
    using InitializeProgress = std::function<void(double fraction, const QString& message)>;
    using FailureMetricsCallback = std::function<void(const SonvaleASRMetrics& metrics, const QString& reason)>;

    struct Dependencies {
        OnDeviceSpeechEngine* engine = nullptr;
        SonvaleModelCache* modelCache = nullptr;
        // The "enableLiveStreamingDictation" setting.
        std::function<bool()> liveStreamingEnabled = [] { return false; };
        // Seconds since boot, for request snapshots.
        std::function<double()> systemUptime;
    };

    explicit SonvaleParakeetProvider(Dependencies dependencies, std::optional<QString> vocabularyBoostDirectory = std::nullopt,
                                     std::optional<SonvaleASRMode> asrModeOverride = std::nullopt);
    ~SonvaleParakeetProvider() override;

    // The model its transcripts name.
    inline static const QString kModelId = QStringLiteral("parakeet-tdt-0.6b-v3");
    inline static const QString kModelVersion = QStringLiteral("v3");

    QString id() const override { return QStringLiteral("sonvale-parakeet"); }
    QString displayName() const override { return QStringLiteral("Sonvale Parakeet"); }
    QString description() const override { return QStringLiteral("Fast local Parakeet TDT 0.6B v3 path"); }
    STTProviderStatus status() const override { return status_; }
    void setStatus(const STTProviderStatus& status) { status_ = status; }
    bool isLocal() const override { return true; }
    QStringList supportedLanguages() const override;
    STTProviderConfig config() const override { return config_; }
    void setConfig(const STTProviderConfig& config) override { config_ = config; }

    QCoro::Task<SpeechOutcome> initialize() override { return initialize(InitializeProgress{}); }
    QCoro::Task<SpeechOutcome> initialize(InitializeProgress progress);
    void unload() override;
    QCoro::Task<TranscriptionOutcome> transcribe(QByteArray audioData, TranscriptionProgress progress,
                                                 CancellationToken token) override;
    bool needsDownload() const override;
    QCoro::Task<SpeechOutcome> downloadModel(std::function<void(double)> progress) override;

    // The request as it will be decoded: mode by the settings and the fast-lane rule.
    SonvaleTranscriptionRequestSnapshot makeRequestSnapshot(SonvaleRequestPurpose purpose, const QUuid& requestID,
                                                            const std::optional<QUuid>& cycleID,
                                                            std::optional<double> capturedAtSystemUptime,
                                                            std::optional<double> audioDurationSeconds) const;
    QCoro::Task<Result<SonvaleObservedTranscription, SpeechError>> transcribeObserved(
        QByteArray audioData, SonvaleTranscriptionRequestSnapshot request, TranscriptionProgress progress,
        FailureMetricsCallback failureMetrics, CancellationToken token);

    // Duration of a 16 kHz mono 16-bit PCM WAV image; none for anything else.
    static std::optional<double> audioDurationSeconds(const QByteArray& wav);
    static QString localRoute(SonvaleASRMode mode);
    // Line feeds to spaces, ends trimmed, runs of white space to one space.
    static QString tidied(const QString& text);
    static QStringList normalizedVocabularyHints(const QStringList& hints);
    static int estimatedStreamingWindowCount(qint64 audioFrameCount, double sampleRate, double chunkSeconds);
    static std::optional<qint64> nextStreamingReplayFrameCount(qint64 totalFrames, qint64 framesAlreadyRead,
                                                               qint64 maximumFrames);

    // Vocabulary boosting: the runtime for one request's hints, never failing.
    struct VocabularyBoostRuntime {
        QStringList hotwords;  // token pieces per term, space-separated
    };
    struct VocabularyBoostResolution {
        std::optional<VocabularyBoostRuntime> runtime;
        SonvaleCTCStatus status = SonvaleCTCStatus::noVocabularyHints;
    };
    VocabularyBoostResolution vocabularyBoostRuntime(const QStringList& hints);
    SpeechOutcome loadVocabularyBoost(const QString& folder);
    QCoro::Task<SpeechOutcome> installVocabularyBoost(std::function<void(double)> progress);

    bool hasResidentRecognizer() const { return asrManager_.has_value(); }

private:
    QCoro::Task<Result<QString, SpeechError>> transcribeBatch(QByteArray pcm, OnDeviceModelSet base,
                                                              std::optional<VocabularyBoostRuntime> vocabulary,
                                                              std::shared_ptr<SonvaleASRStageRecorder> stage,
                                                              CancellationToken token);
    QCoro::Task<Result<QString, SpeechError>> transcribeWithStreamingReplay(QByteArray pcm, qint64 totalFrames,
                                                                            TranscriptionProgress progress,
                                                                            std::optional<VocabularyBoostRuntime> vocabulary,
                                                                            SonvaleStreamConfigMetrics streamConfig,
                                                                            std::shared_ptr<SonvaleASRStageRecorder> stage,
                                                                            CancellationToken token);

    Dependencies deps_;
    std::optional<QString> vocabularyBoostDirectoryOverride_;
    std::optional<SonvaleASRMode> asrModeOverride_;
    STTProviderConfig config_;
    STTProviderStatus status_ = STTProviderStatus::notInstalled();
    // The resident batch recognizer and the loaded model set (one engine handle serves both).
    std::optional<OnDeviceModelSet> asrManager_;
    std::optional<OnDeviceModelSet> loadedModels_;
    std::optional<OnDeviceModelSet> loadedCtcModels_;
    std::optional<TransducerTokenTable> loadedCtcTokenizer_;
    bool vocabularyBoostLoadAttempted_ = false;
    // Progress reports after the provider is gone are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ploxen

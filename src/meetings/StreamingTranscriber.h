#pragma once

// Turns the chunk files of a running meeting into cleaned, timed segments while it is recorded:
// one chunk at a time in arrival order, each read, transcribed with the meeting's language (an
// "auto" meeting locks the language of its first recognisable chunk), cut into blocks, cleaned
// (the deterministic clean-up, then a model edit for blocks of 8 words or more, kept only when it
// did not change the language), published and then deleted. Main thread.
//
// Every provider and model call has a deadline, and a session generation is checked after every
// await, so a chunk of a cancelled or replaced session never publishes and never clears the state
// of the next one. Chunk files that failed, were dropped or never ran are deleted when the
// session ends or is cancelled: meeting audio does not outlive its meeting. A session set aside
// keeps them: its meeting lives on in its folder.

#include "audio/DiskAudioRecorder.h"
#include "meetings/MeetingTranscriptPostProcessing.h"
#include "settings/AccountDataScope.h"
#include "platform/CancellationToken.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "platform/SharedCompletion.h"

#include <QObject>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ploxen {

class LocalLLMProcessor;
class ProviderManager;
class TextPolisher;

struct StreamingTranscriptionSegment {
    QString text;  // never empty
    Date startTime;
    Date endTime;
    qint64 chunkIndex = 0;
    std::optional<float> confidence;
    QList<TranscriptionWordTiming> wordTimings;  // seconds from startTime
};

// Why a chunk gave no segments: its user-facing description.
struct StreamingTranscriberError {
    QString description;
    static StreamingTranscriberError audioFileReadFailed(const QString& underlying);
    static StreamingTranscriberError transcriptionFailed(const QString& underlying);
    static StreamingTranscriberError noActiveSession();
};

class StreamingTranscriberDelegate {
public:
    virtual ~StreamingTranscriberDelegate() = default;
    virtual void transcriberDidCompleteSegment(const StreamingTranscriptionSegment& segment) = 0;
    virtual void transcriberDidFailChunk(const AudioChunk& chunk, const StreamingTranscriberError& error) = 0;
    virtual void transcriberDidUpdateFullTranscript(const QString& transcript) = 0;
};

// How long one chunk's calls may take before the chunk is given up (transcription) or keeps its
// deterministic text (model edit).
struct StreamingTranscriberLimits {
    Duration transcription = std::chrono::seconds(120);
    Duration modelEdit = std::chrono::seconds(30);
};

class StreamingTranscriber final : public QObject {
    Q_OBJECT
public:
    // The calls the transcriber makes; `over` binds the provider registry, the text polisher and
    // the on-device model.
    struct Operations {
        // Transcribes one chunk's WAV bytes with the language hint.
        std::function<QCoro::Task<Result<STTTranscriptionResult, StreamingTranscriberError>>(QByteArray audio, qint64 chunkIndex,
                                                                                              QString languageHint,
                                                                                              CancellationToken token)>
            transcribe;
        // The deterministic plain-dictation clean-up.
        std::function<QString(const QString&)> deterministicCleanup;
        // The on-device model's edit of a block with the given system prompt (700 tokens, fast).
        std::function<QCoro::Task<Result<QString, QString>>(QString text, QString systemPrompt, CancellationToken token)> modelEdit;
        // The normalisation of a model's output.
        std::function<QString(const QString&)> normalizeModelOutput;
        static Operations over(ProviderManager& providers, TextPolisher& polisher, LocalLLMProcessor& models);
    };

    using Limits = StreamingTranscriberLimits;
    StreamingTranscriber(Operations operations, AccountDataScope& accountScope, Scheduler& scheduler, Limits limits = Limits());
    ~StreamingTranscriber() override;

    void setDelegate(StreamingTranscriberDelegate* delegate) { delegate_ = delegate; }
    StreamingTranscriberDelegate* delegate() const { return delegate_; }
    std::optional<QUuid> sessionId() const { return sessionId_; }
    QString language() const { return language_; }
    std::optional<QString> lockedLanguage() const { return lockedLanguage_; }
    bool deleteChunksAfterTranscription = true;

    void startSession(const QUuid& sessionId, const QString& language);
    void processChunk(const AudioChunk& chunk);
    // Finishes every queued chunk, closes the session and returns its segments. A cancelled token
    // stops the wait: the segments so far are returned and the chunks still queued are dropped.
    QCoro::Task<QList<StreamingTranscriptionSegment>> endSession(CancellationToken token = {});
    void cancelSession();
    // As `cancelSession`, but every chunk file not yet transcribed stays where it is, for the
    // meeting to be recovered from its folder.
    void setAsideSession();

    QList<StreamingTranscriptionSegment> segments() const { return segments_; }
    QString getCurrentTranscript() const;
    QList<StreamingTranscriptionSegment> getSegments(qint64 chunkIndex) const;
    QList<StreamingTranscriptionSegment> getSegments(Date from, Date to) const;
    struct Stats {
        int segmentCount = 0;
        double duration = 0;
        int wordCount = 0;
        friend bool operator==(const Stats&, const Stats&) = default;
    };
    Stats getTranscriptStats() const;
    // "[HH:mm:ss - HH:mm:ss] text" per segment, local time, lines joined by line feeds.
    QString exportFormattedTranscript() const;
    QString resolvedLanguageHint() const;
    bool isProcessing() const { return isProcessing_; }
    int pendingCount() const { return int(pendingChunks_.size()); }

Q_SIGNALS:
    void transcriptPublished(const QString& transcript);
    void segmentPublished(const ploxen::StreamingTranscriptionSegment& segment);

private:
    void ensureProcessingTask();
    QCoro::Task<void> drainPendingChunks(quint64 generation);
    QCoro::Task<void> processNextChunkAsync(quint64 generation);
    QCoro::Task<QString> cleanSemanticBlock(QString text, qint64 chunkIndex, QString hint, quint64 generation);
    void updateLockedLanguageIfNeeded(const STTTranscriptionResult& result);
    bool stillWanted(quint64 generation, const AccountDataLease& lease) const;
    void deleteChunkFile(const QString& path, bool completed);
    void deleteLeftoverFiles();
    void dropSession(bool keepAudio);

    Operations operations_;
    AccountDataScope& accountScope_;
    Scheduler& scheduler_;
    Limits limits_;
    StreamingTranscriberDelegate* delegate_ = nullptr;
    std::optional<QUuid> sessionId_;
    QString language_ = QStringLiteral("auto");
    std::optional<QString> lockedLanguage_;
    QList<StreamingTranscriptionSegment> segments_;
    QList<AudioChunk> pendingChunks_;
    bool isProcessing_ = false;
    // The running drain, completed when it ends; none while no drain runs.
    std::optional<SharedCompletion<bool>> drainFinished_;
    quint64 generation_ = 0;
    CancellationToken sessionToken_;
    // Files of chunks that failed or were dropped, and of the chunk in flight.
    QStringList leftoverFiles_;
    std::optional<QString> inFlightFile_;
    QString latestTranscript_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ploxen

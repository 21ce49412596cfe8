#pragma once

#include "settings/AccountDataScope.h"
#include "platform/AudioInput.h"
#include "platform/Scheduler.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

class QObject;

namespace ploxen {

class ChunkWavWriter;
class DictationSampleRateConverter;

// One closed chunk file of a meeting.
struct AudioChunk {
    QString fileURL;
    qint64 index = 0;
    QDateTime startTime;
    // Wall-clock seconds from opening to closing the chunk.
    double duration = 0;

    bool operator==(const AudioChunk&) const = default;
};

enum class DiskAudioRecorderError {
    directoryCreationFailed,
    directoryNotFound,
    formatCreationFailed,
    notRecording,
    alreadyRecording,
    // Nobody is signed in, so there is no meetings folder to record into.
    notSignedIn,
};

QString describe(DiskAudioRecorderError error);

// A file the recorder could not create or finish.
struct ChunkFileError {
    QString description;
    bool operator==(const ChunkFileError&) const = default;
};

// Why the meeting recorder failed: its own error, the capture device's, or a chunk file's.
using DiskAudioRecorderFailure = std::variant<DiskAudioRecorderError, AudioInputError, ChunkFileError>;

QString describe(const DiskAudioRecorderFailure& failure);

// Receives the meeting recorder's events, each as its own main-thread call.
class DiskAudioRecorderDelegate {
public:
    virtual ~DiskAudioRecorderDelegate() = default;
    // A chunk was closed by the chunk timer or by a pause.
    virtual void recorderDidCompleteChunk(const AudioChunk& chunk) = 0;
    // Starting, resuming or opening a chunk failed.
    virtual void recorderDidFail(const DiskAudioRecorderFailure& error) = 0;
};

// Records a meeting from the default microphone straight to disk as numbered WAV chunks
// ("chunk_000.wav", …) of 16 kHz mono 16-bit PCM in an owner-only folder per meeting session:
// "<Documents>/Ploxen/Meetings/Accounts/<account id>/<SESSION ID>". Each chunk is closed after
// `chunkDuration` of wall-clock time and handed to the delegate while the next one opens. The
// chunk being recorded reaches the disk as it goes, under a name of its own ("….wav.part"), so a
// kill loses at most about a second of it; a file under a chunk's final name is always complete. Input at
// any rate is brought to 16 kHz with an anti-alias filter (libsoxr), so every chunk holds as many
// samples per second as its header says.
//
// Every operation runs on the main thread; buffers arrive on the capture thread.
class DiskAudioRecorder {
public:
    static constexpr double defaultChunkDuration = 30.0;
    static constexpr double sampleRate = 16000.0;
    static constexpr unsigned channels = 1;
    static constexpr float audioGain = 3.0f;

    // What a start did; every start reports one.
    struct StartResult {
        enum class Status { started, alreadyRecording, notSignedIn, failed };
        Status status = Status::started;
        // Set for everything but `started`.
        std::optional<DiskAudioRecorderFailure> error;
    };

    // `documentsFolder` gives the user's Documents folder (empty when there is none).
    DiskAudioRecorder(double chunkDuration, AudioInput& input, AccountDataScope& accountScope, Scheduler& scheduler,
                      std::function<QString()> documentsFolder = {});
    ~DiskAudioRecorder();
    DiskAudioRecorder(const DiskAudioRecorder&) = delete;
    DiskAudioRecorder& operator=(const DiskAudioRecorder&) = delete;

    // Over a capture of its own on the default microphone, the shared account scope and the main
    // scheduler.
    static std::unique_ptr<DiskAudioRecorder> create(double chunkDuration = defaultChunkDuration);

    // Not owned; looked up when each event is delivered.
    void setDelegate(DiskAudioRecorderDelegate* delegate) { delegate_ = delegate; }
    DiskAudioRecorderDelegate* delegate() const { return delegate_; }
    std::optional<QUuid> sessionId() const { return sessionId_; }
    void setSessionId(const std::optional<QUuid>& id) { sessionId_ = id; }
    bool isRecording() const { return isRecording_.load(); }
    bool isPaused() const { return isPaused_.load(); }
    double chunkDuration() const { return chunkDuration_; }

    StartResult startRecording(const QUuid& sessionId);
    void pauseRecording();
    void resumeRecording();
    // The last chunk, closed without telling the delegate; none when no chunk was open.
    std::optional<AudioChunk> stopRecording();
    // The chunks closed since the start (or the last call), in closing order.
    QList<AudioChunk> takeFinalizedChunks();
    // The session folder's WAV files, sorted by name.
    QStringList getAllChunkURLs() const;
    // Seconds in the session's chunk files, plus the running chunk's elapsed time.
    double getTotalRecordedDuration() const;
    float getCurrentAudioLevel() const { return audioLevel_.load(); }
    void deleteCurrentSessionChunks();

    // "<Documents>/Ploxen/Meetings/Accounts/<account id>/<SESSION ID>" for the recording's account,
    // without creating it.
    std::optional<QString> sessionDirectory() const;
    // "<documents>/Ploxen/Meetings/Accounts/<account id>", the parent of that account's session
    // folders; none when signed out or without a Documents folder.
    static std::optional<QString> accountMeetingsFolder(const QString& documents, const AccountDataLease& lease);
    // "<documents>/Ploxen/Meetings", below which every meeting folder lies.
    static QString meetingsRoot(const QString& documents);
    // Every chunk a meeting the application did not live to stop left in `sessionFolder`, by
    // index, each `duration` the audio it holds. The chunk that was still being recorded (kept as
    // "chunk_NNN.wav.part" until it closes) is finished first: its header gets the sizes of the
    // audio that reached the disk and it takes its final name, so it reads as any closed chunk.
    static QList<AudioChunk> recoverChunks(const QString& sessionFolder);

private:
    bool createSessionDirectory();
    std::optional<DiskAudioRecorderFailure> startNewChunk();
    std::optional<AudioChunk> finalizeCurrentChunk(bool notifyDelegate, bool drainConverter);
    void scheduleChunkTimer();
    void handleChunkTimerFired();
    Result<void, AudioInputError> startCapture();
    void processBuffer(const AudioInputBlock& block);
    void cleanup();
    void fail(DiskAudioRecorderFailure error);
    void postToMain(std::function<void()> work);

    AudioInput& input_;
    AccountDataScope& accountScope_;
    Scheduler& scheduler_;
    std::function<QString()> documentsFolder_;
    std::unique_ptr<AudioInput> ownedInput_;
    std::unique_ptr<QObject> mainContext_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    DiskAudioRecorderDelegate* delegate_ = nullptr;
    std::optional<QUuid> sessionId_;
    qint64 currentChunkIndex_ = 0;
    QList<AudioChunk> finalizedChunks_;
    std::atomic<bool> isRecording_{false};
    std::atomic<bool> isPaused_{false};
    bool captureRunning_ = false;
    const double chunkDuration_;
    std::optional<QDateTime> currentChunkStartTime_;
    std::optional<SteadyTime> currentChunkStartSteady_;
    TimerHandle chunkTimer_;
    AccountDataLease recordingLease_;
    std::atomic<float> audioLevel_{0.0f};

    // File lock: the open chunk and the converter feeding it, shared by the capture thread's
    // appends and the main thread's close-and-open.
    mutable std::mutex fileLock_;
    std::unique_ptr<ChunkWavWriter> currentAudioFile_;
    std::unique_ptr<DictationSampleRateConverter> converter_;
    bool converterFailed_ = false;
};

}  // namespace ploxen

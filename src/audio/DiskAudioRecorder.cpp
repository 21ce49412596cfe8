/*
 * Records a session from the microphone into a row of numbered WAV chunks in the signed-in
 * account's meetings folder. Input blocks are mixed to mono, resampled and appended to the open
 * chunk, while a timer closes that chunk and opens the next. The main-thread methods and the input
 * callback share the converter and the open file, and fileLock_ guards both. Finished chunks go on
 * a list, and the delegate hears of completed chunks and failures through calls queued on the main
 * thread. Chunks that a killed process left open are completed later from the session folder
 * alone.
 */
#include "audio/DiskAudioRecorder.h"

#include "records/JsonCoding.h"
#include "audio/AudioEngine.h"
#include "audio/DictationSampleRateConverter.h"
#include "platform/AppPaths.h"
#include "platform/FileRemoval.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/QtAudioInput.h"
#include "platform/WavFile.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <unistd.h>

namespace ploxen {

namespace {

const QString kDiskAudioRecorderTag = QStringLiteral("[DiskAudioRecorder]");
// Starts with a slash because it is appended straight to the documents path.
const QString kMeetingsFolder = QStringLiteral("/Ploxen/Meetings");

void diskAudioRecorderLog(const QString& emoji, const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine(kDiskAudioRecorderTag, emoji, level).text(text);
}

double secondsBetween(SteadyTime from, SteadyTime to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The open chunk lies beside its final name, as "chunk_NNN.wav.part": what it holds reaches the
// disk as it is recorded, and only a finished chunk ever carries the final name.
const QString kOpenChunkSuffix = QStringLiteral(".part");
// What a kill may cost of the open chunk: its audio is handed to the system at least this often.
constexpr qint64 kChunkFlushBytes = AudioEngine::bytesPerSecond;
// Recovery takes everything past this offset as samples and writes a new header over what lies
// before it, so the value must equal the size of what AudioEngine::wavHeader returns.
constexpr qint64 kChunkHeaderBytes = 44;

// Writes the file's data to the disk itself, so that a rename after it cannot outlive the data.
bool syncToDisk(QFile& file)
{
    // The flush has to come first: fsync covers only what the system already has, not what still
    // sits in QFile's own buffer.
    return file.flush() && ::fsync(file.handle()) == 0;
}

// "chunk_NNN.wav" → NNN; none for any other name.
std::optional<qint64> chunkIndexOf(const QString& fileName)
{
    static const QString prefix = QStringLiteral("chunk_");
    static const QString suffix = QStringLiteral(".wav");
    if (!fileName.startsWith(prefix) || !fileName.endsWith(suffix))
        return std::nullopt;
    // The prefix ends in "_" and the suffix starts with ".", so they cannot overlap and the length
    // is never negative. "chunk_007.wav" gives 13 - 6 - 4 = 3 digits, "007", and so index 7.
    const QStringView digits = QStringView(fileName).mid(prefix.size(), fileName.size() - prefix.size() - suffix.size());
    // Each character is checked because toLongLong would also take a sign, as in "-01". Three
    // digits is the least that startNewChunk writes; "chunk_1000.wav" passes too.
    if (digits.size() < 3 || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    // Stays false when the digits do not fit into 64 bits, and the name is then treated like any
    // foreign one.
    bool ok = false;
    const qint64 index = digits.toLongLong(&ok);
    return ok ? std::optional<qint64>(index) : std::nullopt;
}

}  // namespace

// One chunk file being written: a 16 kHz mono 16-bit WAV recorded into "<name>.part", its audio
// handed to the system at least once a second so that a kill loses no more than that. Its header
// carries provisional sizes until `close`, which writes the final ones, puts the data on the
// disk and only then gives the file its name, owner-only throughout.
class ChunkWavWriter {
public:
    static Result<std::unique_ptr<ChunkWavWriter>, QString> create(const QString& path)
    {
        auto writer = std::unique_ptr<ChunkWavWriter>(new ChunkWavWriter(path));
        QFile& file = writer->file_;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return failure(file.errorString());
        // The permissions given to open apply only to a file it creates. An open chunk already
        // lying there under the same name would keep its old ones without this call.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // A header for zero bytes of audio holds the place, so the samples start at their final
        // offset and `close` can overwrite it.
        const std::optional<QByteArray> header = AudioEngine::wavHeader(0);
        if (!header || file.write(*header) != header->size() || !file.flush()) {
            // Read before the removal, which resets the file's error.
            const QString error = file.errorString();
            file.remove();
            return failure(error);
        }
        return writer;
    }

    const QString& path() const { return path_; }

    Result<void, QString> append(const QByteArray& pcm)
    {
        // Nothing to write is a success: the resampler may take a block and give no output yet.
        if (pcm.isEmpty())
            return {};
        // Checked before the write, so a refused block leaves the file and its byte count as they
        // were.
        if (dataBytes_ + pcm.size() > AudioEngine::maxWavSampleBytes)
            return failure(QStringLiteral("The chunk is full"));
        if (file_.write(pcm) != pcm.size())
            return failure(file_.errorString());
        dataBytes_ += pcm.size();
        unflushedBytes_ += pcm.size();
        // One second of 16 kHz mono 16-bit audio is 32000 bytes, so with blocks of 3200 bytes
        // every tenth append flushes. This only hands the data to the system; the sync to the disk
        // itself waits for `close`.
        if (unflushedBytes_ >= kChunkFlushBytes) {
            unflushedBytes_ = 0;
            if (!file_.flush())
                return failure(file_.errorString());
        }
        return {};
    }

    // On failure what was recorded stays on disk under the open name.
    Result<void, QString> close()
    {
        // The order matters: samples out, final header over the provisional one, sync, and the
        // rename last. A failure at any step returns before the rename, so a file with the final
        // name has its true sizes.
        const std::optional<QByteArray> header = AudioEngine::wavHeader(dataBytes_);
        if (!header || !file_.flush() || !file_.seek(0) || file_.write(*header) != header->size() || !syncToDisk(file_))
            return failure(file_.errorString());
        file_.close();
        // Both names lie in the same folder, so the rename is a single step and no half-written
        // file shows under the final name.
        if (::rename(QFile::encodeName(file_.fileName()).constData(), QFile::encodeName(path_).constData()) != 0)
            return failure(QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }

private:
    explicit ChunkWavWriter(const QString& path)
        : path_(path)
        , file_(path + kOpenChunkSuffix)
    {
    }

    QString path_;
    QFile file_;
    qint64 dataBytes_ = 0;
    qint64 unflushedBytes_ = 0;
};

QString describe(DiskAudioRecorderError error)
{
    switch (error) {
    case DiskAudioRecorderError::directoryCreationFailed: return QStringLiteral("Failed to create session directory");
    case DiskAudioRecorderError::directoryNotFound: return QStringLiteral("Session directory not found");
    case DiskAudioRecorderError::formatCreationFailed: return QStringLiteral("Failed to create audio format");
    case DiskAudioRecorderError::notRecording: return QStringLiteral("Not currently recording");
    case DiskAudioRecorderError::alreadyRecording: return QStringLiteral("Already recording");
    case DiskAudioRecorderError::notSignedIn: return QStringLiteral("Not signed in");
    }
    return {};
}

QString describe(const DiskAudioRecorderFailure& failure)
{
    if (const auto* own = std::get_if<DiskAudioRecorderError>(&failure))
        return describe(*own);
    if (const auto* input = std::get_if<AudioInputError>(&failure))
        return input->description;
    // std::get throws for any other type held, so a new alternative in the variant needs its own
    // branch above.
    return std::get<ChunkFileError>(failure).description;
}

// An empty `documentsFolder` falls back to AppPaths::documents. The lease taken here is only a
// first value: startRecording takes a new one for each session.
DiskAudioRecorder::DiskAudioRecorder(double chunkDuration, AudioInput& input, AccountDataScope& accountScope,
                                     Scheduler& scheduler, std::function<QString()> documentsFolder)
    : input_(input)
    , accountScope_(accountScope)
    , scheduler_(scheduler)
    , documentsFolder_(documentsFolder ? std::move(documentsFolder) : std::function<QString()>(&AppPaths::documents))
    , mainContext_(std::make_unique<QObject>())
    , chunkDuration_(chunkDuration)
    , recordingLease_(accountScope.current())
{
    assertMainThread("DiskAudioRecorder");
    diskAudioRecorderLog(QStringLiteral("🎙️"), QString::asprintf("Initialized with chunk duration: %.1fs", chunkDuration));
}

// The flag falls before the cleanup, so a timer callback that still runs sees it and leaves the
// recorder alone. Delegate calls still queued on mainContext_ are dropped when that object is
// destroyed.
DiskAudioRecorder::~DiskAudioRecorder()
{
    *alive_ = false;
    cleanup();
}

std::unique_ptr<DiskAudioRecorder> DiskAudioRecorder::create(double chunkDuration)
{
    auto input = std::make_unique<QtAudioInput>();
    auto recorder = std::make_unique<DiskAudioRecorder>(chunkDuration, *input, AccountDataScope::shared(), Scheduler::main());
    // The recorder already refers to this input. Moving the unique_ptr hands over ownership
    // without moving the object, so the reference holds.
    recorder->ownedInput_ = std::move(input);
    return recorder;
}

// Built from the lease taken at the start, not from whoever is signed in now, so a session keeps
// its folder when the account changes. None before the first session, without a documents folder
// or when the lease yields no directory. Since cleanup keeps the session id, the path can still be
// asked for after a stop.
std::optional<QString> DiskAudioRecorder::sessionDirectory() const
{
    if (!sessionId_)
        return std::nullopt;
    const std::optional<QString> account = accountMeetingsFolder(documentsFolder_(), recordingLease_);
    if (!account)
        return std::nullopt;
    return *account + QLatin1Char('/') + json::uuidString(*sessionId_);
}

std::optional<QString> DiskAudioRecorder::accountMeetingsFolder(const QString& documents, const AccountDataLease& lease)
{
    // An empty documents path would otherwise give "/Ploxen/Meetings" at the root of the file
    // system.
    if (documents.isEmpty())
        return std::nullopt;
    return AccountDataScope::directory(meetingsRoot(documents), lease);
}

QString DiskAudioRecorder::meetingsRoot(const QString& documents)
{
    return documents + kMeetingsFolder;
}

bool DiskAudioRecorder::createSessionDirectory()
{
    const std::optional<QString> folder = sessionDirectory();
    if (!folder)
        return false;
    // Owner-only at every level it creates: meeting audio is private speech.
    if (!AppPaths::ensurePrivateFolder(*folder)) {
        diskAudioRecorderLog(QStringLiteral("❌"), QStringLiteral("Failed to create session directory: could not create %1 owner-only").arg(*folder),
            LogLevel::Error);
        return false;
    }
    diskAudioRecorderLog(QStringLiteral("📁"), QStringLiteral("Created session directory: %1").arg(*folder));
    return true;
}

// Goes from account to folder to first chunk to capture, each step needing the one before. The
// returned status covers every outcome, but the delegate hears only of those that pass through
// `fail`: being already recording or not signed in is told to the caller alone.
DiskAudioRecorder::StartResult DiskAudioRecorder::startRecording(const QUuid& sessionId)
{
    assertMainThread("DiskAudioRecorder::startRecording");
    if (isRecording_) {
        diskAudioRecorderLog(QStringLiteral("⚠️"), QStringLiteral("Cannot start - already recording"), LogLevel::Warning);
        return {StartResult::Status::alreadyRecording, DiskAudioRecorderError::alreadyRecording};
    }
    diskAudioRecorderLog(QStringLiteral("🎬"), QStringLiteral("Starting recording session: %1").arg(json::uuidString(sessionId)));

    recordingLease_ = accountScope_.current();
    if (!recordingLease_.accountID) {
        // No account, no meetings folder: the caller hears of it rather than waiting for chunks.
        diskAudioRecorderLog(QStringLiteral("⚠️"), QStringLiteral("Cannot start - nobody is signed in"), LogLevel::Warning);
        return {StartResult::Status::notSignedIn, DiskAudioRecorderError::notSignedIn};
    }

    // Set before the folder is made, because its path is built from the session id.
    sessionId_ = sessionId;
    currentChunkIndex_ = 0;
    // Chunks of the previous session that nobody has taken are dropped from the list here; their
    // files stay.
    finalizedChunks_.clear();
    isRecording_ = true;
    isPaused_ = false;

    if (!createSessionDirectory()) {
        fail(DiskAudioRecorderError::directoryCreationFailed);
        return {StartResult::Status::failed, DiskAudioRecorderError::directoryCreationFailed};
    }
    diskAudioRecorderLog(QStringLiteral("✅"), QStringLiteral("Audio engine setup complete"));

    // The chunk is opened before the capture starts, so that the first buffer finds a file to go
    // into. startNewChunk has already told the delegate of its failure, so only the cleanup is
    // left to do.
    if (std::optional<DiskAudioRecorderFailure> failed = startNewChunk()) {
        cleanup();
        return {StartResult::Status::failed, std::move(failed)};
    }
    const auto started = startCapture();
    if (!started) {
        diskAudioRecorderLog(QStringLiteral("❌"), QStringLiteral("Failed to start audio engine: %1").arg(started.error().description), LogLevel::Error);
        // startCapture only returns its error, unlike startNewChunk, so the delegate is told here.
        fail(started.error());
        cleanup();
        return {StartResult::Status::failed, started.error()};
    }
    diskAudioRecorderLog(QStringLiteral("✅"), QStringLiteral("Audio engine started"));
    return {StartResult::Status::started, std::nullopt};
}

Result<void, AudioInputError> DiskAudioRecorder::startCapture()
{
    // Asked for at every start, so a resume after a pause picks up a default device that changed
    // in between.
    const std::optional<AudioInputDevice> device = input_.defaultDevice();
    if (!device)
        return failure(AudioInputError{AudioInputError::Kind::noDevice, QStringLiteral("No input device")});
    {
        // A new capture must not inherit the filter state of the last one. Clearing the failure
        // flag lets an unusable rate be logged once more for this capture.
        std::lock_guard lock(fileLock_);
        converter_.reset();
        converterFailed_ = false;
    }
    auto started = input_.start(*device, [this](const AudioInputBlock& block) { processBuffer(block); });
    // Remembered so that pause, stop and cleanup call `stop` on the input only after a start that
    // succeeded.
    captureRunning_ = started.ok();
    return started;
}

std::optional<DiskAudioRecorderFailure> DiskAudioRecorder::startNewChunk()
{
    const std::optional<QString> folder = sessionDirectory();
    if (!folder) {
        fail(DiskAudioRecorderError::directoryNotFound);
        return DiskAudioRecorderError::directoryNotFound;
    }
    // Two clocks on purpose: the wall clock dates the chunk, while the steady one measures its
    // length and is not moved when the system time is set.
    currentChunkStartTime_ = scheduler_.clock().wallNow();
    currentChunkStartSteady_ = scheduler_.clock().now();
    // Index 7 gives "chunk_007.wav" and index 1000 "chunk_1000.wav"; chunkIndexOf reads both back.
    const QString name = QString::asprintf("chunk_%03lld.wav", static_cast<long long>(currentChunkIndex_));
    const QString path = *folder + QLatin1Char('/') + name;
    auto writer = ChunkWavWriter::create(path);
    if (!writer) {
        diskAudioRecorderLog(QStringLiteral("❌"), QStringLiteral("Failed to create audio file: %1").arg(writer.error()), LogLevel::Error);
        const ChunkFileError error{writer.error()};
        fail(error);
        return error;
    }
    {
        // The file was created outside the lock, so processBuffer waits only for this pointer to
        // change.
        std::lock_guard lock(fileLock_);
        currentAudioFile_ = std::move(writer).value();
    }
    diskAudioRecorderLog(QStringLiteral("📝"), QStringLiteral("Started chunk %1: %2").arg(currentChunkIndex_).arg(name));
    scheduleChunkTimer();
    return std::nullopt;
}

void DiskAudioRecorder::scheduleChunkTimer()
{
    // At most one chunk timer is pending. Each new chunk comes through here and gets the full
    // duration, also after a resume.
    chunkTimer_.cancel();
    const auto delay = std::chrono::duration_cast<Duration>(std::chrono::duration<double>(chunkDuration_));
    // The callback holds the flag weakly, so one that fires after the recorder is gone finds
    // either no flag or a false one, and does not touch `this`.
    chunkTimer_ = scheduler_.schedule(delay, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (const auto living = alive.lock(); living && *living)
            handleChunkTimerFired();
    });
}

void DiskAudioRecorder::handleChunkTimerFired()
{
    if (!isRecording_ || isPaused_)
        return;
    diskAudioRecorderLog(QStringLiteral("⏱️"), QStringLiteral("Chunk timer fired - finalizing chunk %1").arg(currentChunkIndex_));
    // The resampler keeps running across the boundary: the audio stays continuous.
    finalizeCurrentChunk(true, false);
    // Must follow the finalizing, which releases the old file and moves the index on: after
    // "chunk_003.wav" closes, this opens "chunk_004.wav".
    startNewChunk();
}

// Closes the open chunk and returns it, or none when no chunk is open or the file could not be
// finished. `drainConverter` is for the end of a capture: draining ends the resampler's stream, so
// a chunk change in a running capture must pass false.
std::optional<AudioChunk> DiskAudioRecorder::finalizeCurrentChunk(bool notifyDelegate, bool drainConverter)
{
    if (!currentChunkStartTime_ || !currentChunkStartSteady_)
        return std::nullopt;
    QString path;
    Result<void, QString> closed;
    {
        std::lock_guard lock(fileLock_);
        // startNewChunk sets the start times before it creates the file, so they can be set while
        // no file is open.
        if (!currentAudioFile_)
            return std::nullopt;
        if (drainConverter && converter_) {
            // What the filter still holds belongs to this chunk: the capture ends here.
            QByteArray tail;
            converter_->finish(tail);
            currentAudioFile_->append(tail);
            converter_.reset();
        }
        path = currentAudioFile_->path();
        closed = currentAudioFile_->close();
        currentAudioFile_.reset();
    }
    // This is elapsed time, not a count of samples. A pause finalizes the chunk first, so paused
    // time is in no chunk's duration.
    const double duration = secondsBetween(*currentChunkStartSteady_, scheduler_.clock().now());
    const AudioChunk chunk{path, currentChunkIndex_, *currentChunkStartTime_, duration};
    // Moves on even when closing failed. The audio then still lies under the open name of this
    // index, and a next chunk with the same index would truncate it.
    ++currentChunkIndex_;
    currentChunkStartTime_.reset();
    currentChunkStartSteady_.reset();
    if (!closed) {
        diskAudioRecorderLog(QStringLiteral("❌"), QStringLiteral("Failed to finish audio file %1: %2").arg(QFileInfo(path).fileName(), closed.error()),
            LogLevel::Error);
        fail(ChunkFileError{closed.error()});
        return std::nullopt;
    }
    // Listed whether or not the delegate is told, so takeFinalizedChunks also holds the last chunk
    // that stopRecording returns.
    finalizedChunks_.append(chunk);
    diskAudioRecorderLog(QStringLiteral("✅"), QString::asprintf("Finalized chunk %lld: %.2fs, ", static_cast<long long>(chunk.index), duration)
                                 + QFileInfo(path).fileName());
    if (notifyDelegate) {
        // Queued rather than called, so the delegate never runs in the middle of a chunk change.
        // The chunk is copied, and the delegate is looked up only at delivery.
        postToMain([this, chunk] {
            if (delegate_)
                delegate_->recorderDidCompleteChunk(chunk);
        });
    }
    return chunk;
}

// Takes one block from the input: measures its level, mixes it to mono, then resamples and writes
// it. The level and the mix are worked out before the lock is taken, which keeps the chunk change
// waiting only for the conversion and the write.
void DiskAudioRecorder::processBuffer(const AudioInputBlock& block)
{
    if (!isRecording_ || isPaused_)
        return;
    if (!block.hasChannelData())
        return;
    const int frames = block.frameCount;
    const float* left = block.channel(0);
    double sum = 0;
    for (int i = 0; i < frames; ++i)
        sum += double(left[i]) * double(left[i]);
    // Root mean square of the first channel, before the gain: samples 0.5 and -0.5 give sqrt(0.5 /
    // 2) = 0.5.
    audioLevel_ = float(std::sqrt(sum / frames));

    std::vector<float> mono(static_cast<size_t>(frames));
    // Only the first two channels are mixed. Left 0.2 and right 0.4 average to 0.3, which is then
    // multiplied by the gain; what reaches 1.0 or more is limited when it is stored as 16-bit.
    if (block.channelCount() >= 2) {
        const float* right = block.channel(1);
        for (int i = 0; i < frames; ++i)
            mono[size_t(i)] = (left[i] + right[i]) * 0.5f * audioGain;
    } else {
        for (int i = 0; i < frames; ++i)
            mono[size_t(i)] = left[i] * audioGain;
    }

    std::lock_guard lock(fileLock_);
    // A buffer that arrives while no chunk is open is dropped, never kept for the next chunk.
    if (!currentAudioFile_)
        return;
    // A converter is made for the first block and again when the device rate changes, say from
    // 48000 to 44100 Hz. The old one is drained into the file first, so its last samples stand
    // before those at the new rate.
    if (!converter_ || converter_->inputRate() != block.format.sampleRate) {
        if (converter_) {
            QByteArray tail;
            converter_->finish(tail);
            currentAudioFile_->append(tail);
        }
        converter_ = DictationSampleRateConverter::create(block.format.sampleRate);
        if (!converter_) {
            // With no converter, each following block tries again and fails the same way; the flag
            // keeps that to one log line per capture.
            if (!converterFailed_)
                diskAudioRecorderLog(QStringLiteral("❌"), QStringLiteral("Failed to write audio buffer: cannot convert from %1 Hz").arg(block.format.sampleRate),
                    LogLevel::Error);
            converterFailed_ = true;
            return;
        }
    }
    QByteArray pcm;
    if (!converter_->append(mono, pcm))
        diskAudioRecorderLog(QStringLiteral("❌"), QStringLiteral("Failed to write audio buffer: the resampler failed"), LogLevel::Error);
    if (const auto written = currentAudioFile_->append(pcm); !written)
        diskAudioRecorderLog(QStringLiteral("❌"), QStringLiteral("Failed to write audio buffer: %1").arg(written.error()), LogLevel::Error);
}

void DiskAudioRecorder::pauseRecording()
{
    assertMainThread("DiskAudioRecorder::pauseRecording");
    if (!isRecording_ || isPaused_) {
        diskAudioRecorderLog(QStringLiteral("⚠️"), QStringLiteral("Cannot pause - not recording or already paused"), LogLevel::Warning);
        return;
    }
    diskAudioRecorderLog(QStringLiteral("⏸️"), QStringLiteral("Pausing recording"));
    // Raised first, so blocks that still arrive during the steps below are dropped at the top of
    // processBuffer.
    isPaused_ = true;
    // Drains the resampler, since the capture ends here. The delegate is told of this chunk as it
    // is at a timer boundary.
    finalizeCurrentChunk(true, true);
    if (captureRunning_)
        input_.stop();
    captureRunning_ = false;
    chunkTimer_.cancel();
    chunkTimer_ = {};
    diskAudioRecorderLog(QStringLiteral("⏸️"), QStringLiteral("Recording paused"));
}

void DiskAudioRecorder::resumeRecording()
{
    assertMainThread("DiskAudioRecorder::resumeRecording");
    if (!isRecording_ || !isPaused_) {
        diskAudioRecorderLog(QStringLiteral("⚠️"), QStringLiteral("Cannot resume - not recording or not paused"), LogLevel::Warning);
        return;
    }
    diskAudioRecorderLog(QStringLiteral("▶️"), QStringLiteral("Resuming recording"));
    isPaused_ = false;
    const auto started = startCapture();
    if (!started) {
        diskAudioRecorderLog(QStringLiteral("❌"), QStringLiteral("Failed to resume recording: %1").arg(started.error().description), LogLevel::Error);
        fail(started.error());
        return;
    }
    // finalizeCurrentChunk moved the index on at the pause, so the audio after it goes into a
    // chunk of its own.
    startNewChunk();
    diskAudioRecorderLog(QStringLiteral("▶️"), QStringLiteral("Recording resumed"));
}

// Returns the last chunk, or none when nothing was recording, when the recording was paused (the
// pause already finalized its chunk) or when the file could not be finished.
std::optional<AudioChunk> DiskAudioRecorder::stopRecording()
{
    assertMainThread("DiskAudioRecorder::stopRecording");
    if (!isRecording_) {
        diskAudioRecorderLog(QStringLiteral("⚠️"), QStringLiteral("Cannot stop - not recording"), LogLevel::Warning);
        return std::nullopt;
    }
    diskAudioRecorderLog(QStringLiteral("⏹️"), QStringLiteral("Stopping recording"));
    // Cleared before the input stops, so a late block is ignored and cannot follow the drained
    // tail.
    isRecording_ = false;
    isPaused_ = false;
    if (captureRunning_)
        input_.stop();
    captureRunning_ = false;
    // The delegate is not told of this chunk: the caller gets it as the return value and would
    // otherwise handle it twice.
    std::optional<AudioChunk> last = finalizeCurrentChunk(false, true);
    cleanup();
    diskAudioRecorderLog(QStringLiteral("⏹️"), QStringLiteral("Recording stopped"));
    return last;
}

// Can run again with nothing open, because each step checks or tolerates what is already gone. It
// keeps the session id, the lease and the finalized chunks, so they can still be used after a
// stop.
void DiskAudioRecorder::cleanup()
{
    chunkTimer_.cancel();
    chunkTimer_ = {};
    // Capture first, so that no buffer arrives while the file goes.
    if (captureRunning_)
        input_.stop();
    captureRunning_ = false;
    {
        std::lock_guard lock(fileLock_);
        if (currentAudioFile_) {
            // Closed without becoming a chunk; what it holds stays on disk.
            if (const auto closed = currentAudioFile_->close(); !closed)
                diskAudioRecorderLog(QStringLiteral("❌"), QStringLiteral("Failed to finish audio file: %1").arg(closed.error()), LogLevel::Error);
            currentAudioFile_.reset();
        }
        converter_.reset();
    }
    currentChunkStartTime_.reset();
    currentChunkStartSteady_.reset();
    diskAudioRecorderLog(QStringLiteral("🧹"), QStringLiteral("Cleanup complete"));
}

// Hands the list over and leaves it empty, so each chunk is given out once. Take it before the
// next startRecording, which clears it.
QList<AudioChunk> DiskAudioRecorder::takeFinalizedChunks()
{
    QList<AudioChunk> out;
    out.swap(finalizedChunks_);
    return out;
}

QStringList DiskAudioRecorder::getAllChunkURLs() const
{
    const std::optional<QString> folder = sessionDirectory();
    if (!folder)
        return {};
    const QDir dir(*folder);
    if (!dir.exists()) {
        diskAudioRecorderLog(QStringLiteral("❌"), QStringLiteral("Failed to get chunk URLs: no folder %1").arg(*folder), LogLevel::Error);
        return {};
    }
    QStringList names;
    for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort)) {
        // QFileInfo's suffix is the part after the last dot, so "chunk_003.wav.part" counts as
        // "part" and the open chunk stays out.
        if (QFileInfo(name).suffix() == QLatin1String("wav"))
            names.append(name);
    }
    // The listing comes unsorted. Zero-padded names sort as text in index order for indexes 0 to
    // 999.
    std::sort(names.begin(), names.end());
    QStringList out;
    for (const QString& name : names)
        out.append(dir.filePath(name));
    return out;
}

// Adds up the frames in the finished files, so 480000 frames at 16000 Hz count as 30 s, plus the
// running time of the open chunk. Each call reads every finished chunk of the session.
double DiskAudioRecorder::getTotalRecordedDuration() const
{
    double total = 0;
    for (const QString& path : getAllChunkURLs()) {
        const auto audio = WavFile::read(path);
        if (!audio || audio.value().sampleRate <= 0) {
            diskAudioRecorderLog(QStringLiteral("⚠️"),
                QStringLiteral("Failed to get duration for %1: %2")
                    .arg(QFileInfo(path).fileName(), audio ? QStringLiteral("no sample rate") : audio.error()),
                LogLevel::Warning);
            // A file that cannot be read counts as nothing, and the others still add up.
            continue;
        }
        total += double(audio.value().frameCount()) / audio.value().sampleRate;
    }
    // The running chunk is not listed until it closes (it is recorded under a name of its own):
    // count its time so far.
    if (isRecording_ && !isPaused_ && currentChunkStartSteady_)
        total += secondsBetween(*currentChunkStartSteady_, scheduler_.clock().now());
    return total;
}

namespace {

// Gives the chunk left open at `open` the sizes of the audio it holds and its final name `closed`;
// the error, if it could not. One that never got its whole header holds no audio and goes.
std::optional<QString> finishOpenChunk(const QString& open, const QString& closed)
{
    QFile file(open);
    if (!file.open(QIODevice::ReadWrite))
        return file.errorString();
    const qint64 size = file.size();
    const QByteArray head = file.read(12);
    // Bytes 4 to 7, between the two marks, hold a size that is still provisional in an open chunk,
    // so they are not checked.
    if (size < kChunkHeaderBytes || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") {
        file.remove();
        return QStringLiteral("no audio reached the disk");
    }
    // Whole samples only: a kill may have cut the last one.
    const qint64 dataBytes = std::min(size - kChunkHeaderBytes, AudioEngine::maxWavSampleBytes) & ~qint64(1);
    // The sizes come from the file's length, not from its old header. A file of 32045 bytes holds
    // 32001 past the header, which rounds down to 32000, and the resize below then cuts it to
    // 32044.
    const std::optional<QByteArray> header = AudioEngine::wavHeader(dataBytes);
    if (!header || !file.seek(0) || file.write(*header) != header->size() || !file.resize(kChunkHeaderBytes + dataBytes)
        || !syncToDisk(file))
        return file.errorString();
    file.close();
    // Last, as in ChunkWavWriter::close: the final name appears only once header and samples are
    // on the disk.
    if (::rename(QFile::encodeName(open).constData(), QFile::encodeName(closed).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return std::nullopt;
}

}  // namespace

// Works from the folder alone: first it finishes chunks still under their open name, then lists
// all that carry a final one. It rewrites and renames open chunks, so the folder must not belong
// to a recording that is still running. A chunk that could not be finished is logged and left out.
QList<AudioChunk> DiskAudioRecorder::recoverChunks(const QString& sessionFolder)
{
    const QDir dir(sessionFolder);
    for (const QString& name : dir.entryList({QStringLiteral("chunk_*.wav") + kOpenChunkSuffix}, QDir::Files | QDir::Hidden)) {
        const QString open = dir.filePath(name);
        if (const std::optional<QString> error = finishOpenChunk(open, open.chopped(kOpenChunkSuffix.size())))
            diskAudioRecorderLog(QStringLiteral("⚠️"), QStringLiteral("Could not recover the open chunk %1: %2").arg(name, *error), LogLevel::Warning);
        else
            diskAudioRecorderLog(QStringLiteral("🩹"), QStringLiteral("Recovered the open chunk %1").arg(name.chopped(kOpenChunkSuffix.size())));
    }
    QList<AudioChunk> chunks;
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("chunk_*.wav")}, QDir::Files | QDir::Hidden)) {
        const std::optional<qint64> index = chunkIndexOf(info.fileName());
        if (!index)
            continue;
        // Derived from the file size at two bytes per sample: 320044 bytes less the header are
        // 160000 samples, or 10 s at 16 kHz. A file shorter than a header counts as zero.
        const double duration = double(std::max<qint64>(info.size() - kChunkHeaderBytes, 0) / 2) / sampleRate;
        // No start time is stored with a chunk, so it is counted back from the last change to the
        // file.
        chunks.append(AudioChunk{info.absoluteFilePath(), *index, info.lastModified().addMSecs(-qint64(duration * 1000)), duration});
    }
    // Sorted by number, so chunk 1000 follows chunk 999, which the order of the names would not
    // give.
    std::sort(chunks.begin(), chunks.end(), [](const AudioChunk& a, const AudioChunk& b) { return a.index < b.index; });
    return chunks;
}

void DiskAudioRecorder::deleteCurrentSessionChunks()
{
    const std::optional<QString> folder = sessionDirectory();
    // QFileInfo::exists follows links and is false for one whose target is gone, so such a link is
    // looked for separately.
    if (!folder || (!QFileInfo::exists(*folder) && !QFileInfo(*folder).isSymLink()))
        return;
    if (const auto removed = FileRemoval::remove(documentsFolder_() + kMeetingsFolder, *folder); removed)
        diskAudioRecorderLog(QStringLiteral("🗑️"), QStringLiteral("Deleted session directory: %1").arg(*folder));
    else
        diskAudioRecorderLog(QStringLiteral("❌"), QStringLiteral("Failed to delete session directory: ") + removed.error(), LogLevel::Error);
}

// The delegate hears of the failure only after the current call has returned to the event loop.
// Callers therefore finish their own cleanup first.
void DiskAudioRecorder::fail(DiskAudioRecorderFailure error)
{
    postToMain([this, error = std::move(error)] {
        if (delegate_)
            delegate_->recorderDidFail(error);
    });
}

void DiskAudioRecorder::postToMain(std::function<void()> work)
{
    // Queued even when already on the main thread. The context object belongs to the thread that
    // built the recorder, which the constructor asserts is the main one, and its destruction
    // cancels pending work that still points to `this`.
    QMetaObject::invokeMethod(mainContext_.get(), std::move(work), Qt::QueuedConnection);
}

}  // namespace ploxen

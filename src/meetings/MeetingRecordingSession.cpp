/*
 * Joins a disk recorder and a transcriber into one meeting by acting as the delegate of both. A
 * chunk the recorder closes goes through processChunkIfNeeded, which lets an index pass once, to
 * the transcriber; segments, transcript updates and failures go out through the owner's callbacks.
 * startMeeting opens the door for chunks, endMeeting closes it and waits for the rest, and
 * setAsideForAccountChange cuts the meeting off without deleting its audio.
 */
#include "meetings/MeetingRecordingSession.h"

#include "platform/Log.h"

namespace ploxen {

namespace {

void sessionLog(const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine(QStringLiteral("[MeetingRecordingSession]"), QString(), level).text(text);
}

}  // namespace

MeetingRecordingSession::MeetingRecordingSession(std::unique_ptr<DiskAudioRecorder> recorder, std::unique_ptr<StreamingTranscriber> transcriber)
    : recorder_(std::move(recorder))
    , transcriber_(std::move(transcriber))
{
    recorder_->setDelegate(this);
    transcriber_->setDelegate(this);
}

MeetingRecordingSession::~MeetingRecordingSession()
{
    *alive_ = false;
    // Both are detached before the members are destroyed, so neither calls back into a session
    // half gone.
    recorder_->setDelegate(nullptr);
    transcriber_->setDelegate(nullptr);
}

QString MeetingRecordingSession::resolvedLanguageHint() const
{
    return transcriber_->resolvedLanguageHint();
}

void MeetingRecordingSession::startMeeting(const QUuid& sessionId, const QString& language)
{
    // Indexes belong to one meeting; a set left from an earlier one would make new chunks look
    // like duplicates. The transcriber starts before the recorder, so it has a session by the time
    // a chunk arrives.
    processedChunkIndexes_.clear();
    acceptsRecorderChunks_ = true;
    transcriber_->startSession(sessionId, language);
    recorder_->startRecording(sessionId);
}

void MeetingRecordingSession::pauseMeeting()
{
    recorder_->pauseRecording();
}

void MeetingRecordingSession::resumeMeeting()
{
    recorder_->resumeRecording();
}

void MeetingRecordingSession::processChunkIfNeeded(const AudioChunk& chunk)
{
    if (processedChunkIndexes_.contains(chunk.index)) {
        sessionLog(QStringLiteral("Chunk already queued, skipping duplicate: #%1").arg(chunk.index));
        return;
    }
    // Marked before the hand-over, so a nested announcement of the same index is already turned
    // away.
    processedChunkIndexes_.insert(chunk.index);
    transcriber_->processChunk(chunk);
}

void MeetingRecordingSession::recorderDidCompleteChunk(const AudioChunk& chunk)
{
    if (!acceptsRecorderChunks_) {
        sessionLog(QStringLiteral("Ignoring late chunk after close: #%1").arg(chunk.index));
        return;
    }
    sessionLog(QStringLiteral("Chunk completed: #%1").arg(chunk.index));
    if (onChunkComplete)
        onChunkComplete(chunk);
    processChunkIfNeeded(chunk);
}

QCoro::Task<QList<StreamingTranscriptionSegment>> MeetingRecordingSession::endMeeting(CancellationToken token)
{
    // No suspension until the door is closed, so no announcement can slip in between.
    if (const std::optional<AudioChunk> last = recorder_->stopRecording()) {
        sessionLog(QStringLiteral("Final chunk ready at stop: #%1").arg(last->index));
        processChunkIfNeeded(*last);
    }
    for (const AudioChunk& chunk : recorder_->takeFinalizedChunks())
        processChunkIfNeeded(chunk);
    acceptsRecorderChunks_ = false;
    // The coroutine's own copy outlives the session, so the flag can still be read after the wait.
    const std::shared_ptr<bool> alive = alive_;
    QList<StreamingTranscriptionSegment> segments = co_await transcriber_->endSession(token);
    // The alive flag is tested first because the rest reads members. setAside_ is read after the
    // wait, so an account change during it still keeps the audio.
    if (*alive && !setAside_ && transcriber_->deleteChunksAfterTranscription)
        recorder_->deleteCurrentSessionChunks();
    co_return segments;
}

void MeetingRecordingSession::setAsideForAccountChange()
{
    setAside_ = true;
    acceptsRecorderChunks_ = false;
    onTranscriptUpdate = nullptr;
    onSegmentComplete = nullptr;
    onRecordingFailure = nullptr;
    onTranscriptionFailure = nullptr;
    onChunkComplete = nullptr;
    // Detached before the stop, so the chunk that closes there is neither announced nor sent to
    // the transcriber.
    recorder_->setDelegate(nullptr);
    // A meeting already stopped has no chunk open; the closed ones are in the folder either way.
    if (recorder_->isRecording())
        recorder_->stopRecording();
    recorder_->takeFinalizedChunks();
    transcriber_->setAsideSession();
    sessionLog(QStringLiteral("Set aside for an account change; its audio stays for recovery"));
}

void MeetingRecordingSession::recorderDidFail(const DiskAudioRecorderFailure& error)
{
    const QString description = describe(error);
    sessionLog(QStringLiteral("Recording failed: ") + description, LogLevel::Error);
    if (onRecordingFailure)
        onRecordingFailure(description);
}

void MeetingRecordingSession::transcriberDidCompleteSegment(const StreamingTranscriptionSegment& segment)
{
    if (onSegmentComplete)
        onSegmentComplete(segment);
}

void MeetingRecordingSession::transcriberDidFailChunk(const AudioChunk& chunk, const StreamingTranscriberError& error)
{
    sessionLog(QStringLiteral("Transcription failed for chunk #%1: ").arg(chunk.index) + error.description, LogLevel::Error);
    if (onTranscriptionFailure)
        onTranscriptionFailure(error.description);
}

void MeetingRecordingSession::transcriberDidUpdateFullTranscript(const QString& transcript)
{
    if (onTranscriptUpdate)
        onTranscriptUpdate(transcript);
}

}  // namespace ploxen

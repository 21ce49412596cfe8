#pragma once

// One meeting: a chunked disk recorder and a streaming transcriber started, paused, resumed,
// ended and cancelled together. Every finished chunk reaches the transcriber exactly once, by
// index, whether the recorder announced it, returned it at the stop or listed it afterwards;
// announcements that arrive once the meeting is closing are ignored. Main thread.

#include "audio/DiskAudioRecorder.h"
#include "meetings/StreamingTranscriber.h"

#include <QSet>

#include <functional>
#include <memory>

namespace ploxen {

class MeetingRecordingSession final : public DiskAudioRecorderDelegate, public StreamingTranscriberDelegate {
public:
    MeetingRecordingSession(std::unique_ptr<DiskAudioRecorder> recorder, std::unique_ptr<StreamingTranscriber> transcriber);
    ~MeetingRecordingSession() override;

    std::function<void(const QString&)> onTranscriptUpdate;
    std::function<void(const StreamingTranscriptionSegment&)> onSegmentComplete;
    std::function<void(const QString&)> onRecordingFailure;
    std::function<void(const QString&)> onTranscriptionFailure;
    // A chunk the recorder closed while the meeting runs, before its transcription is asked for.
    std::function<void(const AudioChunk&)> onChunkComplete;

    DiskAudioRecorder& recorder() { return *recorder_; }
    StreamingTranscriber& transcriber() { return *transcriber_; }
    // The transcriber's language, or the one it locked on for an "auto" meeting.
    QString resolvedLanguageHint() const;

    void startMeeting(const QUuid& sessionId, const QString& language);
    void pauseMeeting();
    void resumeMeeting();
    // Stops the recorder, feeds every chunk not yet fed, closes the door to late announcements
    // and waits for the transcriber's segments. A cancelled token ends the wait early with the
    // segments so far. The meeting's chunk folder goes afterwards.
    QCoro::Task<QList<StreamingTranscriptionSegment>> endMeeting(CancellationToken token = {});
    // The account changed under the meeting: nothing of it reaches the owner afterwards, and
    // nothing of it is deleted. The recorder stops (its open chunk closed into the folder), the
    // transcriber lets go of every chunk it had not finished, and an end already under way
    // deletes nothing: the folder keeps the meeting for its own account to recover.
    void setAsideForAccountChange();

    void recorderDidCompleteChunk(const AudioChunk& chunk) override;
    void recorderDidFail(const DiskAudioRecorderFailure& error) override;
    void transcriberDidCompleteSegment(const StreamingTranscriptionSegment& segment) override;
    void transcriberDidFailChunk(const AudioChunk& chunk, const StreamingTranscriberError& error) override;
    void transcriberDidUpdateFullTranscript(const QString& transcript) override;

private:
    void processChunkIfNeeded(const AudioChunk& chunk);

    std::unique_ptr<DiskAudioRecorder> recorder_;
    std::unique_ptr<StreamingTranscriber> transcriber_;
    QSet<qint64> processedChunkIndexes_;
    bool acceptsRecorderChunks_ = false;
    bool setAside_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ploxen

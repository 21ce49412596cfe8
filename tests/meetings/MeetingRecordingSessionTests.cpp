/*
 * Runs a recording session with a real disk recorder and a real transcriber, while the microphone,
 * the clock and the transcription calls are fakes. A replayed tone moves virtual time along, the
 * recorder cuts it into 30-second WAV chunks in a temporary folder, and the transcriber passes
 * these to the fake calls, whose answers come back through the session's callbacks into lists. The
 * tests compare those lists, the indices sent and the files left on disk. Queued work runs only
 * when the virtual time is driven, so checks follow a settle or a finished end.
 */
#include "meetings/MeetingRecordingSession.h"

#include "MeetingTranscriberFakes.h"
#include "audio/AudioTestSignals.h"
#include "platform/InMemoryAudioInput.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QUuid kRecordingSession = QUuid::fromString(QStringLiteral("A1B2C3D4-0000-4000-8000-00000000ABCD"));

class MeetingRecordingSessionTest : public ::testing::Test {
protected:
    // The account and the microphone are in place before the session is built. A failed assertion
    // here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(documents.isValid());
        scope.transition(QUuid::createUuid());
        input.setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("mic"), QStringLiteral("Mic"), 48000, 1)});
        makeSession();
    }

    void makeSession()
    {
        // The old session goes first, so that two recorders never share the one input.
        session.reset();
        auto recorder = std::make_unique<DiskAudioRecorder>(30.0, input, scope, time.scheduler(), [this] { return documents.path(); });
        auto transcriber = std::make_unique<StreamingTranscriber>(calls.operations(), scope, time.scheduler());
        session = std::make_unique<MeetingRecordingSession>(std::move(recorder), std::move(transcriber));
        session->onSegmentComplete = [this](const StreamingTranscriptionSegment& s) { segments << s.text; };
        session->onTranscriptUpdate = [this](const QString& t) { transcripts << t; };
        // Both kinds of failure land in one list, so an empty list rules out both.
        session->onTranscriptionFailure = [this](const QString& e) { failures << e; };
        session->onRecordingFailure = [this](const QString& e) { failures << e; };
    }

    // Time advances along with the audio, so the 30-second chunk timer comes due in the middle of
    // a long replay, as it would in a live meeting.
    void speak(double seconds)
    {
        ASSERT_TRUE(input.replay(test::tone(48000, 1, seconds, 440, 0.1f), [this](Duration d) { time.advance(d); }).ok());
    }

    QString meetingsFolder() const { return documents.path() + QStringLiteral("/Ploxen/Meetings"); }
    // Searches subfolders too, because the recorder does not write its chunks straight into the
    // meetings folder.
    int wavFilesLeft() const
    {
        int count = 0;
        QDirIterator it(meetingsFolder(), {QStringLiteral("*.wav")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++count;
        }
        return count;
    }

    // Members are built in this order and destroyed in reverse: scope needs domain and
    // notifications, input needs the clock, and the session must go before the input, scope, time
    // and calls it works with.
    test::LogCapture log;
    QTemporaryDir documents;
    test::VirtualTime time;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    InMemoryAudioInput input{time.clock()};
    test::FakeMeetingCalls calls;
    std::unique_ptr<MeetingRecordingSession> session;
    QStringList segments, transcripts, failures;
};

}  // namespace

TEST_F(MeetingRecordingSessionTest, ASixtyFiveSecondMeetingFeedsEachChunkOnceAndLeavesNoAudio)
{
    session->startMeeting(kRecordingSession, QStringLiteral("en"));
    speak(65);
    time.settle();
    // Of 65 seconds, 0 to 30 and 30 to 60 are closed chunks by now; the last five seconds become
    // chunk 2 only when the meeting ends.
    EXPECT_EQ(calls.transcribed, (QList<qint64>{0, 1}));
    const QList<StreamingTranscriptionSegment> all = test::finishOn(time, session->endMeeting());
    EXPECT_EQ(calls.transcribed, (QList<qint64>{0, 1, 2}));
    EXPECT_EQ(all.size(), 3);
    EXPECT_EQ(segments, (QStringList{"Chunk 0.", "Chunk 1.", "Chunk 2."}));
    EXPECT_EQ(log.count({QStringLiteral("[MeetingRecordingSession] Final chunk ready at stop: #2")}), 1);
    // Chunks are offered to the queue more than once. The three skips are what keeps each index
    // single in the list above.
    EXPECT_EQ(log.count({QStringLiteral("[MeetingRecordingSession] Chunk already queued, skipping duplicate: #")}), 3);
    EXPECT_EQ(wavFilesLeft(), 0);
    EXPECT_EQ(session->resolvedLanguageHint(), QStringLiteral("en"));
}

TEST_F(MeetingRecordingSessionTest, AChunkClosedJustBeforeTheStopIsFedOnceAndItsLateAnnouncementIgnored)
{
    session->startMeeting(kRecordingSession, QStringLiteral("auto"));
    calls.replies.emplace(1, Result<STTTranscriptionResult, StreamingTranscriberError>(failure(StreamingTranscriberError{QStringLiteral("HTTP 500")})));
    // The timer closes chunk 0 at 30 s; its announcement is still queued when the stop comes.
    ASSERT_TRUE(input.replay(test::tone(48000, 1, 31, 440, 0.1f), [this](Duration d) { time.clock().advance(d); }).ok());
    // The replay moved the clock alone, not the scheduler as speak does, so the timer's work runs
    // only here, right before the end is asked for.
    time.scheduler().runDue();
    const auto ended = test::finishOn(time, session->endMeeting());
    // The end feeds the final chunk first and then chunk 0, without waiting for the announcement
    // of chunk 0, which is dropped when it arrives.
    EXPECT_EQ(calls.transcribed, (QList<qint64>{1, 0}));
    EXPECT_EQ(log.count({QStringLiteral("Ignoring late chunk after close: #0")}), 1);
    EXPECT_EQ(failures, QStringList{QStringLiteral("HTTP 500")});
    EXPECT_EQ(ended.size(), 1);
    EXPECT_EQ(wavFilesLeft(), 0);  // the failed chunk's audio goes with the meeting
}

TEST_F(MeetingRecordingSessionTest, PauseTranscribesTheClosedChunkAndResumeGoesOnWithTheNextIndex)
{
    session->startMeeting(kRecordingSession, QStringLiteral("en"));
    speak(5);
    session->pauseMeeting();
    time.settle();
    // Five seconds are far from a full chunk, so it is the pause that closed this one.
    EXPECT_EQ(calls.transcribed, QList<qint64>{0});
    session->resumeMeeting();
    speak(3);
    test::finishOn(time, session->endMeeting());
    EXPECT_EQ(calls.transcribed, (QList<qint64>{0, 1}));
}

// Set aside at an account change, the meeting reports nothing more, and keeps its audio: the chunk
// still being transcribed and the one being recorded stay in its folder, and an end already under
// way deletes neither.
TEST_F(MeetingRecordingSessionTest, AnAccountChangeSilencesTheMeetingAndKeepsItsAudio)
{
    for (const bool stopping : {false, true}) {
        SCOPED_TRACE(stopping ? "while its end waits for the last chunks" : "while it records");
        segments.clear();
        transcripts.clear();
        makeSession();
        session->startMeeting(kRecordingSession, QStringLiteral("en"));
        calls.held.clear();
        // Chunk 0 gets no answer until it is released. After 40 seconds it is closed and waiting,
        // and chunk 1 is open with ten seconds in it.
        calls.hold(0);
        speak(40);
        time.settle();
        std::optional<QList<StreamingTranscriptionSegment>> ended;
        // Begins as a task that is already done, so one variable serves both rounds and keeps a
        // running end alive until the time has settled.
        QCoro::Task<void> ending = []() -> QCoro::Task<void> { co_return; }();
        if (stopping)
            ending = test::storeResult(session->endMeeting(), &ended);
        session->setAsideForAccountChange();
        // The answer comes after the meeting was set aside, so the callbacks must stay silent
        // although the transcription succeeds.
        calls.release(0);
        time.settle();
        EXPECT_TRUE(segments.isEmpty());
        EXPECT_TRUE(transcripts.isEmpty());
        EXPECT_TRUE(failures.isEmpty());
        // An end under way still completes for whoever awaits it; it only leaves the two files
        // alone.
        EXPECT_EQ(ended.has_value(), stopping);
        EXPECT_EQ(wavFilesLeft(), 2);
        // Both rounds use the same session id and folder, so files left here would be counted in
        // the next round.
        QDir(meetingsFolder()).removeRecursively();
    }
}

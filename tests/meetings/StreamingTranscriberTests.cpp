/*
 * Tests the transcriber that turns a meeting's audio chunks into cleaned text segments, with the
 * recognizer and the model faked and time virtual. A test starts a session, queues chunk files,
 * settles the clock and then reads the delegate's lists, the fake's record of calls and the files
 * left on disk. Replies and holds are keyed by chunk index, which lets a test choose the chunk
 * that fails, stalls or answers late. Chunks count only after startSession; a session finishes
 * through endSession, which returns its segments, or through cancelSession.
 */
#include "meetings/StreamingTranscriber.h"

#include "MeetingTranscriberFakes.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;
using test::FakeMeetingCalls;

namespace {

// A fixed UTC start keeps the clock times in the formatted transcript the same on any machine.
const QDateTime kTranscriberMeetingStart = QDateTime(QDate(2026, 12, 16), QTime(14, 3, 7), Qt::UTC);
const QUuid kTranscriberSession = QUuid::fromString(QStringLiteral("A1B2C3D4-0000-4000-8000-00000000ABCD"));

class TranscriberDelegate final : public StreamingTranscriberDelegate {
public:
    void transcriberDidCompleteSegment(const StreamingTranscriptionSegment& segment) override { segments << segment.text; }
    void transcriberDidFailChunk(const AudioChunk& chunk, const StreamingTranscriberError& error) override
    {
        // The chunk index goes in front of the message, so "HTTP 503" for chunk 1 is stored as "#1
        // HTTP 503" and a test can check both at once.
        failures << QStringLiteral("#%1 ").arg(chunk.index) + error.description;
    }
    void transcriberDidUpdateFullTranscript(const QString& transcript) override { transcripts << transcript; }
    QStringList segments, failures, transcripts;
};

class StreamingTranscriberTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        scope.transition(QUuid::createUuid());
        transcriber.setDelegate(&delegate);
    }
    void TearDown() override
    {
        // Calls still held are answered here and their continuations run while the fixture's
        // members exist; otherwise a test that leaves a chunk stalled would end with a suspended
        // coroutine.
        calls.releaseAll();
        time.settle();
    }

    // Writes a real file and dates the chunk 30 seconds after the one before it: index 2 starts at
    // 14:04:07. Calling it twice with one index gives two chunks of the same index, and so the
    // same scripted reply.
    AudioChunk chunk(qint64 index) { return test::chunkFile(folder, index, kTranscriberMeetingStart.addSecs(30 * index)); }

    QList<StreamingTranscriptionSegment> end(CancellationToken token = {}) { return test::finishOn(time, transcriber.endSession(token)); }

    test::LogCapture log;
    QTemporaryDir folder;
    test::VirtualTime time;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    FakeMeetingCalls calls;
    StreamingTranscriber transcriber{calls.operations(), scope, time.scheduler()};
    TranscriberDelegate delegate;
};

}  // namespace

// Holding chunk 0 shows the queue at work: with chunks 1 and 2 waiting, the recognizer has seen
// index 0 alone, and releasing it lets the others follow in order. The files of chunks that
// succeeded are gone before the session ends.
TEST_F(StreamingTranscriberTest, ChunksRunOneAtATimeInArrivalOrderAndTheirFilesGo)
{
    // Without a session the chunk is dropped with a log line and not kept for later, so the
    // pending count stays at zero.
    transcriber.processChunk(chunk(0));
    EXPECT_EQ(log.count({QStringLiteral("[StreamingTranscriber] ERROR: No active session, ignoring chunk")}), 1);
    EXPECT_EQ(transcriber.pendingCount(), 0);

    transcriber.startSession(kTranscriberSession, QStringLiteral("en"));
    calls.hold(0);
    const AudioChunk first = chunk(0), second = chunk(1), third = chunk(2);
    transcriber.processChunk(first);
    transcriber.processChunk(second);
    time.settle();
    transcriber.processChunk(third);  // queued while the first is in flight
    EXPECT_EQ(calls.transcribed, QList<qint64>{0});
    calls.release(0);
    time.settle();
    EXPECT_EQ(calls.transcribed, (QList<qint64>{0, 1, 2}));
    EXPECT_EQ(delegate.segments, (QStringList{"Chunk 0.", "Chunk 1.", "Chunk 2."}));
    EXPECT_EQ(delegate.transcripts.last(), QStringLiteral("Chunk 0. Chunk 1. Chunk 2."));
    for (const AudioChunk& c : {first, second, third})
        EXPECT_FALSE(QFileInfo::exists(c.fileURL));
    EXPECT_EQ(transcriber.resolvedLanguageHint(), QStringLiteral("en"));
    EXPECT_EQ(calls.hints, (QStringList{"en", "en", "en"}));

    EXPECT_EQ(end().size(), 3);
    EXPECT_EQ(transcriber.sessionId(), std::nullopt);
    // The segments outlive the session id: ending clears the id but not the result, and the second
    // call logs "none" because no session is left to name.
    EXPECT_EQ(end().size(), 3);  // a second end returns the same segments
    EXPECT_EQ(log.count({QStringLiteral("[StreamingTranscriber] Ending session: none")}), 1);
}

// Covers two kinds of failure in a row, a file that cannot be read and a recognizer error. Each is
// reported once with its own index, and the queue goes on to chunk 2.
TEST_F(StreamingTranscriberTest, AFailedChunkIsReportedOnceTheNextRunsAndItsFileGoesAtTheEnd)
{
    transcriber.startSession(kTranscriberSession, QStringLiteral("auto"));
    AudioChunk missing = chunk(0);
    QFile::remove(missing.fileURL);
    const AudioChunk failing = chunk(1), good = chunk(2);
    calls.replies.emplace(1, Result<STTTranscriptionResult, StreamingTranscriberError>(failure(StreamingTranscriberError{QStringLiteral("HTTP 503")})));
    transcriber.processChunk(missing);
    transcriber.processChunk(failing);
    transcriber.processChunk(good);
    time.settle();
    ASSERT_EQ(delegate.failures.size(), 2);
    EXPECT_TRUE(delegate.failures[0].startsWith(QStringLiteral("#0 Failed to read audio file: ")));
    EXPECT_EQ(delegate.failures[1], QStringLiteral("#1 HTTP 503"));
    EXPECT_EQ(delegate.segments, QStringList{QStringLiteral("Chunk 2.")});
    // The audio of a failed chunk stays on disk after the report, unlike that of a successful one,
    // and endSession removes it.
    EXPECT_TRUE(QFileInfo::exists(failing.fileURL));  // kept while the meeting runs
    end();
    EXPECT_FALSE(QFileInfo::exists(failing.fileURL));
}

// The hint is trimmed and its case ignored, so " AUTO " is sent as "auto". "Hm." is too little to
// recognise. The German sentence of chunk 1 sets the lock, but that chunk had already been sent
// with "auto", so chunk 2 is the first to carry "de". The provider's "EN" for chunk 2 then no
// longer matters, because the first lock holds.
TEST_F(StreamingTranscriberTest, AnAutomaticMeetingLocksTheFirstRecognisableLanguage)
{
    transcriber.startSession(kTranscriberSession, QStringLiteral(" AUTO "));
    calls.replies.emplace(0, FakeMeetingCalls::text(QStringLiteral("Hm.")));
    calls.replies.emplace(1, FakeMeetingCalls::text(QStringLiteral("Wir haben das nicht besprochen, sagt er.")));
    calls.replies.emplace(2, FakeMeetingCalls::text(QStringLiteral("Yes."), QStringLiteral("EN")));
    for (qint64 i = 0; i < 3; ++i)
        transcriber.processChunk(chunk(i));
    time.settle();
    EXPECT_EQ(calls.hints, (QStringList{"auto", "auto", "de"}));
    EXPECT_EQ(transcriber.lockedLanguage(), QStringLiteral("de"));
    EXPECT_EQ(log.count({QStringLiteral("Auto-locked meeting language from transcript: de")}), 1);

    // A new session forgets the old lock. Chunk 2 again gets its scripted "Yes." with "EN", and
    // this time nothing is locked yet, so the provider's language is taken in lower case and sent
    // with chunk 3.
    transcriber.startSession(kTranscriberSession, QStringLiteral("auto"));
    calls.hints.clear();
    transcriber.processChunk(chunk(2));
    transcriber.processChunk(chunk(3));
    time.settle();
    EXPECT_EQ(calls.hints, (QStringList{"auto", "en"}));
    EXPECT_EQ(log.count({QStringLiteral("Auto-locked meeting language from provider: en")}), 1);
}

// Chunk 0 has seven words and skips the model, while chunk 1 has nine and is sent to it. The fake
// answers in English to German input, so that answer is discarded and the text from before the
// model call becomes the segment.
TEST_F(StreamingTranscriberTest, OnlyBlocksOfEightWordsMeetTheModelAndATranslationOrSilenceIsRefused)
{
    transcriber.startSession(kTranscriberSession, QStringLiteral("de"));
    calls.replies.emplace(0, FakeMeetingCalls::text(QStringLiteral("eins zwei drei vier fünf sechs sieben.")));
    calls.replies.emplace(1, FakeMeetingCalls::text(QStringLiteral("wir haben das heute nicht mit dem team besprochen.")));
    calls.model = [](const QString&) {
        return std::optional<Result<QString, QString>>(Result<QString, QString>(QStringLiteral("we did not discuss that with the team today")));
    };
    transcriber.processChunk(chunk(0));
    transcriber.processChunk(chunk(1));
    time.settle();
    EXPECT_EQ(calls.modelInputs, QStringList{QStringLiteral("wir haben das heute nicht mit dem team besprochen.")});
    EXPECT_EQ(delegate.segments[1], QStringLiteral("wir haben das heute nicht mit dem team besprochen."));
    EXPECT_EQ(log.count({QStringLiteral("LLM cleanup changed language; keeping deterministic cleanup")}), 1);

    // A model that never answers costs its deadline, not the meeting.
    calls.model = [](const QString&) { return std::optional<Result<QString, QString>>(); };
    calls.replies.emplace(2, FakeMeetingCalls::text(QStringLiteral("eins zwei drei vier fünf sechs sieben acht.")));
    transcriber.processChunk(chunk(2));
    time.settle();
    // The block is still waiting for the model here, so no third segment exists yet. Once 31
    // virtual seconds have passed the deadline is over and the recognizer's own text is used.
    EXPECT_EQ(delegate.segments.size(), 2);
    time.advance(31s);
    ASSERT_EQ(delegate.segments.size(), 3);
    EXPECT_EQ(delegate.segments[2], QStringLiteral("eins zwei drei vier fünf sechs sieben acht."));
}

// Chunk 0 is never released in the test body, so only a deadline can free the queue. The single
// advance of 121 seconds covers that deadline and also the run of chunk 1 after it. The stalled
// chunk is reported like any other failure and its file goes when the session ends.
TEST_F(StreamingTranscriberTest, AStalledRecognizerCostsOnlyItsChunk)
{
    transcriber.startSession(kTranscriberSession, QStringLiteral("en"));
    calls.hold(0);
    const AudioChunk stalled = chunk(0);
    transcriber.processChunk(stalled);
    transcriber.processChunk(chunk(1));
    time.advance(121s);
    ASSERT_EQ(delegate.failures.size(), 1);
    EXPECT_EQ(delegate.failures[0], QStringLiteral("#0 Transcription failed: the recognizer did not answer in time"));
    EXPECT_EQ(delegate.segments, QStringList{QStringLiteral("Chunk 1.")});
    end();
    EXPECT_FALSE(QFileInfo::exists(stalled.fileURL));
}

TEST_F(StreamingTranscriberTest, ACancelledSessionReportsNothingLateAndLeavesTheNextSessionAlone)
{
    transcriber.startSession(kTranscriberSession, QStringLiteral("en"));
    calls.hold(0);
    const AudioChunk inFlight = chunk(0), queued = chunk(1);
    transcriber.processChunk(inFlight);
    transcriber.processChunk(queued);
    time.settle();
    // Cancelling deletes the files of the chunk in flight and of the one still queued at once,
    // without waiting for the held call to answer.
    transcriber.cancelSession();
    EXPECT_FALSE(QFileInfo::exists(inFlight.fileURL));
    EXPECT_FALSE(QFileInfo::exists(queued.fileURL));

    transcriber.setDelegate(&delegate);
    transcriber.startSession(QUuid::createUuid(), QStringLiteral("en"));
    // The new session's chunk is held as well, so the old answer arrives while another one is in
    // flight. If that late answer were taken as the current one, it would clear the processing
    // state or add a segment to the wrong meeting.
    calls.hold(5);
    transcriber.processChunk(chunk(5));
    time.settle();
    EXPECT_TRUE(transcriber.isProcessing());
    calls.release(0);  // the old chunk's late answer
    time.settle();
    EXPECT_TRUE(transcriber.isProcessing());  // still the new session's chunk in flight
    EXPECT_TRUE(delegate.segments.isEmpty());
    calls.release(5);
    time.settle();
    EXPECT_EQ(delegate.segments, QStringList{QStringLiteral("Chunk 5.")});
    // Index 1 is missing because the queued chunk of the cancelled session was never sent.
    EXPECT_EQ(calls.transcribed, (QList<qint64>{0, 5}));
}

TEST_F(StreamingTranscriberTest, EndingWaitsForEveryQueuedChunkUnlessTheWaitIsCancelled)
{
    transcriber.startSession(kTranscriberSession, QStringLiteral("en"));
    calls.hold(0);
    transcriber.processChunk(chunk(0));
    transcriber.processChunk(chunk(1));
    std::optional<QList<StreamingTranscriptionSegment>> ended;
    // The result is stored in an optional, so the test can see that endSession is still suspended:
    // it stays empty while chunk 0 is held and is filled after both chunks are done.
    auto waiting = test::storeResult(transcriber.endSession(), &ended);
    time.settle();
    EXPECT_FALSE(ended);
    calls.release(0);
    time.settle();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->size(), 2);

    transcriber.startSession(kTranscriberSession, QStringLiteral("en"));
    // Drops the holds of the first half, so only chunk 7 is blocked from here on.
    calls.held.clear();
    calls.hold(7);
    const AudioChunk stuck = chunk(7), behind = chunk(8);
    transcriber.processChunk(stuck);
    transcriber.processChunk(behind);
    CancellationToken stop;
    std::optional<QList<StreamingTranscriptionSegment>> cut;
    auto cutting = test::storeResult(transcriber.endSession(stop), &cut);
    time.settle();
    // Cancelling the wait gives up the chunk in flight and the one behind it. Neither produced
    // text, so the result is a present but empty list, and both files are still removed.
    stop.cancel();
    time.settle();
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->isEmpty());
    EXPECT_EQ(calls.transcribed.last(), 7);  // the chunk behind never ran
    EXPECT_FALSE(QFileInfo::exists(stuck.fileURL));
    EXPECT_FALSE(QFileInfo::exists(behind.fileURL));
}

// The reply has no text of its own but three timed segments that overlap.
TEST_F(StreamingTranscriberTest, StatisticsAndTheFormattedTranscript)
{
    transcriber.startSession(kTranscriberSession, QStringLiteral("en"));
    STTTranscriptionResult result = FakeMeetingCalls::text(QString());
    result.segments = QList<TranscriptionSegment>{{QStringLiteral("Hallo zusammen."), 0, 14, std::nullopt},
                                                  {QStringLiteral("Two words."), 10, 20, std::nullopt},
                                                  {QStringLiteral("Three more words."), 15, 25, std::nullopt}};
    calls.replies.emplace(0, result);
    transcriber.processChunk(chunk(0));
    time.settle();
    // Three segments, 34 seconds and 7 words. The seconds are the sum of the lengths, 14 + 10 +
    // 10, so overlaps count twice; the words are 2 + 2 + 3.
    EXPECT_EQ(transcriber.getTranscriptStats(), (StreamingTranscriber::Stats{3, 34, 7}));
    // Segment times are offsets into the chunk, so 0 to 14 seconds becomes 14:03:07 to 14:03:21.
    EXPECT_EQ(transcriber.exportFormattedTranscript().section(QLatin1Char('\n'), 0, 0), QStringLiteral("[14:03:07 - 14:03:21] Hallo zusammen."));
    const Date start = Date::fromDateTime(kTranscriberMeetingStart);
    // The first segment, 0 to 14, overlaps the range from 10 to 25 but is left out; the two that
    // lie wholly inside it, ends included, are returned. The call below selects by chunk index
    // instead, where the cast picks the overload.
    EXPECT_EQ(transcriber.getSegments(start.addingSeconds(10), start.addingSeconds(25)).size(), 2);
    EXPECT_EQ(transcriber.getSegments(qint64(0)).size(), 3);
}

// Controls are removed from the recognizer's text and again from the model's answer, since either
// can bring them in. The escape character goes but the printable "[0m" behind it stays, and a tab
// becomes a space. A line break in the model's answer is kept. Chunk 2 is empty once its controls
// are gone and gives no segment at all, which is why two segments come from three chunks.
TEST_F(StreamingTranscriberTest, ControlCharactersOfTheCleanUpNeverReachASegment)
{
    transcriber.startSession(kTranscriberSession, QStringLiteral("en"));
    // A short block the clean-up alone handles, a long one the model edits, and one that is
    // nothing but controls.
    calls.replies.emplace(0, FakeMeetingCalls::text(QStringLiteral("Ship\u0007 it\u001B[0m\tnow.")));
    calls.replies.emplace(1, FakeMeetingCalls::text(QStringLiteral("we will review the budget with finance next week then")));
    calls.replies.emplace(2, FakeMeetingCalls::text(QStringLiteral("\u0000\u000B\u000C")));
    calls.model = [](const QString&) {
        return std::optional<Result<QString, QString>>(
            Result<QString, QString>(QStringLiteral("We will review the budget\u0000 with finance\u000B next week\u000C then.\nDone.")));
    };
    for (qint64 i = 0; i < 3; ++i)
        transcriber.processChunk(chunk(i));
    time.settle();
    EXPECT_EQ(delegate.segments,
              (QStringList{QStringLiteral("Ship it[0m now."), QStringLiteral("We will review the budget with finance next week then.\nDone.")}));
    EXPECT_EQ(delegate.transcripts.last(), QStringLiteral("Ship it[0m now. We will review the budget with finance next week then.\nDone."));
}

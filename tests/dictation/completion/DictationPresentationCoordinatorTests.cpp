/*
 * Runs a DictationPresentationCoordinator against fakes: scripted transcription replies, a
 * recorded text target, recorded services and a clock that moves only when a test advances it.
 * Text reaches the coordinator by two roads: live ticks while fake.recording is true, and partial
 * results handed in after release. Both end in the same lists, fake.presented for what was shown
 * and fake.injections, fake.deletions, fake.inAppClears and fake.undos for what was done to the
 * target. Replies without a delay are answered inside the call that starts the tick, so many tests
 * check results without advancing time. A cycle has to begin before the preview is started, and
 * the coordinator's memory of what it last wrote carries over from one partial to the next until a
 * rollback or reset.
 */
#include "dictation/completion/DictationPresentationCoordinator.h"

#include "dictation/completion/PreviewOperationsFake.h"
#include "dictation/completion/UserPerceivedCharacters.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

using Injection = PreviewOperationsFake::Injection;
using InjectionMode = PloxenTextInjectionMode;

// The order of the members matters. The clock comes before the fake that takes its scheduler, and
// the coordinator comes last, so it is destroyed first, while the clock, fakes and services it was
// built from still exist.
class DictationPresentationCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override { makeCoordinator(); }

    // Wires the coordinator to the members below. Each test gets a new one, so generations,
    // counters and the remembered preview text start afresh.
    void makeCoordinator()
    {
        coordinator = std::make_unique<DictationPresentationCoordinator>(fake.operations(), time.scheduler(),
                                                                         services.services());
    }

    // A recording starts with the preview ticking at once.
    void startRecording()
    {
        // With a delay of 0 the first tick runs inside the next call, so one transcription has
        // already been requested when this helper returns.
        coordinator->beginCycle();
        coordinator->startLivePreviewIfNeeded(0);
    }

    // After release: partial results of the final transcription write the preview.
    void writePostRelease(const QString& text)
    {
        // Partials handled here must not depend on live ticks, so recording is switched off before
        // the clock moves. A test that started a preview would otherwise have further ticks
        // accepted during that second.
        fake.recording = false;
        time.advance(1s);  // past the injection throttle
        coordinator->handlePostReleasePartialResult(text, 0.7f);
    }

    LogCapture logs;
    VirtualTime time;
    PreviewOperationsFake fake{time.scheduler()};
    PreviewServicesFake services;
    std::unique_ptr<DictationPresentationCoordinator> coordinator;
};

// --- Cadence -------------------------------------------------------------------------------------

struct StartCase {
    // The delay as passed in, which may be negative; the other two fields hold what it must turn
    // into.
    double delaySeconds;
    Duration firstTickAt;
    // The log shows the clamped delay in whole milliseconds: -3 s appears as 0 and 15.5 s as
    // 15500.
    int loggedDelayMs;
};

class LivePreviewStartTest : public DictationPresentationCoordinatorTest,
                             public ::testing::WithParamInterface<StartCase> {};

TEST_P(LivePreviewStartTest, FirstTickFollowsTheDelayAndTheRepeatingTimerEvery550Ms)
{
    const StartCase& c = GetParam();
    coordinator->beginCycle();
    coordinator->startLivePreviewIfNeeded(c.delaySeconds);
    // The generation in the log is 2 for a new coordinator after one beginCycle and one start. An
    // additional step anywhere in that sequence would change the text and fail this count.
    EXPECT_EQ(logs.count({QStringLiteral("🧪 [Ploxen] Live chunked preview armed generation=2 delay_ms=%1").arg(c.loggedDelayMs)}), 1);

    // For a real delay the tick is pinned from both sides: none 1 ms early, one on time. With a
    // zero delay the block is skipped, because the tick has already run.
    if (c.firstTickAt > Duration::zero()) {
        EXPECT_EQ(fake.transcriptionCalls, 0);
        time.advance(c.firstTickAt - 1ms);
        EXPECT_EQ(fake.transcriptionCalls, 0);
        time.advance(1ms);
    }
    EXPECT_EQ(fake.transcriptionCalls, 1);
    EXPECT_EQ(logs.count({QStringLiteral("🧪 [Ploxen] Live chunked preview started generation=2")}), 1);
    // The cadence counts from the first tick. 549 ms later there is still one call, at 550 ms the
    // second, and another 1100 ms holds exactly two more firings, which makes four.
    time.advance(549ms);
    EXPECT_EQ(fake.transcriptionCalls, 1);
    time.advance(1ms);
    EXPECT_EQ(fake.transcriptionCalls, 2);
    time.advance(1100ms);
    EXPECT_EQ(fake.transcriptionCalls, 4);
    EXPECT_EQ(coordinator->previewMode(), SonvalePreviewMode::cumulativeReplay);
}

INSTANTIATE_TEST_SUITE_P(Delays, LivePreviewStartTest,
                         ::testing::Values(StartCase{0, Duration::zero(), 0}, StartCase{-3, Duration::zero(), 0},
                                           StartCase{15.5, 15500ms, 15500}));

// A start-delay action carries the generation it was armed for. An action from an earlier start
// must be ignored, or it would begin ticking for a recording that has been replaced.
TEST_F(DictationPresentationCoordinatorTest, OnlyTheCurrentGenerationActivatesTicks)
{
    coordinator->beginCycle();
    coordinator->startLivePreviewIfNeeded(15.5);
    const int armed = coordinator->livePreviewTickStateForTesting().generation;
    coordinator->activateLivePreviewTicksForTesting(armed - 1);  // a timer action of an earlier start
    EXPECT_EQ(fake.transcriptionCalls, 0);
    // Activating the armed generation by hand stands in for the delay running out: it ticks at
    // once and starts the 550 ms timer.
    coordinator->activateLivePreviewTicksForTesting(armed);
    EXPECT_EQ(fake.transcriptionCalls, 1);
    time.advance(550ms);
    EXPECT_EQ(fake.transcriptionCalls, 2);
    // The start-delay timer was replaced by the tick timer, so it adds no second cadence.
    time.advance(15s);
    // 15000 / 550 is 27 in whole numbers, so 29 calls in total. The window ends at 15.55 s, just
    // past the 15.5 s at which the original delay would have expired, so a surviving delay timer
    // would show up here as an extra call.
    EXPECT_EQ(fake.transcriptionCalls, 2 + int(15000 / 550));
}

// Switching off has to leave nothing scheduled. A pending timer would mean the coordinator still
// wakes up for a preview that cannot run.
TEST_F(DictationPresentationCoordinatorTest, PreviewSwitchedOffNeverTicksAndStaysOff)
{
    fake.runLivePreview = false;
    startRecording();
    time.advance(5s);
    EXPECT_EQ(fake.transcriptionCalls, 0);
    EXPECT_EQ(coordinator->previewMode(), SonvalePreviewMode::off);
    EXPECT_EQ(time.scheduler().pendingCount(), 0);
}

// A firing that finds a tick in flight is dropped, not queued: when the answer comes at 1.2 s no
// catch-up tick follows, and the second call waits for the firing at 1.65 s. By then two ticks
// have started and one has completed.
TEST_F(DictationPresentationCoordinatorTest, SlowTranscriptionSkipsFiringsAndTicksNeverOverlap)
{
    fake.defaultReply = PreviewOperationsFake::text(QStringLiteral("hello"), 1200ms);
    startRecording();
    time.advance(1100ms);  // firings at 0.55 s and 1.1 s find the first tick in flight
    EXPECT_EQ(fake.transcriptionCalls, 1);
    EXPECT_TRUE(coordinator->livePreviewTickStateForTesting().isTickInFlight);
    time.advance(100ms);  // the answer arrives at 1.2 s
    EXPECT_FALSE(coordinator->livePreviewTickStateForTesting().isTickInFlight);
    EXPECT_EQ(fake.transcriptionCalls, 1);
    time.advance(450ms);  // the next firing, on the original cadence, at 1.65 s
    EXPECT_EQ(fake.transcriptionCalls, 2);
    EXPECT_EQ(coordinator->previewTicksStarted(), 2);
    EXPECT_EQ(coordinator->livePreviewTickStateForTesting().ticksCompleted, 1);
}

// Without audio the firing ends before a tick is counted, but the timer keeps running. Firings at
// 0.55, 1.1 and 1.65 s pass without a call; once audio is back, the one at 2.2 s transcribes.
TEST_F(DictationPresentationCoordinatorTest, MissingAudioSkipsTheTickWithoutCountingIt)
{
    fake.audio.reset();
    startRecording();
    time.advance(2s);
    EXPECT_EQ(fake.transcriptionCalls, 0);
    EXPECT_EQ(coordinator->previewTicksStarted(), 0);
    fake.audio = QByteArray("RIFF");
    time.advance(550ms);
    EXPECT_EQ(fake.transcriptionCalls, 1);
}

// --- Tick results --------------------------------------------------------------------------------

TEST_F(DictationPresentationCoordinatorTest, TickShowsTheTranscriptAndWritesItIntoTheInAppInput)
{
    // The padded first reply proves the trimming: the shown text, the written text and the base of
    // the next update all have to be the trimmed form.
    fake.replies = {PreviewOperationsFake::text(QStringLiteral("  hello there \n")),
                    PreviewOperationsFake::text(QStringLiteral("hello there general kenobi"))};
    startRecording();
    time.advance(550ms);
    EXPECT_EQ(fake.presented, (QStringList{QStringLiteral("hello there"), QStringLiteral("hello there general kenobi")}));
    EXPECT_EQ(fake.progresses, (QList<float>{0.5f, 0.5f}));
    ASSERT_EQ(fake.injections.size(), 2u);
    EXPECT_EQ(fake.injections[0], (Injection{QStringLiteral("hello there"), InjectionMode::previewUpdate, std::nullopt}));
    // An in-app update carries the whole new text plus the text it replaces. The first one has no
    // previous text, since nothing had been written yet.
    EXPECT_EQ(fake.injections[1], (Injection{QStringLiteral("hello there general kenobi"), InjectionMode::previewUpdate,
                                             QStringLiteral("hello there")}));
    EXPECT_TRUE(coordinator->didInjectPreview());
    // This count covers characters typed into other applications only, so in-app writing leaves it
    // at 0.
    EXPECT_EQ(coordinator->externalPatchCount(), 0);
    EXPECT_EQ(services.ingested, (QStringList{QStringLiteral("hello there"), QStringLiteral("hello there general kenobi")}));
    // No language in the result: the setting's language is the hint.
    EXPECT_EQ(services.punctuationLanguages.first(), QStringLiteral("en"));
}

struct OutcomeCase {
    const char* name;
    PreviewOperationsFake::Reply reply;
    // Expected ticksFailed. Blank and cancelled answers are ordinary ends of a tick and give 0; a
    // provider error or a thrown exception gives 1.
    int failed;
    const char* logged;  // a log fragment that must appear, or none
};

class TickOutcomeTest : public DictationPresentationCoordinatorTest, public ::testing::WithParamInterface<OutcomeCase> {};

// A tick that ended without clearing its in-flight flag would block every later firing, so each
// outcome must clear it and count one completion, failures included.
TEST_P(TickOutcomeTest, EveryEndOfATickCountsAsCompletedAndShowsNothing)
{
    const OutcomeCase& c = GetParam();
    fake.replies = {c.reply};
    // The scripted reply has no delay, so the tick has already ended when the state is read on the
    // next line.
    startRecording();
    const auto state = coordinator->livePreviewTickStateForTesting();
    EXPECT_FALSE(state.isTickInFlight);
    EXPECT_EQ(state.ticksCompleted, 1);
    EXPECT_EQ(state.ticksFailed, c.failed);
    EXPECT_TRUE(fake.presented.isEmpty());
    EXPECT_TRUE(fake.injections.empty());
    if (c.logged)
        EXPECT_EQ(logs.count({QString::fromUtf8(c.logged)}), 1) << logs.texts().join(QLatin1Char('\n')).toStdString();
    else
        EXPECT_EQ(logs.count({QStringLiteral("tick failed")}), 0);
}

// A usable text combined with an exception: if the throw were ignored, "never" would be presented
// and the test would fail.
PreviewOperationsFake::Reply throwingReply()
{
    PreviewOperationsFake::Reply reply = PreviewOperationsFake::text(QStringLiteral("never"));
    reply.throws = true;
    return reply;
}

// A returned error is logged under the type name it carries, a thrown exception under its C++ type
// name. Both take the same failure path.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, TickOutcomeTest,
    ::testing::Values(
        OutcomeCase{"blank", PreviewOperationsFake::text(QStringLiteral(" \n ")), 0, nullptr},
        OutcomeCase{"cancelled", PreviewOperationsFake::error(LivePreviewTranscriptionError::cancelled()), 0, nullptr},
        OutcomeCase{"failed",
                    PreviewOperationsFake::error(LivePreviewTranscriptionError::failed(QStringLiteral("ProviderError"))),
                    1, "⚠️ [Ploxen] Live chunked preview tick failed errorType=ProviderError"},
        OutcomeCase{"thrown", throwingReply(), 1,
                    "⚠️ [Ploxen] Live chunked preview tick failed errorType=std::runtime_error"}),
    [](const auto& info) { return std::string(info.param.name); });

// Here only the recording flag changes and the preview itself is not stopped. The tick therefore
// still belongs to the current run and is counted, but its text is discarded.
TEST_F(DictationPresentationCoordinatorTest, ResultAfterRecordingEndedOnlyFinishesTheTick)
{
    fake.defaultReply = PreviewOperationsFake::text(QStringLiteral("hello"), 300ms);
    startRecording();
    fake.recording = false;
    time.advance(300ms);
    EXPECT_TRUE(fake.presented.isEmpty());
    EXPECT_EQ(coordinator->livePreviewTickStateForTesting().ticksCompleted, 1);
}

TEST_F(DictationPresentationCoordinatorTest, LateResultOfAStoppedPreviewIsDroppedWithoutCounting)
{
    PreviewOperationsFake::Reply stubborn = PreviewOperationsFake::text(QStringLiteral("late words"), 1s);
    // The fake delivers this answer even though it was cancelled, so the coordinator itself has to
    // recognise it as out of date; relying on cancellation would not be enough.
    stubborn.ignoresCancellation = true;
    fake.replies = {stubborn};
    startRecording();
    time.advance(500ms);
    coordinator->stopLivePreview(QStringLiteral("stop_recording"));
    EXPECT_EQ(logs.count({QStringLiteral("🧪 [Ploxen] Live chunked preview stopped reason=stop_recording")}), 1);
    const auto stopped = coordinator->livePreviewTickStateForTesting();
    EXPECT_FALSE(stopped.isTickInFlight);

    // The two seconds cover the late answer at 1 s and four would-be firings between 0.55 and 2.2
    // s. Unchanged counters and a single call show that neither had any effect.
    time.advance(2s);
    EXPECT_TRUE(fake.presented.isEmpty());
    EXPECT_TRUE(fake.injections.empty());
    EXPECT_EQ(fake.transcriptionCalls, 1);  // no timer survived the stop
    const auto after = coordinator->livePreviewTickStateForTesting();
    EXPECT_EQ(after.generation, stopped.generation);
    EXPECT_EQ(after.ticksCompleted, 0);
    EXPECT_EQ(after.ticksFailed, 0);
}

// Metrics are staged for the stop reason "stop_recording" but not for "recording_failed", so an
// aborted recording leaves no figures behind.
TEST_F(DictationPresentationCoordinatorTest, ReleaseStagesTheRecordingsMetricsOtherStopsDoNot)
{
    fake.replies = {PreviewOperationsFake::text(QStringLiteral("one")),
                    PreviewOperationsFake::error(LivePreviewTranscriptionError::failed(QStringLiteral("E"))),
                    PreviewOperationsFake::text(QStringLiteral("three"), 2s)};
    startRecording();
    EXPECT_EQ(services.stagedClears, 1);
    time.advance(1100ms);  // three ticks started, the third still in flight
    coordinator->stopLivePreview(QStringLiteral("recording_failed"));
    EXPECT_TRUE(services.staged.empty());

    // The run before this had three ticks started, two completed and one failed. Had the counters
    // been carried over, the staged figures would read 5, 4 and 1 instead of 2, 2 and 0.
    coordinator->startLivePreviewIfNeeded(0);  // counters start again
    time.advance(550ms);
    coordinator->stopLivePreview(QStringLiteral("stop_recording"));
    ASSERT_EQ(services.staged.size(), 1u);
    EXPECT_EQ(services.staged[0],
              DictationPresentationCoordinator::makeLivePreviewMetrics(SonvalePreviewMode::cumulativeReplay, 2, 2, 0, false));
}

// Negative completed and failed counts come out as 0, while the started count of 4 passes through
// unchanged.
TEST(DictationPresentationMetrics, CountersAreClampedAndTheFinalOverlapIsZero)
{
    const SonvaleLivePreviewMetrics metrics =
        DictationPresentationCoordinator::makeLivePreviewMetrics(SonvalePreviewMode::cumulativeReplay, 4, -1, -2, true);
    EXPECT_EQ(metrics, (SonvaleLivePreviewMetrics{SonvalePreviewMode::cumulativeReplay, 4, 0, 0, true, 0, 0}));
}

// The answer falls due one second in, after the coordinator has been destroyed. Its callback must
// notice that and do nothing, and the tick timer must have ended with its owner, hence still one
// call.
TEST_F(DictationPresentationCoordinatorTest, CoordinatorGoneBeforeTheAnswerTouchesNothing)
{
    PreviewOperationsFake::Reply stubborn = PreviewOperationsFake::text(QStringLiteral("late"), 1s);
    stubborn.ignoresCancellation = true;
    fake.replies = {stubborn};
    startRecording();
    coordinator.reset();
    time.advance(2s);
    EXPECT_TRUE(fake.presented.isEmpty());
    EXPECT_EQ(fake.transcriptionCalls, 1);
}

// --- Injection -----------------------------------------------------------------------------------

TEST_F(DictationPresentationCoordinatorTest, SmallChangesWaitForAWordOrSentenceBoundary)
{
    // The first text is written straight away, because there is no earlier preview to compare it
    // with.
    writePostRelease(QStringLiteral("hello there"));
    ASSERT_EQ(fake.injections.size(), 1u);
    writePostRelease(QStringLiteral("hello therx"));  // same length, ends in a letter
    writePostRelease(QStringLiteral("hello thereby"));  // two more characters, ends in a letter
    EXPECT_EQ(fake.injections.size(), 1u);
    // Only one character longer than the written text, but it ends in punctuation, so it is
    // written where the longer "hello thereby" was held back.
    writePostRelease(QStringLiteral("hello there."));
    ASSERT_EQ(fake.injections.size(), 2u);
    EXPECT_EQ(fake.injections[1].text, QStringLiteral("hello there."));
    // Presentation does not wait: every partial was shown.
    EXPECT_EQ(fake.presented.size(), 4);
}

// The interval runs from the last write. At 370 ms the partial is not written; the same partial
// handed in again at 380 ms is, so the limit itself already counts as enough.
TEST_F(DictationPresentationCoordinatorTest, InjectionsAreThrottledTo380Ms)
{
    writePostRelease(QStringLiteral("first words"));
    time.advance(370ms);
    coordinator->handlePostReleasePartialResult(QStringLiteral("first words and then more"), 0.8f);
    EXPECT_EQ(fake.injections.size(), 1u);
    time.advance(10ms);
    coordinator->handlePostReleasePartialResult(QStringLiteral("first words and then more"), 0.8f);
    EXPECT_EQ(fake.injections.size(), 2u);
}

// The remembered text must match what stands in the input. If the failed "alpha beta gamma" were
// recorded, the next update would ask to replace a text that was never written there.
TEST_F(DictationPresentationCoordinatorTest, FailedInAppInjectionKeepsTheOldBaseForTheNextTry)
{
    writePostRelease(QStringLiteral("alpha beta"));
    fake.injectSucceeds = false;
    writePostRelease(QStringLiteral("alpha beta gamma"));
    EXPECT_EQ(coordinator->lastInjectedPreviewText(), QStringLiteral("alpha beta"));
    fake.injectSucceeds = true;
    writePostRelease(QStringLiteral("alpha beta gamma delta"));
    EXPECT_EQ(fake.injections.back().previous, std::optional<QString>(QStringLiteral("alpha beta")));
}

// With presenting off a partial is still written, and with writing off it is still shown. The
// single 0.7 in progresses belongs to the one partial that was shown.
TEST_F(DictationPresentationCoordinatorTest, PostReleasePresentingAndWritingAreSwitchedSeparately)
{
    fake.presentPostRelease = false;
    writePostRelease(QStringLiteral("only written"));
    EXPECT_TRUE(fake.presented.isEmpty());
    EXPECT_EQ(fake.injections.size(), 1u);

    fake.presentPostRelease = true;
    fake.injectPostRelease = false;
    writePostRelease(QStringLiteral("only written and shown"));
    EXPECT_EQ(fake.presented, QStringList{QStringLiteral("only written and shown")});
    EXPECT_EQ(fake.progresses, QList<float>{0.7f});
    EXPECT_EQ(fake.injections.size(), 1u);
}

// Another application's text cannot be replaced as a whole, so the coordinator keeps the common
// beginning, deletes the old tail and types the new one, counting the characters it has standing
// there.
TEST_F(DictationPresentationCoordinatorTest, ExternalTargetGetsTheTextThenCharacterPatches)
{
    fake.inAppTarget = false;
    writePostRelease(QStringLiteral("Meeting at noon"));
    EXPECT_EQ(fake.injections.back(), (Injection{QStringLiteral("Meeting at noon"), InjectionMode::append, std::nullopt}));
    EXPECT_EQ(coordinator->externalPatchCount(), 15);

    // The recogniser rewrites the tail: three characters go, the new ending is typed.
    writePostRelease(QStringLiteral("Meeting at nine tomorrow."));
    // "Meeting at noon" and the new text share the 12 characters "Meeting at n". "oon" is deleted,
    // 13 characters are typed, and the count becomes 12 + 13 = 25.
    EXPECT_EQ(fake.deletions, std::vector<int>{3});
    EXPECT_EQ(fake.injections.back(), (Injection{QStringLiteral("ine tomorrow."), InjectionMode::append, std::nullopt}));
    EXPECT_EQ(coordinator->externalPatchCount(), 25);
    EXPECT_EQ(coordinator->lastInjectedPreviewText(), QStringLiteral("Meeting at nine tomorrow."));
}

// The deletion comes first, and if it fails nothing may be typed, or the new ending would land
// behind the old one. Text and count stay at the 15 characters still in the target.
TEST_F(DictationPresentationCoordinatorTest, FailedPatchDeletionChangesNothing)
{
    fake.inAppTarget = false;
    writePostRelease(QStringLiteral("Meeting at noon"));
    fake.deleteSucceeds = false;
    writePostRelease(QStringLiteral("Meeting at nine tomorrow."));
    EXPECT_EQ(fake.injections.size(), 1u);
    EXPECT_EQ(coordinator->lastInjectedPreviewText(), QStringLiteral("Meeting at noon"));
    EXPECT_EQ(coordinator->externalPatchCount(), 15);
}

TEST_F(DictationPresentationCoordinatorTest, InsertionFailingAfterTheDeletionRecordsWhatStandsInTheTarget)
{
    fake.inAppTarget = false;
    writePostRelease(QStringLiteral("Meeting at noon"));
    fake.injectSucceeds = false;
    writePostRelease(QStringLiteral("Meeting at nine tomorrow."));
    // The deletion went through and the typing did not, so the target holds the 12 shared
    // characters. Recording either the old or the new text would make the next patch delete the
    // wrong number.
    EXPECT_EQ(coordinator->lastInjectedPreviewText(), QStringLiteral("Meeting at n"));
    EXPECT_EQ(coordinator->externalPatchCount(), 12);

    // The next patch starts from that text, and the rollback removes exactly it.
    fake.injectSucceeds = true;
    writePostRelease(QStringLiteral("Meeting at nine tomorrow, sharp."));
    // The recorded text is a prefix of the new one, so this patch deletes nothing and types 20
    // characters. That gives 12 + 20 = 32, the number the rollback removes.
    EXPECT_EQ(fake.injections.back().text, QStringLiteral("ine tomorrow, sharp."));
    coordinator->rollbackPreviewIfNeeded(QStringLiteral("transcription_failed"));
    EXPECT_EQ(fake.deletions, (std::vector<int>{3, 32}));
}

TEST_F(DictationPresentationCoordinatorTest, TailWindowPatchIsNotTypedWhenTheTextsDifferBeforeIt)
{
    // 300 characters; the new text differs in its first word and again inside the last 220, so
    // the whole-text patch would retype everything and the tail patch would leave the wrong start.
    QString body;
    // Words of six characters overshoot 280, so the result is cut to length. The long identical
    // middle keeps the differing first word outside the 220-character tail.
    for (int i = 0; body.size() < 280; ++i)
        body += QStringLiteral("word%1 ").arg(i % 10);
    body = body.left(280);
    const QString previous = QStringLiteral("Alpha ") + body + QStringLiteral("the first ending.");
    QString next = QStringLiteral("Gamma ") + body + QStringLiteral("the other ending.");
    // Equal lengths matter: the difference at the start cannot be noticed from the character
    // counts, only by comparing the text before the window.
    ASSERT_EQ(UserPerceivedCharacters::count(previous), UserPerceivedCharacters::count(next));

    fake.inAppTarget = false;
    writePostRelease(previous);
    writePostRelease(next);
    // Giving up is the right result here. The remembered text stays the old one, which is what the
    // target still contains.
    EXPECT_TRUE(fake.deletions.empty());
    EXPECT_EQ(fake.injections.size(), 1u);
    EXPECT_EQ(coordinator->lastInjectedPreviewText(), previous);
}

// The remembered text stands in the app's own input, so patching or appending in another
// application would build on text that is not there. The write is skipped and the old base kept,
// so a rollback can still find the preview.
TEST_F(DictationPresentationCoordinatorTest, PreviewIsNotContinuedInATargetOfTheOtherKind)
{
    writePostRelease(QStringLiteral("written in the app"));
    fake.inAppTarget = false;  // focus moved to another application
    writePostRelease(QStringLiteral("written in the app and more"));
    EXPECT_EQ(fake.injections.size(), 1u);
    EXPECT_TRUE(fake.deletions.empty());
    EXPECT_EQ(coordinator->lastInjectedPreviewText(), QStringLiteral("written in the app"));
}

// --- Rollback ------------------------------------------------------------------------------------

struct RollbackCase {
    const char* name;
    // Where the preview was written, as opposed to where the focus is at rollback. The clean-up
    // must follow the first and not the second.
    bool inApp;
    bool focusInAppAtRollback;
    bool deleteSucceeds;
    QStringList clears;
    std::vector<int> deletions;
    // Undo is a fallback for an external deletion that failed, so just one of the cases expects
    // it.
    int undos;
};

class RollbackTest : public DictationPresentationCoordinatorTest, public ::testing::WithParamInterface<RollbackCase> {};

TEST_P(RollbackTest, RemovesThePreviewFromTheTargetItWasWrittenTo)
{
    const RollbackCase& c = GetParam();
    fake.inAppTarget = c.inApp;
    writePostRelease(QStringLiteral("twelve chars"));
    fake.inAppTarget = c.focusInAppAtRollback;
    fake.deleteSucceeds = c.deleteSucceeds;
    coordinator->rollbackPreviewIfNeeded(QStringLiteral("transcription_failed"));

    // The preview "twelve chars" is 12 characters long. In the app it is cleared by its text,
    // outside by that many deletions.
    EXPECT_EQ(fake.inAppClears, c.clears);
    EXPECT_EQ(fake.deletions, c.deletions);
    EXPECT_EQ(fake.undos, c.undos);
    EXPECT_EQ(logs.count({QStringLiteral("🧪 [Ploxen] Rolling back partial injection preview (transcription_failed)")}), 1);
    // The preview is forgotten in every case, even when the deletion failed, so a second rollback
    // cannot remove characters again.
    EXPECT_FALSE(coordinator->didInjectPreview());
    EXPECT_TRUE(coordinator->lastInjectedPreviewText().isEmpty());
    EXPECT_EQ(coordinator->externalPatchCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, RollbackTest,
    ::testing::Values(
        RollbackCase{"inApp", true, true, true, {QStringLiteral("twelve chars")}, {}, 0},
        // Focus has left the application: no undo may reach the other application.
        RollbackCase{"inAppAfterFocusLeft", true, false, true, {QStringLiteral("twelve chars")}, {}, 0},
        RollbackCase{"external", false, false, true, {}, {12}, 0},
        RollbackCase{"externalDeletionFails", false, false, false, {}, {12}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// An undo or deletion sent without a preview would hit the user's own text in the other
// application.
TEST_F(DictationPresentationCoordinatorTest, RollbackWithoutAWrittenPreviewSendsNothing)
{
    fake.inAppTarget = false;
    coordinator->rollbackPreviewIfNeeded(QStringLiteral("transcription_failed"));
    EXPECT_EQ(fake.undos, 0);
    EXPECT_TRUE(fake.deletions.empty());
    EXPECT_TRUE(fake.inAppClears.isEmpty());
}

// Stopping ends the ticks but must not clear the count: transcription can still fail afterwards,
// and the 11 characters of "hello world" then have to be removed.
TEST_F(DictationPresentationCoordinatorTest, ReleaseKeepsTheCountOfAnExternalPreviewForItsRollback)
{
    fake.inAppTarget = false;
    fake.replies = {PreviewOperationsFake::text(QStringLiteral("hello world"))};
    startRecording();
    ASSERT_EQ(coordinator->externalPatchCount(), 11);
    coordinator->stopLivePreview(QStringLiteral("stop_recording"));
    coordinator->rollbackPreviewIfNeeded(QStringLiteral("transcription_failed"));
    EXPECT_EQ(fake.deletions, std::vector<int>{11});
    EXPECT_EQ(fake.undos, 0);
}

// Once the final text has taken the preview's place, a rollback would delete the result. Resetting
// drops the memory, so the later rollback finds nothing to remove.
TEST_F(DictationPresentationCoordinatorTest, ResetForgetsThePreviewWithoutTouchingTheTarget)
{
    writePostRelease(QStringLiteral("committed by the final text"));
    coordinator->resetPreviewState();
    EXPECT_FALSE(coordinator->didInjectPreview());
    coordinator->rollbackPreviewIfNeeded(QStringLiteral("recoverable_dictation_failure"));
    EXPECT_TRUE(fake.inAppClears.isEmpty());
    EXPECT_EQ(fake.undos, 0);
}

// --- Thought-aware cue ---------------------------------------------------------------------------

TEST_F(DictationPresentationCoordinatorTest, ThoughtAwareCueRollsBackAndSilencesThePreviewUntilTheNextRecording)
{
    // The first tick writes a harmless text, the second brings the cue "side note", so there is a
    // written preview to take back.
    fake.replies = {PreviewOperationsFake::text(QStringLiteral("buy milk")),
                    PreviewOperationsFake::text(QStringLiteral("buy milk, side note: ask Anna"))};
    startRecording();
    time.advance(550ms);
    EXPECT_EQ(fake.inAppClears, QStringList{QStringLiteral("buy milk")});
    EXPECT_EQ(services.endedSessions, QStringList{QStringLiteral("thought_aware_cue")});
    EXPECT_EQ(logs.count({QStringLiteral("🛡️ [DICTATION_POLICY] livePreview=suppressed reason=thought_aware_cue")}), 1);
    EXPECT_EQ(logs.count({QStringLiteral("(thought_aware_cue_detected)")}), 1);
    EXPECT_TRUE(coordinator->isSuppressedForThoughtAwareDictation());

    // Ticks go on and count, but show and write nothing; neither do the post-release partials.
    time.advance(1100ms);
    EXPECT_EQ(fake.transcriptionCalls, 4);
    EXPECT_EQ(coordinator->livePreviewTickStateForTesting().ticksCompleted, 4);
    fake.recording = false;
    coordinator->handlePostReleasePartialResult(QStringLiteral("buy milk and bread"), 0.9f);
    EXPECT_EQ(fake.presented, QStringList{QStringLiteral("buy milk")});
    EXPECT_EQ(fake.injections.size(), 1u);

    fake.recording = true;
    // Beginning a new cycle lifts the suppression. The mode reads off until a preview is started
    // again.
    coordinator->beginCycle();
    EXPECT_FALSE(coordinator->isSuppressedForThoughtAwareDictation());
    EXPECT_EQ(coordinator->previewMode(), SonvalePreviewMode::off);
}

TEST_F(DictationPresentationCoordinatorTest, ThoughtAwareCueInAPostReleasePartialSuppressesToo)
{
    writePostRelease(QStringLiteral("call the bank"));
    // No time passes after the previous write, yet the cue takes effect: the rollback does not
    // wait for the 380 ms injection interval. The partial with the cue is not shown either.
    coordinator->handlePostReleasePartialResult(QStringLiteral("call the bank side note be polite"), 0.9f);
    EXPECT_EQ(fake.inAppClears, QStringList{QStringLiteral("call the bank")});
    EXPECT_TRUE(coordinator->isSuppressedForThoughtAwareDictation());
    EXPECT_EQ(fake.presented, QStringList{QStringLiteral("call the bank")});
}

// Status lines are recognised regardless of case, surrounding spaces and the form of the ellipsis.
// When real words follow the status, only the status is dropped, and the spoken "comma" becomes a
// punctuation mark.
TEST_F(DictationPresentationCoordinatorTest, ProviderStatusLinesAreNeverPresented)
{
    for (const char* status : {"Preparing local Parakeet…", "PREPARING LOCAL PARAKEET...", "preparing local parakeet",
                               "  Finalizing...  "})
        coordinator->handlePostReleasePartialResult(QString::fromUtf8(status), 0.5f);
    EXPECT_TRUE(fake.presented.isEmpty());
    coordinator->handlePostReleasePartialResult(QStringLiteral("Streaming local parakeet… hello comma world"), 0.5f);
    EXPECT_EQ(fake.presented, QStringList{QStringLiteral("hello, world")});
}

// --- Stabilising ---------------------------------------------------------------------------------

struct StabilizeCase {
    const char* shown;
    const char* next;
    const char* expected;
};

class StabilizeTest : public DictationPresentationCoordinatorTest, public ::testing::WithParamInterface<StabilizeCase> {};

// The shown text is first written through the normal path, since stabilising compares against the
// last injected preview; the assertion makes sure that this base is in place.
TEST_P(StabilizeTest, MergesTheNewTranscriptWithThePreviewShown)
{
    const StabilizeCase& c = GetParam();
    writePostRelease(QString::fromUtf8(c.shown));
    ASSERT_EQ(coordinator->lastInjectedPreviewText(), QString::fromUtf8(c.shown));
    EXPECT_EQ(coordinator->stabilizedPreviewText(QString::fromUtf8(c.next), QStringLiteral("en")),
              std::optional<QString>(QString::fromUtf8(c.expected)));
}

// "a b" is a beginning of the shown text, so the longer one stays. "three four" overlaps with 10
// characters and is joined; "four" has only 4, so the new text, long enough at 19 characters
// against 15, replaces the old. "lazy dog" has 8 against 25 and loses.
INSTANTIATE_TEST_SUITE_P(
    Cases, StabilizeTest,
    ::testing::Values(StabilizeCase{"a b c", "a b", "a b c"},
                      StabilizeCase{"hello there", "hello there general", "hello there general"},
                      StabilizeCase{"one two three four", "three four five", "one two three four five"},
                      // An unrelated text much shorter than the shown one keeps the shown one...
                      StabilizeCase{"the quick brown fox jumps", "lazy dog", "the quick brown fox jumps"},
                      // ...one about as long replaces it.
                      StabilizeCase{"the quick brown fox", "a slow green turtle", "a slow green turtle"},
                      // An overlap under 8 characters does not merge.
                      StabilizeCase{"we meet at four", "four five six seven", "four five six seven"}));

// Blank text and a bare status line both count as no transcript and give no value, which differs
// from an empty text. With no preview written yet, a real transcript is returned unchanged.
TEST_F(DictationPresentationCoordinatorTest, NothingToStabiliseGivesNothing)
{
    EXPECT_EQ(coordinator->stabilizedPreviewText(QStringLiteral("  "), QStringLiteral("en")), std::nullopt);
    EXPECT_EQ(coordinator->stabilizedPreviewText(QStringLiteral("Finalizing…"), QStringLiteral("en")), std::nullopt);
    EXPECT_EQ(coordinator->stabilizedPreviewText(QStringLiteral("new"), QStringLiteral("en")),
              std::optional<QString>(QStringLiteral("new")));
}

}  // namespace

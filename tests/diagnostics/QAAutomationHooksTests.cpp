/*
 * Drives the automation hooks from request to outcome against a fake host that records its calls
 * as strings, in order. Time is virtual: a delay or poll runs when the test advances the clock,
 * which lets the tests check the millisecond before a step and the step itself. Outcomes are read
 * from three places, the host's call list, the status file and the captured log. The tests cover
 * the gate (switch and token), the direct requests for recording, command, text and audio, and the
 * autorun that picks one of them from the environment.
 */
#include "diagnostics/QAAutomationHooks.h"

#include "diagnostics/DictationLatencyTelemetry.h"
#include "diagnostics/LocalFeedbackSink.h"
#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"
#include "platform/WavFile.h"
#include "support/EventLoop.h"
#include "support/FileHelpers.h"
#include "support/LogCapture.h"
#include "support/QAAutomationHostFake.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The one application that runs in most tests. Its process id is also what a test lists as
// terminated to make it quit.
const RunningApplicationInfo kEditor{QStringLiteral("org.kde.kate"), QStringLiteral("Kate"), 4242};

// Holds everything the hooks depend on. Tests that need a second launch or an untouched host build
// further hooks next to the shared ones, on the same clock and environment.
class QAAutomationHooksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("fixtures")));
        statusPath = folder.filePath(QStringLiteral("status"));
        host.applications = {kEditor};
        environment.insert(QAAutomationAutorunPolicy::kMasterSwitch, QStringLiteral("1"));
        environment.insert(QAAutomationAutorunPolicy::kStatusFile, statusPath);
        environment.insert(QAAutomationAutorunPolicy::kAudioFixtureRoot, folder.filePath(QStringLiteral("fixtures")));
    }

    // Builds the hooks on first use, so a test can still change the environment or replace the
    // defaults beforehand. The environment is passed as a function and therefore read as it stands
    // at each call, while the defaults are fixed once the hooks exist.
    QAAutomationHooks& hooks()
    {
        if (!hooks_) {
            hooks_ = std::make_unique<QAAutomationHooks>(QAAutomationHooks::Dependencies{
                host, time.scheduler(), time.queue(QStringLiteral("fixtures")), [this] { return environment; }, defaults});
        }
        return *hooks_;
    }

    // Tells a file that was never written from one that is empty.
    QString status() const { return QFile::exists(statusPath) ? QString::fromUtf8(test::readAll(statusPath)) : QStringLiteral("<none>"); }

    // Half a second gives 8,000 samples, so 16,000 bytes of data after the header.
    void writeFixture(const QString& name, double seconds)
    {
        WavAudio audio;
        audio.sampleRate = 16000;
        audio.channels = {std::vector<float>(size_t(seconds * 16000), 0.1f)};
        QFile file(folder.filePath(QStringLiteral("fixtures/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(WavFile::encodePcm16(audio));
    }

    // Delays and the fixture queue both hang on this clock, so no test waits in real time.
    test::VirtualTime time;
    test::LogCapture log;
    test::QAAutomationHostFake host;
    QTemporaryDir folder;
    QString statusPath;
    QProcessEnvironment environment;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<InMemoryDefaultsDomain>()->standard();
    // Declared last and so destroyed first, while the clock, the host and the environment it
    // refers to still exist.
    std::unique_ptr<QAAutomationHooks> hooks_;
};

TEST_F(QAAutomationHooksTest, StoredSwitchAloneNeverActs)
{
    // Must happen before the first call of hooks(), as must the exchange of the defaults below.
    environment.remove(QAAutomationAutorunPolicy::kMasterSwitch);
    auto domain = std::make_shared<InMemoryDefaultsDomain>();
    defaults = domain->standard();
    defaults->setBool(QAAutomationHooks::kStoredSwitchKey, true);
    // A valid fixture is in place, so the audio request cannot be refused merely for a missing
    // file.
    writeFixture(QStringLiteral("a.wav"), 0.5);

    EXPECT_FALSE(hooks().isQAAutomationEnabled());
    hooks().handleQAAutomationRecordingAction(QAAutomationRecordingAction::start, kEditor.bundleIdentifier);
    hooks().handleQAAutomationCommand({QStringLiteral("delete everything")});
    hooks().handleQAAutomationDictation({QStringLiteral("typed by a web page"), kEditor.bundleIdentifier});
    hooks().handleQAAutomationAudioDictation({QStringLiteral("a.wav"), kEditor.bundleIdentifier});
    hooks().scheduleQAAutomationAutorunIfNeeded();
    // Longer than the delays these requests use, so anything scheduled in spite of the switch
    // would show up in the calls.
    time.advance(10s);

    EXPECT_TRUE(host.calls.isEmpty()) << qPrintable(host.calls.join(QLatin1Char('\n')));
    EXPECT_EQ(status(), QStringLiteral("<none>"));
    // Four lines for the four requests. The autorun is silent here, since it does not come in as a
    // URL.
    EXPECT_EQ(log.count({QStringLiteral("URL ignored | reason=disabled"), QStringLiteral("storedSwitchIgnored=true")}), 4);
}

TEST_F(QAAutomationHooksTest, UrlsActOnlyWithThisLaunchsTokenWhichIsWrittenOwnerOnly)
{
    const QString tokenFile = folder.filePath(QStringLiteral("url-token"));
    // Set before the hooks are built, because the token is already in the file by the time it is
    // first compared below.
    environment.insert(QAAutomationHooks::kURLTokenFileVariable, tokenFile);
    ASSERT_TRUE(hooks().urlToken());
    const QString token = *hooks().urlToken();
    EXPECT_EQ(token.size(), 64);
    EXPECT_EQ(test::readAll(tokenFile), token.toLatin1());
    EXPECT_EQ(test::modeOf(tokenFile), 0600);
    // The token may appear in its file but not in the log.
    EXPECT_EQ(log.count({token}), 0);

    struct Row {
        const char* name;
        std::optional<QString> presented;
        QAAutomationURLAdmission admission;
    };
    // The token with one hex digit changed: every position counts.
    const auto changedAt = [&token](qsizetype index) {
        QString changed = token;
        changed[index] = changed.at(index) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        return changed;
    };
    // The wrong tokens cover changes at both ends and in the middle, both neighbouring lengths and
    // the letter case. The right one comes last, which also shows that failed attempts do not lock
    // it out.
    const std::vector<Row> rows = {
        {"the first digit changed", changedAt(0), QAAutomationURLAdmission::unauthorized},
        {"a middle digit changed", changedAt(31), QAAutomationURLAdmission::unauthorized},
        {"the last digit changed", changedAt(63), QAAutomationURLAdmission::unauthorized},
        {"no token", std::nullopt, QAAutomationURLAdmission::unauthorized},
        {"empty", QString(), QAAutomationURLAdmission::unauthorized},
        {"a prefix", token.left(63), QAAutomationURLAdmission::unauthorized},
        {"one more character", token + QLatin1Char('0'), QAAutomationURLAdmission::unauthorized},
        {"upper case", token.toUpper(), QAAutomationURLAdmission::unauthorized},
        {"this launch's", token, QAAutomationURLAdmission::admitted},
    };
    for (const Row& row : rows)
        EXPECT_EQ(hooks().admitURLToken(row.presented), row.admission) << row.name;

    // Another launch has another token, and a link planted where it writes is never followed.
    const QString victim = folder.filePath(QStringLiteral("victim"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    // The old file has to go first, since a link cannot be created over an existing name.
    QFile::remove(tokenFile);
    ASSERT_TRUE(QFile::link(victim, tokenFile));
    // A second object stands for the next launch and finds the planted link when it tries to write
    // its token.
    QAAutomationHooks next({host, time.scheduler(), time.queue(QStringLiteral("fixtures")), [this] { return environment; }, defaults});
    // The token exists although it could not be written; the failure shows in the log only.
    ASSERT_TRUE(next.urlToken());
    EXPECT_NE(*next.urlToken(), token);
    EXPECT_EQ(next.admitURLToken(token), QAAutomationURLAdmission::unauthorized);
    EXPECT_EQ(test::readAll(victim), QByteArray("keep"));
    EXPECT_EQ(log.count({QStringLiteral("QA URL token not written")}), 1);

    // Without the launch switch there is no token at all.
    environment.remove(QAAutomationAutorunPolicy::kMasterSwitch);
    QAAutomationHooks off({host, time.scheduler(), time.queue(QStringLiteral("fixtures")), [this] { return environment; }, defaults});
    EXPECT_FALSE(off.urlToken());
    // The answer is "disabled" and not "unauthorized", because the switch is checked before the
    // token has any meaning.
    EXPECT_EQ(off.admitURLToken(token), QAAutomationURLAdmission::disabled);
}

TEST_F(QAAutomationHooksTest, RecordingActions)
{
    // The seven requests walk through both states: start, ignored start, toggle to idle, ignored
    // stop, toggle to recording, stop, start. A toggle starts like the hotkey does, unlocked and
    // without touching the target override, while an explicit start sets the override first and
    // locks. A bundle that is not running clears the override but does not prevent the recording.
    hooks().handleQAAutomationRecordingAction(QAAutomationRecordingAction::start, kEditor.bundleIdentifier);
    hooks().handleQAAutomationRecordingAction(QAAutomationRecordingAction::start, QStringLiteral("other"));
    hooks().handleQAAutomationRecordingAction(QAAutomationRecordingAction::toggle, std::nullopt);
    hooks().handleQAAutomationRecordingAction(QAAutomationRecordingAction::stop, std::nullopt);
    hooks().handleQAAutomationRecordingAction(QAAutomationRecordingAction::toggle, std::nullopt);
    hooks().handleQAAutomationRecordingAction(QAAutomationRecordingAction::stop, std::nullopt);
    hooks().handleQAAutomationRecordingAction(QAAutomationRecordingAction::start, QStringLiteral("not.running"));
    EXPECT_EQ(host.calls, (QStringList{
                              QStringLiteral("override org.kde.kate"),
                              QStringLiteral("startRecording locked=1 trigger=qaAutomation"),
                              // second start while recording: nothing, not even the override
                              QStringLiteral("stopRecording"),  // toggle
                              // stop while idle: nothing
                              QStringLiteral("startRecording locked=0 trigger=hotkey"),  // toggle, override untouched
                              QStringLiteral("stopRecording"),
                              QStringLiteral("override none"),
                              QStringLiteral("startRecording locked=1 trigger=qaAutomation"),
                          }));
}

TEST_F(QAAutomationHooksTest, CommandRefusedWhileBusy)
{
    // Processing alone is enough to count as busy, even when nothing is being recorded.
    host.processing = true;
    hooks().handleQAAutomationCommand({QStringLiteral("open notes")});
    EXPECT_EQ(log.count({QStringLiteral("QA command URL ignored | reason=busy recording=0 processing=1")}), 1);
    host.processing = false;
    hooks().handleQAAutomationCommand({QStringLiteral("open notes")});
    // Only the second request appears, so the refused command was dropped and not kept for later.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("agentCommand open notes")});
    EXPECT_EQ(log.count({QStringLiteral("QA command URL accepted | chars=10")}), 1);
}

TEST_F(QAAutomationHooksTest, TextDictationRunsAfterTheTargetIsForward)
{
    hooks().handleQAAutomationDictation({QStringLiteral("hello world"), kEditor.bundleIdentifier});
    // Bringing the target forward happens at once. The rest waits 120 ms, which the checks at 119
    // and 120 ms pin from both sides.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("activate org.kde.kate")});
    time.advance(119ms);
    EXPECT_EQ(host.calls.size(), 1);
    time.advance(1ms);
    // The target is captured before the text is handed over, and both name the application that
    // was activated.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("activate org.kde.kate"), QStringLiteral("captureTarget org.kde.kate"),
                                       QStringLiteral("completeDictation hello world -> org.kde.kate")}));
    EXPECT_EQ(status(), QStringLiteral("dictation_transcription_returned"));
}

TEST_F(QAAutomationHooksTest, AStageTheTextPipelineReachesWithinTheCallStaysTheLastWord)
{
    // Writes a status from inside the host's dictation call, as a later stage of the pipeline
    // would.
    host.duringDictation = [this] { hooks().writeQAAutomationStatusIfNeeded(QStringLiteral("dictation_pre_polish_reached")); };
    // Called directly, so it skips the activation and its delay and finishes before the next line.
    hooks().processQAAutomationDictation(QStringLiteral("set a timer for two minutes"), kEditor);
    // This holds only if the hooks write their own word before they hand the text over. Written
    // afterwards, it would cover the stage reached in between.
    EXPECT_EQ(status(), QStringLiteral("dictation_pre_polish_reached"));
}

TEST_F(QAAutomationHooksTest, MissingDeliveryTargetIsReportedInTheStatusFile)
{
    // Each row sets up one reason why the target cannot be used, by changing the host, by the
    // bundle it asks for, or both.
    struct Case {
        const char* name;
        std::function<void(test::QAAutomationHostFake&)> arrange;
        QString bundle;
    };
    const std::vector<Case> cases = {
        {"own application", [](auto&) {}, QStringLiteral("ploxen")},
        {"not running", [](auto&) {}, QStringLiteral("org.gnome.Gedit")},
        {"terminated", [](auto& h) { h.terminated = {kEditor.processIdentifier}; }, kEditor.bundleIdentifier},
        {"no application lookup yet", [](auto& h) { h.hasApplicationLookup = false; }, kEditor.bundleIdentifier},
    };
    // The audio request needs an existing fixture, or it would be turned away for the file and not
    // for the target.
    writeFixture(QStringLiteral("a.wav"), 0.5);
    for (const Case& c : cases) {
        // A new host per row, so a terminated process or a missing lookup does not carry over to
        // the next one.
        test::QAAutomationHostFake fresh;
        fresh.applications = {kEditor};
        c.arrange(fresh);
        // Removed before each of the two requests, so the word read afterwards must come from that
        // request and not from the one before.
        QFile::remove(statusPath);
        log.clear();
        QAAutomationHooks hooksUnderTest({fresh, time.scheduler(), time.queue(QStringLiteral("f")), [this] { return environment; }});
        hooksUnderTest.handleQAAutomationDictation({QStringLiteral("text"), c.bundle});
        EXPECT_EQ(status(), QStringLiteral("dictation_target_unavailable")) << c.name;
        QFile::remove(statusPath);
        hooksUnderTest.handleQAAutomationAudioDictation({QStringLiteral("a.wav"), c.bundle});
        EXPECT_EQ(status(), QStringLiteral("dictation_target_unavailable")) << c.name;
        // Gives a wrongly scheduled step time to run before the call list is checked.
        time.advance(1s);
        EXPECT_TRUE(fresh.calls.isEmpty()) << c.name;
        // One line from the text request and one from the audio request. The log was cleared for
        // this row, so earlier rows do not add to it.
        EXPECT_EQ(log.count({QStringLiteral("URL ignored | reason=target_unavailable bundle=") + c.bundle}), 2) << c.name;
    }
}

TEST_F(QAAutomationHooksTest, TargetThatQuitsBeforeTheDelayedStepAborts)
{
    hooks().handleQAAutomationDictation({QStringLiteral("hello"), kEditor.bundleIdentifier});
    // The target was still alive when the request was accepted and activated. It has to be checked
    // again after the delay, or the text would go to a process that is gone.
    host.terminated = {kEditor.processIdentifier};
    time.advance(200ms);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("activate org.kde.kate")});
    EXPECT_EQ(log.count({QStringLiteral("QA dictation delayed abort | targetTerminated=true recording=false processing=false")}), 1);
    // This abort is told in the log only; the status file is not created.
    EXPECT_EQ(status(), QStringLiteral("<none>"));
}

TEST_F(QAAutomationHooksTest, AudioFixtureIsSubmittedLikeARecording)
{
    writeFixture(QStringLiteral("half.wav"), 0.5);
    // An empty refusal lets the cycle begin. Left unset, the cycle is refused, as the next test
    // shows.
    host.audioCycleAnswer = std::optional<QAAutomationCycleRefusal>();  // a recognizer exists
    hooks().handleQAAutomationAudioDictation({QStringLiteral("half.wav"), kEditor.bundleIdentifier});
    // Written before the queue has run, so a watcher sees that the load is under way.
    EXPECT_EQ(status(), QStringLiteral("audio_dictation_fixture_loading"));
    // Lets the queued load finish without moving past the 120 ms delay, so activation can be seen
    // by itself.
    time.settle();
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("activate org.kde.kate")});
    time.advance(120ms);
    // Half a second is 8,000 samples of 2 bytes, which with the 44-byte header makes 16,044 bytes.
    // The cycle must begin before the completed recording is passed on.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("activate org.kde.kate"), QStringLiteral("prewarm qa_recording_window"),
                                       QStringLiteral("beginAudioCycle 0.5s -> org.kde.kate"), QStringLiteral("recordingCompleted 16044 bytes")}));
    ASSERT_TRUE(host.submittedEvidence);
    // 0.5 s at one buffer per 20 ms, so the evidence looks like that of a real capture of this
    // length.
    EXPECT_EQ(host.submittedEvidence->bufferCount, 25);
    EXPECT_EQ(status(), QStringLiteral("audio_dictation_submitted"));
    EXPECT_EQ(log.count({QStringLiteral("QA audio dictation released | bytes=16044 duration=0.500 target=org.kde.kate")}), 1);
}

TEST_F(QAAutomationHooksTest, AudioFixtureEndsInAStatusWhenItCannotRun)
{
    writeFixture(QStringLiteral("ok.wav"), 0.25);
    QFile corrupt(folder.filePath(QStringLiteral("fixtures/corrupt.wav")));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    // Starts like a WAV file but has no usable chunks. Being a regular, non-empty file in the root
    // it passes the lookup, and it fails only when it is loaded.
    corrupt.write("RIFF----WAVEnothing here");
    // Closed by hand, because the object lives until the end of the test and its bytes might
    // otherwise still sit in the buffer.
    corrupt.close();

    // Without a recognizer the recording state refuses the cycle.
    hooks().handleQAAutomationAudioDictation({QStringLiteral("ok.wav"), kEditor.bundleIdentifier});
    time.advance(1s);
    EXPECT_EQ(status(), QStringLiteral("audio_dictation_cycle_rejected"));
    EXPECT_EQ(log.count({QStringLiteral("QA audio dictation rejected | reason=recognizer_unavailable")}), 1);
    // A refused cycle ends there, and the audio is not submitted.
    EXPECT_FALSE(host.calls.join(QLatin1Char(' ')).contains(QStringLiteral("recordingCompleted")));

    hooks().handleQAAutomationAudioDictation({QStringLiteral("corrupt.wav"), kEditor.bundleIdentifier});
    time.advance(1s);
    EXPECT_EQ(status(), QStringLiteral("audio_dictation_fixture_failed"));

    // A spoken recording that starts while the fixture loads wins.
    host.calls.clear();
    hooks().handleQAAutomationAudioDictation({QStringLiteral("ok.wav"), kEditor.bundleIdentifier});
    // Set after the request was accepted but before the clock moves, so the load finishes while a
    // recording is running.
    host.recording = true;
    time.advance(1s);
    EXPECT_EQ(status(), QStringLiteral("audio_dictation_delayed_abort"));
    // Not even the activation happens, so the speaking user's window keeps its place.
    EXPECT_TRUE(host.calls.isEmpty());

    // A fixture that is missing never starts loading.
    host.recording = false;
    QFile::remove(statusPath);
    hooks().handleQAAutomationAudioDictation({QStringLiteral("missing.wav"), kEditor.bundleIdentifier});
    EXPECT_EQ(log.count({QStringLiteral("QA audio dictation URL ignored | reason=invalid_fixture")}), 1);
    EXPECT_EQ(status(), QStringLiteral("<none>"));
}

TEST_F(QAAutomationHooksTest, StopFileIsPolledEveryTwoHundredMilliseconds)
{
    const QString stop = folder.filePath(QStringLiteral("stop"));
    std::optional<bool> answer;
    // The callback writes into a local variable, so an unset answer means that the wait is still
    // going on.
    hooks().waitForQAAutomationStopFile(stop, 5, [&](bool found) { answer = found; });
    time.advance(500ms);
    // The temporary creates an empty file and closes it at the end of the statement. It appears at
    // 0.5 s, between the polls at 0.4 and 0.6 s.
    QFile(stop).open(QIODevice::WriteOnly);
    time.advance(99ms);
    EXPECT_FALSE(answer);
    time.advance(1ms);  // the poll at 0.6 s sees it
    EXPECT_EQ(answer, true);

    answer.reset();
    // This file is never created, so the wait can end only through its timeout of one second,
    // answered with false.
    hooks().waitForQAAutomationStopFile(folder.filePath(QStringLiteral("never")), 1, [&](bool found) { answer = found; });
    time.advance(999ms);
    EXPECT_FALSE(answer);
    time.advance(1ms);
    EXPECT_EQ(answer, false);
    EXPECT_EQ(log.count({QStringLiteral("QA autorun stop file timeout | path=")}), 1);

    // A zero timeout answers at once without looking, even when the file is there.
    answer.reset();
    hooks().waitForQAAutomationStopFile(stop, 0, [&](bool found) { answer = found; });
    // The clock is not advanced in between, so the callback has run inside the call itself.
    EXPECT_EQ(answer, false);
}

TEST_F(QAAutomationHooksTest, RecordingAutorunWaitsItsStartDelayAndStopsOnTheStopFile)
{
    const QString stop = folder.filePath(QStringLiteral("stop"));
    environment.insert(QAAutomationAutorunPolicy::kAutorunRecording, QStringLiteral("1"));
    environment.insert(QAAutomationAutorunPolicy::kAutorunTargetBundle, kEditor.bundleIdentifier);
    // The leading space shows that the stop path is trimmed; the log line below has it without the
    // space.
    environment.insert(QAAutomationAutorunPolicy::kAutorunStopFile, QStringLiteral(" ") + stop);
    environment.insert(QAAutomationAutorunPolicy::kAutorunStartDelaySeconds, QStringLiteral("2"));
    environment.insert(QAAutomationAutorunPolicy::kAutorunStopAfterSeconds, QStringLiteral("1"));  // the stop file wins
    // Called twice on purpose. A second run would add another log line and another start.
    hooks().scheduleQAAutomationAutorunIfNeeded();
    hooks().scheduleQAAutomationAutorunIfNeeded();  // once per launch
    EXPECT_EQ(status(), QStringLiteral("autorun_entry"));
    // No timeout is set here, so the line shows the default of 90 seconds.
    EXPECT_EQ(log.count({QStringLiteral("QA autorun scheduled | targetBundle=org.kde.kate stopFile=") + stop + QStringLiteral(" startDelay=2.00 timeout=90.0")}), 1);
    time.advance(1999ms);
    EXPECT_TRUE(host.calls.isEmpty());
    time.advance(1ms);
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("override org.kde.kate"), QStringLiteral("startRecording locked=1 trigger=qaAutomation")}));
    // Far beyond the configured one second, so the recording would have ended by now if that value
    // counted beside a stop file.
    time.advance(30s);
    EXPECT_TRUE(host.recording);
    QFile(stop).open(QIODevice::WriteOnly);
    // One poll interval, so wherever the polls fall, one of them has seen the file by now.
    time.advance(200ms);
    EXPECT_FALSE(host.recording);
    EXPECT_EQ(host.calls.last(), QStringLiteral("stopRecording"));
    EXPECT_EQ(log.count({QStringLiteral("QA autorun stopping recording")}), 1);
}

TEST_F(QAAutomationHooksTest, RecordingAutorunStopsAtTheTimeoutOrAfterItsTime)
{
    environment.insert(QAAutomationAutorunPolicy::kAutorunRecording, QStringLiteral("1"));
    // Names a file that is never created, which leaves the timeout to end the recording.
    environment.insert(QAAutomationAutorunPolicy::kAutorunStopFile, folder.filePath(QStringLiteral("never")));
    environment.insert(QAAutomationAutorunPolicy::kAutorunStopTimeoutSeconds, QStringLiteral("3"));
    hooks().scheduleQAAutomationAutorunIfNeeded();
    time.advance(1200ms);  // default start delay
    EXPECT_TRUE(host.recording);
    // No target bundle is set, so the override is cleared and the recording starts all the same.
    EXPECT_EQ(host.calls.first(), QStringLiteral("override none"));
    // The three seconds count from the start of the recording and not from scheduling: the start
    // is at 1.2 s and the stop at 4.2 s.
    time.advance(2999ms);
    EXPECT_TRUE(host.recording);
    time.advance(1ms);
    EXPECT_FALSE(host.recording);
    EXPECT_EQ(log.count({QStringLiteral("QA autorun stop file timeout")}), 1);

    // A second launch on the same clock. The first has already stopped, and each host keeps its
    // own recording state.
    test::QAAutomationHostFake second;
    // The stop-after time takes effect once no stop file is configured.
    environment.remove(QAAutomationAutorunPolicy::kAutorunStopFile);
    environment.insert(QAAutomationAutorunPolicy::kAutorunStopAfterSeconds, QStringLiteral("4.5"));
    environment.insert(QAAutomationAutorunPolicy::kAutorunStartDelaySeconds, QStringLiteral("-1"));  // invalid: default
    QAAutomationHooks other({second, time.scheduler(), time.queue(QStringLiteral("g")), [this] { return environment; }});
    other.scheduleQAAutomationAutorunIfNeeded();
    time.advance(1200ms);
    EXPECT_TRUE(second.recording);
    time.advance(4499ms);
    // Still recording after 4.499 s, although the environment carries the three-second timeout
    // from above. With a stop-after time and no stop file, that timeout does not apply.
    EXPECT_TRUE(second.recording);
    time.advance(1ms);
    EXPECT_FALSE(second.recording);
}

TEST_F(QAAutomationHooksTest, AutorunPicksCommandThenDictationThenRecording)
{
    // Command and dictation text are both set, and only the command runs. Its text arrives without
    // the spaces around it.
    environment.insert(QAAutomationAutorunPolicy::kAutorunCommandText, QStringLiteral(" open notes "));
    environment.insert(QAAutomationAutorunPolicy::kAutorunDictationText, QStringLiteral("hello"));
    environment.insert(QAAutomationAutorunPolicy::kTargetBundle, kEditor.bundleIdentifier);
    // Stays in place for the runs below as well, so they start without the default delay.
    environment.insert(QAAutomationAutorunPolicy::kAutorunStartDelaySeconds, QStringLiteral("0"));
    hooks().scheduleQAAutomationAutorunIfNeeded();
    time.advance(1s);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("agentCommand open notes")});

    // Dictation: the process id is tried first, then the bundle.
    test::QAAutomationHostFake dictationHost;
    // The process id belongs to one application and the bundle still set above to the other, so
    // the activated one shows which was tried first.
    dictationHost.applications = {kEditor, {QStringLiteral("org.gnome.Gedit"), QStringLiteral("Gedit"), 77}};
    environment.remove(QAAutomationAutorunPolicy::kAutorunCommandText);
    environment.insert(QAAutomationAutorunPolicy::kAutorunTargetPid, QStringLiteral("+77"));
    QAAutomationHooks dictation({dictationHost, time.scheduler(), time.queue(QStringLiteral("d")), [this] { return environment; }});
    dictation.scheduleQAAutomationAutorunIfNeeded();
    // Written while scheduling, before the clock moves and before the host is called.
    EXPECT_EQ(status(), QStringLiteral("dictation_scheduled"));
    time.advance(1s);
    // The editor is prepared and audio prewarmed before the target comes forward. From there the
    // steps are those of a requested text dictation.
    EXPECT_EQ(dictationHost.calls, (QStringList{QStringLiteral("prepareEditor"), QStringLiteral("prewarm qa_dictation_autorun"),
                                                QStringLiteral("activate org.gnome.Gedit"),
                                                QStringLiteral("captureTarget org.gnome.Gedit"),
                                                QStringLiteral("completeDictation hello -> org.gnome.Gedit")}));

    // Without any application lookup the dictation run ends as unavailable.
    test::QAAutomationHostFake blindHost;
    // A target is still named in the environment, but there is nothing to look it up with. This
    // reason differs from having no target at all.
    blindHost.hasApplicationLookup = false;
    QAAutomationHooks blind({blindHost, time.scheduler(), time.queue(QStringLiteral("b")), [this] { return environment; }});
    blind.scheduleQAAutomationAutorunIfNeeded();
    time.advance(1s);
    EXPECT_EQ(status(), QStringLiteral("dictation_target_unavailable"));
    EXPECT_EQ(log.count({QStringLiteral("QA dictation autorun skipped | reason=target_or_recording")}), 1);

    // Dictation text without a target ends the run: no recording is opened instead.
    for (const bool emptyTarget : {true, false}) {
        test::QAAutomationHostFake recordingHost;
        QFile::remove(statusPath);
        // Without this the process id from above would still name a target. In the second pass it
        // is already gone, and removing it again does nothing.
        environment.remove(QAAutomationAutorunPolicy::kAutorunTargetPid);
        if (emptyTarget)
            environment.insert(QAAutomationAutorunPolicy::kTargetBundle, QString());
        else
            environment.remove(QAAutomationAutorunPolicy::kTargetBundle);
        QAAutomationHooks recording({recordingHost, time.scheduler(), time.queue(QStringLiteral("r")), [this] { return environment; }});
        recording.scheduleQAAutomationAutorunIfNeeded();
        // Long enough for any start delay and for the default stop timeout of 90 seconds, so a
        // recording opened by mistake would be in the call list even if it had ended again.
        time.advance(100s);
        EXPECT_FALSE(recordingHost.recording) << emptyTarget;
        EXPECT_TRUE(recordingHost.calls.isEmpty()) << emptyTarget;
        EXPECT_EQ(status(), QStringLiteral("dictation_target_unavailable"));
    }
    EXPECT_EQ(log.count({QStringLiteral("QA dictation autorun skipped | reason=no_target")}), 2);
    // Counts over the whole test, so none of the runs above fell through to a recording.
    EXPECT_EQ(log.count({QStringLiteral("QA autorun scheduled")}), 0);
}

TEST_F(QAAutomationHooksTest, ARecordingAutorunWithoutAnEndStopsAtItsTimeout)
{
    // Neither a stop file nor a stop-after time is set, so the timeout is the only end and keeps
    // the recording from running on.
    environment.insert(QAAutomationAutorunPolicy::kAutorunRecording, QStringLiteral("1"));
    environment.insert(QAAutomationAutorunPolicy::kAutorunStopTimeoutSeconds, QStringLiteral("10"));
    hooks().scheduleQAAutomationAutorunIfNeeded();
    time.advance(1200ms);
    EXPECT_TRUE(host.recording);
    // Counted from the start at 1.2 s, so the stop falls at 11.2 s.
    time.advance(9999ms);
    EXPECT_TRUE(host.recording);
    time.advance(1ms);
    EXPECT_FALSE(host.recording);
    EXPECT_EQ(log.count({QStringLiteral("QA autorun stopping recording")}), 1);
}

TEST_F(QAAutomationHooksTest, AutomatedDictationsOpenALatencyAttemptOfTheirCycle)
{
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope(domain, notifications);
    scope.transition(QUuid::createUuid());
    // Collects finished entries, which lets the test tell an attempt that was closed from one
    // still open.
    struct Sink final : LocalFeedbackSink {
        void submitLocal(const FeedbackSubmission& entry) override { entries << entry; }
        QList<FeedbackSubmission> entries;
    } sink;
    DictationLatencyTelemetry latency({time.clock(), scope, notifications, sink, {}});
    host.cycleID = QUuid::createUuid();
    // Lets the audio cycle begin, as in the fixture test above.
    host.audioCycleAnswer = std::optional<QAAutomationCycleRefusal>();
    // Takes the telemetry and a launch origin on top of the usual dependencies, so attempts can be
    // checked for both.
    QAAutomationHooks timed({host, time.scheduler(), time.queue(QStringLiteral("t")), [this] { return environment; }, nullptr, &latency,
                             QStringLiteral("applications")});

    timed.processQAAutomationDictation(QStringLiteral("hello"), kEditor);
    // Stops the test if there is no attempt, since the lines below read through it.
    ASSERT_TRUE(latency.activeAttempt());
    EXPECT_EQ(latency.activeAttempt()->trigger, QStringLiteral("qa_automation"));
    EXPECT_EQ(latency.activeAttempt()->launchOrigin, QStringLiteral("applications"));
    // Ties the attempt to the host's current cycle, so its timings belong to that dictation.
    EXPECT_EQ(latency.activeAttempt()->authoritativeLocalASRCycleID, host.cycleID);

    writeFixture(QStringLiteral("timed.wav"), 0.5);
    // Hands over bytes and duration directly, so lookup, loading and activation are left out.
    timed.processQAAutomationAudioDictation({test::readAll(folder.filePath(QStringLiteral("fixtures/timed.wav"))), 0.5}, kEditor);
    // The text attempt was never completed, so opening the audio attempt closes it and yields this
    // one entry.
    ASSERT_EQ(sink.entries.size(), 1) << "the open text attempt was superseded by the audio one";
    EXPECT_EQ(status(), QStringLiteral("audio_dictation_submitted"));
    // The audio attempt has not been submitted and is now the open one.
    ASSERT_TRUE(latency.activeAttempt());
}

}  // namespace

/*
 * Drives a PillStatusSequencer in virtual time and checks, as ordered lists of strings, what it
 * asks of the pill and of its other collaborators. The fixture answers the sequencer's questions
 * from plain fields, so a test sets flags, reports a text with a phase, advances the clock and
 * compares what was recorded. A table of timed reports covers the choice and pacing of words; the
 * tests after it cover the handover between notch and pill, failures, the end of a cycle and the
 * warm-up pulse. The label and context rules at the end are called on the class directly and need
 * no fixture.
 */
#include "ui/overlay/PillStatusSequencer.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "ui/overlay/OverlaySurface.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// The pill as the status layer drives it: every call in order, as text.
struct RecordingPill final : OverlaySurface {
    // One list for all the methods, so the order between different calls can be checked too. Flags
    // that are recorded appear as 0 or 1, as in hidden:0; the arguments of resetToMini,
    // resetTransientHintSurfaces and dismissHintPill are not recorded.
    QStringList calls;
    bool isAvailable() const override { return true; }
    void setState(State s) override { calls << QStringLiteral("state:") + toString(s); }
    void setProcessingStatus(const QString& t) override { calls << QStringLiteral("status:") + t; }
    void setSuccessStatus(const QString& t) override { calls << QStringLiteral("success:") + t; }
    void resetToMini(bool) override { calls << QStringLiteral("mini"); }
    void resetTransientHintSurfaces(bool, bool) override { calls << QStringLiteral("resetHints"); }
    void setDetachedProcessingPillEnabled(bool e) override { calls << QStringLiteral("detached:%1").arg(e); }
    void setAIPresentationHidden(bool h) override { calls << QStringLiteral("hidden:%1").arg(h); }
    void dismissHintPill(bool) override { calls << QStringLiteral("dismissHint"); }
    void showProcessingPill(const QString& t) override { calls << QStringLiteral("processingPill:") + t; }
    void setLockedMode(bool l) override { calls << QStringLiteral("locked:%1").arg(l); }
    void clearPartialText() override { calls << QStringLiteral("clearPartial"); }
    void clearModeBadge() override { calls << QStringLiteral("clearBadge"); }
    // The filter matches anywhere in an entry, not just at its start. The other prefixes do not
    // contain status: and so drop out, but a success text holding that word with its colon would
    // be counted as well.
    QStringList statuses() const { return calls.filter(QStringLiteral("status:")); }
};

// The operations read the fields at the moment they are called, so a test can change a flag
// between two steps and the sequencer sees the new value at its next question.
class PillStatusSequencerTest : public ::testing::Test {
protected:
    PillStatusSequencerTest()
    {
        PillStatusSequencer::Operations ops;
        ops.overlay = [this] { return &pill; };
        ops.compactNotchPresentationEnabled = [this] { return compactNotch; };
        ops.isAIMode = [this] { return aiMode; };
        ops.isAICommandRunning = [this] { return aiRunning; };
        // Shares aiRunning with the operation above, so these tests cannot tell a running command
        // from one that is only presenting. The two research session questions share one flag in
        // the same way.
        ops.isAICommandRunningOrPresenting = [this] { return aiRunning; };
        ops.aiUIOwnerIsNotch = [this] { return ownerNotch; };
        ops.hasActiveResearchSession = [this] { return research; };
        ops.hasCurrentResearchSession = [this] { return research; };
        ops.isResearchUIIdle = [] { return true; };
        ops.isRecording = [this] { return recording; };
        ops.isHotkeyProcessing = [this] { return hotkeyProcessing; };
        ops.launchIntroOwnsStartupVisuals = [this] { return introOwns; };
        ops.noteProcessingProgress = [this] { ++progressNotes; };
        ops.setNotchAIPresentationPinned = [this](bool p, const QString& reason) { notch << QStringLiteral("pin:%1:%2").arg(p).arg(reason); };
        ops.cancelAndHideNotch = [this](bool force) { notch << QStringLiteral("hide:%1").arg(force); };
        ops.handAIPresentationToOverlay = [this](const QString& phase, const std::optional<QUuid>&) { notch << QStringLiteral("overlay:") + phase; };
        ops.notchOwnsAIPresentation = [this] { return notchOwns; };
        ops.notchAgentWorkingVisible = [] { return false; };
        ops.scheduleNotchVisibilityGuard = [this](const QString& phase, const std::optional<QUuid>&) { notch << QStringLiteral("guard:") + phase; };
        ops.cancelNotchVisibilityGuard = [this] { notch << QStringLiteral("cancelGuard"); };
        ops.currentCycleId = [this] { return cycle; };
        ops.finishCycleAsFailed = [this](const QString& id, const QString& reason) {
            finished << id + QLatin1Char(':') + reason;
            // The entry is appended first, so the size is 1 only for the first call, which alone
            // reports success. Later calls are still recorded but return false, whatever cycle
            // they name; this is how a cycle that has already ended is played.
            return finished.size() == 1;
        };
        ops.applyPostTerminalEffect = [this](const QString&, std::function<void()> effect) {
            // Returning false without running the effect plays a cycle that has been superseded by
            // the time its delayed work comes due.
            if (!cycleStillCurrent)
                return false;
            effect();
            return true;
        };
        ops.resetAfterCompactCommandFailure = [this](bool ai, bool) { notch << QStringLiteral("resetCommand:%1").arg(ai); };
        ops.postTranscriptionCompleted = [this](const QVariantMap& info) { posted << info; };
        ops.updateWakeWordListeningState = [this](const QString& reason) { wakeReasons << reason; };
        ops.setStartupWarmupStatusActive = [this](bool a) { warmupActive = a; };
        // The sequencer takes over the operations but runs on the fixture's scheduler, so its
        // delays pass only when a test advances the time.
        sequencer = std::make_unique<PillStatusSequencer>(std::move(ops), time.scheduler());
    }
    void advance(double seconds) { time.advance(secondsToDuration(seconds)); }
    // The fixed source is joined with the phase in lastLoadingPillSource: phase p gives message_p.
    void report(const QString& text, const QString& phase) { sequencer->presentDeterministicLoadingStatus(text, phase, QStringLiteral("message")); }

    test::LogCapture log;
    test::VirtualTime time;
    RecordingPill pill;
    bool compactNotch = false, aiMode = false, aiRunning = false, ownerNotch = false, research = false;
    bool recording = false, hotkeyProcessing = false, introOwns = false, notchOwns = false;
    bool cycleStillCurrent = true;
    // Starts true so that a test can see the warm-up flow switch it off.
    bool warmupActive = true;
    std::optional<QString> cycle = QStringLiteral("cycle-1");
    int progressNotes = 0;
    QStringList notch;
    QStringList finished;
    QList<QVariantMap> posted;
    QStringList wakeReasons;
    // Declared last so that it goes first: its operations point at the pill, the flags and the
    // lists above, and its timers at the scheduler.
    std::unique_ptr<PillStatusSequencer> sequencer;
};

// Each step: after `at` seconds, a report (text, phase); then what the pill shows, in order.
struct SequenceStep {
    // Seconds from the start of the case, not from the previous step, so steps must be listed in
    // rising order.
    double at;
    const char* text;
    const char* phase;
};
struct SequenceCase {
    const char* label;
    std::vector<SequenceStep> steps;
    // Also counted from the start, so it must not lie before the last step. It should leave time
    // for a waiting word to appear, or a missing word could not be told from a late one.
    double runFor;
    QStringList shown;
};

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class PillStatusSequences : public PillStatusSequencerTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(PillStatusSequences, WordsAdvanceWithTheirDwellAndLabelsShowAtOnce)
{
    const SequenceCase& c = GetParam();
    double now = 0;
    for (const SequenceStep& step : c.steps) {
        // Turns the absolute times into gaps: steps at 0, 0.2 and 0.4 advance by 0, 0.2 and 0.2
        // seconds, and a runFor of 3 then adds the remaining 2.6.
        advance(step.at - now);
        now = step.at;
        report(QString::fromUtf8(step.text), QString::fromUtf8(step.phase));
    }
    advance(c.runFor - now);
    QStringList shown;
    // Drops the seven characters of the status: prefix, leaving the bare word to compare with the
    // table.
    for (const QString& call : pill.statuses())
        shown << call.mid(7);
    EXPECT_EQ(shown, c.shown);
}

// In general_dwell the second report makes Working wait, and the third replaces it with Finishing
// before the 0.9 s are over, so Working never shows. In stays_on_last the reports come 1 s apart,
// longer than the dwell, so each word gets its turn. The label becomes part of the test's name and
// so must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tables, PillStatusSequences,
    ::testing::Values(
        // Keyword-free reports 0.2 s apart: the first at once, the waiting word replaced, the
        // newest shown 0.9 s after the first.
        SequenceCase{"general_dwell", {{0, "x", "p"}, {0.2, "y", "p"}, {0.4, "z", "p"}}, 3,
                     {QStringLiteral("Processing"), QStringLiteral("Finishing")}},
        // Past the last word, more plain reports change nothing.
        SequenceCase{"stays_on_last", {{0, "x", "p"}, {1, "y", "p"}, {2, "z", "p"}, {3, "w", "p"}, {4, "v", "p"}}, 6,
                     {QStringLiteral("Processing"), QStringLiteral("Working"), QStringLiteral("Finishing")}},
        // Labels are forced, even 0.1 s after the previous word, and the index never steps back.
        SequenceCase{"labels_forced",
                     {{0, "x", "research_session_begin"}, {0.1, "x", "research_collecting"}, {0.2, "x", "research_synthesizing"},
                      {0.3, "x", "research_searching"}},
                     2,
                     {QStringLiteral("Thinking"), QStringLiteral("Analyzing"), QStringLiteral("Synthesizing"),
                      QStringLiteral("Searching")}},
        // A new context resets the sequence; its first word shows at once.
        SequenceCase{"context_switch", {{0, "x", "translate_text"}, {0.1, "x", "research_context"}}, 1,
                     {QStringLiteral("Thinking"), QStringLiteral("Searching")}},
        // Text keywords name labels too; the caller's own text is never shown.
        SequenceCase{"text_labels", {{0, "collecting sources", "p"}, {0.05, "Summarizing now", "p"}}, 1,
                     {QStringLiteral("Analyzing"), QStringLiteral("Summarizing")}},
        SequenceCase{"blank_ignored", {{0, "   ", "p"}}, 1, {}},
        // A change waits for the user's Confirm: the pill says so at once, however soon after the
        // last word, and keeps saying it for as long as the question is up.
        SequenceCase{"awaiting_confirmation",
                     {{0, "Planning…", "native_tool_planning"}, {0.1, "Agent thinking…", "agent_direct"},
                      {0.2, "Needs confirmation", "agent_needs_confirmation"}},
                     300,
                     {QStringLiteral("Processing"), QStringLiteral("Thinking"), QStringLiteral("Needs confirmation")}}),
    [](const auto& info) { return std::string(info.param.label); });

// A forced word equal to the one on the pill is not sent again, yet it still clears the word in
// waiting. Both effects matter: without the first the list would hold Thinking twice, without the
// second Searching would follow it.
TEST_F(PillStatusSequencerTest, TheSameWordTwiceChangesNothingAndAForcedRepeatDropsTheWaitingWord)
{
    report(QStringLiteral("x"), QStringLiteral("research_session_begin"));  // Thinking
    advance(0.1);
    report(QStringLiteral("x"), QStringLiteral("other_research"));  // plain: Thinking again, nothing
    EXPECT_FALSE(sequencer->hasPendingEmission());
    report(QStringLiteral("x"), QStringLiteral("other_research"));  // plain: Searching waits
    EXPECT_TRUE(sequencer->hasPendingEmission());
    report(QStringLiteral("x"), QStringLiteral("research_session_begin"));  // Thinking again, forced
    EXPECT_FALSE(sequencer->hasPendingEmission());
    // Well past the 0.9 s dwell, so a Searching still in waiting would have shown by now.
    advance(2);
    EXPECT_EQ(pill.statuses(), QStringList{QStringLiteral("status:Thinking")});
}

TEST_F(PillStatusSequencerTest, ACancelledWaitingWordIsNeverShown)
{
    report(QStringLiteral("x"), QStringLiteral("p"));
    advance(0.1);
    report(QStringLiteral("y"), QStringLiteral("p"));
    // Taken while a word is waiting, so the comparison below shows that the cancel itself raised
    // the epoch.
    const quint64 epoch = sequencer->epoch();
    sequencer->cancelLoadingPillSequencer();
    EXPECT_GT(sequencer->epoch(), epoch);
    EXPECT_TRUE(sequencer->lastLoadingPillText().isEmpty());
    advance(2);
    EXPECT_EQ(pill.statuses(), QStringList{QStringLiteral("status:Processing")});
    // The first report after a cancel resets and shows at once.
    report(QStringLiteral("z"), QStringLiteral("p"));
    // Processing is sent a second time although it was also the last word on the pill: the cancel
    // emptied the remembered text, so it does not count as a repeat. The total of two confirms
    // that the cancelled word left no entry between them.
    EXPECT_EQ(pill.statuses().last(), QStringLiteral("status:Processing"));
    EXPECT_EQ(pill.statuses().size(), 2);
}

TEST_F(PillStatusSequencerTest, ShownWordsCountAsProgressOnlyWhileAHotkeyDictationProcesses)
{
    report(QStringLiteral("x"), QStringLiteral("p"));
    EXPECT_EQ(progressNotes, 0);
    hotkeyProcessing = true;
    // One second is longer than the dwell, so the next word shows as soon as it is reported and
    // the progress count can be checked without a further advance. The first word, shown before
    // the flag was set, is not counted afterwards.
    advance(1);
    report(QStringLiteral("y"), QStringLiteral("p"));
    EXPECT_EQ(progressNotes, 1);
    EXPECT_EQ(sequencer->lastLoadingPillSource(), QStringLiteral("message_p"));
}

TEST_F(PillStatusSequencerTest, AICommandProgressTakesThePillFromTheNotchUnlessItRunsInTheBackground)
{
    // With aiMode and aiRunning both false the command counts as background work: the notch is
    // left alone and the pill gets a word but no change of state. The trailing dots of the text
    // are not shown.
    sequencer->presentAICommandProcessingStatus(QStringLiteral("Thinking..."), QStringLiteral("rephrase"));
    EXPECT_TRUE(notch.isEmpty());  // background: only the word
    EXPECT_EQ(pill.calls, QStringList{QStringLiteral("status:Thinking")});
    EXPECT_EQ(sequencer->lastLoadingPillSource(), QStringLiteral("ai_command_background_rephrase"));

    aiMode = true;
    pill.calls.clear();
    sequencer->presentAICommandProcessingStatus(QStringLiteral("Searching"), QStringLiteral("research_searching"));
    // Lets queued work run before the two lists are compared.
    time.settle();
    // The notch is unpinned and then hidden by force before the presentation goes to the overlay.
    // On the pill, the hidden flag is lifted before the processing state and the word arrive.
    EXPECT_EQ(notch, (QStringList{QStringLiteral("pin:0:research_searching"), QStringLiteral("hide:1"),
                                  QStringLiteral("overlay:research_searching")}));
    EXPECT_EQ(pill.calls, (QStringList{QStringLiteral("hidden:0"), QStringLiteral("state:processing"),
                                       QStringLiteral("status:Searching")}));
}

TEST_F(PillStatusSequencerTest, WhoShowsResearchProgress)
{
    EXPECT_FALSE(sequencer->currentNotchOwnsResearchStatus(false, true));  // the notch is off
    compactNotch = true;
    // With the notch enabled, the second argument is enough to give it the status while the first
    // is false. A true first argument takes the status away in both halves of this table.
    EXPECT_TRUE(sequencer->currentNotchOwnsResearchStatus(false, true));
    EXPECT_FALSE(sequencer->currentNotchOwnsResearchStatus(true, true));
    EXPECT_FALSE(sequencer->currentNotchOwnsResearchStatus(false, false));
    ownerNotch = true;
    // Once the notch is the recorded owner, the second argument is no longer needed: the same call
    // returned false two lines earlier.
    EXPECT_TRUE(sequencer->currentNotchOwnsResearchStatus(false, false));
    EXPECT_FALSE(sequencer->currentNotchOwnsResearchStatus(true, false));

    notchOwns = true;
    // The return value tells whether the notch owns the presentation. If it does, the pill is
    // hidden and a visibility guard is scheduled for the phase; if not, the guard is cancelled.
    EXPECT_TRUE(sequencer->syncOverlayWithNotchAIOwnership(QStringLiteral("phase"), std::nullopt));
    EXPECT_EQ(pill.calls.last(), QStringLiteral("hidden:1"));
    EXPECT_EQ(notch.last(), QStringLiteral("guard:phase"));
    notchOwns = false;
    EXPECT_FALSE(sequencer->syncOverlayWithNotchAIOwnership(QStringLiteral("phase"), std::nullopt));
    EXPECT_EQ(notch.last(), QStringLiteral("cancelGuard"));
}

TEST_F(PillStatusSequencerTest, OnlyTheLatestVisibleFailureCollapsesThePill)
{
    // The first failure would collapse the pill at 2 s and the second, shown at 1 s, at 3 s. The
    // checks fall at 2.5 s and 3.1 s, one between the two timers and one after both.
    sequencer->showVisibleAICommandFailure(QStringLiteral("First failed"), 2);
    advance(1);
    sequencer->showVisibleAICommandFailure(QStringLiteral("Second failed"), 2);
    advance(1.5);  // the first's timer passes: its token is stale
    EXPECT_EQ(pill.calls.count(QStringLiteral("mini")), 0);
    advance(0.6);
    EXPECT_EQ(pill.calls.count(QStringLiteral("mini")), 1);
    // An empty status is how the failure text is taken off the pill.
    EXPECT_EQ(pill.statuses().last(), QStringLiteral("status:"));

    pill.calls.clear();
    recording = true;  // while recording the text goes but the pill stays
    sequencer->showVisibleAICommandFailure(QStringLiteral("Third"), 1);
    advance(1.1);
    EXPECT_EQ(pill.calls.count(QStringLiteral("mini")), 0);
    EXPECT_EQ(pill.statuses().last(), QStringLiteral("status:"));

    // Clearing the pill before the second is up also has to void the timer of this failure.
    // Recording is switched off before the time passes, so it cannot be the reason that no
    // collapse follows; the count covers the calls since the list was last emptied.
    sequencer->showVisibleAICommandFailure(QStringLiteral("Fourth"), 1);
    sequencer->clearProcessingPill(true);
    recording = false;
    advance(2);
    EXPECT_EQ(pill.calls.count(QStringLiteral("mini")), 0);
}

TEST_F(PillStatusSequencerTest, ACompactCommandFailureFinishesItsCycleOnceAndResetsAfterItsDuration)
{
    // The failure is reported in two parts: at once, the cycle is finished as failed and the error
    // posted; after the given 2 s, a reset is posted and wake word listening is updated. The check
    // at 2.15 s leaves a little room beyond the duration.
    sequencer->completeCompactTextCommandFailure(QStringLiteral("Could not rephrase"), 2, false);
    time.settle();
    EXPECT_EQ(finished, QStringList{QStringLiteral("cycle-1:compact_text_command_failure")});
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].value(QStringLiteral("success")), false);
    EXPECT_EQ(posted[0].value(QStringLiteral("error")), QStringLiteral("Could not rephrase"));
    EXPECT_TRUE(pill.calls.contains(QStringLiteral("clearBadge")));
    advance(2.15);
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[1].value(QStringLiteral("reset")), true);
    EXPECT_EQ(wakeReasons, QStringList{QStringLiteral("completeCompactTextCommandFailure")});

    // A second failure for the same (finished) cycle does nothing more.
    sequencer->completeCompactTextCommandFailure(QStringLiteral("again"), 2, false);
    // The cycle id in the fixture is still cycle-1, but finishing it a second time returns false,
    // and so neither a new error nor a new reset is posted.
    time.settle();
    EXPECT_EQ(posted.size(), 2);
}

TEST_F(PillStatusSequencerTest, ALateResetOfAFinishedCycleIsDroppedAndLogged)
{
    sequencer->completeCompactTextCommandFailure(QStringLiteral("failed"), 1, false);
    time.settle();
    // Changed after the failure was posted but before its 1 s delay ends, so only the reset is
    // refused: the single entry in posted is the error itself.
    cycleStillCurrent = false;
    advance(1.2);
    EXPECT_EQ(posted.size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("🧭 [Ploxen] Deferred terminal cycle effect ignored cycle=cycle-1")));
}

TEST_F(PillStatusSequencerTest, TheWarmUpReadyPulseShowsOnlyWhenThePillIsFree)
{
    sequencer->completeStartupWarmupStatusFlow(true);
    // The text is set before the state, so the success look does not open with an older text.
    EXPECT_EQ(pill.calls.mid(0, 2), (QStringList{QStringLiteral("success:Ploxen Ready"), QStringLiteral("state:success")}));
    EXPECT_FALSE(warmupActive);
    // 1.09 s and then 0.02 s more enclose the end of the pulse: the pill must still be up at 1.09
    // s and back in mini by 1.11 s. The success text returns to Done as the last call, so that
    // later successes do not say Ploxen Ready.
    advance(1.09);
    EXPECT_FALSE(pill.calls.contains(QStringLiteral("mini")));
    advance(0.02);
    EXPECT_TRUE(pill.calls.contains(QStringLiteral("mini")));
    EXPECT_EQ(pill.calls.last(), QStringLiteral("success:Done"));

    pill.calls.clear();
    introOwns = true;
    sequencer->completeStartupWarmupStatusFlow(true);
    advance(2);
    EXPECT_TRUE(pill.calls.isEmpty());
    // The intro is released first, so the refusal that follows can come only from the running AI
    // command.
    introOwns = false;
    aiRunning = true;
    EXPECT_FALSE(sequencer->canPresentStartupWarmupStatus());

    // The list is still empty from the check above, so these two calls are everything the cancel
    // does to the pill: it restores the success text and dismisses the hint, without a reset to
    // mini.
    sequencer->cancelStartupWarmupStatusFlow(QStringLiteral("recording_start"));
    EXPECT_EQ(pill.calls, (QStringList{QStringLiteral("success:Done"), QStringLiteral("dismissHint")}));
    EXPECT_TRUE(log.contains(QStringLiteral("🧊 [Ploxen] Startup warmup status flow cancelled: recording_start")));
}

TEST(PillStatusSequencerRules, AgentStepLabelsAreShortAndCutOnWholeCharacters)
{
    // The leading Agent and the trailing ellipsis are dropped and the rest is capitalised. A text
    // of spaces gives no label at all, and a line break becomes a space so that the label stays on
    // one line.
    EXPECT_EQ(PillStatusSequencer::agentStepLabel(QStringLiteral("Agent thinking…")), QStringLiteral("Thinking"));
    EXPECT_EQ(PillStatusSequencer::agentStepLabel(QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(PillStatusSequencer::agentStepLabel(QStringLiteral("Reading\nfiles")), QStringLiteral("Reading files"));
    const QString emoji = QString::fromUtf8("📁");
    // The emoji takes two UTF-16 units in a QString, so this text has a size() of 35 but only 34
    // characters: 30 letters, the emoji and 3 more. Counting units would cut it although it fits.
    const QString long34 = QString(30, QLatin1Char('a')) + emoji + QStringLiteral("bcd");
    EXPECT_EQ(PillStatusSequencer::agentStepLabel(long34), long34);  // 34 characters: kept whole
    const QString long35 = long34 + QLatin1Char('e');
    // With 35 characters the label keeps the first 31 and adds three dots, 34 in all. The emoji is
    // the 31st and stays whole; a cut at 31 units would split it and leave half a surrogate pair.
    EXPECT_EQ(PillStatusSequencer::agentStepLabel(long35), QString(30, QLatin1Char('a')) + emoji + QStringLiteral("..."));
    // The agent_step phase lets the caller's own words through as the label, unlike the text
    // keywords in the table above, which only select a fixed word.
    EXPECT_EQ(PillStatusSequencer::explicitLabel(QStringLiteral("Opening the folder"), QStringLiteral("agent_step")),
              QStringLiteral("Opening the folder"));
    EXPECT_EQ(PillStatusSequencer::contextForPhase(QStringLiteral("FnCtrl_command")), LoadingPillContext::translation);
    EXPECT_EQ(PillStatusSequencer::contextForPhase(QStringLiteral("inject_text")), LoadingPillContext::injection);
}

}  // namespace
}  // namespace ploxen

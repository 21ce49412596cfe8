/*
 * Drives an application delegate built by a test harness against recording fakes, then checks its
 * state fields and the harness journal, an ordered list of the calls that reached the fakes. Tests
 * either call the delegate directly or ask it for a callback and run that later, in two cases
 * after the delegate is gone. Where no real recording or task exists, state is set by hand through
 * the delegate's mutable test access. Journal comparisons are mostly against the whole list, so an
 * extra call or a changed order fails as surely as a missing one.
 */
#include "app/AppDelegateFakes.h"
#include "records/AppNotifications.h"
#include "dictation/InputModeCaptureProfile.h"
#include "dictation/ListeningHints.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QThread>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

TEST(AppDelegateState, AFreshDelegateStartsIdle)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.make();
    const AppDelegateState& s = delegate.state();
    EXPECT_EQ(s.currentInputMode, InputMode::dictation);
    EXPECT_EQ(s.currentRecordingTrigger, RecordingTriggerSource::hotkey);
    EXPECT_EQ(s.researchUIState, ResearchUIState::idle);
    EXPECT_EQ(s.aiCommandPresentationState, AICommandPresentationState::idle);
    EXPECT_EQ(s.aiUIOwner, AIUIOwner::overlay);
    EXPECT_EQ(s.loadingPillContext, LoadingPillContext::general);
    EXPECT_EQ(s.overlayCompletionState, OverlayCompletionState::pending);
    EXPECT_FALSE(delegate.currentDictationCycleID());
    EXPECT_FALSE(s.pendingRecordingStart);
    EXPECT_FALSE(s.activePloxenTextInputTarget);
    EXPECT_FALSE(s.isRecording || s.isLockedRecording);
    EXPECT_EQ(s.startupPromptDeferralUntil, kDistantPast);
    // Asked on a copy, so whatever the question records stays out of the delegate's state. The
    // zero time is the hard case: if "never shown" were stored as time zero, the elapsed time
    // would be 0 s, below the 0.9 s throttle, and the first hint would be refused.
    StillProcessingHintThrottle neverShown = s.stillProcessingHint;
    EXPECT_TRUE(neverShown.shouldShow(SteadyTime{}));
    EXPECT_EQ(s.lastAudioCaptureEvidence, AudioCaptureEvidence::empty());
    // Exact equality works because the launch date comes from the harness clock, which must not
    // advance between building the delegate and this line.
    EXPECT_EQ(s.appLaunchDate, h.settingsHarness.time.clock().now());
    EXPECT_EQ(delegate.recordingSessionCoordinator().phase(), RecordingSessionPhase::idle);
    EXPECT_EQ(delegate.overlayWindow(), nullptr);
    // The tuning constants.
    EXPECT_EQ(AppDelegateState::maxAudioLevelSamples, 100);
    EXPECT_EQ(AppDelegateState::maxRetries, 1);
    EXPECT_EQ(StillProcessingHintThrottle::kThrottleSeconds, 0.9);
    EXPECT_EQ(AppDelegateState::loadingPillMinimumDwellSeconds, 0.9);
    // The Ns constants count nanoseconds while their Seconds neighbours count seconds: 220'000'000
    // is 0.22 s, and the two grace periods below are 0.24 s and 0.32 s.
    EXPECT_EQ(AppDelegateState::aiCommandActivationDelayNs, 220'000'000u);
    EXPECT_EQ(AppDelegateState::aiCommandReleaseGraceNs, 240'000'000u);
    EXPECT_EQ(AppDelegateState::startupDictationReleaseGraceNs, 320'000'000u);
    EXPECT_EQ(AppDelegateState::didBecomeActiveWarmupCooldown, 30.0);
    EXPECT_EQ(AppDelegateState::startupWarmupReadyPulseSeconds, 1.1);
    EXPECT_TRUE(AppDelegateState::researchUsesOverlayOnlyIndicator);
}

TEST(AppDelegateState, RawValuesAndCaptureProfiles)
{
    // Checks that writing and parsing agree for the states listed here. The list is kept by hand,
    // so a new enumerator is not covered until it is added.
    for (const auto state : {ResearchUIState::idle, ResearchUIState::clarifying, ResearchUIState::searching,
                             ResearchUIState::synthesizing, ResearchUIState::presenting, ResearchUIState::failed})
        EXPECT_EQ(researchUIStateFromString(toString(state)), state);
    EXPECT_EQ(toString(ResearchUIState::synthesizing), QStringLiteral("synthesizing"));
    EXPECT_EQ(toString(AICommandPresentationState::presenting), QStringLiteral("presenting"));
    EXPECT_EQ(toString(PloxenTextInputTarget::assistantComposer), QStringLiteral("assistantComposer"));
    EXPECT_EQ(aiUIOwnerFromString(QStringLiteral("notch")), AIUIOwner::notch);
    // Parsing is case-sensitive and yields no value for unknown or null text instead of falling
    // back to a default.
    EXPECT_FALSE(aiUIOwnerFromString(QStringLiteral("Notch")));
    EXPECT_FALSE(aiCommandPresentationStateFromString(QString()));

    const std::vector<std::pair<InputMode, AudioEngine::CaptureProfile>> profiles = {
        {InputMode::dictation, AudioEngine::CaptureProfile::dictation},
        {InputMode::translate, AudioEngine::CaptureProfile::dictation},
        {InputMode::meeting, AudioEngine::CaptureProfile::dictation},
        {InputMode::aiCommand, AudioEngine::CaptureProfile::aiCommand},
        {InputMode::agentCommand, AudioEngine::CaptureProfile::aiCommand},
    };
    // The mode name is streamed into the failure message because the loop shares one assertion
    // among the table's rows.
    for (const auto& [mode, profile] : profiles)
        EXPECT_EQ(captureProfile(mode), profile) << toString(mode).toStdString();
}

TEST(AppDelegateState, ResearchPresentationFollowsTheActiveSessionFirst)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.make();
    AppDelegateState& s = delegate.mutableStateForTesting();
    const QUuid active = QUuid::createUuid();
    const QUuid current = QUuid::createUuid();
    EXPECT_FALSE(delegate.isCurrentResearchLifecycleOverlayOnly());
    s.currentResearchSessionId = current;
    // With no active session, the current id decides, and membership in this set makes it
    // overlay-only.
    s.overlayOnlyResearchSessionIds = {current};
    EXPECT_TRUE(delegate.isCurrentResearchLifecycleOverlayOnly());
    // The active id is not in the set while the current one still is, so the answer can only turn
    // false if the active session is looked up first.
    s.activeResearchSessionId = active;
    EXPECT_FALSE(delegate.isCurrentResearchLifecycleOverlayOnly()) << "the active session wins";
    EXPECT_TRUE(delegate.shouldShowResearchNotchProgress());
    // The session state is unchanged from the line before, so the setting alone is enough to hide
    // the progress.
    h.settings.enableNotchCompactPresentation = false;
    EXPECT_FALSE(delegate.shouldShowResearchNotchProgress());

    // Both fields are filled by hand, with no task running, to show that cancelling clears the
    // token and the phase start together.
    s.activeSTTTaskToken = QUuid::createUuid();
    s.managedCloudPhaseStartedAt = h.settingsHarness.time.clock().now();
    delegate.cancelActiveSTTTask();
    EXPECT_FALSE(s.activeSTTTaskToken);
    EXPECT_FALSE(s.managedCloudPhaseStartedAt);
}

TEST(AppDelegateState, AudioLevelsAndLimitsReachTheRecordingCycle)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.make();
    // 130 levels exceed the 100-sample maximum, so trimming on the way would show: the cycle must
    // hold all 130, the last being 129.
    for (int i = 0; i < 130; ++i)
        delegate.audioLevelUpdated(float(i));
    // The cycle keeps the levels of a running recording; the delegate only hands them on.
    ASSERT_EQ(h.cycle.levels.size(), 130u);
    EXPECT_EQ(h.cycle.levels.back(), 129.0f);
    EXPECT_TRUE(delegate.state().audioLevelSamples.empty());
    delegate.recordingLimitWarning(5);
    delegate.recordingLimitReached();
    // The full comparison also shows that the 130 level updates left no journal entry.
    EXPECT_EQ(h.journal.calls, (QStringList{QStringLiteral("Cycle.recordingLimitWarning(5)"), QStringLiteral("Cycle.recordingLimitReached")}));
}

TEST(AppDelegateCompletionFlow, TheRunningApplicationOfASnapshot)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.make();
    const RunningApplicationInfo editor{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), 42};
    // Same identifier, different process: the lookup below must return the first match, pid 42,
    // and not this one.
    const RunningApplicationInfo second{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), 43};
    h.applications.running = {editor, second};
    EXPECT_FALSE(delegate.runningApplication(std::nullopt));
    EXPECT_FALSE(delegate.runningApplication(QString()));
    EXPECT_EQ(h.applications.queries, 0) << "no id, no question";
    EXPECT_EQ(delegate.runningApplication(QStringLiteral("org.gnome.TextEditor")), editor);
    h.applications.running.clear();  // the application quit since
    // The list is consulted again for each lookup; a remembered match would still return the
    // editor here.
    EXPECT_FALSE(delegate.runningApplication(QStringLiteral("org.gnome.TextEditor")));
}

TEST(AppDelegateCallbacks, TheTranslationPickerStoresTheChoiceAndRetitlesTheHint)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    const auto targets = h.settings.translationTargetLanguages();
    ASSERT_GE(targets.size(), 2u);
    const TranslationTargetLanguage chosen = targets.at(1);
    // Created before the lock flag is set, yet the two hints below differ, so the callback reads
    // the flag when it runs and not when it is made.
    auto select = delegate.makeTranslationTargetSelection();

    delegate.mutableStateForTesting().isLockedRecording = true;
    select(chosen.code);
    EXPECT_EQ(h.settings.activeTranslationTargetLanguage(), chosen);
    // A choice made during a recording also replaces the target noted at its start, not just the
    // stored preference.
    EXPECT_EQ(delegate.state().translateTargetAtRecordingStart, chosen);
    delegate.mutableStateForTesting().isLockedRecording = false;
    select(targets.at(0).code);
    EXPECT_EQ(h.journal.calls, (QStringList{QStringLiteral("Overlay.setListeningHint(%1)").arg(ListeningHints::text(InputMode::translate, true, chosen.name)),
                                            QStringLiteral("Overlay.setListeningHint(Release to translate to %1)").arg(targets.at(0).name)}));

    // Gone delegate: the preference still changes.
    h.delegate.reset();
    // The previous choice left the preference on the first language, so finding the second one now
    // proves that this call stored it. The delegate reference is dangling from here on and must
    // not be used.
    select(chosen.code);
    EXPECT_EQ(h.settings.activeTranslationTargetLanguage(), chosen);
}

TEST(AppDelegateCallbacks, TheDelayedAutomationDictationAbortsForAGoneTargetOrABusyPipeline)
{
    struct Case {
        const char* name;
        bool terminated;
        bool recording;
        bool processing;
    };
    const RunningApplicationInfo target{QStringLiteral("org.example.Notes"), QStringLiteral("Notes"), 77};
    // One row for each reason to abort, set alone, plus one with none, so a dropped check fails
    // under its own name.
    for (const Case& c : {Case{"target quit", true, false, false}, Case{"recording", false, true, false},
                          Case{"processing", false, false, true}, Case{"ready", false, false, false}}) {
        // Log and harness are rebuilt per case, so the counts start at zero. The capture is
        // declared first and therefore outlives the harness, covering its teardown too.
        LogCapture logs;
        AppDelegateHarness h;
        AppDelegate& delegate = h.make();
        if (c.terminated)
            h.applications.terminatedPids.insert(target.processIdentifier);
        delegate.mutableStateForTesting().isRecording = c.recording;
        h.hotkeys.processing = c.processing;
        // The trailing parentheses run the callback at once, so no delay is waited for; the flags
        // must already be set by this point.
        delegate.makeDelayedQAAutomationDictation(QStringLiteral("hello"), target)();
        const bool aborts = c.terminated || c.recording || c.processing;
        EXPECT_EQ(h.journal.calls.contains(QStringLiteral("Automation.processQAAutomationDictation(hello,org.example.Notes)")), !aborts) << c.name;
        // The line reports all three flags, not just the deciding one: for "target quit" it ends
        // in targetTerminated=true recording=false processing=false.
        const QString abortLine = QStringLiteral("QA dictation delayed abort | targetTerminated=%1 recording=%2 processing=%3")
                                      .arg(c.terminated ? "true" : "false", c.recording ? "true" : "false",
                                           c.processing ? "true" : "false");
        EXPECT_EQ(logs.count({abortLine}), aborts ? 1 : 0) << c.name;
    }
}

TEST(AppDelegateCallbacks, AnAnswerLinkOpensOnlyWhileItsAccountIsCurrent)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.make();
    AccountDataScope& scope = h.settingsHarness.scope;
    const QUuid first = QUuid::createUuid();
    scope.transition(first);
    // The action is bound to the scope value current at this moment, so the transition to the
    // first account has to come before it.
    auto open = delegate.makeAnswerPanelLinkAction(scope.current());
    const QUrl url(QStringLiteral("https://example.org/answer"));
    h.delegate.reset();  // needs no delegate
    open(url);
    scope.transition(std::nullopt);
    open(url);
    scope.transition(first);  // the same account again is a new generation
    open(url);
    // Three attempts, one entry. Comparing account ids alone would let the third through, since
    // the same id is current again.
    EXPECT_EQ(h.journal.calls, QStringList{QStringLiteral("Applications.openURL(https://example.org/answer)")});
}

TEST(AppDelegateCallbacks, CountdownDismissalInjectionHopAndHealthAge)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.make();
    auto dismiss = delegate.makeCountdownAlertDismissal();
    dismiss();
    // The countdown's own alarm: a reminder's waits for the reminder's answer.
    EXPECT_EQ(h.journal.calls, (QStringList{QStringLiteral("Sound.stopLoop(countdownDue)")}));

    QVariantMap received;
    int posts = 0;
    auto token = h.settingsHarness.notifications.addObserver(QString(AppNotifications::ploxenTextInputInject), nullptr,
                                                             [&](const Notification& n) {
                                                                 received = n.userInfo;
                                                                 ++posts;
                                                             });
    const QVariantMap info{{QStringLiteral("text"), QStringLiteral("hi")}, {QStringLiteral("target"), QStringLiteral("noteEditor")}};
    // The info map is copied into the worker, but the delegate is captured by reference, which
    // holds because the test waits for the thread before going on. The thread object belongs to
    // the caller and may be deleted only once it has finished.
    QThread* worker = QThread::create([&delegate, info] { delegate.postPloxenTextInjectionOnMainThread(info); });
    worker->start();
    worker->wait();
    delete worker;
    // Waiting for the thread does not run the main event loop, so the queued post is still pending
    // and this zero does not depend on timing.
    EXPECT_EQ(posts, 0) << "posted from the main queue, not from the worker";
    ASSERT_TRUE(waitUntil([&] { return posts == 1; }));
    EXPECT_EQ(received, info);

    const QDateTime captured = QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0), Qt::UTC);
    // Age is cut to whole seconds, not rounded: 2999 ms gives 2, not 3.
    EXPECT_EQ(AppDelegate::healthFileAgeSeconds(captured, captured.addMSecs(-2999)), 2);
    EXPECT_EQ(AppDelegate::healthFileAgeSeconds(captured, captured.addSecs(-90)), 90);
    EXPECT_EQ(AppDelegate::healthFileAgeSeconds(captured, captured.addSecs(5)), 0) << "a time in the future has no age";
}

}  // namespace

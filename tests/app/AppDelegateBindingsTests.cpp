/*
 * Calls the functions AppDelegate hands to its coordinators directly, without the user actions
 * that would normally lead to them. A test sets up the harness's fakes, makes the delegate, takes
 * the operations from a coordinator or handler, and then reads the journal, the settings or the
 * posted notifications. Three of the tests also destroy the delegate and call the operations
 * again: these must still answer, with a fallback or, for reminders and partials, with the real
 * work. Those tests therefore hold the operations by value before the reset.
 */
#include "app/AppDelegateFakes.h"
#include "records/AppNotifications.h"
#include "records/DictationProcessingRecord.h"
#include "dictation/completion/DictationPresentationCoordinator.h"
#include "research/ResearchFailurePolicy.h"
#include "support/LogCapture.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <qcoro6/qcoro/qcorotask.h>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

// Runs `task` to its end on the harness's virtual time.
template <typename T>
T finish(AppDelegateHarness& h, QCoro::Task<T> task)
{
    // A QCoro::Task can be moved but not copied, so it has to be handed on with std::move.
    return test::finishOn(h, std::move(task));
}

TEST(AppDelegateBindings, TimeCommandsFallBackOnceTheDelegateIsGoneButRemindersAreStillStored)
{
    AppDelegateHarness h;
    h.settingsHarness.scope.transition(QUuid::createUuid());
    h.settle();
    AppDelegate& delegate = h.make();
    const TimeCommandCoordinator& coordinator = delegate.timeCommandCoordinator();
    EXPECT_EQ(&coordinator, &delegate.timeCommandCoordinator());  // made once

    // `coordinator` is only a reference obtained from the delegate, so everything after the reset
    // goes through this copy.
    const TimeCommandCoordinator kept = coordinator;  // the value outlives the delegate
    h.delegate.reset();
    const TimeCommandCoordinator::Operations& ops = kept.operations();
    // With the delegate gone each timer operation gives a fixed answer instead of failing: the
    // idle state, or the text for a timer that is missing or cannot be started.
    EXPECT_EQ(ops.countdownState(), CountdownTimerState::idle);
    EXPECT_EQ(ops.startCountdown(60, std::nullopt), QStringLiteral("Invalid timer duration"));
    EXPECT_EQ(ops.stopCountdown(), QStringLiteral("No active countdown"));
    EXPECT_EQ(ops.startWorkTimer(QStringLiteral("Report")), QStringLiteral("Timer unavailable"));
    EXPECT_EQ(ops.pauseWorkTimer(), QStringLiteral("No active timer to pause"));
    EXPECT_EQ(ops.resumeWorkTimer(), QStringLiteral("No active timer to resume"));
    EXPECT_EQ(ops.workTimerStatus(), QStringLiteral("No active timer"));
    ops.prepareForStop();  // nothing to silence without the delegate
    EXPECT_FALSE(h.journal.calls.contains(QStringLiteral("Sound.stopLoop(countdownDue)")));

    // Unlike the timers, a reminder needs no delegate: it goes to the settings, which belong to
    // the harness and are still there. It is due 3600 s, one hour, ahead.
    ReminderIntent intent;
    intent.text = QStringLiteral("call the bank");
    intent.dueAt = Date::fromDateTime(QDateTime::currentDateTimeUtc().addSecs(3600));
    EXPECT_TRUE(ops.createReminder(intent).ok());
    // Creating the reminder and writing it are separate steps, so the stored lists are read only
    // after remindersWritten() has finished.
    EXPECT_TRUE(test::finishOn(h, ops.remindersWritten()));
    ASSERT_EQ(h.settings.reminders.get().size(), 1);
    EXPECT_EQ(h.settings.reminders.get().first().text, QStringLiteral("call the bank"));
    ASSERT_EQ(h.settings.notes.get().size(), 1);
    // One intent leaves two records, a reminder and a note, tied together by the note's id.
    EXPECT_EQ(h.settings.reminders.get().first().noteId, h.settings.notes.get().first().id);
}

// A reminder's alarm is not the timers': it rings until the reminder is answered.
TEST(AppDelegateBindings, PrepareForStopSilencesTheCountdownsAlarmAndAnswersTheFinishedCountdown)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.make();
    delegate.timeCommandCoordinator().operations().prepareForStop();
    // Compares the whole journal, so the order counts and stopping any other sound, such as a
    // reminder's, would fail the test.
    EXPECT_EQ(h.journal.calls, (QStringList{QStringLiteral("Sound.stopLoop(countdownDue)"),
                                            QStringLiteral("Timers.clearCountdownCompletionAlert(true, false)")}));
}

TEST(AppDelegateBindings, LivePreviewOperationsFollowSettingsModeAndFocus)
{
    // The last three flags are the expected answers: whether the preview runs, whether it is
    // written into the input, and whether it is still written after recording has stopped.
    struct Case {
        const char* name;
        bool liveStreaming;
        bool autoInject;
        InputMode mode;
        bool ownInputFocused;
        bool recording;
        bool run, inject, injectPostRelease;
    };
    // Each row shows one condition at work. Without an own input the preview runs but is not
    // injected; without auto-inject likewise. "dictation, own input" and "released" differ only in
    // recording, which turns injectPostRelease from false to true. Translate mode runs no preview
    // even with live streaming on.
    const std::vector<Case> cases = {
        {"off", false, true, InputMode::dictation, true, true, false, false, false},
        {"dictation, external", true, true, InputMode::dictation, false, true, true, false, false},
        {"dictation, own input", true, true, InputMode::dictation, true, true, true, true, false},
        {"released", true, true, InputMode::dictation, true, false, true, true, true},
        {"no auto-inject", true, false, InputMode::dictation, true, false, true, false, false},
        {"translate", true, true, InputMode::translate, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        AppDelegateHarness h;
        h.settings.enableLiveStreamingDictation = c.liveStreaming;
        h.settings.autoInject = c.autoInject;
        h.delivery.ploxenInputActive = c.ownInputFocused;
        AppDelegate& delegate = h.make();
        delegate.mutableStateForTesting().currentInputMode = c.mode;
        delegate.mutableStateForTesting().isRecording = c.recording;
        const auto& ops = delegate.dictationPresentationCoordinator().operationsForTesting();
        EXPECT_EQ(ops.shouldRunLivePreview(), c.run) << c.name;
        EXPECT_EQ(ops.shouldInjectLivePreview(), c.inject) << c.name;
        EXPECT_EQ(ops.shouldInjectPostReleasePreview(), c.injectPostRelease) << c.name;
        EXPECT_EQ(ops.isRecording(), c.recording) << c.name;
    }
}

TEST(AppDelegateBindings, LivePreviewAudioTranscriptionAndInjection)
{
    AppDelegateHarness h;
    h.audio.previewAudio = QByteArray("wav");
    AppDelegate& delegate = h.make();
    const DictationCycleID cycle;
    delegate.mutableStateForTesting().currentDictationCycleID = cycle;
    const auto& ops = delegate.dictationPresentationCoordinator().operationsForTesting();
    EXPECT_EQ(ops.capturePreviewAudio(), QByteArray("wav"));
    // The caller gives no minimum; the delegate's binding adds 0.35 itself.
    EXPECT_EQ(h.audio.lastPreviewMinimum, 0.35);

    const LivePreviewTranscription transcript = finish(h, ops.transcribePreview(QByteArray("wav"), CancellationToken()));
    ASSERT_TRUE(transcript.ok());
    // The fake builds its text from the bytes it gets, so this shows that the audio passed through
    // unchanged.
    EXPECT_EQ(transcript.value().text, QStringLiteral("preview of wav"));
    // The cycle is not an argument of transcribePreview; the binding takes it from the delegate's
    // state, set above.
    EXPECT_EQ(h.speech.lastPreviewCycle, cycle.rawValue());

    // Only text that reached a target counts as a written preview.
    const std::vector<std::pair<TextDeliveryDisposition, bool>> dispositions = {
        {TextDeliveryDisposition::injectedIntoPloxenInput, true}, {TextDeliveryDisposition::injectedIntoExternalApp, true},
        {TextDeliveryDisposition::externalDeliveryPending, true},  {TextDeliveryDisposition::panelPresented, false},
        {TextDeliveryDisposition::fallbackToPanel, false},         {TextDeliveryDisposition::failed, false},
    };
    // The fake returns each disposition in turn. A delivery that is still pending counts as
    // written, while text that ended up in the panel does not.
    for (const auto& [disposition, written] : dispositions) {
        h.delivery.disposition = disposition;
        EXPECT_EQ(ops.injectPreview(QStringLiteral("hel"), PloxenTextInjectionMode::previewUpdate, QStringLiteral("he")), written)
            << toString(disposition).toStdString();
    }
    // Looks at the last of the six injections; the same arguments were passed each time, so one
    // stands for all.
    const TextDeliveryService::Injection& sent = h.delivery.injections.back();
    EXPECT_EQ(sent.injectionMode, PloxenTextInjectionMode::previewUpdate);
    EXPECT_EQ(sent.previousPreviewText, QStringLiteral("he"));
    EXPECT_EQ(sent.externalDeliveryPolicy, ExternalDeliveryPolicy::provisionalPreview);
    // A preview carries no override of the target app, no history entry and no context from a
    // recent dictation; both kinds of target stay allowed.
    EXPECT_FALSE(sent.preferredExternalAppOverride || sent.historyEntryId || sent.recentExternalDictationContext);
    EXPECT_TRUE(sent.allowExternalInjection && sent.allowPloxenInputInjection);
    EXPECT_FALSE(sent.requireConfirmedEditableTarget || sent.hasStrongSelectionEvidence);
}

TEST(AppDelegateBindings, PartialsAreAnnouncedEvenWithoutDelegateOrPill)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.make();  // no overlay window before the start-up
    QStringList heard;
    auto token = h.settingsHarness.notifications.addObserver(
        QString(AppNotifications::transcriptionPartialResult), nullptr, [&](const Notification& n) {
            heard << n.userInfo.value(QStringLiteral("text")).toString();
        });
    // Taken by value, not by reference as in the tests above, because it is used again after the
    // delegate is reset.
    const auto ops = delegate.dictationPresentationCoordinator().operationsForTesting();
    ops.presentPartial(QStringLiteral("first"), 0.5f);
    h.delegate.reset();
    ops.presentPartial(QStringLiteral("second"), 0.75f);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    // Announcing needs no delegate, but the recording state and the injection do, and both fall
    // back to false.
    EXPECT_FALSE(ops.isRecording());
    EXPECT_FALSE(ops.injectPreview(QStringLiteral("x"), PloxenTextInjectionMode::previewUpdate, std::nullopt));
}

TEST(AppDelegateBindings, InAppPreviewIsClearedWithASpaceOnlyWhileAnOwnInputHasFocus)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.make();
    QList<QVariantMap> posted;
    auto token = h.settingsHarness.notifications.addObserver(QString(AppNotifications::ploxenTextInputInject), nullptr,
                                                             [&](const Notification& n) { posted << n.userInfo; });
    const auto& ops = delegate.dictationPresentationCoordinator().operationsForTesting();
    // Three calls with the same text, of which only the last may post: first there is no target,
    // then a target without focus, then both. The operations were taken before these changes, so
    // they must read the conditions at each call.
    ops.clearInAppPreview(QStringLiteral("hello"));  // no own input
    delegate.mutableStateForTesting().activePloxenTextInputTarget = PloxenTextInputTarget::noteEditor;
    ops.clearInAppPreview(QStringLiteral("hello"));  // not focused
    h.delivery.ploxenInputActive = true;
    ops.clearInAppPreview(QStringLiteral("hello"));
    ASSERT_EQ(posted.size(), 1);
    const auto injection = AppNotifications::PloxenTextInputInjection::fromUserInfo(posted.first());
    ASSERT_TRUE(injection);
    // The text is one space and not empty; the preview to be cleared travels separately in
    // previousPreviewText.
    EXPECT_EQ(injection->text, QStringLiteral(" "));
    EXPECT_EQ(injection->injectionMode, PloxenTextInjectionMode::previewClear);
    EXPECT_EQ(injection->previousPreviewText, QStringLiteral("hello"));
    EXPECT_EQ(injection->target, AppNotifications::PloxenTextInputTarget::noteEditor);
}

TEST(AppDelegateBindings, ResearchRetryAsksTheAnswerCoordinatorUntilTheDelegateIsGone)
{
    AppDelegateHarness h;
    // Replaces the time answer with a fixed one that repeats the question. It is set in the
    // options before make(), which builds the delegate from them.
    h.options.researchAnswerOperations.timeAnswer = [](const QString& question) -> std::optional<FactualAnswer> {
        FactualAnswer answer;
        answer.question = question;
        answer.answer = QStringLiteral("It is noon.");
        return answer;
    };
    AppDelegate& delegate = h.make();
    const ResearchRetryHandler retry = delegate.researchRetryHandler();
    const auto answered = finish(h, retry(QStringLiteral("what time is it")));
    ASSERT_TRUE(answered.ok());
    EXPECT_EQ(answered.value().answer, QStringLiteral("It is noon."));

    // The handler outlives the delegate. A retry must then still finish, with an `unavailable`
    // error as its result.
    h.delegate.reset();
    const auto refused = finish(h, retry(QStringLiteral("what time is it")));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().historyRetryError(), ResearchHistoryRetryError::unavailable);
}

}  // namespace

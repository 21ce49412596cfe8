#include "dictation/completion/TranscriptionCompletionDriver.h"

#include "delivery/InAppTextInputRouter.h"
#include "delivery/SystemTextInjectionAdapters.h"
#include "delivery/TextDelivery.h"
#include "delivery/TextDeliveryCoordinator.h"
#include "dictation/DictationCycleControl.h"
#include "dictation/RecordingCycleFakes.h"
#include "dictation/completion/CompletionHandOffs.h"
#include "dictation/completion/PostTranscriptionTaskStarter.h"
#include "input/capture/SelectionCapture.h"
#include "platform/InMemoryAccessibility.h"
#include "platform/InMemoryWorkspace.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TextInjectionFakes.h"
#include "text/TextPolisher.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;
using test::FakeInjectionDesktop;

constexpr qint64 kCompletionEditorPid = 4242;
const QString kCompletionUserCopy = QStringLiteral("what the user had copied");

// Text delivery's view of the application, over the same cycle state the recording cycle works on
// (as the running application's delegate gives it).
class CompletionDeliveryHost final : public TextDeliveryHost {
public:
    CompletionDeliveryHost(test::RecordingCycleHarness& harness) : h_(harness) {}

    bool isAutomationRecording() const override { return s().currentRecordingTrigger == RecordingTriggerSource::qaAutomation; }
    bool isPlainTriggerKeyDictation() const override
    {
        return s().currentInputMode == InputMode::dictation && s().currentRecordingTrigger == RecordingTriggerSource::hotkey;
    }
    bool isDictationInFlight() const override
    {
        const bool pendingCycle = s().overlayCompletionState == OverlayCompletionState::pending && s().currentDictationCycleID
                                  && s().dictationCycleFinalizer.canApplyEffect(*s().currentDictationCycleID);
        return s().isRecording || h_.hotkeys.processing || pendingCycle;
    }
    std::optional<RunningApplicationInfo> capturedPreferredExternalApp() const override
    {
        return s().capturedPreferredExternalAppForInjection;
    }
    std::optional<ExactTextReplacementTarget> capturedExternalDeliveryTarget() const override
    {
        return s().capturedExternalDeliveryTarget;
    }
    std::optional<QUuid> taskCycleID() const override
    {
        const std::optional<DictationCycleID> bound = DictationCycleTaskContext::cycleID();
        return bound ? std::optional(bound->rawValue()) : std::nullopt;
    }
    std::optional<QUuid> currentCycleID() const override
    {
        return s().currentDictationCycleID ? std::optional(s().currentDictationCycleID->rawValue()) : std::nullopt;
    }
    bool canApplyEffect(const QUuid& cycle) const override { return s().dictationCycleFinalizer.canApplyEffect(DictationCycleID(cycle)); }
    bool applyCycleEffect(const QUuid& cycle, const std::function<void()>& effect) override
    {
        return h_.c().control().apply(effect, DictationCycleID(cycle));
    }
    bool applyPostTerminalEffect(const QUuid& cycle, const std::function<void()>& effect) override
    {
        return h_.c().control().applyPostTerminalEffect(effect, DictationCycleID(cycle));
    }
    bool isOverlayCompletionPending() const override { return s().overlayCompletionState == OverlayCompletionState::pending; }
    bool completeOverlayAfterFirstInjection(const QString&, const std::optional<QUuid>& cycle) override
    {
        const std::optional<QUuid> resolved = cycle ? cycle : taskCycleID() ? taskCycleID() : currentCycleID();
        return resolved && h_.c().control().finishCycle(DictationCycleOutcome::delivered(), DictationCycleID(*resolved));
    }
    bool completeOverlayWithoutInjection(bool success, const std::optional<QString>& message, bool preserve,
                                         const std::optional<QUuid>& cycle) override
    {
        return h_.c().completeOverlayWithoutInjection(success, message, preserve,
                                                      cycle ? std::optional(DictationCycleID(*cycle)) : std::nullopt);
    }
    void recordDeliveryInHistory(const QUuid& id, TextDeliveryResult result) override
    {
        h_.settings.updateHistoryProcessingRecord(id, [result](const DictationProcessingRecord& record) {
            return record.recordingDelivery(result);
        });
    }
    RecentDictationDecisionBuffer* recentDictationDecisionBuffer() override { return &h_.state.recentDictationDecisionBuffer; }

private:
    const DictationCycleState& s() const { return h_.state; }
    test::RecordingCycleHarness& h_;
};

// A post-transcription task that takes every hand-over and keeps it.
struct CompletionPostTaskRecorder final : PostTranscriptionTaskStarter {
    std::vector<PostTranscriptionTaskRequest> started;
    bool takes = true;
    bool start(const PostTranscriptionTaskRequest& request) override
    {
        started.push_back(request);
        return takes;
    }
};

// 180 words: enough for the long clean-up on word count alone.
QString longDictationOfCompletion()
{
    return QStringLiteral("we need to plan the release and tell the team ").repeated(18).trimmed();
}

RecordingCycle::Operations editorFocusedOperations()
{
    RecordingCycle::Operations ops;
    const RunningApplicationInfo editor{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), kCompletionEditorPid};
    ops.previousApp = [editor] { return std::optional(editor); };
    ops.captureExactEditableTarget = [](const std::optional<RunningApplicationInfo>& app) -> std::optional<ExactTextReplacementTarget> {
        if (!app)
            return std::nullopt;
        return ExactTextReplacementTarget::make(app->bundleIdentifier, qint32(app->processIdentifier), QStringLiteral("Draft"));
    };
    return ops;
}

// The whole road after recognition, in process: the real recording cycle on virtual time, the real
// driver, the real polisher, the real text delivery over an in-memory desktop whose text editor had
// the focus when the recording started, and the signed-in account's real history.
struct CompletionRoad {
    CompletionRoad()
    {
        desktop.addApplication(QStringLiteral("org.gnome.TextEditor"), kCompletionEditorPid, QStringLiteral("Text Editor"));
        desktop.setFrontmost(kCompletionEditorPid);
        desktop.setPreferredExternalApp(kCompletionEditorPid);
        desktop.clipboard.copyFromOtherApplication(kCompletionUserCopy);
        desktop.field(kCompletionEditorPid).text = QStringLiteral("Notes: ");
        desktop.field(kCompletionEditorPid).cursor = 7;

        SystemTextInjectionDeliveryObserver::Services observing;
        observing.tracker = &tracker;
        observing.scheduler = &h.h.time.scheduler();
        observer = std::make_unique<SystemTextInjectionDeliveryObserver>(observing);
        TextInjector::Adapters adapters = desktop.adapters();
        adapters.observer = observer.get();
        injector = std::make_unique<TextInjector>(adapters);
        injecting = std::make_unique<TextInjectorDeliveryInjecting>(*injector);
        coordinator = std::make_unique<TextDeliveryCoordinator>(*injecting, copier);
        InAppTextInputRouter::Services inApp;
        inApp.notifications = &h.h.notifications;
        inApp.isApplicationActive = [] { return false; };
        router = std::make_unique<InAppTextInputRouter>(std::move(inApp));
        TextDelivery::Services deliveryServices;
        deliveryServices.host = &host;
        deliveryServices.coordinator = coordinator.get();
        deliveryServices.inApp = router.get();
        deliveryServices.accessibility = &desktop;
        deliveryServices.workspace = &desktop;
        deliveryServices.selection = &desktop;
        deliveryServices.capture = &capture;
        deliveryServices.tracker = &tracker;
        deliveryServices.scheduler = &h.h.time.scheduler();
        delivery = std::make_unique<TextDelivery>(std::move(deliveryServices));

        TranscriptionCompletionDriver::Services services;
        services.scheduler = &h.h.time.scheduler();
        services.accountScope = &h.h.scope;
        services.settings = &h.settings;
        services.notifications = &h.h.notifications;
        services.hotkeys = &h.hotkeys;
        services.polisher = &polisher;
        services.delivery = delivery.get();
        services.handOffs = &handOffs;
        services.postTask = &postTask;
        TranscriptionCompletionDriver::Operations ops;
        ops.playErrorSound = [this] { h.journal.add(QStringLiteral("Sound.error")); };
        driver = std::make_unique<TranscriptionCompletionDriver>(services, ops);
        driver->attach(&h.c());
        h.completion.forward = driver.get();
    }

    // A dictation of `seconds` that the recogniser hears as `words`, run until its delivery ended.
    void dictate(const QString& words, double seconds = 2.0, InputMode mode = InputMode::dictation)
    {
        h.registry.transcriptions = {test::ScriptedRegistry::says(words)};
        h.dictate(seconds, std::nullopt, mode);
        h.advance(3s);
    }
    QString fieldText() { return desktop.field(kCompletionEditorPid).text; }
    QList<HistoryEntry> history() const { return h.settings.history(); }

    test::LogCapture log;
    test::RecordingCycleHarness h{editorFocusedOperations()};
    FakeInjectionDesktop desktop{h.h.time.scheduler()};
    InMemoryAccessibility ax;
    InMemoryWorkspace workspace;
    SelectionCapture capture{SelectionCaptureServices{&ax, &workspace, nullptr, nullptr, {},
                                                      [this](qint64 pid) { return workspace.runningApplication(pid); }, {}}};
    LastInsertionTracker tracker{h.h.time.clock()};
    std::unique_ptr<SystemTextInjectionDeliveryObserver> observer;
    std::unique_ptr<TextInjector> injector;
    std::unique_ptr<TextInjectorDeliveryInjecting> injecting;
    SystemManualTextPasteboardCopier copier{desktop.clipboard};
    std::unique_ptr<TextDeliveryCoordinator> coordinator;
    std::unique_ptr<InAppTextInputRouter> router;
    CompletionDeliveryHost host{h};
    std::unique_ptr<TextDelivery> delivery;
    TextPolisher polisher;
    CompletionHandOffs handOffs;
    CompletionPostTaskRecorder postTask;
    std::unique_ptr<TranscriptionCompletionDriver> driver;
};

class CompletionRoadTest : public ::testing::Test, public CompletionRoad {};

TEST_F(CompletionRoadTest, APlainDictationIsCleanedDeliveredIntoTheFocusedFieldRecordedAndEndedOnce)
{
    const QString spoken = QStringLiteral("  um so the meeting is on tuesday  ");
    const TranscriptDraft expected = polisher.finalizePlainDictationDraft(
        spoken.trimmed(), std::nullopt, std::nullopt, DictionaryMode::preserveExactOnly, false, false, false);
    ASSERT_NE(expected.finalText, spoken.trimmed()) << "the clean-up must change something for this test to show it ran";

    dictate(spoken);

    // The cleaned text is in the editor, after what was there, and the user's copy is back.
    EXPECT_EQ(fieldText(), QStringLiteral("Notes: ") + expected.finalText);
    EXPECT_EQ(desktop.clipboard.text(), kCompletionUserCopy);
    // One terminal outcome, and nobody tried to end the cycle a second time.
    EXPECT_EQ(h.outcome(), DictationCycleOutcome::delivered());
    EXPECT_FALSE(log.texts().join(QLatin1Char('\n')).contains(QStringLiteral("Cycle finish ignored")));
    // The history entry shows what was delivered, keeps what was said, and how it was processed.
    const QList<HistoryEntry> entries = history();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].text, expected.finalText);
    EXPECT_EQ(entries[0].rawText, spoken.trimmed());
    EXPECT_EQ(entries[0].audioFileId, h.state.currentAudioFileId);
    ASSERT_TRUE(entries[0].processingRecord);
    const DictationProcessingRecord& record = *entries[0].processingRecord;
    EXPECT_EQ(record.route, DictationProcessingRoute::stage0FastPath);
    EXPECT_EQ(record.backend, QStringLiteral("cloud"));
    EXPECT_TRUE(record.stageDurationsMs.contains(QStringLiteral("deterministic_dictionary")));
    EXPECT_EQ(record.audioSanityDecision, TranscriptSanityDecision::accept);
    EXPECT_EQ(record.deliveryTargetBundleIdentifier, QStringLiteral("org.gnome.TextEditor"));
    ASSERT_TRUE(record.deliveryResult);
    EXPECT_TRUE(TextDeliveryResults::isConfirmedSuccess(*record.deliveryResult)) << toString(*record.deliveryResult).toStdString();
    EXPECT_TRUE(postTask.started.empty());
    // The transcript itself never reaches the log.
    EXPECT_FALSE(log.texts().join(QLatin1Char('\n')).contains(QStringLiteral("tuesday")));
}

TEST_F(CompletionRoadTest, ACycleEndedWhileItsPasteRunsKeepsItsOneOutcomeAndANewerCycleIsLeftAlone)
{
    // The editor takes its time to read the clipboard after the keystroke.
    desktop.field(kCompletionEditorPid).pasteDelay = 100ms;
    h.registry.transcriptions = {test::ScriptedRegistry::says(QStringLiteral("first words here"))};
    h.dictate(2.0);
    h.settle();
    const std::optional<DictationCycleID> first = h.state.currentDictationCycleID;
    ASSERT_TRUE(first);
    ASSERT_EQ(history().size(), 1) << "the entry exists before the paste has finished";
    ASSERT_FALSE(h.outcome()) << "the paste is still on its way";

    // The user presses Escape while the paste runs, then starts the next dictation.
    h.c().handleEscAction();
    const std::optional<DictationCycleOutcome> ended = h.outcome();
    ASSERT_TRUE(ended);
    h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
    const std::optional<DictationCycleID> second = h.state.currentDictationCycleID;
    ASSERT_NE(second, first);
    h.advance(3s);

    // The late end of the first paste neither changed the first outcome nor ended the newer cycle.
    EXPECT_TRUE(h.state.isRecording);
    EXPECT_FALSE(h.outcome()) << "the running recording has no outcome";
    EXPECT_EQ(h.state.currentDictationCycleID, second);
}

TEST_F(CompletionRoadTest, ALateCompletionOfAnEndedCycleIsDroppedWithoutDeliveringOrRecording)
{
    dictate(QStringLiteral("first dictation"));
    const DictationCycleID ended = *h.state.currentDictationCycleID;
    const QString before = fieldText();

    PloxenTranscriptionResult late;
    late.text = QStringLiteral("a late result");
    EXPECT_TRUE(driver->transcriptionCompleted(late, DictationCycleContext::make(ended)));
    EXPECT_TRUE(driver->transcriptionCompleted(late, DictationCycleContext::make(DictationCycleID())));
    h.advance(3s);

    EXPECT_EQ(fieldText(), before);
    EXPECT_EQ(history().size(), 1);
    EXPECT_EQ(log.texts().filter(QStringLiteral("Ignoring transcription completion without active cycle")).size(), 2);
}

TEST(CompletionRoad, RoadsWithoutDeliveryEndTheCycleOnceAndSayWhy)
{
    struct Case {
        const char* name;
        QString words;
        InputMode mode;
        bool autoInject;
        std::optional<DictationCycleOutcome> outcome;
        int historyEntries;
        QString logged;
    };
    const std::vector<Case> cases{
        {"recognised nothing although the audio is kept", QStringLiteral("   "), InputMode::dictation, true,
         DictationCycleOutcome::failed(QStringLiteral("empty_transcript_with_audio")), 1,
         QStringLiteral("Recoverable dictation failure: empty_transcript_with_audio")},
        {"translation has no owner in this build", QStringLiteral("guten morgen"), InputMode::translate, true,
         DictationCycleOutcome::completedWithoutInjection(false), 0, QStringLiteral("Translation unavailable")},
        {"an AI command has no owner in this build", QStringLiteral("summarize this"), InputMode::aiCommand, true,
         DictationCycleOutcome::completedWithoutInjection(false), 0, QStringLiteral("AI commands unavailable")},
        {"an agent command has no owner in this build", QStringLiteral("open my notes"), InputMode::agentCommand, true,
         DictationCycleOutcome::completedWithoutInjection(false), 0, QStringLiteral("Agent commands unavailable")},
        {"auto-insert off keeps the dictation in history only", QStringLiteral("keep this for later"), InputMode::dictation, false,
         DictationCycleOutcome::completedWithoutInjection(true), 1, QStringLiteral("Auto-inject disabled, skipping injection")},
    };
    for (const Case& c : cases) {
        CompletionRoad road;
        road.h.settings.autoInject = c.autoInject;
        road.dictate(c.words, 2.0, c.mode);
        EXPECT_EQ(road.h.outcome(), c.outcome) << c.name;
        EXPECT_EQ(road.fieldText(), QStringLiteral("Notes: ")) << c.name;
        EXPECT_EQ(road.history().size(), c.historyEntries) << c.name;
        EXPECT_FALSE(road.log.texts().filter(c.logged).isEmpty()) << c.name;
        EXPECT_FALSE(road.log.texts().join(QLatin1Char('\n')).contains(QStringLiteral("Cycle finish ignored"))) << c.name;
        if (!c.autoInject) {
            ASSERT_FALSE(road.history().isEmpty()) << c.name;
            EXPECT_EQ(road.history()[0].text, c.words) << "the raw transcript is the visible text";
            EXPECT_FALSE(road.history()[0].processingRecord->deliveryResult) << c.name;
        }
    }
}

TEST_F(CompletionRoadTest, AModelRouteIsHandedOverAfterItsHistoryEntryExists)
{
    // A long dictation asks for the long clean-up, which needs a model.
    const QString words = longDictationOfCompletion();
    dictate(words);
    ASSERT_EQ(postTask.started.size(), 1u);
    const PostTranscriptionTaskRequest& request = postTask.started[0];
    EXPECT_TRUE(request.processingRequest.routePlan.requiresModelProcessing);
    EXPECT_EQ(request.text, words);
    ASSERT_TRUE(request.historyEntryId);
    ASSERT_EQ(history().size(), 1);
    EXPECT_EQ(history()[0].id, *request.historyEntryId);
    EXPECT_EQ(history()[0].text, words) << "the transcript shows until the task delivers";
    ASSERT_TRUE(h.state.polishTask);
    EXPECT_FALSE(h.state.polishTask->isCancelled());
    EXPECT_FALSE(h.outcome()) << "the task ends the cycle";
    EXPECT_EQ(fieldText(), QStringLiteral("Notes: "));

}

TEST(CompletionRoad, AModelRouteWithoutATaskToTakeItEndsSayingSo)
{
    const QString words = longDictationOfCompletion();
    CompletionRoad road;
    road.postTask.takes = false;
    road.dictate(words);
    EXPECT_EQ(road.h.outcome(), DictationCycleOutcome::completedWithoutInjection(false));
    EXPECT_FALSE(road.log.texts().filter(QStringLiteral("Model clean-up unavailable")).isEmpty());
    EXPECT_EQ(road.history().size(), 1);
}

}  // namespace
}  // namespace ploxen

// An AI command that heard nothing hands the AI presentation back to the overlay as an effect of
// its ended cycle: the notch is unpinned and hidden, and the overlay owns the interface again.
TEST_F(CompletionRoadTest, ADismissedAICommandHandsTheAIPresentationBackToTheOverlay)
{
    h.journal.clear();
    dictate(QStringLiteral("   "), 2.0, InputMode::aiCommand);

    const QString reason = QStringLiteral("transcriptionCompleted_emptyResult");
    // The recording's own hold and release steps come first.
    const QStringList notch = h.journal.matching(QStringLiteral("Notch."));
    ASSERT_GE(notch.size(), 3);
    EXPECT_EQ(notch.mid(notch.size() - 3), (QStringList{QStringLiteral("Notch.pinned(false,%1)").arg(reason), QStringLiteral("Notch.hide(true)"),
                                  QStringLiteral("Notch.toOverlay(%1)").arg(reason)}));
}

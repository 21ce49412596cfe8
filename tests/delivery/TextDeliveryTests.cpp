/*
 * Drives TextDelivery against an in-memory desktop under a virtual clock and checks where each
 * text ends up: in a field, a window, the application's own input, a panel, or the clipboard. A
 * fixture builds the chain from TextDelivery through the coordinator to the TextInjector. A
 * recording host supplies the state delivery reads and stores the calls delivery makes back. The
 * usual path is to set host and desktop state, call the entry, which returns a disposition at
 * once, then advance the clock so the paste, the read-back and the clipboard restore can run. The
 * host's cycle ids decide whether a late result may still act, so tests that deliver several times
 * renew the cycle or re-arm the overlay where they look at its completion.
 */
#include "delivery/TextDelivery.h"

#include "delivery/SystemTextInjectionAdapters.h"
#include "support/TextInjectionFakes.h"
#include "input/capture/SelectionCapture.h"
#include "platform/InMemoryAccessibility.h"
#include "platform/InMemoryWorkspace.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;
using test::FakeInjectionDesktop;

// Process ids, which also serve as the keys for desktop.field() and the accessibility windows.
// They must differ, because a target is told apart from another application by its process.
constexpr qint64 kDeliveryEditor = 812;
constexpr qint64 kDeliveryOther = 901;
constexpr qint64 kDeliveryBrowser = 930;
// Put on the clipboard as another application's copy before a delivery. Finding it there
// afterwards shows that delivery either left the clipboard alone or put the user's content back.
const QString kDeliveryUserCopy = QStringLiteral("the user's own copy");

// The application around text delivery, as a recording of what delivery asked of it.
class RecordingDeliveryHost final : public TextDeliveryHost {
public:
    // --- What delivery reads -------------------------------------------------------------------
    bool applicationActive = false;
    bool automationRecording = false;
    bool plainTriggerKeyDictation = false;
    // Switches the entry between two sources of a target: while true it relies on the captured
    // values below, otherwise on preferredApp or the injection's override.
    bool inFlight = false;
    std::optional<RunningApplicationInfo> capturedApp;
    // The exact field the recording began in. An in-flight delivery without it falls back to
    // copy-only recovery, unless capturedWindow names a window that can take a blind paste.
    std::optional<ExactTextReplacementTarget> capturedTarget;
    std::optional<DesktopWindow> capturedWindow;
    std::optional<RunningApplicationInfo> preferredApp;
    std::optional<QUuid> taskCycle;
    // Starts with a fresh id so that results are accepted by default. Resetting it makes delivery
    // ignore an external result, and replacing it makes results of the earlier cycle stale.
    std::optional<QUuid> currentCycle = QUuid::createUuid();
    // Cycles that are over. A cycle listed here is refused by canApplyEffect and applyCycleEffect,
    // but applyPostTerminalEffect does not look at this set.
    std::set<QUuid> endedCycles;
    // One-shot latch: the first completion clears it and later ones are refused. A test that
    // delivers again and wants another completion recorded must set it back to true.
    bool overlayPending = true;
    // Seconds left of the overlay's release animation. Empty means no wait at all, which is how
    // panels appear without delay in most tests here.
    std::optional<double> releaseRemaining;
    HotkeyType hotkey = HotkeyType::fn;
    HotkeyInputState inputState = HotkeyInputState::readyEventTap;
    bool fnConflictLikely = false;
    bool externalFieldFocused = false;
    std::optional<QDateTime> externalFocusChangedAt;
    // Runs on the virtual clock handed to the constructor, so the age of its entries follows
    // time.advance() and not the wall clock.
    RecentDictationDecisionBuffer buffer;
    // Stands in for the rule that turns an earlier text plus a later one into a corrected text.
    // While it is unset, no later decision yields a replacement.
    std::function<std::optional<QString>(const QString&, const QString&)> projection;

    // --- What delivery did ---------------------------------------------------------------------
    struct Completion {
        // Means the text reached its target, not that the run went without trouble: an unverified
        // paste also counts as injected.
        bool injected;
        // Holds one of two things, depending on injected: the source tag of a successful
        // injection, or the message shown to the user when nothing was injected.
        QString sourceOrMessage;
        std::optional<QUuid> cycle;
        bool success;
    };
    std::vector<Completion> completions;
    QStringList hints;
    QStringList panels;
    QStringList workspaceDocuments;
    QStringList uncopiedPanels;
    bool summaryWorkspace = true;
    std::vector<std::pair<QUuid, TextDeliveryResult>> history;
    QStringList outcomes;
    int deliveriesStarted = 0;
    int panelsPresented = 0;
    QStringList correctionWatches;

    // Keeps the clock through the buffer, so the clock must outlive the host. In the fixture, the
    // virtual time is declared earlier for that reason.
    explicit RecordingDeliveryHost(Clock& clock) : buffer(clock) {}

    bool isApplicationActive() const override { return applicationActive; }
    bool isAutomationRecording() const override { return automationRecording; }
    bool isPlainTriggerKeyDictation() const override { return plainTriggerKeyDictation; }
    bool isDictationInFlight() const override { return inFlight; }
    std::optional<RunningApplicationInfo> capturedPreferredExternalApp() const override { return capturedApp; }
    std::optional<ExactTextReplacementTarget> capturedExternalDeliveryTarget() const override { return capturedTarget; }
    std::optional<DesktopWindow> capturedExternalDeliveryWindow() const override { return capturedWindow; }
    std::optional<RunningApplicationInfo> preferredExternalApp() const override { return preferredApp; }
    std::optional<QUuid> taskCycleID() const override { return taskCycle; }
    std::optional<QUuid> currentCycleID() const override { return currentCycle; }
    // Tests for ended cycles and nothing else. A cycle that is not the current one still passes
    // here, unlike in applyCycleEffect.
    bool canApplyEffect(const QUuid& cycle) const override { return !endedCycles.contains(cycle); }
    // Runs the effect at once, inside the call, and reports whether it ran. The cycle must be both
    // current and not ended.
    bool applyCycleEffect(const QUuid& cycle, const std::function<void()>& effect) override
    {
        // Comparing an empty currentCycle with an id gives unequal, so with no current cycle each
        // effect is refused as well.
        if (endedCycles.contains(cycle) || currentCycle != cycle)
            return false;
        effect();
        return true;
    }
    // For effects that may follow the end of a cycle, such as words shown after completion: it
    // ignores endedCycles but still refuses once a newer cycle has taken over.
    bool applyPostTerminalEffect(const QUuid& cycle, const std::function<void()>& effect) override
    {
        if (currentCycle != cycle)
            return false;
        effect();
        return true;
    }
    bool isOverlayCompletionPending() const override { return overlayPending; }
    bool completeOverlayAfterFirstInjection(const QString& source, const std::optional<QUuid>& cycle) override
    {
        return finish(true, source, cycle, true);
    }
    // The unnamed bool is dropped and not recorded, so no test can check it. The order of
    // arguments differs from finish(), which takes success last.
    bool completeOverlayWithoutInjection(bool success, const std::optional<QString>& message, bool,
                                         const std::optional<QUuid>& cycle) override
    {
        // A missing message is stored as a null string, which compares equal to an empty one, so a
        // test cannot tell the two apart.
        return finish(false, message.value_or(QString()), cycle, success);
    }
    void showTransientHint(const QString& text, double, DeliveryHintStyle) override { hints << text; }
    std::optional<double> overlayReleasePoofRemainingSeconds() const override { return releaseRemaining; }
    // Text and language are joined with a bar, so one string comparison checks both. Panels that
    // must not touch the clipboard go to a list of their own, uncopiedPanels.
    void showTranslationResultPanel(const QString& text, const QString& language) override { panels << text + "|" + language; }
    void showResultPanelWithoutCopying(const QString& text, const QString& language) override
    {
        uncopiedPanels << text + "|" + language;
    }
    bool hasSummaryWorkspace() const override { return summaryWorkspace; }
    void showTranslationInSummaryWorkspace(const QString& topic, const QString& text) override
    {
        workspaceDocuments << topic + "|" + text;
    }
    HotkeyType currentHotkey() const override { return hotkey; }
    HotkeyInputState hotkeyInputState() const override { return inputState; }
    bool isFnConflictLikely() const override { return fnConflictLikely; }
    bool isExternalInputFieldFocused() const override { return externalFieldFocused; }
    std::optional<QDateTime> lastExternalInputFieldFocusChangedAt() const override { return externalFocusChangedAt; }
    void recordDeliveryInHistory(const QUuid& id, TextDeliveryResult result) override { history.emplace_back(id, result); }
    // The history write a paste waits for; held until the test lets it end when `holdHistorySaves`.
    void saveHistoryEntryBeforeDelivery(const QUuid& id, const QString& text, std::function<void()> saved) override
    {
        // Recorded before the hold is looked at, so a test can check what was to be saved while
        // the save is still unfinished.
        historySaves.emplace_back(id, text);
        if (holdHistorySaves)
            heldHistorySave = std::move(saved);
        else
            saved();
    }
    std::vector<std::pair<QUuid, QString>> historySaves;
    bool holdHistorySaves = false;
    // The callback that lets the waiting paste go on. There is room for one, so a second held save
    // before the first is released would replace it.
    std::function<void()> heldHistorySave;
    void noteDeliveryStarted() override { ++deliveriesStarted; }
    void noteDeliveryOutcome(const QString& code) override { outcomes << code; }
    void noteVisiblePanelPresented() override { ++panelsPresented; }
    void beginCorrectionMonitoring(const QString& text, const std::optional<AccessibleElement>&,
                                   const std::optional<RunningApplicationInfo>&, bool) override
    {
        correctionWatches << text;
    }
    // Hands out a pointer to the host's own member. The host keeps ownership, and tests query the
    // same buffer directly to see what delivery remembered.
    RecentDictationDecisionBuffer* recentDictationDecisionBuffer() override { return &buffer; }
    void prewarmManagedCloudCredentials() override { ++managedCloudPrewarms; }
    int managedCloudPrewarms = 0;
    std::optional<QString> projectedLaterDecisionText(const QString& previous, const QString& current) const override
    {
        return projection ? projection(previous, current) : std::nullopt;
    }

private:
    // Shared end of both overlay completions. It returns false and records nothing when the
    // overlay was already completed, so completions.size() == 1 shows that one completion was
    // accepted, not that a single one was tried.
    bool finish(bool injected, const QString& text, const std::optional<QUuid>& cycle, bool success)
    {
        // A cycle finishes once.
        if (!overlayPending)
            return false;
        // Cleared before the completion is stored, so any further call in the same cycle is turned
        // away by the check above.
        overlayPending = false;
        completions.push_back({injected, text, cycle, success});
        return true;
    }
};

// Builds the whole delivery chain on fakes for each test. Declaration order matters: members are
// initialised from top to bottom, so the virtual time must come before the desktop, tracker and
// host that take its scheduler or clock. Destruction runs the other way, so delivery goes before
// the coordinator, router and host it points to, and the injector before the desktop.
class TextDeliveryTest : public ::testing::Test {
public:
    TextDeliveryTest()
    {
        // The identifier is what marks an application as a terminal or a browser for the entry's
        // rules, while the process id ties it to its field.
        editor = desktop.addApplication(QStringLiteral("org.gnome.TextEditor"), kDeliveryEditor, QStringLiteral("Text Editor"));
        other = desktop.addApplication(QStringLiteral("org.gnome.Terminal"), kDeliveryOther, QStringLiteral("Terminal"));
        browser = desktop.addApplication(QStringLiteral("firefox-esr"), kDeliveryBrowser, QStringLiteral("Firefox"));
        desktop.setTuskelActive(true);
        // How long an application takes to come to the front when asked. Tests set std::nullopt
        // instead to model one that never comes.
        desktop.setActivationDelay(20ms);
        desktop.clipboard.copyFromOtherApplication(kDeliveryUserCopy);
        desktop.field(kDeliveryEditor).text = QStringLiteral("Dear Sam, ");
        // "Dear Sam, " has ten characters, so the cursor stands at its end and a paste of "see
        // you" gives "Dear Sam, see you".
        desktop.field(kDeliveryEditor).cursor = 10;

        // The accessibility view of the same desktop, for the editing evidence and the cursor context.
        workspace.setRunningApplications({editor, other, browser});
        // Sets the front application of the workspace that the selection capture reads. The
        // injection desktop has a front application of its own, which tests set separately.
        workspace.setFrontmost(editor);
        editorField = ax.addTextField(ax.addApplicationWindow(kDeliveryEditor, QStringLiteral("Draft")), QStringLiteral("Dear Sam, "));
        // Start 10 and length 0: a bare caret after "Dear Sam, ", matching the cursor of the
        // injection desktop. A test that changes one of the two views must change the other itself
        // if they are to agree.
        ax.node(editorField).selection = {10, 0};
        // This focus is the editing evidence for the editor's process. The terminal and the
        // browser have none, which is why the entry treats them as unconfirmed.
        ax.focus(editorField);

        // The real observer is used so that a finished paste is recorded in the same tracker that
        // TextDelivery reads. The delete commands would otherwise find nothing to count back from.
        SystemTextInjectionDeliveryObserver::Services observing;
        observing.tracker = &tracker;
        observing.scheduler = &time.scheduler();
        observer = std::make_unique<SystemTextInjectionDeliveryObserver>(observing);
        TextInjector::Adapters adapters = desktop.adapters();
        // Replaces just the observer. The other adapters stay those of the fake desktop, so key
        // presses, clipboard and focus are all simulated.
        adapters.observer = observer.get();
        injector = std::make_unique<TextInjector>(adapters);
        // The chain is linked by references: the coordinator refers to this wrapper and the
        // wrapper to the injector. None of them may be replaced while a later one still uses it.
        injecting = std::make_unique<TextInjectorDeliveryInjecting>(*injector);
        coordinator = std::make_unique<TextDeliveryCoordinator>(*injecting, copier);

        InAppTextInputRouter::Services inAppServices;
        inAppServices.notifications = &center;
        // Reads the host when it is asked, not now, so a test can switch applicationActive after
        // the fixture is built.
        inAppServices.isApplicationActive = [this] { return host.applicationActive; };
        router = std::make_unique<InAppTextInputRouter>(std::move(inAppServices));

        TextDelivery::Services services;
        services.host = &host;
        services.coordinator = coordinator.get();
        services.inApp = router.get();
        // One fake desktop plays accessibility, workspace and selection, so trust, front
        // application and fields change together for the injection side.
        services.accessibility = &desktop;
        services.workspace = &desktop;
        services.selection = &desktop;
        services.capture = &capture;
    // A second accessibility view, separate from the one above: this one answers for editing
    // evidence, cursor context and the check before a deletion.
    services.desktopAccessibility = &ax;
        services.tracker = &tracker;
        // Shared with the desktop and the observer, so one time.advance() moves timers on all
        // sides in a common order.
        services.scheduler = &time.scheduler();
        services.environment = environment;
        delivery = std::make_unique<TextDelivery>(std::move(services));
    }

    TextDeliveryService::Injection dictation(const QString& text)
    {
        TextDeliveryService::Injection injection;
        injection.text = text;
        // With this policy the entry returns "pending" and the true end comes later through the
        // callback. Tests that want a preview or best-effort delivery overwrite it.
        injection.externalDeliveryPolicy = ExternalDeliveryPolicy::terminalResultRequired;
        // The same id on each call, so a test can compare history records with it. Resetting it on
        // the injection models a text that History does not hold.
        injection.historyEntryId = historyId;
        // Appends, so a result that arrives twice shows up as a second element. Loops over several
        // cases must clear the vector first or look at its last element.
        injection.onExternalDeliveryCompleted = [this](TextDeliveryResult r) { callbacks.push_back(r); };
        return injection;
    }
    // A dictation recorded while the editor had the focus.
    void recordingIntoEditor()
    {
        // From here on the captured values count. preferredApp is left as it was, so a test can
        // point it at another application and show that it is not used.
        host.inFlight = true;
        host.capturedApp = editor;
        host.capturedTarget = desktop.targetOf(kDeliveryEditor);
    }
    // Returns the disposition the entry gave before any time passed, while callbacks, completions
    // and field contents are those after two virtual seconds. Tests that must step in halfway call
    // the entry directly and move the clock themselves.
    TextDeliveryDisposition deliver(const TextDeliveryService::Injection& injection)
    {
        const TextDeliveryDisposition disposition = delivery->injectTextRespectingAssistantFocus(injection);
        time.advance(2s);
        return disposition;
    }

    test::VirtualTime time;
    test::LogCapture log;
    FakeInjectionDesktop desktop{time.scheduler()};
    RunningApplicationInfo editor, other, browser;
    InMemoryAccessibility ax;
    InMemoryWorkspace workspace;
    AccessibleElement editorField;
    // The last callback looks up a process in the in-memory workspace when it is called, so
    // applications set in the constructor body are found although this member is initialised
    // earlier.
    SelectionCapture capture{SelectionCaptureServices{&ax, &workspace, nullptr, nullptr, {},
                                                      [this](qint64 pid) { return workspace.runningApplication(pid); }, {}}};
    LastInsertionTracker tracker{time.clock()};
    std::unique_ptr<SystemTextInjectionDeliveryObserver> observer;
    std::unique_ptr<TextInjector> injector;
    std::unique_ptr<TextInjectorDeliveryInjecting> injecting;
    // Given the primary selection as well as the clipboard, because xterm's paste key takes its
    // text from there.
    SystemManualTextPasteboardCopier copier{desktop.clipboard, &desktop.primary};
    std::unique_ptr<TextDeliveryCoordinator> coordinator;
    NotificationCenter center;
    std::unique_ptr<InAppTextInputRouter> router;
    RecordingDeliveryHost host{time.clock()};
    QProcessEnvironment environment;
    std::unique_ptr<TextDelivery> delivery;
    QUuid historyId = QUuid::createUuid();
    // Results delivered through the completion callback, in order of arrival. It stays empty for
    // previews and for results whose cycle was replaced.
    std::vector<TextDeliveryResult> callbacks;
};

// --- The entry's decisions -------------------------------------------------------------------------------

TEST_F(TextDeliveryTest, TheEntryDecidesInItsFixedOrder)
{
    // The disposition alone does not tell which rule answered, as several rules end in
    // fallbackToPanel. The expected log line identifies the branch taken.
    struct Case {
        const char* name;
        std::function<void(TextDeliveryTest&, TextDeliveryService::Injection&)> arrange;
        TextDeliveryDisposition disposition;
        QString logLine;
    };
    const Case cases[] = {
        {"external delivery not allowed",
         [](TextDeliveryTest&, TextDeliveryService::Injection& i) { i.allowExternalInjection = false; },
         TextDeliveryDisposition::fallbackToPanel, QStringLiteral("External injection disabled -> panel fallback")},
        {"no accessibility permission", [](TextDeliveryTest& t, TextDeliveryService::Injection&) { t.desktop.setTrusted(false); },
         TextDeliveryDisposition::failed, QStringLiteral("Accessibility unavailable -> external injection failed")},
        {"the Fn trigger key conflicts",
         [](TextDeliveryTest& t, TextDeliveryService::Injection&) { t.host.inputState = HotkeyInputState::fnConflictDegraded; },
         TextDeliveryDisposition::fallbackToPanel, QStringLiteral("Fn conflict-prone session -> keeping output inside Ploxen")},
        {"in flight, the override is another process than the recorded target",
         [](TextDeliveryTest& t, TextDeliveryService::Injection& i) {
             // The recorded target belongs to process 812 and the override names 901. The mismatch
             // sends the text to copy-only recovery and not into either application.
             t.recordingIntoEditor();
             i.preferredExternalAppOverride = t.other;
         },
         TextDeliveryDisposition::fallbackToPanel, QStringLiteral("🛡️ Missing exact recording-time target -> copy-only recovery")},
        {"in flight without a recorded target",
         [](TextDeliveryTest& t, TextDeliveryService::Injection&) {
             t.recordingIntoEditor();
             // Leaves an in-flight dictation with an application but no field and no window.
             // Knowing the application alone is not enough to paste.
             t.host.capturedTarget.reset();
         },
         TextDeliveryDisposition::fallbackToPanel, QStringLiteral("🛡️ Missing exact recording-time target -> copy-only recovery")},
        {"a browser without editing evidence",
         [](TextDeliveryTest& t, TextDeliveryService::Injection&) { t.host.preferredApp = t.browser; },
         TextDeliveryDisposition::fallbackToPanel,
         QStringLiteral("Blocking browser guess without editable focus evidence to avoid browser chrome/history")},
        {"a browser with strong selection evidence",
         [](TextDeliveryTest& t, TextDeliveryService::Injection& i) {
             // Same browser as in the case before; the difference is the flag on the next line. A
             // browser without evidence is refused because the paste could land in the address
             // bar.
             t.host.preferredApp = t.browser;
             i.hasStrongSelectionEvidence = true;
         },
         TextDeliveryDisposition::externalDeliveryPending, QStringLiteral("deliveryPolicy=terminal_result_required")},
        {"another application without editing evidence",
         [](TextDeliveryTest& t, TextDeliveryService::Injection&) { t.host.preferredApp = t.other; },
         TextDeliveryDisposition::externalDeliveryPending,
         QStringLiteral("Best-effort external injection (confirmed=0 recentFocus=0 previousApp=1)")},
        {"the editor, whose own field has the focus, when a confirmed target is required",
         [](TextDeliveryTest& t, TextDeliveryService::Injection& i) {
             // Passes because the editor's field has the accessibility focus set in the fixture.
             // The next case makes the same demand of the terminal, which has no focused field,
             // and falls back.
             t.host.preferredApp = t.editor;
             i.requireConfirmedEditableTarget = true;
         },
         TextDeliveryDisposition::externalDeliveryPending, QStringLiteral("deliveryPolicy=terminal_result_required")},
        {"another application when a confirmed target is required",
         [](TextDeliveryTest& t, TextDeliveryService::Injection& i) {
             t.host.preferredApp = t.other;
             i.requireConfirmedEditableTarget = true;
         },
         TextDeliveryDisposition::fallbackToPanel,
         QStringLiteral("No plausible external target -> panel fallback (confirmed=0 recentFocus=0 previousApp=1 requireConfirmed=1)")},
        {"a terminal with its field focused, when terminals are refused",
         [](TextDeliveryTest& t, TextDeliveryService::Injection& i) {
             // Keeps the editor's process id 812, whose field is focused, and changes just the
             // identifier. The target is thus confirmed as editable, and the refusal can come only
             // from the terminal rule.
             RunningApplicationInfo terminal = t.editor;
             terminal.bundleIdentifier = QStringLiteral("org.gnome.Terminal");
             t.host.preferredApp = terminal;
             i.requireConfirmedEditableTarget = true;
             i.refuseTerminalTargets = true;
         },
         TextDeliveryDisposition::fallbackToPanel, QStringLiteral("Terminal target refused -> panel fallback")},
        {"no application at all", [](TextDeliveryTest&, TextDeliveryService::Injection&) {}, TextDeliveryDisposition::fallbackToPanel,
         QStringLiteral("No plausible external target -> panel fallback (confirmed=0 recentFocus=0 previousApp=0 requireConfirmed=0)")},
    };
    // Each pass first undoes what earlier cases may have arranged. State that a new case touches
    // must be reset here too, or it leaks into the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextDeliveryTest& t = *this;
        t.host.inFlight = false;
        t.host.capturedApp.reset();
        t.host.capturedTarget.reset();
        t.host.preferredApp.reset();
        t.host.inputState = HotkeyInputState::readyEventTap;
        // Cleared so that the comparison below also proves the outcome was noted exactly once for
        // this case.
        t.host.outcomes.clear();
        t.desktop.setTrusted(true);
        log.clear();
        // The blanks around the text are there on purpose: the pasted result checked at the end is
        // "hello there" without them.
        TextDeliveryService::Injection injection = dictation(QStringLiteral("  hello there "));
        c.arrange(t, injection);
        // Calls the entry directly because the disposition must already be right before the clock
        // moves.
        EXPECT_EQ(delivery->injectTextRespectingAssistantFocus(injection), c.disposition);
        EXPECT_TRUE(log.contains(c.logLine)) << log.texts().join('\n').toStdString();
        EXPECT_EQ(host.outcomes, QStringList{toString(c.disposition)});
        // Lets a pending paste finish, clipboard restore included, before the next case changes
        // the applications.
        time.advance(2s);
    }
    // Only the pending cases pasted, each into the application it chose.
    EXPECT_EQ(desktop.field(kDeliveryBrowser).text, QStringLiteral("hello there"));
    EXPECT_EQ(desktop.field(kDeliveryOther).text, QStringLiteral("hello there"));
    // One pending case each went to the browser, the terminal and the editor. A paste from any
    // refused case would show up here as doubled text.
    EXPECT_EQ(desktop.field(kDeliveryEditor).text, QStringLiteral("Dear Sam, hello there"));
}

TEST_F(TextDeliveryTest, BlankTextAndStaleCyclesDeliverNothingAndNoteNothing)
{
    // Drops whatever building the fixture may have logged, so that an empty log afterwards speaks
    // for the blank text alone.
    log.clear();
    EXPECT_EQ(delivery->injectTextRespectingAssistantFocus(dictation(QStringLiteral(" \n\t "))), TextDeliveryDisposition::failed);
    EXPECT_TRUE(log.texts().isEmpty());

    host.preferredApp = other;
    host.taskCycle = QUuid::createUuid();
    // The task's cycle differs from currentCycle and is marked as ended, so canApplyEffect refuses
    // it although a plausible target stands ready in preferredApp.
    host.endedCycles.insert(*host.taskCycle);
    EXPECT_EQ(deliver(dictation(QStringLiteral("late words"))), TextDeliveryDisposition::failed);
    EXPECT_TRUE(log.contains(QStringLiteral("Ignoring delivery from stale task cycle=")));
    // A stale delivery must stop before it is counted as started; otherwise it would distort the
    // latency outcome of the dictation now running.
    EXPECT_EQ(host.deliveriesStarted, 0);
    EXPECT_TRUE(host.outcomes.isEmpty());
    EXPECT_EQ(desktop.field(kDeliveryOther).text, QString());
}

// --- Strict deliveries and their end ----------------------------------------------------------------------

TEST_F(TextDeliveryTest, AStrictDeliveryLandsInTheRecordedTargetAndFinishesTheDictation)
{
    recordingIntoEditor();
    host.preferredApp = other;  // what is in front now does not matter
    EXPECT_EQ(deliver(dictation(QStringLiteral("see you at noon."))), TextDeliveryDisposition::externalDeliveryPending);

    EXPECT_EQ(desktop.field(kDeliveryEditor).text, QStringLiteral("Dear Sam, see you at noon."));
    EXPECT_EQ(callbacks, std::vector{TextDeliveryResult::pastedVerified});
    ASSERT_EQ(host.completions.size(), 1u);
    EXPECT_TRUE(host.completions[0].injected);
    EXPECT_EQ(host.completions[0].sourceOrMessage, QStringLiteral("verified-external-delivery"));
    // Completion must carry the cycle the dictation ran in, since the host uses that id to tell a
    // live completion from a stale one.
    EXPECT_EQ(host.completions[0].cycle, host.currentCycle);
    EXPECT_EQ(host.history, (std::vector<std::pair<QUuid, TextDeliveryResult>>{{historyId, TextDeliveryResult::pastedVerified}}));
    // Two outcomes for one strict delivery: the entry first notes that it is pending, then the
    // result adds its own value once the paste has been read back.
    EXPECT_EQ(host.outcomes, (QStringList{QStringLiteral("external_delivery_pending"),
                                          TextDeliveryResults::dictationLatencyOutcomeValue(TextDeliveryResult::pastedVerified)}));
    // The text travelled over the clipboard, so finding the user's copy here means it was restored
    // after the paste.
    EXPECT_EQ(desktop.clipboard.text(), kDeliveryUserCopy);
}

// A second dictation into the same field, its cursor at the end of what the first one left: the
// field reads as the user would have typed it, History keeps the words as said.
TEST_F(TextDeliveryTest, ADictationIsSetOffByASpaceFromTheTextItFollowsInTheField)
{
    const QString said = QStringLiteral("So I think we should meet on Friday.");
    struct Case {
        const char* name;
        // The field's content before the dictation. Whether a space is added depends on its last
        // character: none after a blank or a line break, and none when the field is empty.
        QString before;
        bool spaced;
    };
    const Case cases[] = {
        {"after a sentence", QStringLiteral("Hello Anna, I'm running ten minutes late."), true},
        {"after a question", QStringLiteral("Are you free?"), true},
        {"after a comma", QStringLiteral("Hello Anna,"), true},
        {"after a word", QStringLiteral("Hello Anna"), true},
        {"after a space already", QStringLiteral("Hello Anna, "), false},
        {"on a new line", QStringLiteral("Hello Anna,\n"), false},
        {"into an empty field", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callbacks.clear();
        // The overlay was completed by the case before, and a completion is accepted once, so both
        // the latch and the cycle are renewed.
        host.overlayPending = true;
        host.currentCycle = QUuid::createUuid();
        desktop.field(kDeliveryEditor) = {};
        desktop.field(kDeliveryEditor).text = c.before;
        // The cursor must stand at the end of the text, because the character just before the
        // cursor decides about the space.
        desktop.field(kDeliveryEditor).cursor = int(c.before.size());
        recordingIntoEditor();
        host.historySaves.clear();
        TextDeliveryService::Injection injection = dictation(said);
        // The separating space is opt-in. Without this flag the text goes in directly after what
        // is there, as the next test shows.
        injection.setOffFromTextBeforeCursor = true;
        EXPECT_EQ(deliver(injection), TextDeliveryDisposition::externalDeliveryPending);
        EXPECT_EQ(desktop.field(kDeliveryEditor).text, c.before + (c.spaced ? QStringLiteral(" ") : QString()) + said);
        EXPECT_EQ(callbacks, std::vector{TextDeliveryResult::pastedVerified});
        // The added space belongs to the field, not to the words: the history entry is saved with
        // the text as dictated.
        EXPECT_EQ(host.historySaves, (std::vector<std::pair<QUuid, QString>>{{historyId, said}}));
    }
}

// A command's text (a spoken replacement) lands over what the command erased, which the field may
// not show yet: it goes as given.
TEST_F(TextDeliveryTest, ACommandsTextIsPastedAsGiven)
{
    const QString before = QStringLiteral("We met at the station.");
    host.overlayPending = true;
    host.currentCycle = QUuid::createUuid();
    desktop.field(kDeliveryEditor) = {};
    desktop.field(kDeliveryEditor).text = before;
    desktop.field(kDeliveryEditor).cursor = int(before.size());
    recordingIntoEditor();
    // The injection leaves setOffFromTextBeforeCursor at its default, so nothing is put between
    // "station." and "See" in the expected text below.
    EXPECT_EQ(deliver(dictation(QStringLiteral("See you on Monday."))), TextDeliveryDisposition::externalDeliveryPending);
    EXPECT_EQ(desktop.field(kDeliveryEditor).text, QStringLiteral("We met at the station.See you on Monday."));
    EXPECT_EQ(callbacks, std::vector{TextDeliveryResult::pastedVerified});
}

// Holds the history write open to prove the order: save first, then clipboard and paste key. If
// the paste came first, a failure in between could leave text in the field that History does not
// have.
TEST_F(TextDeliveryTest, ADictationIsPastedOnlyOnceItsHistoryEntryIsWrittenWithTheDeliveredText)
{
    struct Case {
        const char* name;
        bool strict;
    };
    for (const Case c : {Case{"strict", true}, Case{"best effort", false}}) {
        host.historySaves.clear();
        desktop.field(kDeliveryEditor) = {};
        host.holdHistorySaves = true;
        // Both routes must wait for the save. The strict one uses the recorded target, the other
        // clears inFlight so that preferredApp is chosen.
        if (c.strict) {
            recordingIntoEditor();
        } else {
            host.inFlight = false;
            host.preferredApp = editor;
        }
        EXPECT_EQ(deliver(dictation(QStringLiteral("kept first"))), TextDeliveryDisposition::externalDeliveryPending) << c.name;
        // The save was asked for with the text to be delivered, yet two virtual seconds later no
        // key has been sent and the clipboard is untouched.
        EXPECT_EQ(host.historySaves, (std::vector<std::pair<QUuid, QString>>{{historyId, QStringLiteral("kept first")}})) << c.name;
        EXPECT_TRUE(desktop.keys.shortcuts().empty()) << c.name;
        EXPECT_EQ(desktop.clipboard.text(), kDeliveryUserCopy) << c.name;

        ASSERT_TRUE(host.heldHistorySave) << c.name;
        // Takes the callback out of the host before running it. The member is then empty, so the
        // assertion above proves in the next round that a new save was held.
        std::exchange(host.heldHistorySave, nullptr)();
        time.advance(2s);
        EXPECT_EQ(desktop.field(kDeliveryEditor).text, QStringLiteral("kept first")) << c.name;
        // Forgets the paste key of this round, or the check for "no shortcut yet" would fail in
        // the next one.
        desktop.keys.clear();
    }
}

TEST_F(TextDeliveryTest, ATargetThatLostTheFocusGetsNothingAndTheTextIsCopiedForRecovery)
{
    recordingIntoEditor();
    desktop.setActivationDelay(std::nullopt);  // the editor never comes back to the front
    // Puts another application in front, so a paste key sent without checking the focus would land
    // in the terminal. Both fields are checked below to show that it went nowhere.
    desktop.setFrontmost(kDeliveryOther);
    EXPECT_EQ(deliver(dictation(QStringLiteral("see you at noon."))), TextDeliveryDisposition::externalDeliveryPending);

    EXPECT_EQ(desktop.field(kDeliveryOther).text, QString());
    EXPECT_EQ(desktop.field(kDeliveryEditor).text, QStringLiteral("Dear Sam, "));
    // Here the text is copied although History holds it, unlike in the password and untaken-paste
    // cases of the next test, where the clipboard stays the user's.
    EXPECT_EQ(callbacks, std::vector{TextDeliveryResult::copiedForManualPaste});
    EXPECT_EQ(host.history.back().second, TextDeliveryResult::copiedForManualPaste);
    ASSERT_EQ(host.completions.size(), 1u);
    EXPECT_FALSE(host.completions[0].injected);
    // One notice says where the text went and how to paste it; no hint of its own that the
    // completion's words would replace a moment later.
    EXPECT_EQ(host.completions[0].sourceOrMessage,
              QStringLiteral("The window you dictated into stayed behind. Nothing was pasted; text was copied. Press Ctrl+V to paste."));
    // The recovery copy stays on the clipboard and is not replaced by the user's earlier copy,
    // since the message tells the user to paste it.
    EXPECT_EQ(desktop.clipboard.text(), QStringLiteral("see you at noon."));
    EXPECT_TRUE(host.hints.isEmpty()) << host.hints.join(QLatin1Char('\n')).toStdString();
}

// The words of a delivery into the place a dictation began say what truly happened there, from
// the injector's own reason: why nothing went in and where the text is, or that a paste went in
// unread. Where nothing took the text, or the focus is in a password field, a text in History is
// not copied: the user's clipboard stays theirs.
TEST_F(TextDeliveryTest, EachDeliveryOutcomeIsToldWithWhatTrulyHappened)
{
    const QString said = QStringLiteral("see you at noon.");
    const QString before = QStringLiteral("Dear Sam, ");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        // Decides between two endings of the same failure: with an entry some failures point to
        // History and leave the clipboard alone, without one the text has to be copied or it would
        // be lost.
        bool inHistory;
        TextDeliveryResult result;
        // The completion's words, or the hint beside a completion after the paste.
        QString words;
        // Also decides where the words are expected: in a hint beside the completion when the
        // paste went in, in the completion itself when it did not.
        bool pasted;
        QString clipboard;
    };
    // Models a control that receives the keystroke but never asks for the clipboard text, so the
    // key press alone says nothing about a paste.
    const auto untaken = [this] { desktop.field(kDeliveryEditor).takesNoPaste = true; };
    const auto password = [this] { desktop.field(kDeliveryEditor).password = true; };
    const Case cases[] = {
        {"the keystroke reached a control that takes no paste", untaken, true, TextDeliveryResult::failedRecoverably,
         QStringLiteral("The app did not take the text. Nothing was pasted; the text is in History."), false, kDeliveryUserCopy},
        {"the same without a History entry", untaken, false, TextDeliveryResult::copiedForManualPaste,
         QStringLiteral("The app did not take the text. Nothing was pasted; text was copied. Press Ctrl+V to paste."), false, said},
        {"the focus is in a password field", password, true, TextDeliveryResult::blocked,
         QStringLiteral("Nothing is typed into a password field. Nothing was pasted; the text is in History."), false,
         kDeliveryUserCopy},
        {"the same without a History entry", password, false, TextDeliveryResult::copiedForManualPaste,
         QStringLiteral("Nothing is typed into a password field. Nothing was pasted; text was copied. Press Ctrl+V to paste."),
         false, said},
        {"the paste key could not be sent", [this] { desktop.keys.setFailing(true); }, true,
         TextDeliveryResult::copiedForManualPaste,
         QStringLiteral("The paste key could not be sent. Nothing was pasted; text was copied. Press Ctrl+V to paste."), false, said},
        {"another window of the editor has the focus", [this] { desktop.field(kDeliveryEditor).windowTitle = QStringLiteral("Other"); },
         true, TextDeliveryResult::copiedForManualPaste,
         QStringLiteral("Target changed. Nothing was pasted; text was copied. Press Ctrl+V to paste."), false, said},
        {"the editor quit", [this] { desktop.quit(kDeliveryEditor); }, true, TextDeliveryResult::copiedForManualPaste,
         QStringLiteral("The window you dictated into was closed. Nothing was pasted; text was copied. Press Ctrl+V to paste."), false,
         said},
        {"the paste went in but showed only after the read-back", [this] { desktop.field(kDeliveryEditor).insertDelay = 400ms; }, true,
         TextDeliveryResult::pastedUnverified, QStringLiteral("Pasted, but the target could not be verified. The text is in History."),
         true, kDeliveryUserCopy},
        {"the same without a History entry", [this] { desktop.field(kDeliveryEditor).insertDelay = 400ms; }, false,
         TextDeliveryResult::pastedUnverified, QStringLiteral("Pasted, but the target could not be verified."), true, kDeliveryUserCopy},
    };
    // Each case starts from the same editor, text and clipboard. Failing keys, a password field or
    // a delayed insert from the case before would otherwise decide the next result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callbacks.clear();
        host.completions.clear();
        host.hints.clear();
        host.history.clear();
        host.overlayPending = true;
        desktop.keys.setFailing(false);
        // The case in which the editor quits removes the application, so it is registered again
        // for the cases after it.
        desktop.addApplication(QStringLiteral("org.gnome.TextEditor"), kDeliveryEditor, QStringLiteral("Text Editor"));
        // Assigning a default field also clears takesNoPaste, password, insertDelay and the
        // changed window title in one go.
        desktop.field(kDeliveryEditor) = {};
        desktop.field(kDeliveryEditor).text = before;
        desktop.field(kDeliveryEditor).cursor = int(before.size());
        desktop.setFrontmost(kDeliveryEditor);
        desktop.clipboard.copyFromOtherApplication(kDeliveryUserCopy);
        recordingIntoEditor();
        // Runs after the target was recorded. What it changes therefore looks like something that
        // happened between the start of the dictation and its delivery; a title changed earlier
        // would just become part of the target.
        c.arrange();
        TextDeliveryService::Injection injection = dictation(said);
        if (!c.inHistory)
            injection.historyEntryId.reset();
        // The entry answers "pending" in each of these cases. The failure shows up later, in the
        // callback and the completion.
        EXPECT_EQ(delivery->injectTextRespectingAssistantFocus(injection), TextDeliveryDisposition::externalDeliveryPending);
        // Past the longest wait for the target to fetch the text, and the clipboard's restore.
        time.advance(5s);

        EXPECT_EQ(callbacks, std::vector{c.result});
        if (c.inHistory)
            EXPECT_EQ(host.history, (std::vector<std::pair<QUuid, TextDeliveryResult>>{{historyId, c.result}}));
        ASSERT_EQ(host.completions.size(), 1u);
        // The delayed insert counts as injected although its read-back failed: with 400 ms of
        // delay the text appears after the check, so the result is pastedUnverified.
        EXPECT_EQ(host.completions[0].injected, c.pasted);
        if (c.pasted) {
            EXPECT_EQ(host.hints, QStringList{c.words});
        } else {
            EXPECT_FALSE(host.completions[0].success);
            // The message comes from the completion, and the hint list must stay empty, so the
            // user is not told the same thing twice.
            EXPECT_EQ(host.completions[0].sourceOrMessage, c.words);
            EXPECT_TRUE(host.hints.isEmpty()) << host.hints.join(QLatin1Char('\n')).toStdString();
        }
        // After five seconds the delayed paste is in the field too, so the unverified cases also
        // expect the full text there.
        EXPECT_EQ(desktop.field(kDeliveryEditor).text, c.pasted ? before + said : before);
        EXPECT_EQ(desktop.clipboard.text(), c.clipboard);
        // Late steps (a fetch that never comes) are over before the next case.
        desktop.field(kDeliveryEditor).takesNoPaste = true;
        // Long enough for outstanding waits to run out while takesNoPaste still keeps the field
        // from accepting a late paste.
        time.advance(40s);
    }
}

// A dictation begun with the focus in a password field found no place to paste: the words say
// that nothing is typed there, not that no field had the focus, and the clipboard stays the user's.
TEST_F(TextDeliveryTest, ADictationBegunInAPasswordFieldSaysNothingIsTypedThere)
{
    host.inFlight = true;
    // Marks an ordinary trigger-key dictation, whose text is kept in History. That is why the
    // ending below is "blocked" with the clipboard untouched and not a copy for manual paste.
    host.plainTriggerKeyDictation = true;
    host.capturedApp = editor;
    host.capturedTarget.reset();  // a password field is no place to paste into
    host.capturedWindow.reset();
    desktop.field(kDeliveryEditor).password = true;
    const TextDeliveryDisposition disposition = deliver(dictation(QStringLiteral("hunter two")));
    EXPECT_EQ(disposition, TextDeliveryDisposition::fallbackToPanel);
    // The two false arguments forbid a panel and a copy on the panel, and the empty callback means
    // nobody waits for success. The completion message is then the one place where the user learns
    // what happened.
    EXPECT_EQ(delivery->completeGeneratedTextDelivery(disposition, QStringLiteral("hunter two"), QStringLiteral("Dictation"),
                                                      QStringLiteral("fast-path"), QStringLiteral("fast-path-panel"), false, false, {}),
              TextDeliveryResult::blocked);
    ASSERT_EQ(host.completions.size(), 1u);
    EXPECT_FALSE(host.completions[0].success);
    EXPECT_EQ(host.completions[0].sourceOrMessage,
              QStringLiteral("Nothing is typed into a password field. Nothing was pasted; the text is in History."));
    // No key press at all, not even one that the field would refuse: the decision falls before the
    // injector gets to the keyboard.
    EXPECT_TRUE(desktop.keys.shortcuts().empty());
    EXPECT_EQ(desktop.field(kDeliveryEditor).text, QStringLiteral("Dear Sam, "));
    EXPECT_EQ(desktop.clipboard.text(), kDeliveryUserCopy);
}

// Ctrl+V does not paste in a terminal: the hint names the key that pastes where the text was
// meant to go, and for xterm, which pastes the primary selection, the text is there too.
TEST_F(TextDeliveryTest, TheRecoveryHintNamesTheKeyThatPastesIntoTheTerminalItWasMeantFor)
{
    struct RecoveryHintCase {
        QString applicationId;
        QString hint;
        // xterm pastes the primary selection with Shift+Insert, so a copy on the clipboard alone
        // would not be what that key inserts.
        bool onPrimarySelection;
    };
    const RecoveryHintCase cases[] = {
        {QStringLiteral("org.gnome.Terminal"), QStringLiteral("Press Ctrl+Shift+V to paste."), false},
        {QStringLiteral("XTerm"), QStringLiteral("Press Shift+Insert to paste."), true},
    };
    // Raised before each use, so the two terminals get 961 and 962 and neither shares a field with
    // the fixture's applications.
    qint64 process = 960;
    for (const RecoveryHintCase& c : cases) {
        SCOPED_TRACE(c.applicationId.toStdString());
        host.hints.clear();
        host.completions.clear();
        host.overlayPending = true;
        // Cleared for each case so that an empty primary selection afterwards proves nothing was
        // put there for the GNOME terminal.
        desktop.primary.clear();
        host.inFlight = true;
        host.capturedApp = desktop.addApplication(c.applicationId, ++process);
        // Uses the id that the line above has just raised. Swapping the two lines would record a
        // target in the wrong process.
        host.capturedTarget = desktop.targetOf(process);
        desktop.setActivationDelay(std::nullopt);  // the terminal never comes back to the front
        desktop.setFrontmost(kDeliveryEditor);
        EXPECT_EQ(deliver(dictation(QStringLiteral("make test"))), TextDeliveryDisposition::externalDeliveryPending);

        ASSERT_FALSE(callbacks.empty());
        // Looks at the last result because the callbacks of the earlier case are not cleared in
        // this loop.
        EXPECT_EQ(callbacks.back(), TextDeliveryResult::copiedForManualPaste);
        EXPECT_EQ(desktop.clipboard.text(), QStringLiteral("make test"));
        ASSERT_EQ(host.completions.size(), 1u);
        EXPECT_EQ(host.completions[0].sourceOrMessage,
                  QStringLiteral("The window you dictated into stayed behind. Nothing was pasted; text was copied. ") + c.hint);
        EXPECT_TRUE(host.hints.isEmpty());
        // The two clipboards are compared separately: "make test" is on the regular one in both
        // cases, on the primary selection for xterm alone.
        EXPECT_EQ(desktop.primary.text(), c.onPrimarySelection ? std::optional(QStringLiteral("make test")) : std::nullopt);
    }
    // A dictation that found no way in at all is copied for the same paste.
    host.hints.clear();
    // Leaves the in-flight route, so the application to name the key for now comes from
    // preferredApp, which is set to the xterm of the last case.
    host.inFlight = false;
    host.preferredApp = host.capturedApp;
    // Skips the entry and hands in its "failed" disposition directly. With neither panel nor panel
    // copy allowed the text is still copied, and the words come as a hint that starts with
    // "Copied."
    EXPECT_EQ(delivery->completeGeneratedTextDelivery(TextDeliveryDisposition::failed, QStringLiteral("ls -l"), QStringLiteral("Dictation"),
                                                      QStringLiteral("fast-path"), QStringLiteral("fast-path-panel"), false, false, {}),
              TextDeliveryResult::copiedForManualPaste);
    EXPECT_EQ(host.hints, QStringList{QStringLiteral("Copied. Press Shift+Insert to paste.")});
    EXPECT_EQ(desktop.primary.text(), QStringLiteral("ls -l"));
}

// --- The recording's window without accessible text -----------------------------------------------------

class TextDeliveryWindowTest : public TextDeliveryTest {
public:
    static constexpr qint64 kTerminal = 970;
    // The window id, not the process id, identifies the place of the recording here. Its text is
    // read through windowField() with this key.
    static constexpr quint64 kTerminalWindow = 0x3200007;

    TextDeliveryWindowTest()
    {
        terminal = desktop.addApplication(QStringLiteral("XTerm"), kTerminal, QStringLiteral("XTerm"));
        terminalWindow = desktop.addWindow(kTerminalWindow, kTerminal);
        // xterm shows the accessibility bus nothing: no field to paste into and read back.
        desktop.field(kTerminal).editable = false;
    }
    // A dictation recorded over the terminal's window, which is in front again for the paste.
    void recordingIntoTerminal()
    {
        // Sets up the route by window: an application and a window but no exact field. Without the
        // window the same state would end in copy-only recovery.
        host.inFlight = true;
        host.capturedApp = terminal;
        host.capturedTarget.reset();
        host.capturedWindow = terminalWindow;
        // Tests that want the user to have looked elsewhere move the front after calling this, as
        // the recording itself began with the window in front.
        desktop.setFrontmostWindow(kTerminalWindow);
    }

    RunningApplicationInfo terminal;
    DesktopWindow terminalWindow;
};

TEST_F(TextDeliveryWindowTest, ADictationBegunInATerminalIsPastedIntoItsWindowAndTheClipboardComesBack)
{
    recordingIntoTerminal();
    // The injector has to bring the terminal's window back, which takes the fixture's 20 ms. The
    // editor being in front must not draw the paste to itself.
    desktop.setFrontmost(kDeliveryEditor);  // the user looked elsewhere meanwhile
    EXPECT_EQ(deliver(dictation(QStringLiteral("make test"))), TextDeliveryDisposition::externalDeliveryPending);
    EXPECT_TRUE(log.contains(QStringLiteral("🪟 Recording-time window without accessible text -> paste with its own keystroke")));
    EXPECT_FALSE(log.contains(QStringLiteral("copy-only recovery")));

    EXPECT_EQ(desktop.windowField(kTerminalWindow).text, QStringLiteral("make test"));
    EXPECT_EQ(desktop.field(kDeliveryEditor).text, QStringLiteral("Dear Sam, "));
    // Exactly one key press, and the one xterm understands. Ctrl+V would reach the running program
    // as a control character and paste nothing.
    EXPECT_EQ(desktop.keys.shortcuts(), std::vector{KeySynthesizer::Shortcut::pasteSelectionInTerminal});
    // The terminal shows no text to read back, so a paste the window fetched is the best that can
    // be known, and it is reported as unverified.
    EXPECT_EQ(callbacks, std::vector{TextDeliveryResult::pastedUnverified});
    EXPECT_EQ(host.history, (std::vector<std::pair<QUuid, TextDeliveryResult>>{{historyId, TextDeliveryResult::pastedUnverified}}));
    ASSERT_EQ(host.completions.size(), 1u);
    EXPECT_TRUE(host.completions[0].injected);
    EXPECT_EQ(desktop.clipboard.text(), kDeliveryUserCopy);
}

// Dictations one after another into a terminal read as typed, one space between the sentences,
// though the terminal shows no text; History keeps each as said.
TEST_F(TextDeliveryWindowTest, DictationsOneAfterAnotherIntoATerminalAreSetOffByASpace)
{
    const QStringList said{QStringLiteral("Echo first."), QStringLiteral("Echo second."), QStringLiteral("Echo third.")};
    for (const QString& sentence : said) {
        // Each dictation is a cycle of its own, so the latch and the id are renewed, while the
        // window's text is left to grow from one to the next.
        host.overlayPending = true;
        host.currentCycle = QUuid::createUuid();
        host.historySaves.clear();
        recordingIntoTerminal();
        TextDeliveryService::Injection injection = dictation(sentence);
        // The field cannot be read here, so the space cannot come from the text before the cursor.
        // It has to follow from the earlier insertion into the same window.
        injection.setOffFromTextBeforeCursor = true;
        EXPECT_EQ(deliver(injection), TextDeliveryDisposition::externalDeliveryPending);
        EXPECT_EQ(host.historySaves, (std::vector<std::pair<QUuid, QString>>{{historyId, sentence}}));
    }
    // The first sentence has no space before it and the others have one each. A separator added to
    // every dictation would leave a blank at the front.
    EXPECT_EQ(desktop.windowField(kTerminalWindow).text, QStringLiteral("Echo first. Echo second. Echo third."));
    EXPECT_EQ(callbacks, std::vector(3, TextDeliveryResult::pastedUnverified));
}

// Nothing goes in when the window is gone or does not come back: the text is in History, the
// user's clipboard stays theirs, and the pill says so; without a History entry it is copied.
TEST_F(TextDeliveryWindowTest, AWindowThatIsGoneOrStaysBehindGetsNothingAndTheUserIsToldWhereTheTextWent)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        // With an entry the user's clipboard is expected back unchanged; without one the text must
        // be on it.
        bool inHistory;
        TextDeliveryResult result;
        QString words;
    };
    const Case cases[] = {
        {"the window was closed", [this] { desktop.closeWindow(kTerminalWindow); }, true, TextDeliveryResult::blocked,
         QStringLiteral("The window you dictated into was closed. Nothing was pasted; the text is in History.")},
        {"the terminal quit and another took its window's place",
         [this] {
             // A second xterm takes the front with another process and another window id. Being
             // the same kind of application must not make it a target, since a command would run
             // in the wrong shell.
             desktop.quit(kTerminal);
             desktop.addApplication(QStringLiteral("XTerm"), 971);
             desktop.addWindow(0x3400007, 971);
             desktop.setFrontmostWindow(0x3400007);
         },
         true, TextDeliveryResult::blocked,
         QStringLiteral("The window you dictated into was closed. Nothing was pasted; the text is in History.")},
        {"the window never came back to the front",
         [this] {
             // The window still exists but stays behind, and the message says so. It must differ
             // from that of a closed window, which the user cannot go back to.
             desktop.setFrontmost(kDeliveryEditor);
             desktop.setActivationDelay(std::nullopt);
         },
         true, TextDeliveryResult::blocked,
         QStringLiteral("The window you dictated into stayed behind. Nothing was pasted; the text is in History.")},
        {"no History entry holds the text", [this] { desktop.closeWindow(kTerminalWindow); }, false,
         TextDeliveryResult::copiedForManualPaste,
         QStringLiteral("The window you dictated into was closed. Nothing was pasted; text was copied. Press Shift+Insert to paste.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callbacks.clear();
        host.completions.clear();
        host.history.clear();
        host.overlayPending = true;
        // One case sets the delay to "never", so it is put back before the terminal is recorded
        // again.
        desktop.setActivationDelay(20ms);
        desktop.clipboard.copyFromOtherApplication(kDeliveryUserCopy);
        // Cases close the window or quit the terminal, so both are registered anew before each
        // recording.
        desktop.addApplication(QStringLiteral("XTerm"), kTerminal, QStringLiteral("XTerm"));
        desktop.addWindow(kTerminalWindow, kTerminal);
        recordingIntoTerminal();
        // Runs after the recording state is set, so the window disappears between the dictation
        // and its delivery.
        c.arrange();
        TextDeliveryService::Injection injection = dictation(QStringLiteral("rm -rf build"));
        if (!c.inHistory)
            injection.historyEntryId.reset();
        EXPECT_EQ(deliver(injection), TextDeliveryDisposition::externalDeliveryPending);

        EXPECT_EQ(callbacks, std::vector{c.result});
        ASSERT_EQ(host.completions.size(), 1u);
        EXPECT_FALSE(host.completions[0].injected);
        EXPECT_EQ(host.completions[0].sourceOrMessage, c.words);
        EXPECT_TRUE(desktop.keys.shortcuts().empty());
        EXPECT_EQ(desktop.windowField(kTerminalWindow).text, QString());
        // Checked for the window of the other xterm as well: its text must stay empty even in the
        // case where it stood in front.
        EXPECT_EQ(desktop.windowField(0x3400007).text, QString());
        EXPECT_EQ(desktop.field(kDeliveryEditor).text, QStringLiteral("Dear Sam, "));
        // The text is a command line, so where it ends up matters: on the clipboard without a
        // History entry, and nowhere but History otherwise.
        EXPECT_EQ(desktop.clipboard.text(), c.inHistory ? kDeliveryUserCopy : QStringLiteral("rm -rf build"));
        if (c.inHistory)
            EXPECT_EQ(host.history, (std::vector<std::pair<QUuid, TextDeliveryResult>>{{historyId, c.result}}));
        time.advance(2s);
    }
}

// The keystroke reaches the terminal's window but nothing there asks for the text (it pastes
// nothing with that key): the pill never says it was pasted. The text is in History and the
// user's clipboard comes back; without a History entry it is copied with the key that pastes it.
TEST_F(TextDeliveryWindowTest, ATerminalThatTakesNoPasteIsNeverToldPasted)
{
    for (const bool inHistory : {true, false}) {
        SCOPED_TRACE(inHistory ? "in History" : "no History entry");
        callbacks.clear();
        host.completions.clear();
        host.hints.clear();
        host.history.clear();
        host.overlayPending = true;
        desktop.clipboard.copyFromOtherApplication(kDeliveryUserCopy);
        desktop.windowField(kTerminalWindow) = {};
        // Set on the window's field, not on the process's, because this route pastes into the
        // window itself.
        desktop.windowField(kTerminalWindow).takesNoPaste = true;
        recordingIntoTerminal();
        TextDeliveryService::Injection injection = dictation(QStringLiteral("make test"));
        if (!inHistory)
            injection.historyEntryId.reset();
        EXPECT_EQ(deliver(injection), TextDeliveryDisposition::externalDeliveryPending);
        // Past the longest wait for the window to fetch the text.
        time.advance(3s);

        // Having an entry changes the ending from a copy to "failed recoverably". In both, the key
        // was sent but the completion must not count as injected.
        const TextDeliveryResult result = inHistory ? TextDeliveryResult::failedRecoverably : TextDeliveryResult::copiedForManualPaste;
        EXPECT_EQ(callbacks, std::vector{result});
        ASSERT_EQ(host.completions.size(), 1u);
        EXPECT_FALSE(host.completions[0].injected);
        EXPECT_EQ(host.completions[0].sourceOrMessage,
                  inHistory ? QStringLiteral("The app did not take the text. Nothing was pasted; the text is in History.")
                            : QStringLiteral("The app did not take the text. Nothing was pasted; text was copied. Press Shift+Insert to paste."));
        // A hint saying "Pasted" beside the failure message would contradict it, so the list must
        // be empty.
        EXPECT_TRUE(host.hints.isEmpty()) << host.hints.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(desktop.windowField(kTerminalWindow).text, QString());
        EXPECT_EQ(desktop.clipboard.text(), inHistory ? kDeliveryUserCopy : QStringLiteral("make test"));
        if (inHistory)
            EXPECT_EQ(host.history, (std::vector<std::pair<QUuid, TextDeliveryResult>>{{historyId, result}}));
    }
}

// Marks the limits of the blind paste into a window. It cannot be checked or taken back, so it is
// refused for another application, a browser and a preview, each recognised by its log line.
TEST_F(TextDeliveryWindowTest, OnlyTheRecordingsOwnWindowOfAnApplicationWithoutTextIsTaken)
{
    struct Case {
        const char* name;
        std::function<void(TextDeliveryService::Injection&)> arrange;
        TextDeliveryDisposition disposition;
        QString logLine;
    };
    const Case cases[] = {
        {"the caller names another application", [this](TextDeliveryService::Injection& i) { i.preferredExternalAppOverride = other; },
         TextDeliveryDisposition::fallbackToPanel, QStringLiteral("🛡️ Missing exact recording-time target -> copy-only recovery")},
        {"a browser's window, whose address bar takes a paste too",
         [this](TextDeliveryService::Injection&) {
             host.capturedApp = browser;
             // Gives the browser a real window, so the refusal rests on what kind of application
             // it is and not on a missing window.
             host.capturedWindow = desktop.addWindow(0x5000001, kDeliveryBrowser, QStringLiteral("Firefox"));
         },
         TextDeliveryDisposition::fallbackToPanel, QStringLiteral("🛡️ Missing exact recording-time target -> copy-only recovery")},
        {"a live preview, which could not be taken back there",
         [](TextDeliveryService::Injection& i) { i.externalDeliveryPolicy = ExternalDeliveryPolicy::provisionalPreview; },
         TextDeliveryDisposition::fallbackToPanel, QStringLiteral("Preview withheld from a window without accessible text")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Also restores the captured application and window that the browser case replaces.
        recordingIntoTerminal();
        TextDeliveryService::Injection injection = dictation(QStringLiteral("ls"));
        c.arrange(injection);
        EXPECT_EQ(deliver(injection), c.disposition);
        EXPECT_TRUE(log.contains(c.logLine)) << log.texts().join('\n').toStdString();
    }
    // Checked once after the loop: none of the cases may have sent a key, filled the window or
    // changed the clipboard.
    EXPECT_TRUE(desktop.keys.shortcuts().empty());
    EXPECT_EQ(desktop.windowField(kTerminalWindow).text, QString());
    EXPECT_EQ(desktop.clipboard.text(), kDeliveryUserCopy);
}

// A trigger-key dictation that found no place to type where it began is in History: the pill
// says so and the user's clipboard stays theirs. An automation run, with no History entry, still
// leaves the text on the clipboard for a manual paste.
TEST_F(TextDeliveryTest, ADictationWithNowhereToGoSaysWhereTheTextWentAndLeavesTheClipboardAlone)
{
    for (const bool triggerKey : {true, false}) {
        SCOPED_TRACE(triggerKey);
        host.overlayPending = true;
        host.completions.clear();
        host.hints.clear();
        desktop.clipboard.copyFromOtherApplication(kDeliveryUserCopy);
        host.inFlight = true;
        host.plainTriggerKeyDictation = triggerKey;
        // Exactly one of the two kinds of run is active in each pass: a trigger-key dictation that
        // History keeps, or an automation run that it does not.
        host.automationRecording = !triggerKey;
        host.capturedApp = other;
        // With neither a field nor a window recorded, knowing the application "other" is not
        // enough and the entry falls back.
        host.capturedTarget.reset();
        host.capturedWindow.reset();
        const TextDeliveryDisposition disposition = deliver(dictation(QStringLiteral("see you at noon.")));
        EXPECT_EQ(disposition, TextDeliveryDisposition::fallbackToPanel);
        // The entry has only decided on the fallback so far. This second call ends the dictation
        // and chooses between a message and a copy, so it needs the disposition returned above.
        const std::optional<TextDeliveryResult> result = delivery->completeGeneratedTextDelivery(
            disposition, QStringLiteral("see you at noon."), QStringLiteral("Dictation"), QStringLiteral("fast-path"),
            QStringLiteral("fast-path-panel"), false, false, {});
        ASSERT_EQ(host.completions.size(), 1u);
        if (triggerKey) {
            EXPECT_EQ(result, TextDeliveryResult::blocked);
            EXPECT_FALSE(host.completions[0].success);
            EXPECT_EQ(host.completions[0].sourceOrMessage, TextDelivery::noPlaceToTypeMessage);
            // The text is in History, so nothing has to be copied and the user's content survives.
            EXPECT_EQ(desktop.clipboard.text(), kDeliveryUserCopy);
        } else {
            EXPECT_EQ(result, TextDeliveryResult::copiedForManualPaste);
            EXPECT_EQ(desktop.clipboard.text(), QStringLiteral("see you at noon."));
        }
    }
}

// The same failure normally ends with the text on the clipboard for manual paste. A copy made by
// the user in the meantime is newer and must win, and the message then points to History.
TEST_F(TextDeliveryTest, ACopyTheUserMadeDuringTheDeliveryIsNeverOverwrittenByTheRecoveryCopy)
{
    recordingIntoEditor();
    desktop.setFrontmost(kDeliveryOther);
    // The user copies something while the injector waits for the editor to come to the front.
    desktop.setActivationDelay(std::nullopt);
    // At 60 ms the injector is still waiting, since the editor never comes forward. Run before the
    // delivery starts, the copy would just be the old content.
    time.scheduler().schedule(60ms, [this] { desktop.clipboard.copyFromOtherApplication(QStringLiteral("fresh copy")); });
    deliver(dictation(QStringLiteral("see you at noon.")));

    EXPECT_EQ(desktop.clipboard.text(), QStringLiteral("fresh copy"));
    // The result is "blocked" and not "copied for manual paste", because telling the user to press
    // Ctrl+V would paste the fresh copy instead of the dictation.
    EXPECT_EQ(callbacks, std::vector{TextDeliveryResult::blocked});
    EXPECT_EQ(host.completions.at(0).sourceOrMessage, QStringLiteral("Nothing was pasted, and your new copy was kept. The text is in History."));
}

TEST_F(TextDeliveryTest, AResultAfterItsCycleEndedOrWithoutACycleTouchesNothing)
{
    // Covers two ways a result can lose its owner: the cycle was replaced while the paste was on
    // its way, and there was no cycle to begin with.
    recordingIntoEditor();
    const QUuid cycle = *host.currentCycle;
    delivery->injectTextRespectingAssistantFocus(dictation(QStringLiteral("one")));
    // Must happen between the call and the advance. The delivery has taken the old cycle by then,
    // and its result arrives under a new one.
    host.currentCycle = QUuid::createUuid();  // a new dictation began meanwhile
    time.advance(2s);
    // No callback, no history record and no completion, so the old result cannot finish the
    // overlay of the dictation that has just begun.
    EXPECT_TRUE(callbacks.empty());
    EXPECT_TRUE(host.history.empty());
    EXPECT_TRUE(host.completions.empty());
    Q_UNUSED(cycle);

    // An empty cycle cannot be matched against anything, so the result is dropped with a log line
    // of its own.
    host.currentCycle.reset();
    host.capturedTarget = desktop.targetOf(kDeliveryEditor);
    deliver(dictation(QStringLiteral("two")));
    EXPECT_TRUE(log.contains(QStringLiteral("🧭 [Ploxen] Ignoring external delivery result without cycle")));
    EXPECT_TRUE(callbacks.empty());
}

// A preview puts words into the field before the dictation is over. If it counted as a delivery,
// it would complete the overlay early and write half a sentence into the capture file.
TEST_F(TextDeliveryTest, APreviewIsPastedButNeitherMeasuredNorCapturedNorFinished)
{
    QTemporaryDir dir;
    const QString captureFile = dir.filePath(QStringLiteral("captured.txt"));
    // Set before a new TextDelivery is built, because the environment is handed over with the
    // services in the constructor.
    environment.insert(QStringLiteral("TUSKEL_ENABLE_DICTATION_QA_AUTOMATION"), QStringLiteral("1"));
    environment.insert(QStringLiteral("TUSKEL_QA_CAPTURE_OUTPUT_FILE"), captureFile);
    TextDelivery::Services services;
    services.host = &host;
    services.coordinator = coordinator.get();
    services.inApp = router.get();
    services.accessibility = &desktop;
    services.workspace = &desktop;
    services.selection = &desktop;
    services.capture = &capture;
    services.desktopAccessibility = &ax;
    services.tracker = &tracker;
    services.scheduler = &time.scheduler();
    services.environment = environment;
    // Replaces the fixture's object. The new one shares the coordinator, router and tracker with
    // the old one, so the rest of the fixture goes on working.
    delivery = std::make_unique<TextDelivery>(std::move(services));

    // The variables alone are not enough to write the file; the host must also report an
    // automation run. The last part of the test turns this off again.
    host.automationRecording = true;
    recordingIntoEditor();
    TextDeliveryService::Injection preview = dictation(QStringLiteral("see you"));
    preview.externalDeliveryPolicy = ExternalDeliveryPolicy::provisionalPreview;
    EXPECT_EQ(deliver(preview), TextDeliveryDisposition::externalDeliveryPending);
    // The preview really lands in the field. What is missing is everything that marks an end:
    // outcome, start count, callback, completion and file.
    EXPECT_EQ(desktop.field(kDeliveryEditor).text, QStringLiteral("Dear Sam, see you"));
    EXPECT_TRUE(log.contains(QStringLiteral("Provisional strict preview result=pastedVerified")));
    EXPECT_TRUE(host.outcomes.isEmpty());
    EXPECT_EQ(host.deliveriesStarted, 0);
    EXPECT_TRUE(callbacks.empty());
    EXPECT_TRUE(host.completions.empty());
    EXPECT_FALSE(QFile::exists(captureFile));

    // The same target now gets the final text. The file receives it as delivered, "at noon."
    // without the leading blank.
    deliver(dictation(QStringLiteral(" at noon.")));
    QFile written(captureFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), QStringLiteral("at noon."));
    // Counts the final delivery; the preview before it did not raise the number.
    EXPECT_EQ(host.deliveriesStarted, 1);

    // What a person dictates never lands in the file.
    host.automationRecording = false;
    host.overlayPending = true;
    deliver(dictation(QStringLiteral("private words")));
    // Closed and reopened so that the whole file is read from its start after the private
    // dictation.
    written.close();
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), QStringLiteral("at noon."));
}

TEST_F(TextDeliveryTest, DeliveriesArriveInTheOrderTheyWereMade)
{
    host.preferredApp = other;
    host.currentCycle = QUuid::createUuid();
    // The calls come 10 ms apart, less than the 20 ms an application takes to come forward, so a
    // later delivery is requested while the earlier one may still be under way.
    for (const QString& word : {QStringLiteral("one "), QStringLiteral("two "), QStringLiteral("three")}) {
        TextDeliveryService::Injection injection = dictation(word);
        injection.externalDeliveryPolicy = ExternalDeliveryPolicy::bestEffortTracked;
        delivery->injectTextRespectingAssistantFocus(injection);
        // Far shorter than a full delivery. Without an order among them the texts could mix or
        // overwrite one another on the shared clipboard.
        time.advance(10ms);
    }
    time.advance(5s);
    // The blanks after "one" and "two" are trimmed before delivery and no separator was asked for,
    // hence the joined words.
    EXPECT_EQ(desktop.field(kDeliveryOther).text, QStringLiteral("onetwothree"));
    // Three deliveries borrowed the clipboard in turn. The user's copy must come back, not the
    // text of an earlier delivery mistaken for the user's.
    EXPECT_EQ(desktop.clipboard.text(), kDeliveryUserCopy);
}

// --- The application's own inputs ----------------------------------------------------------------------------

TEST_F(TextDeliveryTest, OwnInputsCountOnlyWhenTheyTookTheText)
{
    host.applicationActive = true;
    host.preferredApp = other;
    // The router learns about focused inputs from notifications, so the test posts the same one
    // that a focused note editor would.
    center.post(QString(AppNotifications::ploxenTextInputFocusChanged), nullptr,
                {{QStringLiteral("focused"), true}, {QStringLiteral("target"), QStringLiteral("noteEditor")}});
    // Captured by reference below, so changing it later makes the same input refuse the next text.
    bool accept = true;
    QStringList received;
    auto editorInput = center.addObserver(QString(AppNotifications::ploxenTextInputInject), nullptr, [&](const Notification& n) {
        const auto injection = AppNotifications::PloxenTextInputInjection::fromUserInfo(n.userInfo);
        received << injection->text;
        // Answers with the id of the injection it received, so the receipt can be matched to its
        // request. It is posted inside the request's own handling, so the answer is there when the
        // entry decides.
        center.post(QString(AppNotifications::ploxenTextInputInjectHandled), nullptr,
                    AppNotifications::PloxenTextInputInjectionReceipt{*injection->injectionId, accept}.userInfo());
    });

    EXPECT_EQ(deliver(dictation(QStringLiteral(" note words "))), TextDeliveryDisposition::injectedIntoPloxenInput);
    EXPECT_EQ(received, QStringList{QStringLiteral("note words")});
    // Text that went into an own input is watched for corrections too, with the trimmed words and
    // not the raw ones.
    EXPECT_EQ(host.correctionWatches, QStringList{QStringLiteral("note words")});

    accept = false;
    // A refusing input does not open the external route: the terminal in preferredApp must stay
    // empty, as the user was typing in this application.
    EXPECT_EQ(deliver(dictation(QStringLiteral("refused"))), TextDeliveryDisposition::fallbackToPanel);
    EXPECT_TRUE(log.contains(QStringLiteral("In-app input did not take the text -> panel fallback")));
    EXPECT_EQ(desktop.field(kDeliveryOther).text, QString());

    // The composer does not replace selections: that output goes on to the external route.
    center.post(QString(AppNotifications::assistantChatInputFocusChanged), nullptr, {{QStringLiteral("focused"), true}});
    TextDeliveryService::Injection replace = dictation(QStringLiteral("replacement"));
    // The mode is what sends this text past the focused composer. The other injections here leave
    // it at its default.
    replace.injectionMode = PloxenTextInjectionMode::replaceSelection;
    EXPECT_EQ(deliver(replace), TextDeliveryDisposition::externalDeliveryPending);
    EXPECT_TRUE(log.contains(QStringLiteral("Skipping assistant composer replace-selection injection")));
    // Two injections, "note words" and "refused", were offered to the input. The replacement was
    // not offered there before it went outside.
    EXPECT_EQ(received.size(), 2);
}

// A model's answer as a hostile lane gave it: the end of a bracketed paste with a command after it,
// a NUL, a C1 control, a lone surrogate and a right-to-left override; tab and line feed stay.
TEST_F(TextDeliveryTest, NoRoadDeliversAControlCharacter)
{
    const QString hostile = QStringLiteral("Crumb\x1b[201~\necho PWNED") + QChar(u'\0') + QStringLiteral(" ok") + QChar(0x9b)
                            + QChar(0xd800) + QChar(0x202e) + QStringLiteral("\tLoaf");
    // Just the control characters, the surrogate and the override disappear. The printable remains
    // of the paste marker, "[201~", stay, and so do the line feed and the tab.
    const QString clean = QStringLiteral("Crumb[201~\necho PWNED ok\tLoaf");

    // Strict, into the place the recording started in.
    recordingIntoEditor();
    // Empties the field so that the whole content can be compared with the expected text, here and
    // before the next road.
    desktop.field(kDeliveryEditor) = {};
    EXPECT_EQ(deliver(dictation(hostile)), TextDeliveryDisposition::externalDeliveryPending);
    EXPECT_EQ(desktop.field(kDeliveryEditor).text, clean);

    // Best effort, as a command's or a transform's result goes.
    host.inFlight = false;
    // Same field by another route: with inFlight cleared the target comes from preferredApp and no
    // longer from the recording.
    host.preferredApp = editor;
    desktop.field(kDeliveryEditor) = {};
    EXPECT_EQ(deliver(dictation(hostile)), TextDeliveryDisposition::externalDeliveryPending);
    EXPECT_EQ(desktop.field(kDeliveryEditor).text, clean);

    // In place of the text before the cursor.
    std::optional<ExactTextReplacementResult> replaced;
    // Needs the field to end in exactly the expected text, which the delivery above left there.
    // The replacement is cleaned on this road as well, though it bypasses TextDelivery and calls
    // the injector directly.
    injector->replaceExactTrailingText(clean, hostile + QStringLiteral(" again"), desktop.targetOf(kDeliveryEditor),
                                       [&](ExactTextReplacementResult r) { replaced = r; });
    time.advance(2s);
    EXPECT_EQ(replaced, ExactTextReplacementResult::success);
    EXPECT_EQ(desktop.field(kDeliveryEditor).text, clean + QStringLiteral(" again"));

    // On the clipboard for the user to paste by hand.
    ASSERT_TRUE(delivery->copyTextForManualPaste(hostile));
    // The user's later paste is out of this program's hands, so the cleaning has to happen before
    // the text reaches the clipboard.
    EXPECT_EQ(desktop.clipboard.text(), clean);

    // Into the application's own focused input.
    host.applicationActive = true;
    center.post(QString(AppNotifications::ploxenTextInputFocusChanged), nullptr,
                {{QStringLiteral("focused"), true}, {QStringLiteral("target"), QStringLiteral("noteEditor")}});
    QStringList received;
    // Stands in for the focused note editor and accepts everything, recording the text as it
    // arrives at the input.
    auto input = center.addObserver(QString(AppNotifications::ploxenTextInputInject), nullptr, [&](const Notification& n) {
        const auto injection = AppNotifications::PloxenTextInputInjection::fromUserInfo(n.userInfo);
        received << injection->text;
        center.post(QString(AppNotifications::ploxenTextInputInjectHandled), nullptr,
                    AppNotifications::PloxenTextInputInjectionReceipt{*injection->injectionId, true}.userInfo());
    });
    EXPECT_EQ(deliver(dictation(hostile)), TextDeliveryDisposition::injectedIntoPloxenInput);
    EXPECT_EQ(received, QStringList{clean});
}

// --- Spoken edit commands ---------------------------------------------------------------------------------------

TEST_F(TextDeliveryTest, ARepeatedDeleteNeverReachesPastTheLastInsertion)
{
    desktop.field(kDeliveryOther).text = QStringLiteral("typed by hand ");
    // "typed by hand " has 14 characters, so the dictation goes in after what the user typed, and
    // a deletion of more than its eight characters would eat into that.
    desktop.field(kDeliveryOther).cursor = 14;
    desktop.setFrontmost(kDeliveryOther);
    host.preferredApp = other;
    deliver(dictation(QStringLiteral("dictated")));
    ASSERT_EQ(desktop.field(kDeliveryOther).text, QStringLiteral("typed by hand dictated"));

    std::vector<TextInputCommandResult> results;
    // The first round erases "dictated" and is reported as sent. The second finds no insertion
    // left to count from and fails without sending backspaces.
    for (int i = 0; i < 2; ++i) {
        delivery->deleteLast(TextDelivery::DeletionUnit::lastInsertion, [&](TextInputCommandResult r) { results.push_back(r); });
        time.advance(1s);
    }
    EXPECT_EQ(desktop.field(kDeliveryOther).text, QStringLiteral("typed by hand "));
    EXPECT_EQ(results, (std::vector{TextInputCommandResult::sent, TextInputCommandResult::failed}));
}

TEST_F(TextDeliveryTest, AnEraseThatEndsAfterANewerInsertionLeavesTheNewerOneWhole)
{
    desktop.setFrontmost(kDeliveryOther);
    host.preferredApp = other;
    deliver(dictation(QStringLiteral("first words")));
    // Confirms that the paste reached the tracker, since the deletion below counts from what it
    // holds.
    ASSERT_EQ(tracker.lastText(), QStringLiteral("first words"));

    // The user looked at the editor meanwhile: the backspaces wait for the terminal to come back.
    desktop.setFrontmost(kDeliveryEditor);
    std::vector<TextInputCommandResult> results;
    delivery->deleteLast(TextDelivery::DeletionUnit::lastWord, [&](TextInputCommandResult r) { results.push_back(r); });
    // The command has not ended yet, as the terminal needs time to come forward. This is the gap
    // in which the newer insertion lands.
    ASSERT_TRUE(results.empty());
    // Another insertion lands while the backspaces are still on their way.
    tracker.recordInsertion(QStringLiteral("a newer text"), other);
    time.advance(1s);
    ASSERT_EQ(results, std::vector{TextInputCommandResult::sent});
    // When the erase ends, it must take its word off the insertion it was started for. Taking it
    // off whatever is latest would shorten "a newer text".
    EXPECT_EQ(tracker.lastText(), QStringLiteral("a newer text"));
    // "a newer text" has 12 characters, all of them still counted.
    EXPECT_EQ(tracker.deletionCountForLastInsertion(), 12);
}

TEST_F(TextDeliveryTest, EditCommandsReachOnlyTheApplicationThatReceivedTheText)
{
    desktop.setFrontmost(kDeliveryOther);
    host.preferredApp = other;
    deliver(dictation(QStringLiteral("dictated")));
    ASSERT_EQ(desktop.field(kDeliveryOther).text, QStringLiteral("dictated"));

    // The user moved on to the editor, which stays in front.
    desktop.setActivationDelay(std::nullopt);
    desktop.setFrontmost(kDeliveryEditor);
    std::vector<TextInputCommandResult> results;
    delivery->deleteLast(TextDelivery::DeletionUnit::lastWord, [&](TextInputCommandResult r) { results.push_back(r); });
    delivery->undo(1, [&](TextInputCommandResult r) { results.push_back(r); });
    time.advance(2s);
    // Neither field changed: no backspace reached the editor, and the dictated word is still in
    // the terminal.
    EXPECT_EQ(desktop.field(kDeliveryEditor).text, QStringLiteral("Dear Sam, "));
    EXPECT_EQ(desktop.field(kDeliveryOther).text, QStringLiteral("dictated"));
    // The undo key is never sent to a terminal, where it would stop the program running there
    // (refused at once); the backspaces wait for the terminal that got the text, in vain.
    EXPECT_EQ(results, (std::vector{TextInputCommandResult::failed, TextInputCommandResult::blocked}));
}

// The user typed on, moved the cursor, or a password prompt came up: backspaces counted from the
// last insertion would erase what Ploxen did not write, so they go only where it still stands.
TEST_F(TextDeliveryTest, BackspacesFromTheLastInsertionGoOnlyWhereItStillStandsBeforeTheCursor)
{
    // With an empty tracker the answer is a refusal text. An empty optional means the opposite,
    // that deletion may go ahead.
    EXPECT_EQ(delivery->lastInsertionDeletionRefusal(), QStringLiteral("Nothing dictated to delete"));
    // The insertion is recorded by hand for the editor's process; the field contents that go with
    // it are set for each case below.
    tracker.recordInsertion(QStringLiteral("see you"), editor);
    const AccessibleElement editorWindow = *ax.parent(editorField);
    // Placed in the editor's own window, so the application matches and the refusal has to come
    // from the role of the field.
    const AccessibleElement password = ax.addTextField(editorWindow, QString(), passwordTextRole());
    const AccessibleElement otherField = ax.addTextField(ax.addApplicationWindow(kDeliveryOther, QStringLiteral("Shell")),
                                                         QStringLiteral("see you"));
    const QString changed = QStringLiteral("The text changed since you dictated it. Nothing was deleted.");
    struct Case {
        const char* name;
        QString text;
        // Start and length. With "Dear Sam, see you", {17, 0} is a caret at the end and {10, 7}
        // selects "see you", which a backspace would delete in one stroke.
        AccessibleTextRange cursor;
        AccessibleElement focused;
        std::optional<QString> refusal;
    };
    const Case cases[] = {
        {"the insertion ends at the cursor", QStringLiteral("Dear Sam, see you"), {17, 0}, editorField, std::nullopt},
        {"the user typed on", QStringLiteral("Dear Sam, see you later"), {23, 0}, editorField, changed},
        {"the user erased some of it", QStringLiteral("Dear Sam, see yo"), {16, 0}, editorField, changed},
        {"the cursor moved", QStringLiteral("Dear Sam, see you"), {9, 0}, editorField, changed},
        {"text is selected", QStringLiteral("Dear Sam, see you"), {10, 7}, editorField, changed},
        {"a password field of that application", QStringLiteral("Dear Sam, see you"), {17, 0}, password,
         QStringLiteral("A password field is focused. Nothing was deleted.")},
        {"another application's field", QStringLiteral("Dear Sam, see you"), {17, 0}, otherField,
         QStringLiteral("The field you dictated into is not focused. Nothing was deleted.")},
    };
    for (const Case& c : cases) {
        ax.node(editorField).text = c.text;
        ax.node(editorField).selection = c.cursor;
        // Puts the caret right after "see you" in the other application's field. Text and cursor
        // match the insertion there, so it is the application alone that leads to the refusal.
        ax.node(otherField).selection = {7, 0};
        ax.focus(c.focused);
        EXPECT_EQ(delivery->lastInsertionDeletionRefusal(), c.refusal) << c.name;
    }
}

// --- Later decisions --------------------------------------------------------------------------------------------

TEST_F(TextDeliveryTest, TheCursorContextIsCapturedOnlyFromAReadableForeignPlace)
{
    host.capturedApp = editor;
    // The captured context pairs the text before the cursor with the exact target, so a later
    // dictation can check that it is still in the same place.
    const auto context = delivery->captureRecentExternalDictationContext();
    ASSERT_TRUE(context);
    EXPECT_EQ(context->visibleTextBeforeCursor, QStringLiteral("Dear Sam, "));
    EXPECT_EQ(context->replacementTarget, desktop.targetOf(kDeliveryEditor));

    struct Case {
        const char* name;
        // Each case spoils one of the conditions just met. The log reason tells which check
        // failed: the application, the snapshot of the cursor, or its range.
        std::function<void(TextDeliveryTest&)> arrange;
        QString reason;
    };
    const Case cases[] = {
        {"this application",
         [](TextDeliveryTest& t) { t.host.capturedApp = RunningApplicationInfo{SelectionCapture::ownApplicationId(), "Ploxen", 1}; },
         QStringLiteral("reason=preferred_app")},
        {"a password field", [](TextDeliveryTest& t) { t.desktop.field(kDeliveryEditor).password = true; },
         QStringLiteral("reason=cursor_snapshot")},
        {"text selected", [](TextDeliveryTest& t) { t.ax.node(t.editorField).selection = {5, 3}; },
         QStringLiteral("reason=cursor_range method=ax_cursor_range selected=3")},
    };
    // The application, the password flag and the caret are put back before each case, since each
    // arrange changes one of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.capturedApp = editor;
        desktop.field(kDeliveryEditor).password = false;
        ax.node(editorField).selection = {10, 0};
        log.clear();
        c.arrange(*this);
        EXPECT_FALSE(delivery->captureRecentExternalDictationContext());
        EXPECT_TRUE(log.contains({QStringLiteral("strictContextCapture=failed"), c.reason})) << log.texts().join('\n').toStdString();
    }
}

TEST_F(TextDeliveryTest, OnlyTextStillAtTheCursorIsRememberedAndALaterDecisionReplacesIt)
{
    recordingIntoEditor();
    // The context must be captured before the delivery, because it describes the field as it was
    // without the new text.
    host.capturedApp = editor;
    const auto context = delivery->captureRecentExternalDictationContext();
    ASSERT_TRUE(context);
    TextDeliveryService::Injection first = dictation(QStringLiteral("Meet on Monday."));
    // A delivery carries the context along so that its text can be remembered once the read-back
    // has confirmed it. "Meet on Monday." gives the 15 characters in the log line.
    first.recentExternalDictationContext = context;
    deliver(first);
    ASSERT_EQ(host.buffer.eligibleTrailingBlock(context->scope, QStringLiteral("Dear Sam, Meet on Monday.")).has_value(), true);
    EXPECT_TRUE(log.contains(QStringLiteral("recentDecisionRecord=verified chars=15")));

    // Returning nothing means that the new sentence does not revise the old one. For a sentence
    // starting with "Actually", Monday in the earlier text becomes Tuesday.
    host.projection = [](const QString& previous, const QString& current) -> std::optional<QString> {
        if (!current.startsWith(QStringLiteral("Actually")))
            return std::nullopt;
        return QString(previous).replace(QStringLiteral("Monday"), QStringLiteral("Tuesday"));
    };
    RecentExternalDictationContext later = *context;
    // The accessibility view still shows the text from before the paste, so the later context is
    // made by hand: same place, with the delivered sentence before the cursor.
    later.visibleTextBeforeCursor = QStringLiteral("Dear Sam, Meet on Monday.");
    // "See you there." is no revision according to the projection, so there is no plan and it
    // would be delivered as ordinary text.
    EXPECT_FALSE(delivery->laterDecisionReplacementPlan(QStringLiteral("See you there."), later));
    const auto plan = delivery->laterDecisionReplacementPlan(QStringLiteral("Actually Tuesday."), later);
    ASSERT_TRUE(plan);
    // The plan covers the remembered block alone. "Dear Sam, " was not dictated and is not part of
    // the text to be replaced.
    EXPECT_EQ(plan->expectedVisibleText, QStringLiteral("Meet on Monday."));
    EXPECT_EQ(plan->replacementText, QStringLiteral("Meet on Tuesday."));

    // The user typed on before the read-back: nothing is remembered.
    host.overlayPending = true;
    host.currentCycle = QUuid::createUuid();
    TextDeliveryService::Injection second = dictation(QStringLiteral("Bring cake."));
    second.recentExternalDictationContext = context;
    delivery->injectTextRespectingAssistantFocus(second);
    // Stops the clock after the paste but before the read-back, leaving a gap in which the user
    // can type.
    time.advance(250ms);
    desktop.field(kDeliveryEditor).text += QStringLiteral("!");
    // The cursor moves along with the typed character, so the delivered text no longer ends at the
    // cursor and cannot be taken as exact.
    desktop.field(kDeliveryEditor).cursor += 1;
    time.advance(2s);
    EXPECT_TRUE(log.contains(QStringLiteral("recentDecisionRecord=discarded reason=delivery_not_exact")));
    EXPECT_FALSE(host.buffer.eligibleTrailingBlock(context->scope, desktop.field(kDeliveryEditor).text));
}

// --- Generated text, panels and diagnostics -----------------------------------------------------------------------

TEST_F(TextDeliveryTest, GeneratedTextEndsByItsDisposition)
{
    struct Case {
        TextDeliveryDisposition disposition;
        bool allowPanel;
        bool copyOnPanel;
        // Empty means the end is still open: the pending paste will report its result itself.
        std::optional<TextDeliveryResult> result;
        bool panelShown;
        bool copied;
    };
    const Case cases[] = {
        {TextDeliveryDisposition::injectedIntoPloxenInput, true, true, TextDeliveryResult::insertedIntoPloxen, false, false},
        {TextDeliveryDisposition::injectedIntoExternalApp, true, true, TextDeliveryResult::pastedUnverified, false, false},
        {TextDeliveryDisposition::externalDeliveryPending, true, true, std::nullopt, false, false},
        {TextDeliveryDisposition::failed, true, false, TextDeliveryResult::blocked, true, false},
        {TextDeliveryDisposition::failed, true, true, TextDeliveryResult::copiedForManualPaste, true, true},
        {TextDeliveryDisposition::fallbackToPanel, false, false, TextDeliveryResult::copiedForManualPaste, false, true},
    };
    // The rows differ in what may happen to a text that went nowhere. "Failed" with a panel but no
    // copying ends as blocked; a fallback with the panel forbidden is copied even though
    // copyOnPanel is false, as it would otherwise be lost.
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.disposition).toStdString());
        host.overlayPending = true;
        host.completions.clear();
        host.panels.clear();
        desktop.clipboard.copyFromOtherApplication(kDeliveryUserCopy);
        // Counts the success callback, which must run for texts that were inserted and stay silent
        // for a pending or failed one.
        int successes = 0;
        EXPECT_EQ(delivery->completeGeneratedTextDelivery(c.disposition, QStringLiteral("Bonjour"), QStringLiteral("French"),
                                                          QStringLiteral("translate"), QStringLiteral("panel"), c.allowPanel,
                                                          c.copyOnPanel, [&] { ++successes; }),
                  c.result);
        // Panels are presented through the scheduler after the overlay is done, so they cannot be
        // seen until the clock has moved.
        time.advance(2s);
        EXPECT_EQ(host.panels.size(), c.panelShown ? 1 : 0);
        EXPECT_EQ(desktop.clipboard.text(), c.copied ? QStringLiteral("Bonjour") : kDeliveryUserCopy);
        const bool injected = c.result == TextDeliveryResult::insertedIntoPloxen || c.result == TextDeliveryResult::pastedUnverified;
        EXPECT_EQ(successes, injected ? 1 : 0);
        // Completing the overlay here would take the one completion away from the paste that is
        // still running.
        if (c.disposition == TextDeliveryDisposition::externalDeliveryPending)
            EXPECT_TRUE(host.completions.empty());
        else
            EXPECT_EQ(host.completions.size(), 1u);
    }
}

TEST_F(TextDeliveryTest, OverlayWaitsAndTraceLines)
{
    // The wait is the remaining time plus the hold, here 2.42 s, which comes out limited to 1.4 s.
    // Negative and tiny remainders give zero, 0.3 and 0.42 add up to 0.72, and with no release
    // running even the hold is dropped.
    EXPECT_DOUBLE_EQ(TextDelivery::overlayReleaseWait(2.0, 0.42), 1.4);
    EXPECT_DOUBLE_EQ(TextDelivery::overlayReleaseWait(-1.0, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(TextDelivery::overlayReleaseWait(0.005, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(TextDelivery::overlayReleaseWait(0.3, 0.42), 0.72);
    EXPECT_DOUBLE_EQ(TextDelivery::overlayReleaseWait(std::nullopt, 0.42), 0.0);
    // The fields are given as b, a and come out as a, b. The sorted order keeps trace lines
    // comparable regardless of how they were put together.
    EXPECT_EQ(TextDelivery::fnControlTraceLine(QStringLiteral("x"), {{QStringLiteral("b"), QStringLiteral("2")},
                                                                      {QStringLiteral("a"), QStringLiteral("1")}}),
              QStringLiteral("event=x a=1 b=2"));
    EXPECT_EQ(TextDelivery::fnControlTraceLine(QStringLiteral("x"), {}), QStringLiteral("event=x"));
}

TEST_F(TextDeliveryTest, OnlyATextCommandWithATransformReadiesTheManagedCloud)
{
    // Hides the fixture's member of the same name, so the count at the end covers the lines of
    // this test alone.
    test::LogCapture log;
    ComposedTextCommandIntent plain;
    delivery->prewarmManagedTextCommandCredentialsIfNeeded(plain);
    EXPECT_EQ(host.managedCloudPrewarms, 0);
    // Sets one wish at a time on a fresh intent, which proves that each is enough by itself to
    // warm up the credentials.
    for (auto set : std::initializer_list<std::function<void(ComposedTextCommandIntent&)>>{
             [](ComposedTextCommandIntent& i) { i.wantsTranslate = true; },
             [](ComposedTextCommandIntent& i) { i.wantsRephrase = true; },
             [](ComposedTextCommandIntent& i) { i.tonality = QStringLiteral("formal"); }}) {
        ComposedTextCommandIntent intent;
        set(intent);
        delivery->prewarmManagedTextCommandCredentialsIfNeeded(intent);
    }
    EXPECT_EQ(host.managedCloudPrewarms, 3);
    EXPECT_EQ(log.count({QStringLiteral("🌍 [Ploxen] TEXT COMMAND INTENT -> pre-warming managed cloud credentials")}), 3);
}

TEST_F(TextDeliveryTest, WithoutTheWorkspaceATranslatedSelectionShowsInThePanelAndLeavesTheClipboard)
{
    host.summaryWorkspace = false;
    desktop.clipboard.setText(QStringLiteral("the user's own copy"));
    delivery->presentTranslatedSelectionInSummaryWorkspaceAfterOverlayReset(QStringLiteral("Hallo Welt"), QStringLiteral("German"),
                                                                            QStringLiteral("translate"));
    time.advance(1s);
    // The host recorded the panel that does not copy. The other panel list stays empty, so the
    // clipboard check below is no accident of the fake.
    EXPECT_EQ(host.uncopiedPanels, QStringList{QStringLiteral("Hallo Welt|German")});
    EXPECT_TRUE(host.workspaceDocuments.isEmpty());
    EXPECT_TRUE(host.panels.isEmpty());
    EXPECT_EQ(desktop.clipboard.text(), QStringLiteral("the user's own copy"));
    EXPECT_TRUE(host.hints.isEmpty()) << host.hints.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(host.panelsPresented, 1);
}

// The workspace calls a transformed selection what it is: a translation by its language, a
// summary or a rewrite by its own name, never "Translation — Summary".
TEST(TextDeliveryTopics, TheWorkspaceTopicNamesWhatTheSelectionBecame)
{
    // Label and expected topic. Blanks around the label are trimmed, a blank label gives plain
    // "Translation" without a dash, and names that already describe the result stand alone.
    const std::pair<const char*, const char*> cases[] = {{"German", "Translation — German"}, {"  German ", "Translation — German"},
                                                         {"  ", "Translation"},             {"Translation", "Translation"},
                                                         {"Summary", "Summary"},            {"Rewrite", "Rewrite"}};
    for (const auto& [label, topic] : cases)
        EXPECT_EQ(TextDelivery::summaryWorkspaceTopic(QString::fromUtf8(label)), QString::fromUtf8(topic)) << label;
}

TEST_F(TextDeliveryTest, ATranslatedSelectionGoesToTheWorkspaceAfterTheOverlayRelease)
{
    // Makes the presentation wait: 0.3 s of release plus the hold of 0.42 s gives 0.72 s, which
    // the two advances below enclose at 0.70 and 0.75.
    host.releaseRemaining = 0.3;
    delivery->presentTranslatedSelectionInSummaryWorkspaceAfterOverlayReset(QStringLiteral("Hola"), QStringLiteral("  "),
                                                                            QStringLiteral("translate"));
    time.advance(700ms);
    EXPECT_TRUE(host.workspaceDocuments.isEmpty());  // 0.3 s plus the 0.42 s hold
    time.advance(50ms);
    EXPECT_EQ(host.workspaceDocuments, QStringList{QStringLiteral("Translation|Hola")});
    // On the road to the workspace the text is also copied, in contrast to the panel shown when
    // there is no workspace.
    EXPECT_EQ(desktop.clipboard.text(), QStringLiteral("Hola"));
    EXPECT_EQ(host.panelsPresented, 1);

    // A newer dictation began meanwhile: the late presentation is dropped.
    host.overlayPending = true;
    delivery->presentGeneratedTextPanelAfterOverlayReset(QStringLiteral("Salut"), QStringLiteral("French"), QStringLiteral("panel"));
    // Changed after the request but before its wait is over. The presentation belongs to the old
    // cycle and must not cover the dictation that has just begun.
    host.currentCycle = QUuid::createUuid();
    time.advance(2s);
    EXPECT_TRUE(host.panels.isEmpty());
}

}  // namespace
}  // namespace ploxen

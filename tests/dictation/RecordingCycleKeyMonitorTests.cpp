// The cycle's key monitors over the in-memory key source: what they install and remove, Escape
// from the application's own windows and from other applications reaching the cycle after the
// key's event, and the text-editing shortcuts reaching the responders.
#include "dictation/RecordingCycleFakes.h"

#include "records/AppNotifications.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::test;

namespace {

using KeyScope = KeyEventMonitor::Scope;

// The key code and modifier bits that the events in these tests are built from. The modifiers are
// separate bits, so they can be joined with |: Ctrl+Shift+Z passes 0x40000 | 0x20000, which is
// 0x60000.
constexpr qint64 kKeyMonitorEscape = 53;
constexpr quint64 kKeyMonitorShift = 0x20000;
constexpr quint64 kKeyMonitorControl = 0x40000;
constexpr quint64 kKeyMonitorCommand = 0x100000;

void startKeyMonitorRecording(RecordingCycleHarness& h)
{
    h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
}

}  // namespace

// Follows the monitors through setup, repeated setup, removal and the end of the cycle, and counts
// after each step what the key source still holds.
TEST(RecordingCycleKeyMonitors, InstallReplaceAndRemove)
{
    RecordingCycleHarness h;
    // Escape takes three places in the key source: a filter, a global monitor and an unclaimed
    // monitor. Removal has to give back all three.
    ASSERT_TRUE(h.c().setupEscKeyMonitor());
    EXPECT_EQ(h.keys.filterCount(), 1);
    EXPECT_EQ(h.keys.monitorCount(KeyScope::global), 1);
    EXPECT_EQ(h.keys.monitorCount(KeyScope::unclaimed), 1);
    // The editing keys add one filter, so the count goes from 1 to 2.
    ASSERT_TRUE(h.c().setupTextEditingKeyMonitor());
    EXPECT_EQ(h.keys.filterCount(), 2);
    // Set up again, each replaces its own monitors instead of adding more.
    ASSERT_TRUE(h.c().setupTextEditingKeyMonitor());
    ASSERT_TRUE(h.c().setupEscKeyMonitor());
    // The Escape setup ran last, so a count of 2 also shows that it replaced its own filter and
    // left the editing filter in place.
    EXPECT_EQ(h.keys.filterCount(), 2);
    EXPECT_EQ(h.keys.monitorCount(KeyScope::global), 1);
    // Keys of the application's own windows go through the filters, which are counted separately,
    // so no monitor sits in the application scope.
    EXPECT_EQ(h.keys.monitorCount(KeyScope::application), 0);

    h.c().removeKeyMonitors();
    EXPECT_EQ(h.keys.filterCount(), 0);
    EXPECT_EQ(h.keys.monitorCount(KeyScope::global), 0);
    EXPECT_EQ(h.keys.monitorCount(KeyScope::unclaimed), 0);

    // A cycle that goes takes its monitors with it: the key source may outlive it.
    ASSERT_TRUE(h.c().setupEscKeyMonitor());
    ASSERT_TRUE(h.c().setupTextEditingKeyMonitor());
    // removeKeyMonitors() is not called on this path, so the zero counts below have to come from
    // detaching and destroying the cycle.
    h.cycle->detachFromDelegate();
    h.cycle.reset();
    EXPECT_EQ(h.keys.filterCount(), 0);
    EXPECT_EQ(h.keys.monitorCount(KeyScope::global), 0);
    // reset() left h.cycle null. A cycle without services takes its place, so the harness holds an
    // object again while the rest of the test goes on using its key source.
    h.cycle = std::make_unique<RecordingCycle>(RecordingCycle::Services{}, RecordingCycle::Operations{});

    // Without a key source, or without responders for the editing keys, nothing is installed.
    RecordingCycle::Services none;
    RecordingCycle bare(none, {});
    EXPECT_FALSE(bare.setupEscKeyMonitor());
    EXPECT_FALSE(bare.setupTextEditingKeyMonitor());
    // Now there is a key source but still no responders, which separates the two reasons a setup
    // can be refused.
    none.keyMonitor = &h.keys;
    RecordingCycle noResponders(none, {});
    EXPECT_FALSE(noResponders.setupTextEditingKeyMonitor());
    // The key source was there to take a filter this time, so zero shows that the refused setup
    // left nothing half installed.
    EXPECT_EQ(h.keys.filterCount(), 0);
}

TEST(RecordingCycleKeyMonitors, EscapeFromEitherScopeReachesTheCycleAfterItsEvent)
{
    // cancels and consumed are separate answers. Escape in another application ends the recording,
    // yet the key is not consumed: report() returns false and the recording is gone after
    // settle().
    struct Row {
        const char* name;
        KeyScope scope;
        MonitoredKeyEvent event;
        bool cancels;
        bool consumed;
    };
    // Key code 0 and the event with no code at all both appear, because neither may be mistaken
    // for Escape. The key-up row shows that the release of Escape does not cancel either;
    // otherwise one press could act twice.
    const std::vector<Row> rows = {
        {"Escape in the application's window", KeyScope::application, InMemoryKeyEventMonitor::keyDown(kKeyMonitorEscape), true, true},
        {"Escape with Shift held", KeyScope::application, InMemoryKeyEventMonitor::keyDown(kKeyMonitorEscape, kKeyMonitorShift), true, true},
        {"Escape in another application", KeyScope::global, InMemoryKeyEventMonitor::keyDown(kKeyMonitorEscape), true, false},
        {"Escape going up", KeyScope::global, InMemoryKeyEventMonitor::keyUp(kKeyMonitorEscape), false, false},
        {"another key", KeyScope::application, InMemoryKeyEventMonitor::keyDown(0), false, false},
        {"a key without a code", KeyScope::global, MonitoredKeyEvent{MonitoredKeyEvent::Type::keyDown, 0, std::nullopt, 0}, false,
         false},
    };
    for (const Row& row : rows) {
        // Each row gets its own harness, since a row that cancels would leave the next one without
        // a recording to end.
        RecordingCycleHarness h;
        ASSERT_TRUE(h.c().setupEscKeyMonitor());
        // The editing filter is installed as well, so the rows also show that it does not take
        // Escape before the cycle sees it.
        ASSERT_TRUE(h.c().setupTextEditingKeyMonitor());
        startKeyMonitorRecording(h);
        ASSERT_TRUE(h.state.isRecording) << row.name;
        // Whether the key is consumed must be known before the event returns, so it is checked
        // here, ahead of settle(). The cancel itself comes later.
        EXPECT_EQ(h.keys.report(row.scope, row.event), row.consumed) << row.name;
        // Nothing is torn down inside the key's event.
        EXPECT_TRUE(h.state.isRecording) << row.name;
        // Runs the work that the key's event put off. Nothing else happens between the two checks
        // of isRecording, so the change between them belongs to this deferred turn.
        h.settle();
        EXPECT_EQ(!h.state.isRecording, row.cancels) << row.name;
        if (row.cancels) {
            EXPECT_EQ(h.outcome(), DictationCycleOutcome::cancelled(QStringLiteral("recording_cancelled"))) << row.name;
        }
    }
}

TEST(RecordingCycleKeyMonitors, AnEscapeThatEndsNothingStillReachesTheWindow)
{
    // Two results are checked for each state: whether the key is kept from the window, and whether
    // the meeting is told of it. No row expects both, but the row with the notch in the pill's
    // place expects neither.
    struct Row {
        const char* name;
        std::function<void(RecordingCycleHarness&)> setUp;
        bool consumed;
        bool meetingEscape;
    };
    const std::vector<Row> rows = {
        {"nothing active", [](RecordingCycleHarness& h) { h.state.overlayCompletionState = OverlayCompletionState::finished; }, false,
         true},
        {"no dictation yet since launch", [](RecordingCycleHarness&) {}, false, true},
        {"the pill's AI presentation hidden at idle with the notch in its place",
         [](RecordingCycleHarness& h) {
             h.state.overlayCompletionState = OverlayCompletionState::finished;
             h.presentation.aiPresentationHidden = true;
             // This flag makes the difference. Without it, as in the next row, the meeting gets
             // the Escape; with it, the meeting does not, unless notchShowsNoCommand is set too,
             // as in the row after that. In all three the window still receives the key.
             h.presentation.notchCompactVisible = true;
         },
         false, false},
        {"the pill hidden at idle with nothing in its place",
         [](RecordingCycleHarness& h) {
             h.state.overlayCompletionState = OverlayCompletionState::finished;
             h.presentation.aiPresentationHidden = true;
         },
         false, true},
        // A meeting's (or a timer's) compact at the notch is no AI command to end.
        {"the pill hidden at idle with the notch showing a meeting",
         [](RecordingCycleHarness& h) {
             h.state.overlayCompletionState = OverlayCompletionState::finished;
             h.presentation.aiPresentationHidden = true;
             h.presentation.notchCompactVisible = true;
             h.presentation.notchShowsNoCommand = true;
         },
         false, true},
        {"a cycle's completion pending",
         [](RecordingCycleHarness& h) { h.state.currentDictationCycleID = DictationCycleID(); }, true, false},
        {"a result showing",
         [](RecordingCycleHarness& h) {
             h.state.overlayCompletionState = OverlayCompletionState::finished;
             // The overlay state is the same as in the "nothing active" row, so this flag alone
             // turns an Escape that was passed on into a consumed one.
             h.presentation.transientResult = true;
         },
         true, false},
        {"the research panel open",
         [](RecordingCycleHarness& h) {
             h.state.overlayCompletionState = OverlayCompletionState::finished;
             h.presentation.researchPanelVisible = true;
         },
         true, false},
        {"a dictation processing", [](RecordingCycleHarness& h) { h.hotkeys.processing = true; }, true, false},
        // Its state stays until the next recording, with nothing left on screen; Escape still
        // tears it down, and is the meeting's as well: a meeting stops on its first Escape.
        {"an AI command's presentation ended",
         [](RecordingCycleHarness& h) {
             h.state.overlayCompletionState = OverlayCompletionState::finished;
             h.state.aiCommandPresentationState = AICommandPresentationState::completed;
         },
         false, true},
        {"an AI command failed",
         [](RecordingCycleHarness& h) {
             h.state.overlayCompletionState = OverlayCompletionState::finished;
             h.state.aiCommandPresentationState = AICommandPresentationState::failed;
         },
         false, true},
        {"an AI command presenting",
         [](RecordingCycleHarness& h) {
             h.state.overlayCompletionState = OverlayCompletionState::finished;
             // Of the three command states tried here, presenting is the one that consumes the
             // key. After completed and failed the key goes on to the window and the meeting.
             h.state.aiCommandPresentationState = AICommandPresentationState::presenting;
         },
         true, false},
    };
    for (const Row& row : rows) {
        RecordingCycleHarness h;
        ASSERT_TRUE(h.c().setupEscKeyMonitor());
        // The state is set after the monitors are installed, so the decision has to be made from
        // the state at the time of the press, not from the state at setup.
        row.setUp(h);
        QObject window;
        // Stays null when no notification comes. The callback below writes to it by reference, so
        // it is declared before the observer and outlives it.
        const QObject* meetingEscapeIn = nullptr;
        auto observer = h.h.notifications.addObserver(
            QString(AppNotifications::meetingEscapeAction), nullptr,
            [&](const Notification& escape) { meetingEscapeIn = AppNotifications::meetingEscapeWindow(escape.userInfo); });
        MonitoredKeyEvent escape = InMemoryKeyEventMonitor::keyDown(kKeyMonitorEscape);
        escape.window = &window;
        // Nothing in the window takes it.
        EXPECT_EQ(h.keys.pressInWindow(escape), row.consumed) << row.name;
        // The meeting's notification is looked for after the deferred turn, because the handling
        // does not finish inside the key's event.
        h.settle();
        EXPECT_EQ(meetingEscapeIn == &window, row.meetingEscape) << row.name;
        // Holds for every row, including those whose Escape was not consumed. In the completed
        // row, for example, the press returns false, the meeting is notified, and the leftover
        // command state is still cleared to idle.
        EXPECT_EQ(h.state.aiCommandPresentationState, AICommandPresentationState::idle) << row.name;
    }
}

// The meeting's Escape is one pressed in a window of ours that nothing there took: not one a
// control, a popup, a menu, a list or a sheet of ours had, nor one of another application.
// An Escape is the meeting's only where nothing of ours took it, and no card or panel came up over
// the window by itself: such a window (an alert that came due) has it, and the meeting behind it
// records on.
TEST(RecordingCycleKeyMonitors, AnEscapeIsTheMeetingsOnlyWhereNothingOfOursTookIt)
{
    struct Row {
        const char* name;
        // The event is passed by reference, so a row can change its flags or its window before
        // sending it. The return value is the key source's answer, true when the key was consumed.
        std::function<bool(RecordingCycleHarness&, MonitoredKeyEvent&)> press;
        bool meetingEscape;
        // An alert card that came up by itself shows.
        bool windowCameUp = false;
        // Left empty by the rows that need no extra state.
        std::function<void(RecordingCycleHarness&)> setUp = {};
    };
    const std::vector<Row> rows = {
        {"nothing in the window took it", [](RecordingCycleHarness& h, MonitoredKeyEvent& e) { return h.keys.pressInWindow(e); }, true},
        {"nothing in the window took it, and an alert card came up over it",
         [](RecordingCycleHarness& h, MonitoredKeyEvent& e) { return h.keys.pressInWindow(e); }, false, true},
        // What an ended command leaves has nothing on screen: the card's Escape comes first.
        {"an alert card came up after an AI command had ended",
         [](RecordingCycleHarness& h, MonitoredKeyEvent& e) { return h.keys.pressInWindow(e); }, false, true,
         [](RecordingCycleHarness& h) { h.state.aiCommandPresentationState = AICommandPresentationState::completed; }},
        {"a control of the window took it",
         [](RecordingCycleHarness& h, MonitoredKeyEvent& e) { return h.keys.pressInWindow(e, true); }, false},
        {"a popup, menu, list or sheet of ours had the keys",
         [](RecordingCycleHarness& h, MonitoredKeyEvent& e) {
             // The event still names the window and no control takes it, so this flag is the one
             // thing that keeps the Escape from the meeting.
             e.popupHasTheKeys = true;
             return h.keys.pressInWindow(e);
         },
         false},
        {"a window that answers Escape itself",
         [](RecordingCycleHarness& h, MonitoredKeyEvent& e) {
             e.windowKeepsEscape = true;
             return h.keys.pressInWindow(e);
         },
         false},
        {"another application's",
         [](RecordingCycleHarness& h, MonitoredKeyEvent& e) {
             // A key pressed in another application has no window of ours, so it is reported in
             // the global scope instead of being pressed in a window.
             e.window = nullptr;
             return h.keys.report(KeyScope::global, e);
         },
         false},
    };
    for (const Row& row : rows) {
        RecordingCycleHarness h;
        ASSERT_TRUE(h.c().setupEscKeyMonitor());
        // Puts the cycle in the state where an Escape would be the meeting's, so a row that
        // expects none owes it to its own condition.
        h.state.overlayCompletionState = OverlayCompletionState::finished;
        h.presentation.windowCameUp = row.windowCameUp;
        // Calling an empty std::function throws std::bad_function_call, so the rows without a
        // setup are skipped here.
        if (row.setUp)
            row.setUp(h);
        QObject window;
        int meetingEscapes = 0;
        auto observer = h.h.notifications.addObserver(QString(AppNotifications::meetingEscapeAction), nullptr, [&](const Notification& escape) {
            // A notification that names this window adds 1, and one that names another or none
            // adds 100. The total is 1 for exactly one correct notification; a duplicate gives 2
            // and a wrong window gives 100, and both fail the check below.
            meetingEscapes += AppNotifications::meetingEscapeWindow(escape.userInfo) == &window ? 1 : 100;
        });
        MonitoredKeyEvent escape = InMemoryKeyEventMonitor::keyDown(kKeyMonitorEscape);
        escape.window = &window;
        // False in every row: whoever the Escape belongs to, the key source does not hold it back.
        EXPECT_FALSE(row.press(h, escape)) << row.name << ": kept from the window";
        h.settle();
        EXPECT_EQ(meetingEscapes, row.meetingEscape ? 1 : 0) << row.name;
        // The hand-over is expected in the two rows where a card came up and in no other. A popup
        // or a control that had the key must not show up in the journal as a card.
        EXPECT_EQ(h.journal.contains(QStringLiteral("Escape.handedToTheWindowThatCameUp")), row.windowCameUp && !row.meetingEscape) << row.name;
        // Matters most for the row with a completed command. Without a card, an Escape clears that
        // leftover state; with one, the card must get the key and the command's teardown must not
        // run.
        if (row.windowCameUp)
            EXPECT_FALSE(h.journal.contains(QStringLiteral("Wake.update(cancelActiveAIResearch:esc)"))) << row.name << ": torn down instead";
    }

    // A window gone before the Escape is handled is no screen to act on.
    RecordingCycleHarness h;
    ASSERT_TRUE(h.c().setupEscKeyMonitor());
    h.state.overlayCompletionState = OverlayCompletionState::finished;
    bool meetingEscape = false;
    // Notes any notification, whatever window it carries, so one that names no window would fail
    // the test as well.
    auto observer = h.h.notifications.addObserver(QString(AppNotifications::meetingEscapeAction), nullptr,
                                                  [&](const Notification&) { meetingEscape = true; });
    auto window = std::make_unique<QObject>();
    MonitoredKeyEvent escape = InMemoryKeyEventMonitor::keyDown(kKeyMonitorEscape);
    escape.window = window.get();
    h.keys.pressInWindow(escape);
    // The order is the point: the press is taken first, the window is destroyed next, and settle()
    // handles the Escape last. A handler that kept just the plain address would be left with a
    // dangling pointer by then.
    window.reset();
    h.settle();
    EXPECT_FALSE(meetingEscape);
}

// While a popup, menu, list or sheet of ours has the keyboard, Escape is its alone: it goes to the
// popup and ends nothing behind it, whatever runs.
TEST(RecordingCycleKeyMonitors, AnEscapeAPopupOfOursHasEndsNothingBehindIt)
{
    struct Row {
        const char* name;
        std::function<void(RecordingCycleHarness&)> setUp;
        // Asked after settle(). The first two rows can read the state directly; the result and the
        // panel are judged by the journal, where the entry for their dismissal must be missing.
        std::function<bool(RecordingCycleHarness&)> stillThere;
    };
    const std::vector<Row> rows = {
        {"a recording", [](RecordingCycleHarness& h) { startKeyMonitorRecording(h); },
         [](RecordingCycleHarness& h) { return h.state.isRecording; }},
        {"an AI command presenting",
         [](RecordingCycleHarness& h) {
             h.state.overlayCompletionState = OverlayCompletionState::finished;
             h.state.aiCommandPresentationState = AICommandPresentationState::presenting;
         },
         [](RecordingCycleHarness& h) { return h.state.aiCommandPresentationState == AICommandPresentationState::presenting; }},
        {"a result showing",
         [](RecordingCycleHarness& h) {
             h.state.overlayCompletionState = OverlayCompletionState::finished;
             h.presentation.transientResult = true;
         },
         [](RecordingCycleHarness& h) { return !h.journal.contains(QStringLiteral("Wake.update(escDismissTransientResult)")); }},
        {"the research panel open",
         [](RecordingCycleHarness& h) {
             h.state.overlayCompletionState = OverlayCompletionState::finished;
             h.presentation.researchPanelVisible = true;
         },
         [](RecordingCycleHarness& h) { return !h.journal.contains(QStringLiteral("Research.close(true)")); }},
    };
    for (const Row& row : rows) {
        RecordingCycleHarness h;
        ASSERT_TRUE(h.c().setupEscKeyMonitor());
        row.setUp(h);
        // Cleared after the row's setup, so the journal holds just what the Escape caused and
        // entries from starting a recording cannot affect the answer.
        h.journal.clear();
        QObject window;
        MonitoredKeyEvent escape = InMemoryKeyEventMonitor::keyDown(kKeyMonitorEscape);
        escape.window = &window;
        // Each of these states would have the Escape end something if this flag were not set. The
        // transient result, for example, consumes it in the earlier test.
        escape.popupHasTheKeys = true;
        EXPECT_FALSE(h.keys.pressInWindow(escape)) << row.name << ": the popup gets its Escape";
        h.settle();
        EXPECT_TRUE(row.stillThere(h)) << row.name;
        // No outcome may exist, since one would mean that a dictation cycle had ended behind the
        // popup.
        EXPECT_FALSE(h.outcome()) << row.name;
    }
}

// A due alert answers Escape itself: pressed there, it closes the alert, even while an AI
// command's presentation still counts as active, and it ends nothing behind it.
TEST(RecordingCycleKeyMonitors, AnEscapeInAWindowThatKeepsItsEscapeIsThatWindowsAlone)
{
    RecordingCycleHarness h;
    ASSERT_TRUE(h.c().setupEscKeyMonitor());
    h.state.overlayCompletionState = OverlayCompletionState::finished;
    // A presenting command normally consumes Escape, so the false answer below can only come from
    // the flag on the event.
    h.state.aiCommandPresentationState = AICommandPresentationState::presenting;
    MonitoredKeyEvent inTheAlert = InMemoryKeyEventMonitor::keyDown(kKeyMonitorEscape);
    inTheAlert.windowKeepsEscape = true;
    EXPECT_FALSE(h.keys.report(KeyScope::application, inTheAlert)) << "the alert gets its Escape";
    h.settle();
    EXPECT_EQ(h.state.aiCommandPresentationState, AICommandPresentationState::presenting) << "nothing was torn down";

    // The same Escape in another of the application's windows is the application's.
    EXPECT_TRUE(h.keys.report(KeyScope::application, InMemoryKeyEventMonitor::keyDown(kKeyMonitorEscape)));
    h.settle();
    // The cycle and its state were the same for both presses and only the flag differed. This
    // second press shows that the cycle was still listening when it left the first one alone.
    EXPECT_EQ(h.state.aiCommandPresentationState, AICommandPresentationState::idle);
}

TEST(RecordingCycleKeyMonitors, AnEscapeIsDroppedOnceTheMonitorsOrTheDelegateAreGone)
{
    // The Escape is already accepted when each row's step runs, so removing the monitors is not
    // enough by itself: the deferred turn must also notice that it no longer applies.
    struct Row {
        const char* name;
        // Between the key's event and the main-thread turn that would handle it.
        std::function<void(RecordingCycleHarness&)> meanwhile;
    };
    const std::vector<Row> rows = {
        {"monitors removed", [](RecordingCycleHarness& h) { h.c().removeKeyMonitors(); }},
        {"delegate detached", [](RecordingCycleHarness& h) { h.c().detachFromDelegate(); }},
        {"cycle destroyed", [](RecordingCycleHarness& h) {
             h.cycle->detachFromDelegate();
             // The new cycle has no services. If the deferred turn still reached the old cycle, it
             // would be working on a destroyed object.
             h.cycle = std::make_unique<RecordingCycle>(RecordingCycle::Services{}, RecordingCycle::Operations{});
         }},
    };
    for (const Row& row : rows) {
        RecordingCycleHarness h;
        ASSERT_TRUE(h.c().setupEscKeyMonitor());
        startKeyMonitorRecording(h);
        // The answer is ignored here, because these rows are about the turn that the event leaves
        // pending.
        h.keys.report(KeyScope::global, InMemoryKeyEventMonitor::keyDown(kKeyMonitorEscape));
        // Drops what starting the recording wrote, so a sound found later can only come from the
        // Escape.
        h.journal.clear();
        row.meanwhile(h);
        h.settle();
        // The flag belongs to the harness state, not to the cycle, so it can still be read after
        // the cycle was destroyed.
        EXPECT_TRUE(h.state.isRecording) << row.name;
        EXPECT_FALSE(h.journal.contains(QStringLiteral("Sound.error"))) << row.name;
        EXPECT_FALSE(h.outcome()) << row.name;
    }

    // An Escape after the removal reaches nothing.
    RecordingCycleHarness h;
    ASSERT_TRUE(h.c().setupEscKeyMonitor());
    startKeyMonitorRecording(h);
    // Nothing is pending this time. The monitors go first and the keys follow, once in each scope,
    // and the recording must survive both.
    h.c().removeKeyMonitors();
    EXPECT_FALSE(h.keys.report(KeyScope::application, InMemoryKeyEventMonitor::keyDown(kKeyMonitorEscape)));
    h.keys.report(KeyScope::global, InMemoryKeyEventMonitor::keyDown(kKeyMonitorEscape));
    h.settle();
    EXPECT_TRUE(h.state.isRecording);
}

TEST(RecordingCycleKeyMonitors, EditingShortcutsReachTheResponders)
{
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a");
    struct Row {
        const char* name;
        MonitoredKeyEvent event;
        std::function<void(RecordingCycleHarness&)> setUp;
        bool consumed;
        // The actions offered to the responders, including those nobody took. Ctrl+C taken by
        // nobody still lists copy:, while an empty list means that the shortcut was not offered at
        // all.
        std::vector<QString> sent;
    };
    const auto handles = [](std::initializer_list<const char*> actions) {
        // The returned function runs long after the call to handles(), when the array behind the
        // initializer_list is gone, so the pointers are copied into a vector it owns. They point
        // to string literals, which last for the whole program.
        return [actions = std::vector<const char*>(actions)](RecordingCycleHarness& h) {
            for (const char* action : actions)
                h.responders.handledActions.insert(QString::fromUtf8(action));
        };
    };
    const auto down = [](qint64 key, quint64 flags) { return InMemoryKeyEventMonitor::keyDown(key, flags); };
    // Consumption follows the responder's answer: key 8 with Control is consumed if copy: is
    // handled and goes on to the window if it is not.
    const std::vector<Row> rows = {
        {"Ctrl+C taken", down(8, kKeyMonitorControl), handles({"copy:"}), true, {QStringLiteral("copy:")}},
        {"Ctrl+C taken by nobody", down(8, kKeyMonitorControl), handles({}), false, {QStringLiteral("copy:")}},
        {"Ctrl+Shift+Z", down(6, kKeyMonitorControl | kKeyMonitorShift), handles({"redo:"}), true, {QStringLiteral("redo:")}},
        {"Ctrl+A", down(0, kKeyMonitorControl), handles({"selectAll:"}), true, {QStringLiteral("selectAll:")}},
        {"Ctrl+V with text", down(9, kKeyMonitorControl),
         [&](RecordingCycleHarness& h) {
             h.responders.handledActions.insert(QStringLiteral("paste:"));
             h.clipboard.setText(QStringLiteral("words"));
         },
         true, {QStringLiteral("paste:")}},
        {"Ctrl+V with only an image", down(9, kKeyMonitorControl),
         [&](RecordingCycleHarness& h) {
             h.responders.handledActions.insert(QStringLiteral("paste:"));
             // The clipboard has no text, so paste: is not even offered, although a responder
             // would handle it. The key goes on to the window.
             h.clipboard.setData(QStringLiteral("image/png"), png);
         },
         false, {}},
        {"Ctrl+C in a text field", down(8, kKeyMonitorControl),
         [](RecordingCycleHarness& h) {
             h.responders.handledActions.insert(QStringLiteral("copy:"));
             // With a text field in focus the shortcut is left to the field. Sending copy: as well
             // would make one press act twice.
             h.responders.focusEditsText = true;
         },
         false, {}},
        {"Ctrl+C while inactive", down(8, kKeyMonitorControl),
         [](RecordingCycleHarness& h) {
             h.responders.handledActions.insert(QStringLiteral("copy:"));
             h.responders.applicationActive = false;
         },
         false, {}},
        {"Super+C", down(8, kKeyMonitorCommand), handles({"copy:"}), false, {}},
        {"Ctrl+C going up", InMemoryKeyEventMonitor::keyUp(8, kKeyMonitorControl), handles({"copy:"}), false, {}},
        {"Escape", down(kKeyMonitorEscape, 0), handles({"copy:"}), false, {}},
        {"Ctrl+C while a menu of ours has the keys",
         [&] {
             // The flag has to be set after keyDown() has built the event, so a lambda called on
             // the spot makes this row's event.
             MonitoredKeyEvent inMenu = down(8, kKeyMonitorControl);
             inMenu.popupHasTheKeys = true;
             return inMenu;
         }(),
         handles({"copy:"}), false, {}},
    };
    for (const Row& row : rows) {
        RecordingCycleHarness h;
        ASSERT_TRUE(h.c().setupTextEditingKeyMonitor());
        row.setUp(h);
        // There is no settle() here, unlike in the Escape tests: the action is sent within the
        // key's event, because the responder's answer decides whether the key is consumed.
        EXPECT_EQ(h.keys.report(KeyScope::application, row.event), row.consumed) << row.name;
        // Compares the whole list, so an action sent twice or an extra one fails too.
        EXPECT_EQ(h.responders.sent, row.sent) << row.name;
    }

    // Once removed, the keys go to nobody.
    RecordingCycleHarness h;
    h.responders.handledActions.insert(QStringLiteral("copy:"));
    ASSERT_TRUE(h.c().setupTextEditingKeyMonitor());
    // The responder for copy: stays in place, so the empty list below is due to the removal and
    // not to a lack of takers.
    h.c().removeKeyMonitors();
    EXPECT_FALSE(h.keys.report(KeyScope::application, InMemoryKeyEventMonitor::keyDown(8, kKeyMonitorControl)));
    EXPECT_TRUE(h.responders.sent.empty());
}

/*
 * Runs a TextInjector against a fake desktop and virtual time, checking where dictated text lands,
 * what outcome is reported and what the clipboard holds afterwards. A delivery brings its target
 * forward, writes the text to the clipboard, sends a paste keystroke, waits for the target to
 * fetch the text, reads the field back if the delivery is strict, and later restores the user's
 * clipboard. The tests arrange the desktop first, then ask for a delivery, then advance time to a
 * chosen point between those steps. Nothing scheduled happens until time is advanced, so a result
 * seen before that was reported during the call itself. Cases in one loop share the desktop, and
 * mostly the injector, so each iteration resets what the previous one left behind.
 */
#include "delivery/TextInjector.h"

#include "delivery/TextDeliveryCoordinator.h"

#include "support/TextInjectionFakes.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <functional>

namespace ploxen {
namespace {

using namespace std::chrono_literals;
using test::FakeInjectionDesktop;

// These process identifiers also serve as the keys for desktop.field(), so a test can reach an
// application's text with the same number it delivers to.
constexpr qint64 kEditor = 4100;
constexpr qint64 kBrowser = 4200;
// Differs from every dictated text below, so finding it on the clipboard shows that the user's
// contents are back and not merely that some text is there.
const QString kUserClipboard = QStringLiteral("the user's own copy");

// Gives each test two ordinary applications, a clipboard and a primary selection with known
// contents, and an idle injector.
class TextInjectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The returned descriptions are kept because the best-effort calls take an application,
        // while strict deliveries take an exact target built from the process identifier.
        editor = desktop.addApplication(QStringLiteral("org.gnome.TextEditor"), kEditor, QStringLiteral("Text Editor"));
        browser = desktop.addApplication(QStringLiteral("firefox-esr"), kBrowser, QStringLiteral("Firefox"));
        // Neither application is in front after this, so a test that does not call setFrontmost
        // goes through activation as well.
        desktop.setTuskelActive(true);
        // An application asked to come forward arrives 20 ms later. Tests pass std::nullopt
        // instead to model one that never arrives.
        desktop.setActivationDelay(20ms);
        desktop.clipboard.copyFromOtherApplication(kUserClipboard);
        // Holds other words than the clipboard, so a restore that mixed up the two selections
        // would show.
        desktop.primary.copyFromOtherApplication(QStringLiteral("the user's selection"));
        injector = std::make_unique<TextInjector>(desktop.adapters());
    }

    // Delivers and keeps every outcome reported.
    void deliver(const QString& text, qint64 target)
    {
        // The target is described at the moment of the call. A window title changed afterwards
        // therefore no longer matches it, and the delivery is refused as targetChanged.
        injector->deliver(text, desktop.targetOf(target), [this](const TextInjectionOutcome& o) { outcomes.push_back(o); });
    }
    // Best effort: there is no read-back, so a paste that went in is reported as pastedUnverified.
    // Passing std::nullopt means the caller names no application.
    void inject(const QString& text, const std::optional<RunningApplicationInfo>& target)
    {
        injector->inject(text, target, [this](const TextInjectionOutcome& o) { outcomes.push_back(o); });
    }
    // Reduces the outcomes to their results, in the order they were reported. Tests that care
    // about the refusal or the flag for the user's own copy compare whole outcomes instead.
    std::vector<TextDeliveryResult> results() const
    {
        std::vector<TextDeliveryResult> out;
        for (const auto& o : outcomes)
            out.push_back(o.result);
        return out;
    }
    std::vector<KeySynthesizer::Shortcut> keysSent() const { return desktop.keys.shortcuts(); }

    // Declared before the desktop, whose initializer takes the scheduler from it. Members are
    // destroyed in reverse order, so the injector goes before the desktop it works on, and the
    // desktop before the clock.
    test::VirtualTime time;
    FakeInjectionDesktop desktop{time.scheduler()};
    RunningApplicationInfo editor;
    RunningApplicationInfo browser;
    // Before the injector: one that goes with operations still running reports them as it goes.
    std::vector<TextInjectionOutcome> outcomes;
    // A pointer, so that tests can replace the injector to start without memory of earlier pastes,
    // or destroy it in the middle of a delivery.
    std::unique_ptr<TextInjector> injector;
    test::LogCapture log;
};

// --- Strict delivery ---------------------------------------------------------------------------------

TEST_F(TextInjectorTest, StrictDeliveryIsReadBackAndTheUsersClipboardComesBack)
{
    desktop.field(kEditor).text = QStringLiteral("Dear Sam, ");
    // "Dear Sam, " has 10 characters, so the cursor stands at the end of the text and the paste is
    // appended.
    desktop.field(kEditor).cursor = 10;
    deliver(QStringLiteral("see you at noon."), kEditor);
    // Long enough for the 20 ms activation, the paste and the read-back, but well before the
    // restore step.
    time.advance(300ms);
    EXPECT_EQ(results(), std::vector{TextDeliveryResult::pastedVerified});
    EXPECT_EQ(desktop.field(kEditor).text, QStringLiteral("Dear Sam, see you at noon."));
    EXPECT_EQ(desktop.clipboard.text(), QStringLiteral("see you at noon."));  // until the restore step
    // Brings the clock to 1000 ms, past the restore step.
    time.advance(700ms);
    EXPECT_EQ(desktop.clipboard.text(), kUserClipboard);
    EXPECT_TRUE(log.contains(QStringLiteral("Clipboard restored")));
    EXPECT_FALSE(injector->isBusy());
}

// The field is read in the lane, once the target is in front: a selection the paste replaces and
// a preview pasted as given get no space.
TEST_F(TextInjectorTest, AStrictDeliveryIsSetOffFromTheTextBeforeTheCursorOnlyWhenAsked)
{
    const QString before = QStringLiteral("I'm running late.");
    struct Case {
        const char* name;
        StrictDeliverySpacing spacing;
        // With the browser in front, the editor's text has to be read after the activation.
        // Spacing decided any earlier would rest on the wrong field.
        qint64 frontmost;
        int selected;
        QString field;
    };
    const Case cases[] = {
        {"asked, the field in front", StrictDeliverySpacing::setOffFromTextBeforeCursor, kEditor, 0,
         QStringLiteral("I'm running late. See you soon.")},
        {"asked, the field brought to the front", StrictDeliverySpacing::setOffFromTextBeforeCursor, kBrowser, 0,
         QStringLiteral("I'm running late. See you soon.")},
        {"asked, over a selection", StrictDeliverySpacing::setOffFromTextBeforeCursor, kEditor, 5,
         QStringLiteral("I'm running See you soon.")},
        {"a preview, as given", StrictDeliverySpacing::asGiven, kEditor, 0, QStringLiteral("I'm running late.See you soon.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        desktop.field(kEditor) = {};
        desktop.field(kEditor).text = before;
        // The sentence has 17 characters. With 5 selected the cursor stands at 12, just after
        // "running ", and the selection covers "late.". The text before the cursor already ends in
        // a space, so the expected result has no second one.
        desktop.field(kEditor).cursor = int(before.size()) - c.selected;
        desktop.field(kEditor).selectionLength = c.selected;
        desktop.setFrontmost(c.frontmost);
        injector->deliver(QStringLiteral("See you soon."), desktop.targetOf(kEditor),
                          [this](const TextInjectionOutcome& o) { outcomes.push_back(o); }, c.spacing);
        // Two seconds also cover the restore step, so the next case finds the lane free.
        time.advance(2s);
        EXPECT_EQ(results(), std::vector{TextDeliveryResult::pastedVerified});
        EXPECT_EQ(desktop.field(kEditor).text, c.field);
    }
}

// Erase keys the target has not taken yet leave the end of what they take away before the
// cursor: a dictation right after them is pasted as given, one later is set off as always.
TEST_F(TextInjectorTest, AStrictDeliveryRightAfterEraseKeysIsNotSetOffFromWhatTheyTakeAway)
{
    const QString before = QStringLiteral("We met at the station. Wrong words.");
    struct Case {
        const char* name;
        int erased;
        std::chrono::milliseconds pause;
    };
    // The text is 35 characters long. Erasing 12 leaves 23, "We met at the station. ", which
    // already ends in a space. Erasing 13 leaves 22, ending in the full stop, so the paste has to
    // bring the space itself. Both rows must end in the same sentence.
    const Case cases[] = {
        {"the words erased back to their space, pasted at once", 12, 0ms},
        {"the space erased too, pasted once the keys were taken", 13, 3000ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        desktop.field(kEditor) = {};
        desktop.field(kEditor).text = before;
        desktop.field(kEditor).cursor = int(before.size());
        // The keys and the paste are taken in the order they were sent.
        desktop.field(kEditor).editKeyDelay = 50ms;
        // Longer than the delay of the erase keys, so at the moment the delivery reads the field
        // in the first case, the words about to vanish can still stand before the cursor. A space
        // added because of "words." would leave two after "station.".
        desktop.field(kEditor).pasteDelay = 100ms;
        desktop.setFrontmost(kEditor);
        std::vector<TextInputCommandResult> erased;
        // The return value says only that the request was accepted. Whether the keys went out
        // arrives through the callback, which is checked after time has moved.
        ASSERT_TRUE(injector->deleteLastCharacters(c.erased, editor, [&](TextInputCommandResult r) { erased.push_back(r); }));
        time.advance(c.pause);
        injector->deliver(QStringLiteral("See you on Monday."), desktop.targetOf(kEditor),
                          [this](const TextInjectionOutcome& o) { outcomes.push_back(o); },
                          StrictDeliverySpacing::setOffFromTextBeforeCursor);
        time.advance(4s);
        EXPECT_EQ(erased, std::vector{TextInputCommandResult::sent});
        EXPECT_EQ(results(), std::vector{TextDeliveryResult::pastedVerified});
        EXPECT_EQ(desktop.field(kEditor).text, QStringLiteral("We met at the station. See you on Monday."));
    }
}

TEST_F(TextInjectorTest, AnUnverifiedPasteStillGivesTheUserTheirClipboardBack)
{
    // The editor fetches the text at once but shows it only after the read-back window has closed.
    desktop.field(kEditor).insertDelay = 400ms;
    deliver(QStringLiteral("late text"), kEditor);
    // By now the late insertion at 400 ms and the restore have both happened, so the verdict given
    // earlier can be compared with what really landed.
    time.advance(2s);
    // The verdict stays as it was when the window closed. Text that shows up later does not turn
    // it into pastedVerified.
    EXPECT_EQ(results(), std::vector{TextDeliveryResult::pastedUnverified});
    EXPECT_EQ(desktop.field(kEditor).text, QStringLiteral("late text"));
    EXPECT_EQ(desktop.clipboard.text(), kUserClipboard);
    EXPECT_FALSE(log.contains(QStringLiteral("kept for manual paste")));
}

TEST_F(TextInjectorTest, TheUsersClipboardComesBackOnlyOnceTheTargetFetchedTheText)
{
    // On a busy machine the target asks for the clipboard well after the usual restore time:
    // were the user's copy back by then, that is what it would paste.
    for (const bool strict : {false, true}) {
        desktop.field(kEditor) = {};
        // The fetch comes 600 ms after the 900 ms at which the clipboard is normally given back.
        desktop.field(kEditor).pasteDelay = 1500ms;
        if (strict)
            deliver(QStringLiteral("dictated words"), kEditor);
        else
            inject(QStringLiteral("dictated words"), editor);
        // Past the usual restore time but before the fetch at 1500 ms, which is the span where an
        // early restore would make the editor paste the user's copy.
        time.advance(1400ms);
        EXPECT_EQ(desktop.clipboard.text(), QStringLiteral("dictated words")) << strict;
        // At 2400 ms the fetch is done, and the postponed restore has to have followed it.
        time.advance(1s);
        EXPECT_EQ(desktop.field(kEditor).text, QStringLiteral("dictated words")) << strict;
        EXPECT_EQ(desktop.clipboard.text(), kUserClipboard) << strict;
        // A restore that waited without end would keep the lane busy and block the next
        // iteration's delivery.
        EXPECT_FALSE(injector->isBusy()) << strict;
    }
}

// A keystroke that reaches a control that does not paste (the user tabbed on to a button): the
// target never asks for the text, so nothing was pasted, nothing is there to undo, and the user's
// clipboard comes back.
TEST_F(TextInjectorTest, APasteThatNothingTookIsNoPasteAndIsNeverUndone)
{
    desktop.setFrontmost(kEditor);
    desktop.field(kEditor).takesNoPaste = true;
    deliver(QStringLiteral("lost words"), kEditor);
    // The injector gives a silent target about three seconds to fetch the text, so the verdict is
    // in by now.
    time.advance(4s);
    ASSERT_EQ(outcomes.size(), 1u);
    // Compares result, flag and refusal together. The extra parentheses keep the commas inside the
    // braces from being taken as separators between the macro's arguments.
    EXPECT_EQ(outcomes[0], (TextInjectionOutcome{TextDeliveryResult::failedRecoverably, false, TextInjectionRefusal::neverFetched}));
    EXPECT_TRUE(log.contains(QStringLiteral("The target never fetched the pasted text")));
    EXPECT_EQ(desktop.clipboard.text(), kUserClipboard);
    // A paste nobody fetched must not be counted. An undo sent for it would take back something
    // the user did.
    EXPECT_EQ(injector->undoablePasteCount(), 0);
    // The paste keystroke itself was recorded although nothing took it. Clearing the list makes
    // the emptiness check below speak about the undo alone.
    desktop.keys.clear();
    injector->undoLastInjection([](TextInputCommandResult) {});
    time.advance(1s);
    EXPECT_TRUE(keysSent().empty());
    EXPECT_FALSE(injector->isBusy());
}

TEST_F(TextInjectorTest, TheRestoreWaitsForTheReadBackEvenWhenConfiguredShorter)
{
    // Replaces the idle injector from SetUp with one that has shorter times, on the same fake
    // desktop.
    injector = std::make_unique<TextInjector>(desktop.adapters(), TextInjector::Timing{180ms, 6ms, 20ms});
    desktop.field(kEditor).pasteDelay = 100ms;  // reads the clipboard after the configured restore time
    deliver(QStringLiteral("slow reader"), kEditor);
    time.advance(1s);
    // Were the configured restore time obeyed literally, the user's copy would be back before the
    // fetch at 100 ms, and the editor would paste that.
    EXPECT_EQ(results(), std::vector{TextDeliveryResult::pastedVerified});
    EXPECT_EQ(desktop.field(kEditor).text, QStringLiteral("slow reader"));
    EXPECT_EQ(desktop.clipboard.text(), kUserClipboard);
}

TEST_F(TextInjectorTest, AStrictTargetThatDoesNotComeForwardGetsNothingAndTheClipboardIsUntouched)
{
    desktop.setFrontmost(kBrowser);
    // No activation ever completes, so the delivery can end only through its time limit.
    desktop.setActivationDelay(std::nullopt);
    // The change count also reveals a write that was undone again. Comparing the text would miss
    // it, because the user's words would be back either way.
    const quint64 countBefore = desktop.clipboard.changeCount();
    deliver(QStringLiteral("hello"), kEditor);
    // One millisecond short of the 180 ms the target is given to come forward, so no outcome may
    // exist yet. The next 10 ms cross the limit.
    time.advance(179ms);
    EXPECT_TRUE(outcomes.empty());
    time.advance(10ms);
    EXPECT_EQ(results(), std::vector{TextDeliveryResult::blocked});
    EXPECT_TRUE(keysSent().empty());
    EXPECT_EQ(desktop.field(kBrowser).text, QString());
    EXPECT_EQ(desktop.clipboard.changeCount(), countBefore);
}

TEST_F(TextInjectorTest, AStrictTargetWhoseProcessIdNowBelongsToAnotherApplicationIsRefusedAtOnce)
{
    // Taken while the editor still owns the process identifier. Taken after the swap, it would
    // describe the other application and match it.
    const ExactTextReplacementTarget target = desktop.targetOf(kEditor);
    desktop.quit(kEditor);
    desktop.addApplication(QStringLiteral("org.kde.konsole"), kEditor);
    const quint64 countBefore = desktop.clipboard.changeCount();
    injector->deliver(QStringLiteral("hello"), target, [this](const TextInjectionOutcome& o) { outcomes.push_back(o); });
    EXPECT_EQ(results(), std::vector{TextDeliveryResult::blocked});  // before the call returned
    EXPECT_EQ(desktop.clipboard.changeCount(), countBefore);
    // The application that now has the identifier must not be pulled to the front either.
    EXPECT_TRUE(desktop.activations().empty());
}

TEST_F(TextInjectorTest, TextAlreadyBeforeTheCursorCountsOnlyWhenTheCursorMovedOn)
{
    // "ok" is pasted after an existing "ok", so the text before the cursor reads the same whether
    // or not the paste arrived. What tells the two apart is the cursor moving from 2 to 4, and
    // without that evidence the verdict has to stay pastedUnverified.
    struct Case {
        const char* name;
        bool reportsCaret;
        Duration insertDelay;
        bool dropsPaste;
        TextDeliveryResult expected;
    };
    // In the last two the text before the cursor is the old one: the cursor has not moved.
    const Case cases[] = {
        {"the cursor moved on by the text", true, Duration::zero(), false, TextDeliveryResult::pastedVerified},
        {"the field reports no cursor", false, Duration::zero(), false, TextDeliveryResult::pastedUnverified},
        {"the paste arrives after the read-back", true, 10s, false, TextDeliveryResult::pastedUnverified},
        {"the field took the clipboard but inserted nothing", true, Duration::zero(), true, TextDeliveryResult::pastedUnverified},
    };
    for (const Case& c : cases) {
        outcomes.clear();
        desktop.field(kEditor) = {};
        desktop.field(kEditor).text = QStringLiteral("ok");
        desktop.field(kEditor).cursor = 2;
        desktop.field(kEditor).reportsCaret = c.reportsCaret;
        desktop.field(kEditor).insertDelay = c.insertDelay;
        desktop.field(kEditor).dropsPaste = c.dropsPaste;
        deliver(QStringLiteral("ok"), kEditor);
        // The wait includes the case's own insertion delay, 11 s in the slowest row, so a late
        // insertion lands within its own iteration and not in the field of the next one.
        time.advance(c.insertDelay + 1s);
        EXPECT_EQ(results(), std::vector{c.expected}) << c.name;
        if (c.insertDelay == Duration::zero() && !c.dropsPaste)
            EXPECT_EQ(desktop.field(kEditor).text, QStringLiteral("okok")) << c.name;
    }
}

TEST_F(TextInjectorTest, TheTargetIsReadOnlyOnceItHasFetchedTheText)
{
    // An application waiting for this process to hand it the clipboard answers nothing else: it
    // is left alone until it has the text.
    desktop.field(kEditor).pasteDelay = 40ms;
    desktop.setFrontmost(kEditor);
    // The baseline against which the reads recorded below are compared.
    const quint64 fetchesBefore = desktop.clipboard.outsideReadCount();
    deliver(QStringLiteral("fetched"), kEditor);
    time.advance(1s);
    EXPECT_EQ(results(), std::vector{TextDeliveryResult::pastedVerified});
    // Each entry is the number of clipboard fetches counted at the moment a field was read. An
    // entry equal to the baseline therefore marks a read made before the target had the text.
    const std::vector<quint64>& reads = desktop.clipboardFetchesAtFieldReads();
    // The pre-paste read, then read-backs only after the fetch.
    ASSERT_GE(reads.size(), 2u);
    EXPECT_EQ(reads.front(), fetchesBefore);
    // Starts at 1 because entry 0 is the read before the paste, which rightly sees the baseline.
    for (std::size_t i = 1; i < reads.size(); ++i)
        EXPECT_GT(reads[i], fetchesBefore) << i;
}

TEST_F(TextInjectorTest, TheReadBackWindowRunsFromTheTargetsFetchAndCountsNoneOfOurReadsWait)
{
    // On a busy machine the target asks for the clipboard late, and answers each read slowly.
    struct Case {
        // The three delays are set separately for fetching the clipboard, showing the text and
        // answering a read, so each row can stretch one step and leave the others quick.
        const char* name;
        Duration fetchDelay;
        Duration insertDelay;
        Duration readDelay;
        // No verdict yet then; the verdict by `decidedBy`.
        Duration undecidedAt;
        Duration decidedBy;
        TextDeliveryResult expected;
    };
    // A fetch at 1 s can still be verified by 1.2 s, so the window starts with the fetch and not
    // with the keystroke. With reads of 100 ms each, text shown at 150 ms still counts because the
    // waiting is not charged to the window. A fetched text that never shows is given up between
    // 150 and 250 ms, and a missing fetch between 2.9 and 3.1 s.
    const Case cases[] = {
        {"fetched late, shown at once", 1s, 0ms, 0ms, 900ms, 1200ms, TextDeliveryResult::pastedVerified},
        {"shown before the third slow read", 0ms, 150ms, 100ms, 200ms, 400ms, TextDeliveryResult::pastedVerified},
        {"fetched at once, never shown", 0ms, 30s, 0ms, 150ms, 250ms, TextDeliveryResult::pastedUnverified},
        {"never fetched", 30s, 0ms, 0ms, 2900ms, 3100ms, TextDeliveryResult::failedRecoverably},
    };
    for (const Case& c : cases) {
        outcomes.clear();
        desktop.field(kEditor) = {};
        desktop.field(kEditor).pasteDelay = c.fetchDelay;
        desktop.field(kEditor).insertDelay = c.insertDelay;
        desktop.field(kEditor).readDelay = c.readDelay;
        deliver(QStringLiteral("busy words"), kEditor);
        time.advance(c.undecidedAt);
        EXPECT_TRUE(outcomes.empty()) << c.name;
        // Advances by the difference, since the clock already stands at undecidedAt. In the first
        // row that is 300 ms more, up to 1200 ms.
        time.advance(c.decidedBy - c.undecidedAt);
        EXPECT_EQ(results(), std::vector{c.expected}) << c.name;
        // Every late step has run before the next case.
        time.advance(40s);
        desktop.field(kEditor).readDelay = Duration::zero();
    }
}

// --- The user's clipboard -----------------------------------------------------------------------------

TEST_F(TextInjectorTest, ACopyMadeBeforeTheKeystrokeBlocksTheDeliveryAndIsKept)
{
    // With the editor already in front no activation delay comes in between, so 2 ms later the
    // text is on the clipboard and the keystroke has not been sent. Coming from behind, the copy
    // would fall before the write instead.
    desktop.setFrontmost(kEditor);
    deliver(QStringLiteral("dictated"), kEditor);
    time.advance(2ms);
    desktop.clipboard.copyFromOtherApplication(QStringLiteral("fresh copy"));
    time.advance(2s);
    ASSERT_EQ(outcomes.size(), 1u);
    // The flag is true because the user's own copy took the clipboard over. No refusal is given,
    // since the target itself was fine.
    EXPECT_EQ(outcomes[0], (TextInjectionOutcome{TextDeliveryResult::blocked, true}));
    EXPECT_TRUE(keysSent().empty());
    EXPECT_EQ(desktop.field(kEditor).text, QString());
    EXPECT_EQ(desktop.clipboard.text(), QStringLiteral("fresh copy"));
    EXPECT_TRUE(log.contains(QStringLiteral("Clipboard changed before paste")));
}

TEST_F(TextInjectorTest, ADeliveryGivenUpAfterItsWriteNeverPutsTheOldClipboardOverANewerCopy)
{
    struct Case {
        const char* name;
        // Selects the entry point: strict rows call deliver, the last row calls inject.
        bool strict;
        // What changes, together with the user's copy, between the clipboard write and the paste.
        std::function<void()> change;
        // The target's problem is still reported as the reason, although the user's copy alone
        // would have blocked the paste too.
        TextInjectionRefusal refusal;
    };
    const Case cases[] = {
        {"the focus moved to a password field", true, [this] { desktop.field(kEditor).password = true; },
         TextInjectionRefusal::passwordField},
        {"the strict target's window changed", true, [this] { desktop.field(kEditor).windowTitle = QStringLiteral("Other"); },
         TextInjectionRefusal::targetChanged},
        {"the target left the front", false, [this] { desktop.setFrontmost(kBrowser); }, TextInjectionRefusal::targetNotInFront},
    };
    for (const Case& c : cases) {
        outcomes.clear();
        desktop.field(kEditor) = {};
        desktop.setFrontmost(kEditor);
        // The previous case ended with "fresh copy" on the clipboard, so the user's contents are
        // put back before the next delivery saves them.
        desktop.clipboard.copyFromOtherApplication(kUserClipboard);
        if (c.strict)
            deliver(QStringLiteral("dictated"), kEditor);
        else
            inject(QStringLiteral("dictated"), editor);
        time.advance(2ms);
        // Confirms that the clipboard write has already happened. If it had not, the change below
        // would hit an earlier step and the case would pass without testing the restore.
        ASSERT_EQ(desktop.clipboard.text(), QStringLiteral("dictated")) << c.name;
        c.change();
        // Copied after the target changed but before time moves on, so the delivery finds both
        // changes at its next step and must give up without restoring.
        desktop.clipboard.copyFromOtherApplication(QStringLiteral("fresh copy"));
        time.advance(2s);
        ASSERT_EQ(outcomes.size(), 1u) << c.name;
        EXPECT_EQ(outcomes[0], (TextInjectionOutcome{TextDeliveryResult::blocked, true, c.refusal})) << c.name;
        EXPECT_TRUE(keysSent().empty()) << c.name;
        EXPECT_EQ(desktop.clipboard.text(), QStringLiteral("fresh copy")) << c.name;
    }
}

TEST_F(TextInjectorTest, AClipboardHolderThatNeverAnswersCostsOneReadLimitAndTheTextStillLands)
{
    desktop.clipboard.copyFromOtherApplication(QStringLiteral("held by a frozen application"));
    desktop.clipboard.setOwnerFrozen(true);
    desktop.setFrontmost(kEditor);
    deliver(QStringLiteral("still delivered"), kEditor);
    // One millisecond before the limit the delivery is still waiting for the earlier contents, so
    // nothing may be reported.
    time.advance(Clipboard::readLimit - 1ms);
    EXPECT_TRUE(outcomes.empty());
    // One limit, not one per reading: the holder is not asked again when nothing changed since.
    time.advance(1ms + 20ms);
    EXPECT_EQ(results(), std::vector{TextDeliveryResult::pastedVerified});
    EXPECT_EQ(desktop.field(kEditor).text, QStringLiteral("still delivered"));
    EXPECT_TRUE(log.contains(QStringLiteral("could not be read; pasting without them")));
    // Nothing to put back: the dictated text stays, and the lane is free for the next delivery.
    time.advance(2s);
    // With no saved contents a restore could only empty the clipboard or put something wrong
    // there. The step is therefore skipped, and it still has to release the lane.
    EXPECT_TRUE(log.contains(QStringLiteral("Clipboard restore skipped (its earlier contents could not be read)")));
    EXPECT_FALSE(injector->isBusy());
}

TEST_F(TextInjectorTest, AClipboardManagerTakingTheClipboardOverIsNoCopyOfTheUser)
{
    // Every write is re-offered at once by the manager: the count moves, the contents do not.
    desktop.clipboard.setOnWrite([this] { desktop.clipboard.reoffer(); });
    desktop.setFrontmost(kEditor);
    deliver(QStringLiteral("managed"), kEditor);
    time.advance(2s);
    // A delivery that looked at the change count alone would take the re-offer for a copy by the
    // user and block itself, so the contents have to be compared too.
    EXPECT_EQ(results(), std::vector{TextDeliveryResult::pastedVerified});
    EXPECT_EQ(desktop.field(kEditor).text, QStringLiteral("managed"));
    EXPECT_EQ(desktop.clipboard.text(), kUserClipboard);
}

TEST_F(TextInjectorTest, ACopyMadeAfterThePasteIsNeverOverwrittenByTheRestore)
{
    desktop.setFrontmost(kEditor);
    inject(QStringLiteral("pasted"), editor);
    // The paste is done and the restore is still due at 900 ms, so the copy below falls between
    // the two.
    time.advance(300ms);
    desktop.clipboard.copyFromOtherApplication(QStringLiteral("copied later"));
    time.advance(2s);
    // A best-effort delivery reads nothing back, so this is its normal result for a paste that
    // went in.
    EXPECT_EQ(results(), std::vector{TextDeliveryResult::pastedUnverified});
    EXPECT_EQ(desktop.clipboard.text(), QStringLiteral("copied later"));
    EXPECT_TRUE(log.contains(QStringLiteral("Clipboard restore skipped")));
}

TEST_F(TextInjectorTest, TheSameWordsCopiedForTheUserAfterThePasteAreNeverOverwrittenByItsRestore)
{
    // A later dictation of the same words is only copied (for a terminal, say) while the paste's
    // restore step is still due; a clipboard manager serves every copy, as on a desktop.
    desktop.clipboard.setOnWrite([this] { desktop.clipboard.reoffer(); });
    // Writes to the same clipboard as the injector but outside its queue, which is how a second
    // owner of identical text comes about.
    SystemManualTextPasteboardCopier copier(desktop.clipboard);
    for (const bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "quitting" : "the restore step");
        desktop.clipboard.copyFromOtherApplication(kUserClipboard);
        desktop.setFrontmost(kEditor);
        inject(QStringLiteral("same words"), editor);
        time.advance(300ms);
        ASSERT_EQ(desktop.field(kEditor).text, QStringLiteral("same words"));
        // Comparing contents cannot tell this copy from the injector's own write, as both say
        // "same words". The restore has to recognize that another write took place, even with a
        // clipboard manager re-offering each one.
        ASSERT_TRUE(copier.copy(QStringLiteral("same words")));
        // The clipboard can be given back by the scheduled step or by the call made on quitting.
        // Both have to leave the copy alone.
        if (quitting)
            injector->giveClipboardBackBeforeExit();
        time.advance(2s);
        EXPECT_EQ(desktop.clipboard.text(), QStringLiteral("same words"));
        EXPECT_FALSE(injector->isBusy());
        desktop.field(kEditor) = {};
    }
}

TEST_F(TextInjectorTest, QuittingDuringAPasteGivesTheClipboardBackAtOnceButNeverOverANewerCopy)
{
    struct Case {
        const char* name;
        std::optional<QString> copiedMeanwhile;
        QString expected;
    };
    const Case cases[] = {
        {"still holding the dictated text", std::nullopt, kUserClipboard},
        {"the user copied after the paste", QStringLiteral("copied later"), QStringLiteral("copied later")},
    };
    for (const Case& c : cases) {
        // One injector serves both rows, so it has to accept and finish a new delivery after an
        // earlier call to giveClipboardBackBeforeExit.
        outcomes.clear();
        desktop.clipboard.copyFromOtherApplication(kUserClipboard);
        desktop.setFrontmost(kEditor);
        deliver(QStringLiteral("dictated"), kEditor);
        // Waits behind the first delivery, whose restore step has not run yet when the application
        // quits.
        deliver(QStringLiteral("never started"), kEditor);
        time.advance(300ms);  // pasted and read back; the restore step is due at 900 ms
        ASSERT_EQ(results(), std::vector{TextDeliveryResult::pastedVerified}) << c.name;
        if (c.copiedMeanwhile)
            desktop.clipboard.copyFromOtherApplication(*c.copiedMeanwhile);
        // Takes effect within the call: the clipboard is compared right afterwards, with no time
        // advanced in between.
        injector->giveClipboardBackBeforeExit();
        EXPECT_EQ(desktop.clipboard.text(), c.expected) << c.name;
        // Passes the 900 ms at which the ordinary restore was due. That step must not touch the
        // clipboard a second time.
        time.advance(3s);
        EXPECT_EQ(desktop.clipboard.text(), c.expected) << c.name;
        EXPECT_EQ(results().size(), 1u) << c.name;  // what waited in line is not started
        EXPECT_FALSE(injector->isBusy()) << c.name;
        desktop.field(kEditor) = {};
    }
}

TEST_F(TextInjectorTest, AnInjectorThatGoesFirstReportsEveryDeliveryItStillOwesOnce)
{
    // After the event loop has ended no scheduled step runs again: whoever waits for a delivery
    // hears how far it got as the injector goes, instead of waiting for good.
    struct Case {
        const char* name;
        // Leaves the injector at a chosen point of its work. The loop below then destroys it.
        std::function<void()> ask;
        // One entry for each delivery asked for, in the order of asking, including those that
        // never got their turn.
        std::vector<TextDeliveryResult> expected;
    };
    const Case cases[] = {
        {"its target never comes forward, and another waits in line",
         [this] {
             desktop.setFrontmost(kBrowser);
             desktop.setActivationDelay(std::nullopt);
             deliver(QStringLiteral("hello"), kEditor);
             inject(QStringLiteral("and more"), editor);
             // Stays below the 180 ms activation limit, so the first delivery is still waiting for
             // the editor and the second waits in line.
             time.advance(50ms);
         },
         {TextDeliveryResult::blocked, TextDeliveryResult::blocked}},
        {"pasted, and still being read back",
         [this] {
             desktop.field(kEditor).insertDelay = 400ms;
             deliver(QStringLiteral("late text"), kEditor);
             time.advance(100ms);
             // A failed ASSERT here leaves this lambda and not the whole test, so the loop would
             // still go on to destroy the injector and compare the results.
             ASSERT_EQ(keysSent().size(), 1u);
         },
         {TextDeliveryResult::pastedUnverified}},
        {"left in line as the application quit",
         [this] {
             desktop.setFrontmost(kEditor);
             deliver(QStringLiteral("dictated"), kEditor);
             deliver(QStringLiteral("never started"), kEditor);
             time.advance(300ms);
             // Does not itself report the delivery left in line. That one is reported as blocked
             // when the injector is destroyed.
             injector->giveClipboardBackBeforeExit();
         },
         {TextDeliveryResult::pastedVerified, TextDeliveryResult::blocked}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous iteration destroyed its injector, so every case needs a new one.
        injector = std::make_unique<TextInjector>(desktop.adapters());
        outcomes.clear();
        desktop.keys.clear();
        desktop.field(kEditor) = {};
        desktop.setActivationDelay(20ms);
        c.ask();
        // The outcomes have to arrive during destruction, since the comparison follows without any
        // time passing.
        injector.reset();
        EXPECT_EQ(results(), c.expected);
        // Steps the injector scheduled may still be waiting in virtual time. Running past them
        // checks that they neither report again nor act for an injector that is gone.
        time.advance(3s);
        EXPECT_EQ(results(), c.expected) << "each is reported once";
    }
}

// Covers the same promise one layer up, where a coroutine and not a plain callback waits for the
// outcome.
TEST_F(TextInjectorTest, AnAwaitedStrictDeliveryEndsWhenTheInjectorGoesFirst)
{
    desktop.setFrontmost(kBrowser);
    desktop.setActivationDelay(std::nullopt);
    TextInjectorDeliveryInjecting injecting(*injector);
    SystemManualTextPasteboardCopier copier(desktop.clipboard);
    TextDeliveryCoordinator coordinator(injecting, copier);
    // Filled in when the awaited delivery ends, and declared before the task so that it outlives
    // it.
    std::optional<TextInjectionOutcome> outcome;
    const QCoro::Task<void> awaiting =
        test::storeResult(coordinator.deliverStrict(QStringLiteral("hello"), desktop.targetOf(kEditor)), &outcome);
    time.advance(50ms);
    // Shows that the coroutine is really suspended at 50 ms. Otherwise the check after the reset
    // would prove nothing.
    ASSERT_FALSE(outcome.has_value());
    // No time is advanced after this, so the injector's last report alone has to resume the
    // coroutine.
    injector.reset();
    ASSERT_TRUE(outcome.has_value()) << "the awaiting coroutine is still suspended";
    EXPECT_EQ(outcome->result, TextDeliveryResult::blocked);
}

TEST_F(TextInjectorTest, AKeystrokeThatCannotBePostedPutsTheClipboardBackAtOnce)
{
    desktop.setFrontmost(kEditor);
    desktop.keys.setFailing(true);
    inject(QStringLiteral("text"), editor);
    // The restore must not wait for its usual 900 ms here. No keystroke went out, so no target is
    // going to fetch the text.
    time.advance(10ms);
    EXPECT_EQ(results(), std::vector{TextDeliveryResult::failedRecoverably});
    EXPECT_EQ(desktop.clipboard.text(), kUserClipboard);
    time.advance(2s);
    // The failure has already been reported. The steps that would normally follow must not add a
    // second outcome.
    EXPECT_EQ(results().size(), 1u);
    EXPECT_FALSE(injector->isBusy());
}

// --- Only the target ----------------------------------------------------------------------------------

TEST_F(TextInjectorTest, BestEffortPastesIntoTheGivenApplicationOnceItIsInFront)
{
    inject(QStringLiteral("hello"), editor);
    time.advance(100ms);
    // The editor was asked to come forward exactly once, and nothing else was.
    EXPECT_EQ(desktop.activations(), std::vector<qint64>{kEditor});
    EXPECT_EQ(results(), std::vector{TextDeliveryResult::pastedUnverified});
    EXPECT_EQ(desktop.field(kEditor).text, QStringLiteral("hello"));
    ASSERT_EQ(desktop.insertions().size(), 1u);
    EXPECT_EQ(desktop.insertions()[0].processIdentifier, kEditor);
}

TEST_F(TextInjectorTest, BestEffortNeverPastesIntoWhateverIsInFrontAfterTheTimeOut)
{
    struct Case {
        const char* name;
        std::optional<RunningApplicationInfo> target;
        // Empty in both rows, so no remembered application can stand in for the missing target in
        // the second one.
        std::optional<qint64> preferred;
    };
    desktop.setActivationDelay(std::nullopt);
    desktop.setFrontmost(kBrowser);
    // The browser stays in front throughout. With or without a named target, being in front does
    // not make it the place to paste.
    for (const Case& c : {Case{"given target", editor, std::nullopt}, Case{"no target at all", std::nullopt, std::nullopt}}) {
        outcomes.clear();
        desktop.setPreferredExternalApp(c.preferred);
        inject(QStringLiteral("hello"), c.target);
        time.advance(1s);
        EXPECT_EQ(results(), std::vector{TextDeliveryResult::blocked}) << c.name;
        EXPECT_TRUE(keysSent().empty()) << c.name;
        EXPECT_EQ(desktop.field(kBrowser).text, QString()) << c.name;
        EXPECT_EQ(desktop.clipboard.text(), kUserClipboard) << c.name;
    }
}

TEST_F(TextInjectorTest, PasswordFieldsNeverReceiveDictation)
{
    desktop.field(kEditor).password = true;
    desktop.setFrontmost(kEditor);
    // Asks in both ways, one queued behind the other. The first refusal has to free the lane, or
    // the second outcome would be missing.
    deliver(QStringLiteral("secret words"), kEditor);
    inject(QStringLiteral("secret words"), editor);
    time.advance(3s);
    EXPECT_EQ(results(), (std::vector{TextDeliveryResult::blocked, TextDeliveryResult::blocked}));
    EXPECT_TRUE(keysSent().empty());
    EXPECT_EQ(desktop.field(kEditor).text, QString());
    EXPECT_EQ(desktop.clipboard.text(), kUserClipboard);
}

// --- Order --------------------------------------------------------------------------------------------

TEST_F(TextInjectorTest, DeliveriesArriveInTheOrderTheyWereAskedFor)
{
    desktop.setFrontmost(kEditor);
    deliver(QStringLiteral("one "), kEditor);  // its clipboard transaction closes at 900 ms
    // A third delivery is asked for at the very moment the first gives the clipboard back, right
    // after its restore step and before the second one's turn begins.
    time.scheduler().schedule(900ms, [this] { inject(QStringLiteral("three"), editor); });
    // The first delivery has pasted by now but still holds the clipboard, so the second one is
    // queued.
    time.advance(100ms);
    deliver(QStringLiteral("two "), kEditor);
    EXPECT_TRUE(log.contains(QStringLiteral("queued behind active transaction")));
    // The clock stands at 800 ms, 100 ms before the first transaction closes.
    time.advance(700ms);
    EXPECT_EQ(desktop.field(kEditor).text, QStringLiteral("one "));  // the second waits for the restore
    time.advance(3s);
    EXPECT_EQ(desktop.field(kEditor).text, QStringLiteral("one two three"));
    EXPECT_EQ(results(), (std::vector{TextDeliveryResult::pastedVerified, TextDeliveryResult::pastedVerified,
                                      TextDeliveryResult::pastedUnverified}));
    // Each delivery has to start after the previous restore. One that started earlier would save
    // dictated text as the user's contents and put that back at the end.
    EXPECT_EQ(desktop.clipboard.text(), kUserClipboard);
}

// --- Terminals ---------------------------------------------------------------------------------------

TEST_F(TextInjectorTest, TerminalsGetTheirOwnPasteKeystroke)
{
    // The application identifier decides the keystroke. These two terminals need different ones,
    // although both calls look the same to the caller.
    const RunningApplicationInfo xterm = desktop.addApplication(QStringLiteral("XTerm"), 4300);
    const RunningApplicationInfo konsole = desktop.addApplication(QStringLiteral("org.kde.konsole"), 4400);
    inject(QStringLiteral("ls -l"), xterm);
    // Lets the first paste finish and both selections come back before the next one begins.
    time.advance(2s);
    inject(QStringLiteral("pwd"), konsole);
    time.advance(2s);
    EXPECT_EQ(keysSent(), (std::vector{KeySynthesizer::Shortcut::pasteSelectionInTerminal, KeySynthesizer::Shortcut::pasteInTerminal}));
    EXPECT_EQ(desktop.field(4300).text, QStringLiteral("ls -l"));
    EXPECT_EQ(desktop.field(4400).text, QStringLiteral("pwd"));
    // xterm pastes the primary selection; both selections hold the user's own contents again.
    EXPECT_EQ(desktop.primary.text(), QStringLiteral("the user's selection"));
    EXPECT_EQ(desktop.clipboard.text(), kUserClipboard);
}

// An xterm set up to paste the clipboard with Shift+Insert (a common setting) gets the text too,
// never the user's own copy; both selections come back.
TEST_F(TextInjectorTest, AnXtermThatPastesTheClipboardWithShiftInsertGetsTheTextNotTheUsersCopy)
{
    const RunningApplicationInfo xterm = desktop.addApplication(QStringLiteral("XTerm"), 4300);
    // The keystroke is the same as for an ordinary xterm, and the injector cannot tell which
    // selection will be pasted. The text therefore has to be in both when the key arrives.
    desktop.field(4300).shiftInsertPastesClipboard = true;
    inject(QStringLiteral("ls -l"), xterm);
    time.advance(2s);
    EXPECT_EQ(keysSent(), std::vector{KeySynthesizer::Shortcut::pasteSelectionInTerminal});
    EXPECT_EQ(desktop.field(4300).text, QStringLiteral("ls -l"));
    EXPECT_EQ(desktop.primary.text(), QStringLiteral("the user's selection"));
    EXPECT_EQ(desktop.clipboard.text(), kUserClipboard);
    EXPECT_FALSE(injector->isBusy());
}

// --- One window without text to read back ------------------------------------------------------------

class TextInjectorWindowTest : public TextInjectorTest {
protected:
    // Both windows below share this process, so a check on the process alone could not tell them
    // apart.
    static constexpr qint64 kTerminalServer = 4500;
    static constexpr quint64 kFirstWindow = 0x1c00007;
    static constexpr quint64 kSecondWindow = 0x1c0004a;

    // Runs the base SetUp first, which creates the injector and the user's clipboard, and then
    // adds the terminal with its two windows.
    void SetUp() override
    {
        TextInjectorTest::SetUp();
        // One terminal server, two windows: text for one must never go to the other.
        terminal = desktop.addApplication(QStringLiteral("gnome-terminal-server"), kTerminalServer, QStringLiteral("Terminal"));
        first = desktop.addWindow(kFirstWindow, kTerminalServer);
        second = desktop.addWindow(kSecondWindow, kTerminalServer);
    }
    // Pastes as given unless a test asks for spacing, so the expected texts of most tests need no
    // leading space.
    void deliverToWindow(const QString& text, const DesktopWindow& window,
                         StrictDeliverySpacing spacing = StrictDeliverySpacing::asGiven)
    {
        injector->deliverToWindow(text, window, [this](const TextInjectionOutcome& o) { outcomes.push_back(o); }, spacing);
    }

    RunningApplicationInfo terminal;
    DesktopWindow first;
    DesktopWindow second;
};

TEST_F(TextInjectorWindowTest, TheTextGoesToThatWindowWithItsApplicationsKeystrokeAndTheClipboardComesBack)
{
    // The terminal is already the application in front, so a delivery that checked only the
    // process would paste into the wrong window.
    desktop.setFrontmostWindow(kSecondWindow);  // the user went on in the other window
    deliverToWindow(QStringLiteral("git status"), first);
    time.advance(2s);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], (TextInjectionOutcome{TextDeliveryResult::pastedUnverified}));
    // The window itself was brought forward, once. Activating the application could have left the
    // second window on top.
    EXPECT_EQ(desktop.windowActivations(), std::vector<quint64>{kFirstWindow});
    EXPECT_EQ(keysSent(), std::vector{KeySynthesizer::Shortcut::pasteInTerminal});
    EXPECT_EQ(desktop.windowField(kFirstWindow).text, QStringLiteral("git status"));
    EXPECT_EQ(desktop.windowField(kSecondWindow).text, QString());
    EXPECT_EQ(desktop.clipboard.text(), kUserClipboard);
    EXPECT_FALSE(injector->isBusy());
}

TEST_F(TextInjectorWindowTest, NothingIsPastedWhenThatWindowIsGoneOrDoesNotComeToTheFront)
{
    struct WindowCase {
        const char* name;
        // Runs after the loop has rebuilt the normal state and before the delivery is asked for,
        // so each row describes only what differs.
        std::function<void()> arrange;
        TextInjectionRefusal refusal;
    };
    const WindowCase cases[] = {
        {"closed before the delivery", [this] { desktop.closeWindow(kFirstWindow); },
         TextInjectionRefusal::targetGone},
        {"its application quit", [this] { desktop.quit(kTerminalServer); }, TextInjectionRefusal::targetGone},
        {"its id now names another application's window",
         [this] {
             // The identifier is given to a window of another process. The stored window names the
             // terminal as its owner, so a match on the identifier alone is not enough.
             desktop.closeWindow(kFirstWindow);
             desktop.addApplication(QStringLiteral("XTerm"), 4600);
             desktop.addWindow(kFirstWindow, 4600);
             desktop.setFrontmostWindow(kFirstWindow);
         },
         TextInjectionRefusal::targetGone},
        {"closed while it was being brought back",
         [this] {
             // Falls inside the 20 ms the window needs to come forward. The reason must be
             // targetGone and not targetNotInFront, because waiting longer could not help.
             time.scheduler().schedule(10ms, [this] { desktop.closeWindow(kFirstWindow); });
         },
         TextInjectionRefusal::targetGone},
        {"the window manager never brings it back", [this] { desktop.setActivationDelay(std::nullopt); },
         TextInjectionRefusal::targetNotInFront},
        {"the user switches away before the keystroke",
         [this] {
             // Keeps the first window from being brought back once the user has switched away.
             desktop.setActivationDelay(std::nullopt);
             desktop.setFrontmostWindow(kFirstWindow);
             // Right after the clipboard write, before the keystroke.
             desktop.clipboard.setOnWrite([this, switched = false]() mutable {
                 // std::exchange returns the old value, so the switch happens on the first write
                 // only. That is the dictated text; restoring the clipboard is a write as well and
                 // must not trigger it again.
                 if (!std::exchange(switched, true))
                     desktop.setFrontmostWindow(kSecondWindow);
             });
         },
         TextInjectionRefusal::targetNotInFront},
        {"a password field has the focus there",
         [this] {
             desktop.setFrontmostWindow(kFirstWindow);
             // Set on the application's field and not on the window's, since the focused control
             // is looked up through the process.
             desktop.field(kTerminalServer).password = true;
         },
         TextInjectionRefusal::passwordField},
        {"a program in the terminal asks for a password",
         [this] {
             desktop.setFrontmostWindow(kFirstWindow);
             desktop.field(kTerminalServer).readsSecret = true;
         },
         TextInjectionRefusal::passwordField},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs out anything still scheduled by the previous row before the desktop is rearranged.
        time.advance(5s);
        desktop.clipboard.setOnWrite(nullptr);
        desktop.keys.clear();
        outcomes.clear();
        desktop.setActivationDelay(20ms);
        desktop.field(kTerminalServer).password = false;
        desktop.field(kTerminalServer).readsSecret = false;
        // Earlier rows quit the application or closed its window. Both are added again under the
        // same identifiers, so the description stored in first by SetUp is valid once more.
        desktop.addApplication(QStringLiteral("gnome-terminal-server"), kTerminalServer, QStringLiteral("Terminal"));
        desktop.addWindow(kFirstWindow, kTerminalServer);
        // The other window starts in front, so rows that do not change this need an activation and
        // would show a paste that went astray.
        desktop.setFrontmostWindow(kSecondWindow);
        c.arrange();
        deliverToWindow(QStringLiteral("rm -rf build"), first);
        time.advance(2s);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].result, TextDeliveryResult::blocked);
        EXPECT_EQ(outcomes[0].refusal, c.refusal);
        EXPECT_TRUE(keysSent().empty());
        EXPECT_EQ(desktop.windowField(kFirstWindow).text, QString());
        EXPECT_EQ(desktop.windowField(kSecondWindow).text, QString());
        EXPECT_EQ(desktop.clipboard.text(), kUserClipboard);
        EXPECT_FALSE(injector->isBusy());
    }
}

// A terminal shows no text to read: a dictation goes after the last one pasted there, set off by
// a space as in a field, as long as no key has been typed since; after any key (the user's Return,
// backspaces, a paste elsewhere), where keys cannot be heard, or in a window pasted into for the first
// time, it goes as given. After another paste of ours there it follows that one.
TEST_F(TextInjectorWindowTest, ADictationIsSetOffFromTheLastPasteIntoThatTerminalWhileNoKeyWasTypedSince)
{
    constexpr auto setOff = StrictDeliverySpacing::setOffFromTextBeforeCursor;
    // A new injector has pasted nothing anywhere.
    const auto fresh = [this] {
        // The memory of the last paste belongs to the injector, so a new one is the way to forget
        // it.
        injector = std::make_unique<TextInjector>(desktop.adapters());
        desktop.windowField(kFirstWindow) = {};
        desktop.windowField(kSecondWindow) = {};
        desktop.keysHeard = true;
        desktop.setFrontmostWindow(kFirstWindow);
    };
    struct Case {
        const char* name;
        std::function<void()> between;
        // The space is part of the pasted text itself, as there is no field content the injector
        // could read to decide on it.
        QString second;  // as pasted after "Echo first."
    };
    // The expected text starts with a space only while the injector can be sure its own paste is
    // the last thing in that window. A paste as given still counts, so after "cd build" the next
    // sentence is set off. A key, keys that cannot be heard, a paste elsewhere, backspaces or a
    // paste that was not taken each end that certainty.
    const Case cases[] = {
        {"nothing in between", [] {}, QStringLiteral(" Echo second.")},
        {"the user typed a key", [this] { ++desktop.typedByUser; }, QStringLiteral("Echo second.")},
        {"keys cannot be heard", [this] { desktop.keysHeard = false; }, QStringLiteral("Echo second.")},
        {"a paste into the other window", [this] { deliverToWindow(QStringLiteral("ls"), second, setOff); }, QStringLiteral("Echo second.")},
        {"a paste of ours as given", [this] { deliverToWindow(QStringLiteral("cd build"), first); }, QStringLiteral(" Echo second.")},
        {"backspaces of ours", [this] { injector->deleteLastCharacters(2, terminal, [](TextInputCommandResult) {}); },
         QStringLiteral("Echo second.")},
        {"a paste the terminal never took",
         [this] {
             desktop.windowField(kFirstWindow).takesNoPaste = true;
             deliverToWindow(QStringLiteral("pwd"), first, setOff);
             // Waits out the roughly three seconds after which a paste without a fetch is given
             // up, before the window takes pastes again.
             time.advance(4s);
             desktop.windowField(kFirstWindow).takesNoPaste = false;
         },
         QStringLiteral("Echo second.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        deliverToWindow(QStringLiteral("Echo first."), first, setOff);
        time.advance(2s);
        c.between();
        time.advance(2s);
        // Whatever the step in between pasted is left out of the comparison. After "cd build" the
        // window holds "Echo first.cd build", and the check looks only at what follows, " Echo
        // second.".
        const QString before = desktop.windowField(kFirstWindow).text;
        deliverToWindow(QStringLiteral("Echo second."), first, setOff);
        time.advance(2s);
        EXPECT_EQ(desktop.windowField(kFirstWindow).text.mid(before.size()), c.second);
        EXPECT_EQ(desktop.clipboard.text(), kUserClipboard);
    }
    // Three in a row read as typed; the first paste into the other window is as given.
    fresh();
    // The first sentence follows a new injector and goes in as given. The other two each bring
    // their own leading space.
    for (const QString& sentence : {QStringLiteral("Echo first."), QStringLiteral("Echo second."), QStringLiteral("Echo third.")}) {
        deliverToWindow(sentence, first, setOff);
        time.advance(2s);
    }
    EXPECT_EQ(desktop.windowField(kFirstWindow).text, QStringLiteral("Echo first. Echo second. Echo third."));
    // The memory is kept for one window: the sentences in the first one say nothing about where
    // the cursor stands in the second.
    deliverToWindow(QStringLiteral("Echo fourth."), second, setOff);
    time.advance(2s);
    EXPECT_EQ(desktop.windowField(kSecondWindow).text, QStringLiteral("Echo fourth."));
}

// --- Undo, backspaces, replacement --------------------------------------------------------------------

// Without a read-back only the target's fetch of the text tells that a paste went in: a terminal
// window or an application that never asks for it took nothing, and the user's clipboard comes back.
TEST_F(TextInjectorWindowTest, APasteWithoutReadBackThatNothingTookIsNoPaste)
{
    struct Case {
        const char* name;
        bool window;
        bool takesPaste;
        TextInjectionOutcome outcome;
    };
    const TextInjectionOutcome pasted{TextDeliveryResult::pastedUnverified};
    // The same outcome as for a strict delivery that nothing took, so callers can treat both
    // alike.
    const TextInjectionOutcome untaken{TextDeliveryResult::failedRecoverably, false, TextInjectionRefusal::neverFetched};
    const Case cases[] = {
        {"a terminal window that pastes", true, true, pasted},
        {"a terminal window that takes nothing", true, false, untaken},
        {"an application that pastes", false, true, pasted},
        {"an application that takes nothing", false, false, untaken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        desktop.windowField(kFirstWindow) = {};
        desktop.field(kEditor) = {};
        // Set on both targets whichever one the row uses, so the row's entry point is the only
        // other difference.
        desktop.windowField(kFirstWindow).takesNoPaste = !c.takesPaste;
        desktop.field(kEditor).takesNoPaste = !c.takesPaste;
        if (c.window)
            deliverToWindow(QStringLiteral("make"), first);
        else
            inject(QStringLiteral("make"), editor);
        // Long enough for the rows that end by giving up on the fetch, at about three seconds, and
        // for the clipboard to come back.
        time.advance(4s);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0], c.outcome);
        const QString& text = c.window ? desktop.windowField(kFirstWindow).text : desktop.field(kEditor).text;
        EXPECT_EQ(text, c.takesPaste ? QStringLiteral("make") : QString());
        EXPECT_EQ(desktop.clipboard.text(), kUserClipboard);
        EXPECT_FALSE(injector->isBusy());
    }
}

TEST_F(TextInjectorTest, UndoGoesOnlyToTheApplicationOfTheLastPasteAndNeverUndoesMore)
{
    std::vector<TextInputCommandResult> commands;
    const auto record = [&](TextInputCommandResult r) { commands.push_back(r); };
    // Answered during the call, since there is no paste to undo and so no application to bring
    // forward.
    injector->undoLastInjections(1, record);
    EXPECT_EQ(commands, std::vector{TextInputCommandResult::failed});  // nothing of ours to undo

    desktop.field(kEditor).text = QStringLiteral("typed by hand ");
    desktop.field(kEditor).cursor = 14;
    // One entry the user could undo. If the injector sent a second undo key, it would take this
    // back and empty the field, which the text check below would show.
    desktop.field(kEditor).undoStack = {{QString(), 0}};  // the user's own typing, undoable in the editor
    inject(QStringLiteral("pasted"), editor);
    time.advance(2s);
    desktop.setFrontmost(kBrowser);
    desktop.setActivationDelay(std::nullopt);
    // Three are asked for although a single paste was made. The request has to be cut down to what
    // the injector itself pasted.
    injector->undoLastInjections(3, record);
    time.advance(1s);
    EXPECT_EQ(commands.back(), TextInputCommandResult::blocked);  // the editor did not come forward

    desktop.setActivationDelay(10ms);
    // The blocked attempt sent no key, so the paste is still undoable and the same request can
    // succeed now.
    injector->undoLastInjections(3, record);
    time.advance(1s);
    EXPECT_EQ(commands.back(), TextInputCommandResult::sent);
    const std::vector<KeySynthesizer::Shortcut> sent = keysSent();
    EXPECT_EQ(sent.back(), KeySynthesizer::Shortcut::undo);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), KeySynthesizer::Shortcut::undo), 1);
    EXPECT_EQ(desktop.field(kEditor).text, QStringLiteral("typed by hand "));
    EXPECT_EQ(desktop.field(kBrowser).text, QString());
    // The one paste was used up by the undo that went through, so nothing is left and the answer
    // comes at once.
    injector->undoLastInjections(1, record);
    EXPECT_EQ(commands.back(), TextInputCommandResult::failed);
}

// Ctrl+Z in a terminal stops the program running there: a paste into a terminal is never undone
// with it.
TEST_F(TextInjectorTest, APasteIntoATerminalIsNeverUndoneWithTheUndoKey)
{
    const RunningApplicationInfo terminal = desktop.addApplication(QStringLiteral("org.gnome.Terminal"), 4400);
    inject(QStringLiteral("make"), terminal);
    time.advance(2s);
    // Makes sure there really was a paste, so the refusal below is due to the terminal and not to
    // an empty history.
    ASSERT_EQ(desktop.field(4400).text, QStringLiteral("make"));
    desktop.keys.clear();
    std::vector<TextInputCommandResult> commands;
    injector->undoLastInjections(1, [&](TextInputCommandResult r) { commands.push_back(r); });
    time.advance(1s);
    EXPECT_EQ(commands, std::vector{TextInputCommandResult::failed});
    EXPECT_TRUE(keysSent().empty());
}

TEST_F(TextInjectorTest, BackspacesGoToTheApplicationOfTheLastPasteOnly)
{
    std::vector<TextInputCommandResult> commands;
    const auto record = [&](TextInputCommandResult r) { commands.push_back(r); };
    // A request refused at once returns false and also calls back, so the caller hears of it both
    // ways. Zero characters and a missing target give failed, and the lacking permission gives
    // blocked.
    EXPECT_FALSE(injector->deleteLastCharacters(0, editor, record));
    EXPECT_FALSE(injector->deleteLastCharacters(3, std::nullopt, record));  // no paste yet: no target
    desktop.setTrusted(false);
    EXPECT_FALSE(injector->deleteLastCharacters(3, editor, record));
    desktop.setTrusted(true);
    EXPECT_EQ(commands, (std::vector{TextInputCommandResult::failed, TextInputCommandResult::failed,
                                     TextInputCommandResult::blocked}));

    inject(QStringLiteral("hello world"), editor);
    time.advance(2s);
    desktop.setFrontmost(kBrowser);
    desktop.field(kBrowser).text = QStringLiteral("browser url");
    desktop.field(kBrowser).cursor = 11;
    // The browser stays in front with text before its cursor, so keys sent without checking the
    // target would visibly eat into "browser url".
    desktop.setActivationDelay(std::nullopt);
    // With no application named, the keys are meant for the one pasted into last. True means the
    // request was accepted, even though it then ends as blocked.
    EXPECT_TRUE(injector->deleteLastCharacters(5, std::nullopt, record));
    time.advance(1s);
    EXPECT_EQ(commands.back(), TextInputCommandResult::blocked);
    EXPECT_EQ(desktop.field(kBrowser).text, QStringLiteral("browser url"));

    desktop.setActivationDelay(10ms);
    EXPECT_TRUE(injector->deleteLastCharacters(5, std::nullopt, record));
    time.advance(1s);
    EXPECT_EQ(commands.back(), TextInputCommandResult::sent);
    // Five characters less: "hello world" becomes "hello ", and the blocked attempt before it
    // removed nothing.
    EXPECT_EQ(desktop.field(kEditor).text, QStringLiteral("hello "));
    EXPECT_EQ(desktop.field(kBrowser).text, QStringLiteral("browser url"));
}

TEST_F(TextInjectorTest, AKeystrokeThatFailsHalfwayReportsFailed)
{
    desktop.setFrontmost(kEditor);
    desktop.field(kEditor).text = QStringLiteral("abcdef");
    desktop.field(kEditor).cursor = 6;
    int sent = 0;
    // Makes the keyboard fail from the second key on, so the command breaks off with some of its
    // five backspaces already sent.
    desktop.keys.setOnSend([&](const RecordingKeySynthesizer::Sent&) {
        if (++sent == 2)
            desktop.keys.setFailing(true);
    });
    std::optional<TextInputCommandResult> result;
    EXPECT_TRUE(injector->deleteLastCharacters(5, editor, [&](TextInputCommandResult r) { result = r; }));
    time.advance(10ms);
    EXPECT_EQ(result, TextInputCommandResult::failed);
    // No further key was sent after the failure, and the partly finished command is not reported
    // as sent.
    EXPECT_EQ(sent, 2);
}

TEST_F(TextInjectorTest, ReplacementChecksItsRequestAndItsTarget)
{
    using R = ExactTextReplacementResult;
    std::vector<R> got;
    const auto record = [&](R r) { got.push_back(r); };
    desktop.field(kEditor).text = QStringLiteral("Meet on Monday.");
    desktop.field(kEditor).cursor = 15;
    // Describes the editor as it is now. The last step of this test reuses it after another
    // application has taken over the process identifier.
    const ExactTextReplacementTarget target = desktop.targetOf(kEditor);

    // One character over the limit of 1600. This and the blank replacement are refused before the
    // target is looked at.
    injector->replaceExactTrailingText(QString(1601, QLatin1Char('a')), QStringLiteral("x"), target, record);
    injector->replaceExactTrailingText(QStringLiteral("Monday."), QStringLiteral("   "), target, record);
    desktop.setTrusted(false);
    injector->replaceExactTrailingText(QStringLiteral("Monday."), QStringLiteral("Tuesday."), target, record);
    desktop.setTrusted(true);
    // All three answers came without time being advanced, in the order of the calls.
    EXPECT_EQ(got, (std::vector{R::invalidRequest, R::invalidRequest, R::accessibilityUnavailable}));

    got.clear();
    injector->replaceExactTrailingText(QStringLiteral("Monday."), QStringLiteral("Tuesday."), target, record);
    time.advance(1s);
    EXPECT_EQ(got, std::vector{R::success});
    EXPECT_EQ(desktop.field(kEditor).text, QStringLiteral("Meet on Tuesday."));
    // Only the new words were inserted. "Meet on " stayed in place and was not typed again.
    EXPECT_EQ(desktop.insertions().back().text, QStringLiteral("Tuesday."));

    // Exactly 1600 characters are allowed through to the target.
    got.clear();
    // The fake target now gives this answer whatever its text is. Getting it back proves that the
    // request passed the length check, which would have answered invalidRequest.
    desktop.scriptedReplacement = R::contextMismatch;
    injector->replaceExactTrailingText(QString(1600, QLatin1Char('a')), QStringLiteral("b"), target, record);
    time.advance(1s);
    EXPECT_EQ(got, std::vector{R::contextMismatch});

    got.clear();
    desktop.quit(kEditor);
    desktop.addApplication(QStringLiteral("other.app"), kEditor);
    injector->replaceExactTrailingText(QStringLiteral("Monday."), QStringLiteral("Tuesday."), target, record);
    // Refused during the call, because the identifier matches but the application does not.
    EXPECT_EQ(got, std::vector{R::targetUnavailable});
}

TEST_F(TextInjectorTest, AReplacementWhoseTargetStaysBehindFailsActivation)
{
    desktop.setFrontmost(kBrowser);
    desktop.setActivationDelay(std::nullopt);
    desktop.field(kEditor).text = QStringLiteral("Monday.");
    desktop.field(kEditor).cursor = 7;
    std::optional<ExactTextReplacementResult> got;
    injector->replaceExactTrailingText(QStringLiteral("Monday."), QStringLiteral("Friday."), desktop.targetOf(kEditor),
                                       [&](ExactTextReplacementResult r) { got = r; });
    // Well past the activation limit, so the replacement has given up waiting for the editor.
    time.advance(1s);
    EXPECT_EQ(got, ExactTextReplacementResult::activationFailed);
    EXPECT_EQ(desktop.field(kEditor).text, QStringLiteral("Monday."));
}

// --- Refusals ----------------------------------------------------------------------------------------

TEST_F(TextInjectorTest, RefusalsBeforeAnythingIsTouched)
{
    // Empty text is refused in both ways of asking, as failedRecoverably. A lacking permission
    // gives blocked for the strict delivery below.
    inject(QString(), editor);
    deliver(QString(), kEditor);
    desktop.setTrusted(false);
    deliver(QStringLiteral("x"), kEditor);
    // Compared before any time passes: none of the three got as far as waiting for its target.
    EXPECT_EQ(results(), (std::vector{TextDeliveryResult::failedRecoverably, TextDeliveryResult::failedRecoverably,
                                      TextDeliveryResult::blocked}));
    EXPECT_EQ(desktop.clipboard.text(), kUserClipboard);

    // Without the permission a best-effort paste gets as far as the keystroke, which is refused.
    outcomes.clear();
    inject(QStringLiteral("x"), editor);
    time.advance(2s);
    EXPECT_EQ(results(), std::vector{TextDeliveryResult::failedRecoverably});
    // The clipboard was written for this attempt, so the check below also shows that a refused
    // keystroke leads to a restore.
    EXPECT_TRUE(keysSent().empty());
    EXPECT_EQ(desktop.clipboard.text(), kUserClipboard);
}

TEST_F(TextInjectorTest, PastingTheClipboardNeedsSomethingPasteable)
{
    desktop.setFrontmost(kEditor);
    desktop.clipboard.setData(QStringLiteral("image/png"), QByteArrayLiteral("\x89PNG"));
    // Optional, so that a callback that was never called can be told from one that answered false.
    std::optional<bool> posted;
    // Pastes what is already on the clipboard. An image alone is refused during the call, without
    // a keystroke.
    injector->pasteCurrentClipboard(editor, [&](bool p) { posted = p; });
    EXPECT_EQ(posted, false);
    EXPECT_TRUE(keysSent().empty());

    // Formatted text is enough on its own. The check must not insist on a plain text format.
    desktop.clipboard.setData(QStringLiteral("text/rtf"), QByteArrayLiteral("{\\rtf1 hi}"));
    injector->pasteCurrentClipboard(editor, [&](bool p) { posted = p; });
    time.advance(100ms);
    EXPECT_EQ(posted, true);
    // Exactly one keystroke, from the second call. The refused one left nothing waiting that might
    // be sent later.
    EXPECT_EQ(keysSent(), std::vector{KeySynthesizer::Shortcut::paste});
}

}  // namespace
}  // namespace ploxen

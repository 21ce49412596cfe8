// A keyboard user of the real `ploxen` on a desktop of its own (support/PloxenOnDesktop.h), who
// reads what has the focus the way a screen reader reads it from the accessibility bus
// (support/KeyboardWalk.h): no mouse, keys at a person's pace. Every page's Tab chain reaches its
// controls, each named, in its state; a note and a reminder are written, edited and sorted from
// the keyboard alone, a key binding changes only when the user picks one, and the focus goes on
// to the next sensible control (or back to the opener) when what held it goes.

#include "support/EventLoop.h"
#include "support/KeyboardWalk.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/RealHome.h"
#include "support/QtPrinters.h"
#include "support/StoredHistory.h"
#include "support/UiSnapshot.h"

#include "assistant/AssistantMemoryStore.h"
#include "ui/inspect/UiInspectionServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kButton{QStringLiteral("push button")};
const QStringList kPageButton{QStringLiteral("page tab"), QStringLiteral("push button")};
const QStringList kField{QStringLiteral("text"), QStringLiteral("entry")};

class KeyboardOnDesktop : public testing::Test {
protected:
    // A home of a while (RealHome), signed in; the main window opened from the tray's menu with
    // the keyboard, as far as its first control.
    ::testing::AssertionResult openMainWindow(const test::RealHome& home = {})
    {
        if (!desktop.available())
            return ::testing::AssertionFailure() << "no desktop: " << desktop.error().toStdString();
        if (!test::prepareRealHome(desktop, home) || !desktop.startTray() || !desktop.startPloxen()
            || !desktop.chooseTrayMenuItem(QStringLiteral("Settings...")) || !desktop.waitForLaunchGreetingToGo())
            return ::testing::AssertionFailure() << desktop.error().toStdString() << "\n" << log();
        if (!test::tabTo(desktop, QStringLiteral("Home"), kPageButton))
            return ::testing::AssertionFailure() << "Tab never reaches the sidebar's Home";
        return ::testing::AssertionSuccess();
    }

    // The page named `name` through the sidebar, as a keyboard user goes there from wherever the
    // focus is on the page before: back with Shift+Tab to the sidebar's button (or on with Tab),
    // then Space.
    ::testing::AssertionResult goToPage(const QString& name)
    {
        if (!test::tabTo(desktop, name, kPageButton, 60, true) && !test::tabTo(desktop, name, kPageButton, 60))
            return ::testing::AssertionFailure() << "the keyboard never reaches the sidebar's " << name.toStdString();
        if (!test::pressAtAPersonsPace(desktop, QStringLiteral("space")))
            return ::testing::AssertionFailure() << desktop.error().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Tab until the focus is on `name` (one of `roles`), then `key`.
    ::testing::AssertionResult tabToAndPress(const QString& name, const QStringList& roles, const QString& key = QStringLiteral("Return"),
                                             bool backwards = false)
    {
        if (!test::tabTo(desktop, name, roles, 60, backwards))
            return ::testing::AssertionFailure() << "Tab never reaches \"" << name.toStdString() << "\"; the focus is on "
                                                 << focusText().toStdString();
        if (!test::pressAtAPersonsPace(desktop, key))
            return ::testing::AssertionFailure() << desktop.error().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Until the focus is on a control named `name` (and one of `roles`, when given).
    bool focusComesTo(const QString& name, const QStringList& roles = {}, std::chrono::milliseconds limit = 10s)
    {
        return test::waitUntil([&] {
            const auto at = desktop.ownFocus();
            return at && at->name == name && (roles.isEmpty() || roles.contains(at->role));
        }, limit);
    }

    QString focusText() const
    {
        const auto at = desktop.ownFocus();
        return at ? at->describe() : QStringLiteral("nothing");
    }

    // A list the account's suite holds under `key` ("notes", "reminders"), as stored.
    QList<QJsonObject> stored(const QString& key) const
    {
        QTemporaryDir copy;
        if (!copy.isValid() || !const_cast<test::PloxenOnDesktop&>(desktop).copyHomeTo(copy.path()))
            return {};
        return test::storedHistoryEntries(copy.path(), key);
    }
    std::optional<QJsonObject> storedWithText(const QString& key, const QString& text) const
    {
        for (const QJsonObject& entry : stored(key)) {
            if (entry.value(QStringLiteral("text")).toString().startsWith(text))
                return entry;
        }
        return std::nullopt;
    }

    std::string log() const { return desktop.logText().toStdString(); }

    test::PloxenOnDesktop desktop;
};

// One page or window of the table: how the keyboard reaches it from the sidebar, and the
// controls its Tab chain must reach in this order (others may come between).
struct KeyboardPage {
    const char* page;                      // the sidebar's button
    QStringList after;                     // then, within the page: Tab to each and Space
    QStringList reaches;                   // names, in Tab order
    QMap<QString, QString> roles = {};     // the role a reached name must have
    int presses = 40;
};

TEST_F(KeyboardOnDesktop, EveryPageWalksItsTabChainThroughNamedControlsInTheirStates)
{
    ASSERT_TRUE(openMainWindow({.chats = true}));
    const QList<KeyboardPage> pages{
        {"Home", {}, {QStringLiteral("Start dictation"), QStringLiteral("View all")}},
        // Every message's buttons, at rest too.
        {"Assistant", {}, {QStringLiteral("Share message"), QStringLiteral("Send again"), QStringLiteral("Edit message"),
                           QStringLiteral("Copy message"), QStringLiteral("Copy"), QStringLiteral("Mark response as helpful"),
                           QStringLiteral("Mark response as needing improvement")}},
        // A card's own buttons after the card.
        {"Notes", {}, {QStringLiteral("Search notes"), QStringLiteral("Add note or todo manually"),
                       QStringLiteral("Note: Buy oat milk, eggs and a loaf of sourdough"), QStringLiteral("Copy note"), QStringLiteral("Edit note"),
                       QStringLiteral("Delete note")}},
        // The title, then each button named for its reminder.
        {"Reminders", {}, {QStringLiteral("Create Reminder"), QStringLiteral("Mark done: Send the quarterly report"),
                           QStringLiteral("Send the quarterly report"), QStringLiteral("Snooze 10m: Send the quarterly report"),
                           QStringLiteral("Done: Send the quarterly report"), QStringLiteral("Delete reminder: Send the quarterly report")}},
        {"Dictionary", {}, {QStringLiteral("New word"), QStringLiteral("All"), QStringLiteral("Search words")},
         {{QStringLiteral("All"), QStringLiteral("page tab")}}},
        {"Work Timer", {}, {QStringLiteral("How to"), QStringLiteral("Grouping: No Grouping"), QStringLiteral("Start Timer")},
         {{QStringLiteral("Grouping: No Grouping"), QStringLiteral("combo box")}}},
        {"Settings", {}, {QStringLiteral("General"), QStringLiteral("Keyboard"), QStringLiteral("Close settings"), QStringLiteral("Light mode")},
         {{QStringLiteral("Light mode"), QStringLiteral("check box")}}},
        // The key bindings are choices, each named for its key and the binding chosen.
        {nullptr, {QStringLiteral("Keyboard")}, {QStringLiteral("Trigger key: Automatic"), QStringLiteral("Push-to-talk: Right Ctrl"),
                                                 QStringLiteral("Translate: Right Ctrl + Super")},
         {{QStringLiteral("Translate: Right Ctrl + Super"), QStringLiteral("combo box")}}},
    };
    for (const KeyboardPage& row : pages) {
        const QString name = row.page ? QString::fromUtf8(row.page) : row.after.join(QLatin1Char(' '));
        SCOPED_TRACE(name.toStdString());
        if (row.page)
            ASSERT_TRUE(goToPage(QString::fromUtf8(row.page)));
        for (const QString& step : row.after)
            ASSERT_TRUE(tabToAndPress(step, kButton, QStringLiteral("space")));
        const std::optional<test::FocusedControl> start = test::settledFocus(desktop);
        ASSERT_TRUE(start) << "the page took the focus away";
        // From the control the focus is on (a dialog that opened gives it its first control).
        QList<test::FocusedControl> stops = test::walkTabChain(desktop, row.presses);
        stops.prepend(*start);
        // Each stop a control the bus names, focused and focusable; a combo box read as its label
        // and its value ("Keep history: Forever"); none that tells a keyboard user to click or drag
        // (one that says it needs no drag is a keyboard user's word).
        // The wanted ones in order.
        static const QRegularExpression pointerWords(QStringLiteral("\\b(click|double-click|drag)\\b"),
                                                     QRegularExpression::CaseInsensitiveOption);
        QStringList faults;
        for (const test::FocusedControl& stop : stops) {
            if (stop.role.isEmpty())
                faults << QStringLiteral("a Tab left the focus nowhere");
            else if (stop.name.trimmed().isEmpty())
                faults << QStringLiteral("an unnamed ") + stop.role;
            else if (!stop.states.has(AccessibleState::focused) || !stop.states.has(AccessibleState::focusable))
                faults << stop.describe() + QStringLiteral(" is not focused and focusable on the bus");
            else if (stop.role == QLatin1String("combo box") && !stop.name.contains(QStringLiteral(": ")))
                faults << stop.describe() + QStringLiteral(" does not read as its label and its value");
            // Its value in its name alone: a reader keeps a description as it first read it (the
            // bus tells no change of one), and would read the value chosen before after a change.
            if (stop.role == QLatin1String("combo box") && !stop.description.isEmpty() && stop.name.endsWith(QStringLiteral(": ") + stop.description))
                faults << stop.describe() + QStringLiteral(" repeats its value in its description");
            if (stop.description.contains(pointerWords))
                faults << stop.describe() + QStringLiteral(" is described by the pointer: \"") + stop.description + QLatin1Char('"');
        }
        qsizetype from = 0;
        for (const QString& wanted : row.reaches) {
            const auto found = std::find_if(stops.begin() + from, stops.end(), [&](const test::FocusedControl& s) { return s.name == wanted; });
            if (found == stops.end()) {
                faults << QStringLiteral("Tab never reaches \"") + wanted + QStringLiteral("\" after the one before");
                continue;
            }
            if (row.roles.contains(wanted) && found->role != row.roles.value(wanted))
                faults << found->describe() + QStringLiteral(" is no ") + row.roles.value(wanted);
            from = found - stops.begin() + 1;
        }
        faults.removeDuplicates();
        EXPECT_EQ(faults, QStringList()) << "Tab went: " << test::describeStops(stops).toStdString();
    }
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

// A popup or a sheet of the main window, opened from the keyboard: how it is reached, what a
// screen reader must hear as it opens and where the focus must be.
struct KeyboardLayer {
    const char* page;        // the sidebar's button to its page first; none: a button of the sidebar opens it
    const char* opener;      // the control that opens it, with Return
    const char* title;       // the dialog's name
    QStringList texts;       // texts read in it
    const char* question;    // what its description says (part of it); none: nothing asked
    const char* focus;       // the control the focus lands on; none: the dialog itself, which has none
    const char* closing = "Escape";  // the key that closes it, or the button pressed with Return
    const char* menuItem = nullptr;  // the item of the menu the opener opens that opens it, with Return
};

class KeyboardLayersOnDesktop : public KeyboardOnDesktop {
protected:
    // Opens each of `layers` from the keyboard: the focus comes into a dialog named by its title,
    // which says its question and shows its texts, onto its control (or onto the dialog itself),
    // and a reader is told of it as it comes;
    // Tab and Shift+Tab stay in it; closed, the focus is on a named control of the window again.
    void walkLayers(const QList<KeyboardLayer>& layers)
    {
        ASSERT_TRUE(desktop.listenToOwnAnnouncements()) << desktop.error().toStdString();
        for (const KeyboardLayer& layer : layers) {
            const QString title = QString::fromUtf8(layer.title);
            SCOPED_TRACE(title.toStdString() + " from " + layer.opener);
            if (layer.page)
                ASSERT_TRUE(goToPage(QString::fromUtf8(layer.page)));
            const QString opener = QString::fromUtf8(layer.opener);
            ASSERT_TRUE(test::tabTo(desktop, opener, {}, 80) || test::tabTo(desktop, opener, {}, 80, true)) << focusText().toStdString();
            const QString landing = layer.focus ? QString::fromUtf8(layer.focus) : title;
            const auto toldFocused = [&] { return desktop.ownStateChanges(QStringLiteral("focused")).count(landing + QStringLiteral(": focused")); };
            const qsizetype toldBefore = toldFocused();
            const qsizetype focusEventsBefore = desktop.ownStateChanges(QStringLiteral("focused")).size();
            ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Return")));
            if (layer.menuItem) {
                ASSERT_TRUE(test::pressUntilFocused(desktop, QStringLiteral("Down"), QString::fromUtf8(layer.menuItem), {QStringLiteral("menu item")}, 12))
                    << "no " << layer.menuItem << " in its menu; the focus is on " << focusText().toStdString();
                ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Return")));
            }
            std::optional<test::PloxenOnDesktop::OwnDialog> dialog;
            EXPECT_TRUE(test::waitUntil([&] {
                dialog = desktop.ownFocusedDialog();
                const auto at = desktop.ownFocus();
                return dialog && dialog->name == title && at && at->name == landing && dialog->focusedItself == !layer.focus;
            }, 10s)) << "the focus is on " << focusText().toStdString() << " in the dialog " << (dialog ? dialog->name.toStdString() : "(none)");
            ASSERT_TRUE(dialog);
            // A reader is told where the focus went, as it goes there: else it says nothing.
            EXPECT_TRUE(test::waitUntil([&] { return toldFocused() > toldBefore; }, 10s))
                << "no focus event for " << landing.toStdString() << ", the last: "
                << desktop.ownStateChanges(QStringLiteral("focused")).mid(focusEventsBefore).join(QStringLiteral(" | ")).toStdString();
            if (layer.question)
                EXPECT_TRUE(dialog->description.contains(QString::fromUtf8(layer.question))) << dialog->description.toStdString();
            for (const QString& text : layer.texts)
                EXPECT_TRUE(dialog->texts.contains(text)) << text.toStdString() << " not in " << dialog->texts.join(QStringLiteral(" | ")).toStdString();
            // Round it with Tab until the focus is back where it came in (or stays on its one
            // control), then back over that start with Shift+Tab: every stop inside.
            const std::optional<test::FocusedControl> start = desktop.ownFocus();
            for (const char* key : {"Tab", "shift+Tab"}) {
                for (int press = 0; press < 12; ++press) {
                    const std::optional<test::FocusedControl> at = test::pressAndFollowTheFocus(desktop, QString::fromLatin1(key), 2s);
                    const auto in = desktop.ownFocusedDialog();
                    EXPECT_TRUE(in && in->name == title) << key << " left it for " << focusText().toStdString();
                    if (!in || in->name != title || !at || QByteArray(key) != "Tab" || *at == *start)
                        break;
                }
            }
            const QString closing = QString::fromUtf8(layer.closing);
            if (closing == QLatin1String("Escape")) {
                ASSERT_TRUE(test::pressAtAPersonsPace(desktop, closing));
            } else {
                ASSERT_TRUE(tabToAndPress(closing, kButton));
            }
            // That control is the one that opened it, in the window again.
            EXPECT_TRUE(test::waitUntil([&] {
                const auto at = desktop.ownFocus();
                return !desktop.ownFocusedDialog() && at && at->name == opener;
            }, 10s)) << "after it closed the focus is on " << focusText().toStdString();
        }
    }
};

TEST_F(KeyboardLayersOnDesktop, TheNotesAndTheSidebarsPopupsOpenNamedWithTheirWordsAndKeepTheKeyboard)
{
    ASSERT_TRUE(openMainWindow());
    // In the order Tab reaches their openers from the sidebar on.
    walkLayers({
        {"Notes", "Account", "Account", {QStringLiteral("ada@example.com")}, nullptr, "Sign Out"},
        {nullptr, "Send Feedback", "Send Feedback", {QStringLiteral("Help us improve Ploxen")}, "Help us improve Ploxen", "Feedback message"},
        {nullptr, "Help", "Help", {QStringLiteral("Keyboard Shortcuts"), QStringLiteral("Right Ctrl: Hold to dictate, release to apply")}, nullptr,
         "Copy diagnostics"},
        {nullptr, "How to", "How to use this feature", {QStringLiteral("How to use this feature"), QStringLiteral("Press Right Ctrl+Left Ctrl.")},
         "1. Press Right Ctrl+Left Ctrl. 2. Say note followed by your content.", nullptr},
        {nullptr, "Add note or todo manually", "New Note", {}, "Capture a note or quick todo manually.", "Note text"},
        {nullptr, "Delete note", "Delete this note?", {QStringLiteral("Delete this note?")}, "will be removed. This cannot be undone.", "Cancel"},
    });
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

TEST_F(KeyboardLayersOnDesktop, ThePagesSheetsAndPopupsOpenNamedWithTheirWordsAndKeepTheKeyboard)
{
    ASSERT_TRUE(openMainWindow());
    walkLayers({
        {"Dictionary", "New word", "Add word", {QStringLiteral("Tip: use Kathrin -> Catrin or k8s -> Kubernetes for a reusable correction.")},
         nullptr, "Add word"},
        {"Work Timer", "How to", "How to use this feature", {QStringLiteral("Say start work timer plus what you are working on.")},
         "1. Press Right Ctrl+Left Ctrl.", nullptr},
        {nullptr, "Start Timer", "Start Work Timer", {QStringLiteral("Task Name")}, nullptr, "Task Name"},
        {"Reminders", "How to", "How to use this feature", {QStringLiteral("Say remind me plus time and task.")}, "3. Release to schedule it.",
         nullptr},
        {nullptr, "Create Reminder", "Create Reminder", {QStringLiteral("Remind me in")}, nullptr, "Reminder Text"},
        {"Meetings", "How to", "How to use this feature", {QStringLiteral("Review transcript and summary in Meetings.")},
         "2. Press Right Ctrl+Shift again to stop recording.", nullptr},
        {"Assistant", "How to", "How to use this feature", {QStringLiteral("Release to submit and continue in chat.")},
         "1. Open Assistant and click into the chat input.", nullptr},
        {"AI Research", "How to", "How to use this feature", {QStringLiteral("Ask your research question.")},
         "3. Release and open the result in AI Research.", nullptr},
        {nullptr, "Settings", "Settings", {}, nullptr, "General"},
    });
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

// Every question asked before something that cannot be taken back, opened from the keyboard: a
// dialog named by the question, which says what goes, the focus on its Cancel (one more Return
// keeps everything), Tab kept inside, and Escape back on the control that asked.
TEST_F(KeyboardLayersOnDesktop, EveryQuestionBeforeADestructiveActionIsNamedWithItsWordsAndStartsOnCancel)
{
    ASSERT_TRUE(openMainWindow({.dictations = 20, .meetings = 1, .notes = 3, .researchAnswers = 2,
                                .workTimerSessions = {QStringLiteral("Write the report"), QStringLiteral("Review the budget")},
                                .autoDictionaryWords = {QStringLiteral("PostgreSQL")}}));
    walkLayers({
        {"Notes", "Delete note", "Delete this note?", {QStringLiteral("Delete this note?")}, "will be removed. This cannot be undone.", "Cancel"},
        {"Reminders", "Stop recurring reminder: Stretch and drink water \U0001F4A7", "Stop recurring reminder?", {QStringLiteral("Stop recurring reminder?")},
         "will not remind you again. This cannot be undone.", "Cancel"},
        {"History", "History actions", "Delete all 20 dictations? This cannot be undone.", {QStringLiteral("Delete all 20 dictations? This cannot be undone.")},
         nullptr, "Cancel", "Escape", "Clear All"},
        {"AI Research", "Clear All", "Clear all research history?", {QStringLiteral("Clear all research history?")}, "This cannot be undone.", "Cancel"},
        {"Dictionary", "Clear auto-added", "Clear auto-added words?", {QStringLiteral("Clear auto-added words?")},
         "This removes only auto-added dictionary terms and keeps manual entries.", "Cancel"},
        {"Work Timer", "Delete session", "Delete this session?", {QStringLiteral("Delete this session?")},
         "\u201CWrite the report\u201D will be removed. This cannot be undone.", "Cancel"},
    });
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

// The sheets over Settings, each closed with Escape as soon as it has the keyboard: the focus is
// back on the control that opened it, in Settings, whose section still shows. The agent's setup
// comes up by itself as the Assistant section first shows.
TEST_F(KeyboardOnDesktop, EverySheetOverSettingsClosesWithEscapeOntoTheControlThatOpenedIt)
{
    ASSERT_TRUE(openMainWindow());
    ASSERT_TRUE(goToPage(QStringLiteral("Settings")));
    struct Sheet {
        const char* section;  // the section it is opened on, chosen first with Space
        const char* opener;   // then the control that opens it, with `key`
        const char* key;
        const char* title;    // the dialog's name
        const char* landing;  // the control the focus lands on in it
        const char* shows;    // what shows of the section once it has closed
    };
    const Sheet sheets[] = {
        {nullptr, "Assistant", "space", "Turn on Ploxen Agent.", "Close agent setup", "What can the agent do?"},
        {nullptr, "What can the agent do?", "Return", "What your Smart Assistant can do", "Close", "What can the agent do?"},
        {"General", "Re-run", "Return", "Reset Onboarding?", "Cancel", "Re-run"},
    };
    for (const Sheet& sheet : sheets) {
        SCOPED_TRACE(sheet.title);
        if (sheet.section)
            ASSERT_TRUE(tabToAndPress(QString::fromUtf8(sheet.section), kPageButton, QStringLiteral("space"), true));
        const QString opener = QString::fromUtf8(sheet.opener);
        ASSERT_TRUE(test::tabTo(desktop, opener, {}, 80) || test::tabTo(desktop, opener, {}, 80, true)) << focusText().toStdString();
        ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QString::fromLatin1(sheet.key)));
        ASSERT_TRUE(test::waitUntil([&] {
            const auto dialog = desktop.ownFocusedDialog();
            const auto at = desktop.ownFocus();
            return dialog && dialog->name == QString::fromUtf8(sheet.title) && at && at->name == QString::fromUtf8(sheet.landing);
        }, 10s)) << "the focus is on " << focusText().toStdString();
        ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Escape")));
        EXPECT_TRUE(test::waitUntil([&] {
            const auto dialog = desktop.ownFocusedDialog();
            const auto at = desktop.ownFocus();
            return dialog && dialog->name == QLatin1String("Settings") && at && at->name == opener;
        }, 10s)) << "after it closed the focus is on " << focusText().toStdString();
        // Where it stays: another turn of the application's own moves it nowhere.
        EXPECT_TRUE(test::settledFocus(desktop).value_or(test::FocusedControl{}).name == opener) << focusText().toStdString();
        EXPECT_TRUE(desktop.ownElementFrame(kButton, QString::fromUtf8(sheet.shows)).has_value()) << "the section went";
    }
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

// Where the focus goes as a control it is on hides, or a menu opens: onto a control that shows
// and is named, never onto nothing or a hidden one.
TEST_F(KeyboardOnDesktop, TheFocusStaysOnAShownNamedControlAsTheSidebarTogglesAndAMenuOpens)
{
    ASSERT_TRUE(openMainWindow());
    const auto onShown = [&](const QString& name) {
        return test::waitUntil([&] {
            const auto at = desktop.ownFocus();
            return at && at->name == name && at->states.has(AccessibleState::showing) && at->frame && desktop.ownElementFrame(kButton, name);
        }, 10s);
    };
    ASSERT_TRUE(tabToAndPress(QStringLiteral("Collapse sidebar"), kButton, QStringLiteral("Return"), true));
    EXPECT_TRUE(onShown(QStringLiteral("Expand sidebar"))) << "after Collapse sidebar the focus is on " << focusText().toStdString();
    ASSERT_TRUE(tabToAndPress(QStringLiteral("Expand sidebar"), kButton, QStringLiteral("Return"), true));
    EXPECT_TRUE(onShown(QStringLiteral("Collapse sidebar"))) << "after Expand sidebar the focus is on " << focusText().toStdString();

    // A note's menu from the Menu key: on an item at once, no arrow needed (the note's own
    // category, checked).
    ASSERT_TRUE(goToPage(QStringLiteral("Notes")));
    const QString card = QStringLiteral("Note: Remember: the spare key is with Jonas");
    ASSERT_TRUE(test::tabTo(desktop, card, kButton, 60)) << focusText().toStdString();
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Menu")));
    EXPECT_TRUE(test::waitUntil([&] {
        const auto at = desktop.ownFocus();
        return at && at->role == QLatin1String("menu item") && at->states.has(AccessibleState::checked);
    }, 10s)) << "as the menu opened the focus is on " << focusText().toStdString();
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Escape")));
    EXPECT_TRUE(focusComesTo(card)) << focusText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

// A search of the notes that finds nothing is said once as it comes; the editor opened over the
// page and left with Escape, with or without words typed in it, does not make it said again, and
// it is read where it stands.
TEST_F(KeyboardOnDesktop, ASearchThatFindsNothingIsHeardOnceThoughTheEditorCoveredItAndWent)
{
    ASSERT_TRUE(openMainWindow());
    ASSERT_TRUE(desktop.listenToOwnAnnouncements()) << desktop.error().toStdString();
    ASSERT_TRUE(goToPage(QStringLiteral("Notes")));
    const auto heard = [&](const QString& words) { return int(desktop.ownAnnouncements().count(words)); };
    const auto heardText = [&] { return desktop.ownAnnouncements().join(QStringLiteral(" | ")).toStdString(); };
    ASSERT_TRUE(test::tabTo(desktop, QStringLiteral("Search notes"), kField)) << focusText().toStdString();
    ASSERT_TRUE(desktop.typeText(QStringLiteral("quince"))) << desktop.error().toStdString();
    const QString none = QString::fromUtf8("No notes match “quince”.");
    ASSERT_TRUE(test::waitUntil([&] { return heard(none) > 0; }, 15s)) << heardText();

    // The editor opened and left with Escape, with nothing typed and with a few words typed.
    for (const QString& typed : {QString(), QStringLiteral("buy stamps"), QString()}) {
        SCOPED_TRACE(typed.toStdString());
        ASSERT_TRUE(tabToAndPress(QStringLiteral("Add note or todo manually"), kButton));
        ASSERT_TRUE(focusComesTo(QStringLiteral("Note text"), kField)) << focusText().toStdString();
        if (!typed.isEmpty())
            ASSERT_TRUE(desktop.typeText(typed)) << desktop.error().toStdString();
        ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Escape")));
        ASSERT_TRUE(focusComesTo(QStringLiteral("Add note or todo manually"))) << focusText().toStdString();
        const QStringList text{QStringLiteral("label"), QStringLiteral("static")};
        EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(text, none).has_value(); }, 10s)) << "the answer is not read as a text";
    }

    // Words said after it come after anything it would say again.
    ASSERT_TRUE(test::tabTo(desktop, QStringLiteral("Search notes"), kField, 20, true)) << focusText().toStdString();
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("End")) && desktop.typeText(QStringLiteral("s"))) << desktop.error().toStdString();
    const QString other = QString::fromUtf8("No notes match “quinces”.");
    ASSERT_TRUE(test::waitUntil([&] { return heard(other) > 0; }, 15s)) << heardText();
    EXPECT_EQ(heard(none), 1) << heardText();
    EXPECT_EQ(heard(other), 1) << heardText();
    EXPECT_EQ(heard(QString()), 0) << "a notification without words: " << heardText();
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

// What the user removes from the keyboard leaves the keyboard on the next sensible control, told
// to the reader as the focus goes there, and says it is gone: a note deleted from its card with
// Delete, from its editor and with its card's own Delete button (the last one: the page's way to
// add a note then), and the account signed out from its popover (its form's first field). Never
// back onto the card that is gone, nor on to whatever stands where it stood.
TEST_F(KeyboardOnDesktop, WhatTheUserRemovesLeavesTheFocusOnTheNextSensibleControlAndIsSaid)
{
    ASSERT_TRUE(openMainWindow({.dictations = 20, .meetings = 1, .notes = 3, .reminders = false}));
    ASSERT_TRUE(desktop.listenToOwnAnnouncements()) << desktop.error().toStdString();
    const QString oatMilk = QStringLiteral("Note: Buy oat milk, eggs and a loaf of sourdough");
    const QString lisbon = QStringLiteral("Note: Call Ana about the Lisbon offsite");
    const QString meetingNotes = QStringLiteral("Note: \u4f1a\u8bae\u8bb0\u5f55");
    const auto noteCards = [&] {
        QStringList cards;
        for (const QString& name : desktop.ownElementNames(kButton)) {
            if (name.startsWith(QStringLiteral("Note: ")))
                cards << name;
        }
        return cards;
    };
    const auto cardNamed = [&](const QString& start) {
        const QStringList cards = noteCards();
        const auto found = std::find_if(cards.cbegin(), cards.cend(), [&](const QString& card) { return card.startsWith(start); });
        return found == cards.cend() ? QString() : *found;
    };
    const auto focusEvents = [&] { return desktop.ownStateChanges(QStringLiteral("focused")).filter(QRegularExpression(QStringLiteral(": focused$"))); };
    struct Removal {
        const char* name;
        QString removed;   // the card or button it starts from
        std::function<::testing::AssertionResult(const QString&)> act;
        // Where the focus must land: a note's card other than the one removed, or this control.
        QString landing;
        QString said;
    };
    const auto answerTheQuestion = [&]() -> ::testing::AssertionResult {
        if (!focusComesTo(QStringLiteral("Cancel"), kButton))
            return ::testing::AssertionFailure() << "no question; the focus is on " << focusText().toStdString();
        return tabToAndPress(QStringLiteral("Delete"), kButton);
    };
    const Removal removals[] = {
        {"a note's card deleted with Delete", oatMilk,
         [&](const QString& card) -> ::testing::AssertionResult {
             if (!test::tabTo(desktop, card, kButton, 60) || !test::pressAtAPersonsPace(desktop, QStringLiteral("Delete")))
                 return ::testing::AssertionFailure() << "Tab never reaches " << card.toStdString();
             return answerTheQuestion();
         },
         {}, QStringLiteral("Deleted note.")},
        {"a note deleted in its editor", lisbon,
         [&](const QString& card) -> ::testing::AssertionResult {
             if (!tabToAndPress(card, kButton) || !focusComesTo(QStringLiteral("Note text"), kField))
                 return ::testing::AssertionFailure() << "no editor; the focus is on " << focusText().toStdString();
             if (!tabToAndPress(QStringLiteral("Delete note"), kButton))
                 return ::testing::AssertionFailure() << "no Delete in the editor";
             return answerTheQuestion();
         },
         {}, QStringLiteral("Deleted note.")},
        {"the last note deleted with its card's Delete button", meetingNotes,
         [&](const QString& card) -> ::testing::AssertionResult {
             if (!test::tabTo(desktop, card, kButton, 60) || !tabToAndPress(QStringLiteral("Delete note"), kButton))
                 return ::testing::AssertionFailure() << "Tab never reaches the card's Delete";
             return answerTheQuestion();
         },
         QStringLiteral("Add note or todo manually"), QStringLiteral("Deleted note.")},
        {"the account signed out from its popover", QStringLiteral("Account"),
         [&](const QString& opener) -> ::testing::AssertionResult {
             if (!tabToAndPress(opener, kPageButton, QStringLiteral("Return"), true) && !tabToAndPress(opener, kPageButton))
                 return ::testing::AssertionFailure() << "no Account";
             return tabToAndPress(QStringLiteral("Sign Out"), kButton);
         },
         QStringLiteral("Email"), QStringLiteral("Signed out.")},
    };
    ASSERT_TRUE(goToPage(QStringLiteral("Notes")));
    for (const Removal& removal : removals) {
        SCOPED_TRACE(removal.name);
        const QString removed = removal.removed.startsWith(QStringLiteral("Note: ")) ? cardNamed(removal.removed) : removal.removed;
        ASSERT_FALSE(removed.isEmpty()) << "no card " << removal.removed.toStdString() << " among " << noteCards().join(QStringLiteral(" | ")).toStdString();
        const qsizetype eventsBefore = focusEvents().size();
        const qsizetype saidBefore = desktop.ownAnnouncements().size();
        ASSERT_TRUE(removal.act(removed));
        const auto landed = [&] {
            const auto at = desktop.ownFocus();
            if (!at)
                return false;
            if (!removal.landing.isEmpty())
                return at->name == removal.landing;
            return at->name.startsWith(QStringLiteral("Note: ")) && at->name != removed && noteCards().contains(at->name);
        };
        const bool aNote = removed.startsWith(QStringLiteral("Note: "));
        EXPECT_TRUE(test::waitUntil([&] { return landed() && !(aNote && noteCards().contains(removed)); }, 15s))
            << "the focus is on " << focusText().toStdString();
        // Heard going there, and nowhere else on the way since the question closed: not the card
        // that is gone, not a control that stood near it. The bus tells the focus's event after
        // the focus itself can be read, so the event is waited for.
        const auto at = desktop.ownFocus();
        ASSERT_TRUE(at);
        const QString heardThere = at->name + QStringLiteral(": focused");
        EXPECT_TRUE(test::waitUntil([&] { return focusEvents().mid(eventsBefore).endsWith(heardThere); }, 10s))
            << focusEvents().mid(eventsBefore).join(QStringLiteral(" | ")).toStdString();
        const QStringList heardFocus = focusEvents().mid(eventsBefore);
        const qsizetype answered = heardFocus.lastIndexOf(QString::fromUtf8(aNote ? "Delete" : "Sign Out") + QStringLiteral(": focused"));
        if (answered >= 0)
            EXPECT_EQ(heardFocus.mid(answered + 1), QStringList{at->name + QStringLiteral(": focused")}) << heardFocus.join(QStringLiteral(" | ")).toStdString();
        if (!removal.said.isEmpty())
            EXPECT_TRUE(test::waitUntil([&] { return desktop.ownAnnouncements().mid(saidBefore).contains(removal.said); }, 10s))
                << desktop.ownAnnouncements().mid(saidBefore).join(QStringLiteral(" | ")).toStdString();
    }
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

// Every change the user makes from the keyboard is said once where it happens, as a reader hears a
// notification that comes to show: a note made and one edited, a reminder made, snoozed, done and
// deleted from its row, the work timer started, paused, resumed and stopped and a session of it
// deleted (after its question), a dictionary word deleted, a dictation deleted from History (its
// Undo bar's words), History and the AI Research page cleared (after theirs), and a chat card dismissed, whose words the chat itself keeps out of its
// bubbles.
TEST_F(KeyboardOnDesktop, EveryChangeMadeFromTheKeyboardIsSaidOnceWhereItHappens)
{
    const auto pendingCard = [](AssistantMemoryStore& store) {
        AssistantAgentPendingProposalPayload proposal;
        proposal.title = QStringLiteral("Move the invoices into Taxes");
        proposal.payload = {{QStringLiteral("query"), QStringLiteral("tidy my downloads")}};
        store.registerPendingProposal(proposal, std::nullopt);
    };
    ASSERT_TRUE(openMainWindow({.dictations = 20, .meetings = 1, .notes = 3, .researchAnswers = 2,
                                .autoDictionaryWords = {QStringLiteral("PostgreSQL")}, .chats = true, .moreChat = pendingCard}));
    ASSERT_TRUE(desktop.listenToOwnAnnouncements()) << desktop.error().toStdString();
    const auto heard = [&] { return desktop.ownAnnouncements().join(QStringLiteral(" | ")).toStdString(); };
    const auto press = [&](const QString& name, const QStringList& roles = kButton,
                           const QString& key = QStringLiteral("Return")) -> ::testing::AssertionResult {
        return tabToAndPress(name, roles, key);
    };
    const auto typeInto = [&](const QString& field, const QString& text) -> ::testing::AssertionResult {
        if (!focusComesTo(field, kField))
            return ::testing::AssertionFailure() << "no " << field.toStdString() << "; the focus is on " << focusText().toStdString();
        if (!desktop.typeText(text))
            return ::testing::AssertionFailure() << desktop.error().toStdString();
        return ::testing::AssertionSuccess();
    };
    // A question before it, answered with its confirming button.
    const auto answer = [&](const QString& confirm) -> ::testing::AssertionResult {
        if (!focusComesTo(QStringLiteral("Cancel"), kButton))
            return ::testing::AssertionFailure() << "no question; the focus is on " << focusText().toStdString();
        return press(confirm);
    };
    const auto all = [](std::initializer_list<std::function<::testing::AssertionResult()>> steps) {
        return [steps = std::vector(steps)]() -> ::testing::AssertionResult {
            for (const auto& step : steps) {
                if (::testing::AssertionResult done = step(); !done)
                    return done;
            }
            return ::testing::AssertionSuccess();
        };
    };
    const QString note = QStringLiteral("the ladder is in the garage");
    const QString task = QStringLiteral("Sort the invoices");
    struct Row {
        const char* name;
        std::function<::testing::AssertionResult()> act;
        QString words;
    };
    const Row rows[] = {
        {"a note made in the editor",
         all({[&] { return goToPage(QStringLiteral("Notes")); }, [&] { return press(QStringLiteral("Add note or todo manually")); },
              [&] { return typeInto(QStringLiteral("Note text"), note); }, [&] { return press(QStringLiteral("Create")); }}),
         QStringLiteral("Note saved successfully")},
        {"a note edited and saved",
         all({[&] { return press(QStringLiteral("Note: ") + note); }, [&] { return typeInto(QStringLiteral("Note text"), QStringLiteral(" again")); },
              [&] { return press(QStringLiteral("Save")); }}),
         QStringLiteral("Note saved successfully")},
        {"a reminder made",
         all({[&] { return goToPage(QStringLiteral("Reminders")); }, [&] { return press(QStringLiteral("Create Reminder")); },
              [&] { return typeInto(QStringLiteral("Reminder Text"), QStringLiteral("water the ferns")); },
              [&] { return press(QStringLiteral("Create")); }}),
         QStringLiteral("Reminder created")},
        {"a reminder snoozed from its row", [&] { return press(QStringLiteral("Snooze 10m: Send the quarterly report")); },
         QStringLiteral("Reminder snoozed for 10 minutes.")},
        {"a reminder done from its row", [&] { return press(QStringLiteral("Done: water the ferns")); }, QStringLiteral("Reminder marked done.")},
        {"a reminder deleted from its row", [&] { return press(QStringLiteral("Delete reminder: Send the quarterly report")); },
         QStringLiteral("Deleted reminder.")},
        {"the work timer started",
         all({[&] { return goToPage(QStringLiteral("Work Timer")); }, [&] { return press(QStringLiteral("Start Timer")); },
              [&] { return typeInto(QStringLiteral("Task Name"), task); }, [&] { return press(QStringLiteral("Start")); }}),
         QStringLiteral("Timer started: ") + task},
        {"the work timer paused", [&] { return press(QStringLiteral("Pause")); }, QStringLiteral("Timer paused")},
        {"the work timer resumed", [&] { return press(QStringLiteral("Resume")); }, QStringLiteral("Timer resumed")},
        {"the work timer stopped", [&] { return press(QStringLiteral("Stop")); }, QStringLiteral("Timer stopped: ") + task},
        {"a work-timer session deleted",
         all({[&] { return press(QStringLiteral("Delete session")); }, [&] { return answer(QStringLiteral("Delete")); }}),
         QStringLiteral("Deleted session.")},
        {"a dictionary word deleted",
         all({[&] { return goToPage(QStringLiteral("Dictionary")); }, [&] { return press(QStringLiteral("Delete word")); }}),
         QStringLiteral("Deleted word.")},
        {"a dictation deleted from History with Delete",
         all({[&] { return goToPage(QStringLiteral("History")); },
              [&] { return press(test::realHomeDictation(0), {QStringLiteral("list item")}, QStringLiteral("Delete")); }}),
         QStringLiteral("Dictation deleted")},
        {"History cleared",
         all({[&] { return press(QStringLiteral("History actions")); },
              [&]() -> ::testing::AssertionResult {
                  if (!test::pressUntilFocused(desktop, QStringLiteral("Down"), QStringLiteral("Clear All"), {QStringLiteral("menu item")}, 12)
                      || !test::pressAtAPersonsPace(desktop, QStringLiteral("Return")))
                      return ::testing::AssertionFailure() << "no Clear All in History's menu";
                  return answer(QStringLiteral("Delete All"));
              }}),
         QStringLiteral("Deleted all dictations.")},
        {"the AI Research history cleared",
         all({[&] { return goToPage(QStringLiteral("AI Research")); }, [&] { return press(QStringLiteral("Clear All")); },
              [&] { return answer(QStringLiteral("Clear")); }}),
         QStringLiteral("Cleared research history.")},
        {"a chat card dismissed", all({[&] { return goToPage(QStringLiteral("Assistant")); }, [&] { return press(QStringLiteral("Dismiss")); }}),
         QStringLiteral("Action dismissed.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const qsizetype before = desktop.ownAnnouncements().size();
        ASSERT_TRUE(row.act()) << log();
        EXPECT_TRUE(test::waitUntil([&] { return desktop.ownAnnouncements().mid(before).contains(row.words); }, 15s))
            << "no \"" << row.words.toStdString() << "\" was heard: " << heard();
    }
    // Each once for each row that says it.
    for (const Row& row : rows) {
        const auto saying = std::count_if(std::cbegin(rows), std::cend(rows), [&](const Row& other) { return other.words == row.words; });
        EXPECT_EQ(desktop.ownAnnouncements().count(row.words), saying) << row.name << ": " << heard();
    }
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

// Where the focus goes as what held it goes or gives way, it goes once, and a reader hears it
// there alone: not on the way through a dialog or another control. The work timer's Start (in its
// popover) hands it to the Pause now in Start Timer's place, and its Stop back to Start Timer; the
// agent's setup closed with Escape hands it to Assistant, which shows the page under it, however
// the sheet came up (with Settings opening on it too); a choice picked in the note editor's
// Category list, at its second opening too, leaves it on the list's box.
TEST_F(KeyboardOnDesktop, TheFocusMovesOnceToWhereItGoesAsWhatHeldItGoes)
{
    ASSERT_TRUE(openMainWindow());
    ASSERT_TRUE(desktop.listenToOwnAnnouncements()) << desktop.error().toStdString();
    const auto focusEvents = [&] { return desktop.ownStateChanges(QStringLiteral("focused")).filter(QRegularExpression(QStringLiteral(": focused$"))); };
    // `key`, then the focus on `landing` (a name's start), told once, and nowhere else before.
    const auto movesOnceTo = [&](const QString& key, const QString& landing) -> ::testing::AssertionResult {
        const qsizetype before = focusEvents().size();
        if (!test::pressAtAPersonsPace(desktop, key))
            return ::testing::AssertionFailure() << desktop.error().toStdString();
        std::optional<test::FocusedControl> at;
        if (!test::waitUntil([&] { return (at = desktop.ownFocus()) && at->name.startsWith(landing); }, 10s))
            return ::testing::AssertionFailure() << "the focus is on " << focusText().toStdString() << ", heard going by "
                                                 << focusEvents().mid(before).join(QStringLiteral(" | ")).toStdString();
        const QString there = at->name + QStringLiteral(": focused");
        // The bus tells the focus's event after the focus itself can be read.
        test::waitUntil([&] { return focusEvents().mid(before).endsWith(there); }, 10s);
        if (const auto settled = test::settledFocus(desktop); !settled || settled->name != at->name)
            return ::testing::AssertionFailure() << "the focus went on to " << focusText().toStdString();
        const QStringList heard = focusEvents().mid(before);
        if (heard != QStringList{there})
            return ::testing::AssertionFailure() << "a reader heard the focus go by " << heard.join(QStringLiteral(" | ")).toStdString();
        return ::testing::AssertionSuccess();
    };
    const auto to = [&](const QString& name, const QStringList& roles = {}) -> ::testing::AssertionResult {
        if (!test::tabTo(desktop, name, roles, 60) && !test::tabTo(desktop, name, roles, 60, true))
            return ::testing::AssertionFailure() << "Tab never reaches " << name.toStdString() << "; the focus is on " << focusText().toStdString();
        return ::testing::AssertionSuccess();
    };

    // The work timer started from its popover, and stopped.
    ASSERT_TRUE(goToPage(QStringLiteral("Work Timer")));
    ASSERT_TRUE(tabToAndPress(QStringLiteral("Start Timer"), kButton));
    ASSERT_TRUE(focusComesTo(QStringLiteral("Task Name"), kField)) << focusText().toStdString();
    ASSERT_TRUE(desktop.typeText(QStringLiteral("Write the minutes"))) << desktop.error().toStdString();
    ASSERT_TRUE(to(QStringLiteral("Start"), kButton));
    EXPECT_TRUE(movesOnceTo(QStringLiteral("Return"), QStringLiteral("Pause"))) << "after Start";
    ASSERT_TRUE(to(QStringLiteral("Stop"), kButton));
    EXPECT_TRUE(movesOnceTo(QStringLiteral("Return"), QStringLiteral("Start Timer"))) << "after Stop";

    // The agent's setup, opened by the Assistant section as it first shows, closed with Escape;
    // then Settings closed and opened again on that section, the sheet up with it.
    ASSERT_TRUE(goToPage(QStringLiteral("Settings")));
    ASSERT_TRUE(tabToAndPress(QStringLiteral("Assistant"), kPageButton, QStringLiteral("space")));
    ASSERT_TRUE(focusComesTo(QStringLiteral("Close agent setup"))) << focusText().toStdString();
    EXPECT_TRUE(movesOnceTo(QStringLiteral("Escape"), QStringLiteral("Assistant"))) << "after the sheet opened from Assistant";
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Escape")));
    ASSERT_TRUE(test::waitUntil([&] { const auto at = desktop.ownFocus(); return !desktop.ownFocusedDialog() && at && at->name == QLatin1String("Settings"); },
                                10s))
        << focusText().toStdString();
    ASSERT_TRUE(test::settledFocus(desktop));
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("space")));
    ASSERT_TRUE(focusComesTo(QStringLiteral("Close agent setup"))) << "Settings opened without the sheet; the focus is on " << focusText().toStdString();
    EXPECT_TRUE(movesOnceTo(QStringLiteral("Escape"), QStringLiteral("Assistant"))) << "after the sheet Settings opened with";
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Escape")));

    // The note editor's Category list, picked at its first and its second opening.
    ASSERT_TRUE(focusComesTo(QStringLiteral("Settings"), kButton)) << focusText().toStdString();
    ASSERT_TRUE(goToPage(QStringLiteral("Notes")));
    ASSERT_TRUE(tabToAndPress(QStringLiteral("Add note or todo manually"), kButton));
    ASSERT_TRUE(focusComesTo(QStringLiteral("Note text"), kField)) << focusText().toStdString();
    for (const char* opening : {"first", "second"}) {
        SCOPED_TRACE(opening);
        const auto onCategory = [&] {
            const auto at = desktop.ownFocus();
            return at && at->role == QLatin1String("combo box") && at->name.startsWith(QStringLiteral("Category: "));
        };
        for (int presses = 0; presses < 20 && !onCategory(); ++presses)
            test::pressAndFollowTheFocus(desktop, QStringLiteral("Tab"));
        ASSERT_TRUE(onCategory()) << "Tab never reaches the Category list; the focus is on " << focusText().toStdString();
        // Opened: on the category chosen; picked: back on the box.
        const QString chosen = desktop.ownFocus()->name.mid(QStringLiteral("Category: ").size());
        EXPECT_TRUE(movesOnceTo(QStringLiteral("Return"), chosen)) << "as the list opened";
        ASSERT_TRUE(test::waitUntil([&] { const auto at = desktop.ownFocus(); return at && at->role == QLatin1String("menu item"); }, 10s))
            << "the list did not open; the focus is on " << focusText().toStdString();
        ASSERT_TRUE(test::pressAndFollowTheFocus(desktop, QStringLiteral("Down")));
        EXPECT_TRUE(movesOnceTo(QStringLiteral("Return"), QStringLiteral("Category: "))) << "as a pick closed the list";
    }
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

// A note written in the editor and Tab pressed to go on: what is stored is what was typed, no tab
// character after it; made or edited, the focus comes back to where the editor was opened from.
TEST_F(KeyboardOnDesktop, ANoteWrittenAndEditedFromTheKeyboardIsStoredAsTypedAndTheFocusComesBack)
{
    ASSERT_TRUE(openMainWindow());
    ASSERT_TRUE(goToPage(QStringLiteral("Notes")));
    ASSERT_TRUE(tabToAndPress(QStringLiteral("Add note or todo manually"), kButton));
    ASSERT_TRUE(focusComesTo(QStringLiteral("Note text"), kField)) << "the editor's text has no focus: " << focusText().toStdString();
    const QString typed = QStringLiteral("spare oars are in the shed");
    ASSERT_TRUE(desktop.typeText(typed)) << desktop.error().toStdString();
    // Tab goes on to the next control and never into the text.
    const auto next = test::pressAndFollowTheFocus(desktop, QStringLiteral("Tab"));
    EXPECT_TRUE(next && next->name != QStringLiteral("Note text")) << "Tab stayed in the text";
    ASSERT_TRUE(tabToAndPress(QStringLiteral("Create"), kButton));
    std::optional<QJsonObject> note;
    ASSERT_TRUE(test::waitUntil([&] { return (note = storedWithText(QStringLiteral("notes"), typed)).has_value(); }, 15s)) << log();
    EXPECT_EQ(note->value(QStringLiteral("text")).toString(), typed);
    EXPECT_TRUE(focusComesTo(QStringLiteral("Add note or todo manually"))) << "after Create the focus is on " << focusText().toStdString();

    // Edited from its card: Return opens it, the words go at the end, Save.
    const QString card = QStringLiteral("Note: ") + typed;
    ASSERT_TRUE(tabToAndPress(card, kButton));
    ASSERT_TRUE(focusComesTo(QStringLiteral("Note text"), kField)) << focusText().toStdString();
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("ctrl+End")));
    ASSERT_TRUE(desktop.typeText(QStringLiteral(" by the door"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::pressAndFollowTheFocus(desktop, QStringLiteral("Tab")));
    ASSERT_TRUE(tabToAndPress(QStringLiteral("Save"), kButton));
    const QString edited = typed + QStringLiteral(" by the door");
    ASSERT_TRUE(test::waitUntil([&] { return (note = storedWithText(QStringLiteral("notes"), edited)).has_value(); }, 15s)) << log();
    EXPECT_EQ(note->value(QStringLiteral("text")).toString(), edited);
    EXPECT_TRUE(focusComesTo(QStringLiteral("Note: ") + edited)) << "after Save the focus is on " << focusText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

// A note's card from the keyboard: the Menu key and Shift+F10 open its menu, the arrows and Return
// move the note to another category, Escape closes the menu; Delete asks first, and Escape keeps
// the note; the focus is back on the card after each.
TEST_F(KeyboardOnDesktop, ANotesCardOpensItsMenuFromTheKeyboardAndMovesTheNote)
{
    ASSERT_TRUE(openMainWindow());
    ASSERT_TRUE(goToPage(QStringLiteral("Notes")));
    const QString text = QStringLiteral("Remember: the spare key is with Jonas");
    const QString card = QStringLiteral("Note: ") + text;
    const QStringList menuItem{QStringLiteral("menu item")};
    const auto section = [&] {
        const auto note = storedWithText(QStringLiteral("notes"), text);
        return note ? note->value(QStringLiteral("section")).toString() : QString();
    };
    ASSERT_TRUE(test::tabTo(desktop, card, kButton, 60)) << focusText().toStdString();
    ASSERT_NE(section(), QStringLiteral("ideas"));

    struct Opening {
        const char* key;
        const char* then;  // where the menu is left
    };
    for (const Opening& opening : {Opening{"Menu", "Escape"}, Opening{"shift+F10", "Return"}}) {
        SCOPED_TRACE(opening.key);
        ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QString::fromLatin1(opening.key)));
        ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(menuItem, QStringLiteral("Ideas")).has_value(); }, 10s))
            << "no menu opened; the focus is on " << focusText().toStdString();
        if (QByteArray(opening.then) == "Return")
            ASSERT_TRUE(test::pressUntilFocused(desktop, QStringLiteral("Down"), QStringLiteral("Ideas"), menuItem, 12)) << focusText().toStdString();
        ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QString::fromLatin1(opening.then)));
        EXPECT_TRUE(focusComesTo(card)) << "the focus is on " << focusText().toStdString();
    }
    EXPECT_TRUE(test::waitUntil([&] { return section() == QStringLiteral("ideas"); }, 10s)) << section().toStdString();

    // Opened again, the menu is named for what it does and opens on the note's category now,
    // the one item checked, as the editor's Category list opens on its choice.
    ASSERT_TRUE(focusComesTo(card)) << focusText().toStdString();
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Menu")));
    EXPECT_TRUE(test::waitUntil([&] {
        const auto at = desktop.ownFocus();
        return at && at->name == QLatin1String("Ideas") && at->role == QLatin1String("menu item") && at->states.has(AccessibleState::checked);
    }, 10s)) << "as the menu opened the focus is on " << focusText().toStdString();
    QStringList checked;
    for (const test::PloxenOnDesktop::BusElement& item : desktop.ownBusElements(menuItem)) {
        if (item.states.has(AccessibleState::checked))
            checked << item.name;
    }
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ideas")});
    EXPECT_EQ(desktop.ownElementNames({QStringLiteral("popup menu")}), QStringList{QStringLiteral("Move to category")});
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Escape")));

    // Delete asks first, its Cancel with the keyboard; Escape keeps the note, the focus back on it.
    ASSERT_TRUE(focusComesTo(card)) << focusText().toStdString();
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Delete")));
    EXPECT_TRUE(focusComesTo(QStringLiteral("Cancel"), kButton)) << "Delete asked nothing; the focus is on " << focusText().toStdString();
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Escape")));
    EXPECT_TRUE(focusComesTo(card)) << "the focus is on " << focusText().toStdString();
    EXPECT_TRUE(storedWithText(QStringLiteral("notes"), text).has_value()) << "the note was deleted";
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

// A note's card shows its buttons while the pointer is over it or the keyboard is on it: a click
// on one of them leaves the card as the pointer leaves it, and a card reached with Tab keeps them.
TEST_F(KeyboardOnDesktop, ANotesCardIsHoveredOnlyUnderThePointerOrWhileTheKeyboardIsOnIt)
{
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    ASSERT_TRUE(openMainWindow());
    ASSERT_TRUE(goToPage(QStringLiteral("Notes")));
    const QString card = QStringLiteral("Note: Buy oat milk, eggs and a loaf of sourdough");
    std::optional<QRect> frame;
    ASSERT_TRUE(test::waitUntil([&] { return (frame = desktop.ownElementFrame(kButton, card)).has_value(); }, 15s));
    // A card's buttons show (and take clicks) while it is hovered, as its window draws them.
    const auto buttonsShow = [&] {
        const std::optional<test::UiSnapshot> snapshot = test::UiSnapshot::describe(socket);
        const test::UiWindow* window = snapshot ? snapshot->window(QStringLiteral("Ploxen")) : nullptr;
        if (!window)
            return false;
        return std::any_of(window->items.cbegin(), window->items.cend(), [](const test::UiItem& item) {
            return item.name == QLatin1String("noteActions") && item.enabled && item.opacity > 0;
        });
    };
    // Somewhere of the window that is no card: the sidebar's strip below its buttons.
    const std::optional<QRect> window = desktop.windowClientArea(QStringLiteral("Ploxen"));
    ASSERT_TRUE(window);
    const QPoint away(window->left() + 20, window->bottom() - 20);

    // Clicked with the pointer: the buttons go as the pointer leaves.
    for (const char* button : {"Copy note", "Edit note"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(desktop.movePointer(frame->center())) << desktop.error().toStdString();
        ASSERT_TRUE(test::waitUntil(buttonsShow, 10s)) << "the card under the pointer shows no buttons";
        ASSERT_TRUE(desktop.clickOwnElement(kButton, QString::fromUtf8(button))) << desktop.error().toStdString();
        if (QByteArray(button) == "Edit note") {
            ASSERT_TRUE(focusComesTo(QStringLiteral("Note text"), kField)) << focusText().toStdString();
            ASSERT_TRUE(desktop.clickOwnElement(kButton, QStringLiteral("Cancel"))) << desktop.error().toStdString();
        }
        ASSERT_TRUE(desktop.movePointer(away)) << desktop.error().toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return !buttonsShow(); }, 10s)) << "the card stayed hovered; the focus is on " << focusText().toStdString();
    }

    // Reached with Tab: the buttons show with the pointer away, and take Tab in turn.
    ASSERT_TRUE(test::tabTo(desktop, card, kButton, 60)) << focusText().toStdString();
    EXPECT_TRUE(test::waitUntil(buttonsShow, 10s)) << "the card the keyboard is on shows no buttons";
    EXPECT_TRUE(test::tabTo(desktop, QStringLiteral("Copy note"), kButton, 3)) << focusText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

// A reminder made, renamed and done from the keyboard: its title takes Tab and Return edits it,
// every button of its row says which reminder it acts on, and a row whose due time counts keeps
// the focus on its button while its text changes.
TEST_F(KeyboardOnDesktop, AReminderIsMadeRenamedAndDoneFromTheKeyboardWhileItsRowKeepsTheFocus)
{
    // Falls due a while after the launch: its row counts the seconds meanwhile.
    ASSERT_TRUE(openMainWindow({.reminderDueInSeconds = 80}));
    ASSERT_TRUE(goToPage(QStringLiteral("Reminders")));
    ASSERT_TRUE(tabToAndPress(QStringLiteral("Create Reminder"), kButton));
    ASSERT_TRUE(focusComesTo(QStringLiteral("Reminder Text"), kField)) << focusText().toStdString();
    const QString typed = QStringLiteral("water the ferns");
    ASSERT_TRUE(desktop.typeText(typed)) << desktop.error().toStdString();
    ASSERT_TRUE(tabToAndPress(QStringLiteral("Create"), kButton));
    ASSERT_TRUE(test::waitUntil([&] { return storedWithText(QStringLiteral("reminders"), typed).has_value(); }, 15s)) << log();
    EXPECT_TRUE(focusComesTo(QStringLiteral("Create Reminder"))) << "after Create the focus is on " << focusText().toStdString();

    // Its title: Return edits it in place, Return saves, the focus back on the title.
    const QStringList label{QStringLiteral("label"), QStringLiteral("static")};
    ASSERT_TRUE(tabToAndPress(typed, label));
    ASSERT_TRUE(focusComesTo(QStringLiteral("Reminder text"), kField)) << focusText().toStdString();
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("ctrl+a")));
    const QString renamed = QStringLiteral("water the ferns and the palm");
    ASSERT_TRUE(desktop.typeText(renamed)) << desktop.error().toStdString();
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Return")));
    EXPECT_TRUE(test::waitUntil([&] { return storedWithText(QStringLiteral("reminders"), renamed).has_value(); }, 15s)) << log();
    EXPECT_TRUE(focusComesTo(renamed, label)) << "after the edit the focus is on " << focusText().toStdString();

    // The row's buttons name their reminder.
    for (const char* action : {"Mark done: ", "Snooze 10m: ", "Done: ", "Delete reminder: "})
        EXPECT_TRUE(desktop.ownElementFrame(kButton, QString::fromUtf8(action) + renamed).has_value()) << action;

    // The reminder falling due: its row's due line counts while the focus stays on its Done.
    const QString dentist = QString::fromUtf8("Call the dentist about Friday’s appointment");
    const QString done = QStringLiteral("Done: ") + dentist;
    ASSERT_TRUE(test::tabTo(desktop, done, kButton, 60, true) || test::tabTo(desktop, done, kButton, 60)) << focusText().toStdString();
    const auto dueLines = [&] {
        QStringList lines = desktop.ownElementNames(label).filter(QStringLiteral("Due "));
        lines.sort();
        return lines.join(QLatin1Char('|'));
    };
    for (int change = 0; change < 2; ++change) {
        const QString before = dueLines();
        ASSERT_TRUE(test::waitUntil([&] { return dueLines() != before; }, 70s)) << "the due lines never changed: " << before.toStdString();
        EXPECT_EQ(focusText(), QStringLiteral("push button \u201c") + done + QStringLiteral("\u201d")) << "as the due line changed";
    }
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("space")));
    EXPECT_TRUE(test::waitUntil([&] {
        const auto entry = storedWithText(QStringLiteral("reminders"), dentist);
        return entry && entry->value(QStringLiteral("isDone")).toBool();
    }, 15s)) << log();
    // The row went: the focus goes on to a control of the page.
    const auto after = test::settledFocus(desktop);
    EXPECT_TRUE(after && !after->name.isEmpty()) << "after Done the focus is on " << focusText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

// Settings -> Keyboard from the keyboard: Down or Return on a closed key choice opens its list on
// the binding chosen and changes nothing; in the list the arrows move, Escape and Tab leave it
// unchanged, Return picks; closing
// Settings with Escape puts the focus back on the button that opened them.
TEST_F(KeyboardOnDesktop, AKeyBindingChangesOnlyWhenPickedFromItsListAndTheFocusGoesBackToTheOpener)
{
    ASSERT_TRUE(openMainWindow());
    const QString defaults = QDir(desktop.environment().value(QStringLiteral("XDG_CONFIG_HOME"))).filePath(QStringLiteral("Ploxen/defaults.json"));
    const auto storedBindings = [&] {
        QFile file(defaults);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("shortcutBindings")) : QJsonValue();
    };
    ASSERT_TRUE(goToPage(QStringLiteral("Settings")));
    ASSERT_TRUE(tabToAndPress(QStringLiteral("Keyboard"), kButton, QStringLiteral("space")));
    const QStringList combo{QStringLiteral("combo box")};
    // The picker is named for its key, then the binding chosen.
    const auto onTranslate = [&] {
        const auto at = desktop.ownFocus();
        return at && at->role == combo.constFirst() && at->name.startsWith(QStringLiteral("Translate: "));
    };
    const auto tabToTranslate = [&](bool backwards, int presses) {
        for (; presses > 0 && !onTranslate(); --presses) {
            if (!test::pressAndFollowTheFocus(desktop, backwards ? QStringLiteral("shift+Tab") : QStringLiteral("Tab")))
                return false;
        }
        return onTranslate();
    };
    ASSERT_TRUE(tabToTranslate(false, 40)) << focusText().toStdString();
    const QJsonValue before = storedBindings();
    // A choice of the open list, as the bus shows it.
    const auto listOpen = [&] { return !desktop.ownElementNames({QStringLiteral("list item"), QStringLiteral("menu item")}).filter(QStringLiteral(" + ")).isEmpty(); };

    struct Walk {
        const char* name;
        QStringList keys;
        bool picks;
        bool backOnTranslate;  // the focus is back on the picker after; else on the next control
    };
    const Walk walks[] = {
        {"Down opens, Escape closes", {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Escape")}, false, true},
        {"Return opens, Escape closes", {QStringLiteral("Return"), QStringLiteral("Down"), QStringLiteral("Escape")}, false, true},
        {"Up opens, Tab leaves", {QStringLiteral("Up"), QStringLiteral("Down"), QStringLiteral("Tab")}, false, false},
        {"Down opens, Down and Return pick", {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}, true, true},
    };
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.name);
        ASSERT_TRUE(tabToTranslate(true, 4) || tabToTranslate(false, 40)) << focusText().toStdString();
        // The list opens on the binding chosen, which a screen reader reads as the focus moves to it.
        const QString chosen = desktop.ownFocus()->name.section(QStringLiteral(": "), 1);
        ASSERT_TRUE(test::pressAtAPersonsPace(desktop, walk.keys[0]));
        ASSERT_TRUE(test::waitUntil(listOpen, 10s)) << "the list did not open";
        EXPECT_EQ(storedBindings(), before) << "the binding changed as the list opened";
        EXPECT_TRUE(focusComesTo(chosen, {QStringLiteral("list item")})) << "the focus is on " << focusText().toStdString();
        // And stays there once the key that opened the list is up.
        EXPECT_TRUE(test::settledFocus(desktop).value_or(test::FocusedControl{}).name == chosen) << "the list closed again: " << focusText().toStdString();
        for (const QString& key : walk.keys.mid(1))
            ASSERT_TRUE(test::pressAtAPersonsPace(desktop, key));
        EXPECT_TRUE(test::waitUntil([&] { return !listOpen(); }, 10s)) << "the list stayed open";
        if (walk.picks)
            EXPECT_TRUE(test::waitUntil([&] { return storedBindings() != before; }, 10s)) << "the pick was not stored";
        else
            EXPECT_EQ(storedBindings(), before);
        if (walk.backOnTranslate)
            EXPECT_TRUE(test::waitUntil(onTranslate, 10s)) << "the focus is on " << focusText().toStdString();
        else
            EXPECT_TRUE(test::waitUntil([&] { const auto at = desktop.ownFocus(); return at && !onTranslate(); }, 10s))
                << "the focus is on " << focusText().toStdString();
    }

    // Escape closes Settings: the focus is back on the sidebar's Settings.
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Escape")));
    EXPECT_TRUE(focusComesTo(QStringLiteral("Settings"), kButton)) << "after Settings closed the focus is on " << focusText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

// Every kind of choice list of ours, walked from the keyboard as a screen reader hears it: the
// list opens with Down or Return on its chosen option, heard as its control's expanded state, the
// focus and selection on that option; the option under the keyboard is the focused and selected
// element as it moves; the list is no dialog of its own; once it closes it is heard collapsed,
// the focus back on the control.
TEST_F(KeyboardOnDesktop, EveryChoiceListIsHeardOpeningMovingAndClosing)
{
    ASSERT_TRUE(openMainWindow());
    ASSERT_TRUE(desktop.listenToOwnAnnouncements()) << desktop.error().toStdString();
    const QStringList options{QStringLiteral("list item"), QStringLiteral("menu item")};
    struct ChoiceList {
        const char* page;       // the sidebar's button; none: on the page the row before left
        QStringList after;      // then, within the page: Tab to each and Space
        const char* control;    // the start of the combo box's name
        const char* chosen;     // the option chosen as it opens
        const char* open;       // the key that opens its list
        const char* move;       // the key that goes to the next option
        const char* close;      // the key that closes the list (Escape, or a pick)
    };
    const ChoiceList lists[] = {
        // A list that leaves the keyboard on its box, with our own rows and with the style's.
        {"Settings", {QStringLiteral("Keyboard")}, "Translate: ", "Right Ctrl + Super", "Down", "Down", "Escape"},
        // A panel whose rows take the keyboard.
        {"Work Timer", {}, "Grouping: ", "No Grouping", "Down", "Down", "Escape"},
        // The same kind of panel with a field of its own, in the popover that starts a timer.
        {nullptr, {QStringLiteral("Start Timer")}, "Category: ", "General", "Down", "Down", "Escape"},
        // The note editor's category: a panel with a field of its own, whose rows take the keyboard.
        {"Notes", {QStringLiteral("Add note or todo manually")}, "Category: ", "Inbox", "Return", "Down", "Escape"},
        // Its chosen option is the last: the one before it.
        {"History", {}, "Keep history", "Forever", "Down", "Up", "Escape"},
        // A list that opens in place, its rows in the Tab chain: the same keys.
        {"Settings", {QStringLiteral("Transcription")}, "Polish Level: ", "Light", "Down", "Down", "Escape"},
        // Return opens a box's list as Down does.
        {nullptr, {}, "Transcription language: ", "Auto-detect", "Return", "Down", "Escape"},
    };
    for (const ChoiceList& list : lists) {
        const QString control = QString::fromUtf8(list.control);
        SCOPED_TRACE(list.control);
        // Out of the layer the row before left open (Settings, the note editor) for this row's page.
        if (list.page && desktop.ownFocusedDialog())
            ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Escape")));
        const auto onControl = [&] {
            const auto at = desktop.ownFocus();
            return at && at->role == QLatin1String("combo box") && at->name.startsWith(control);
        };
        if (list.page)
            ASSERT_TRUE(goToPage(QString::fromUtf8(list.page)));
        for (const QString& step : list.after)
            ASSERT_TRUE(tabToAndPress(step, kButton, QStringLiteral("space")));
        ASSERT_TRUE(test::settledFocus(desktop)) << "the page took the focus away";
        for (int presses = 0; presses < 60 && !onControl(); ++presses)
            test::pressAndFollowTheFocus(desktop, QStringLiteral("Tab"));
        ASSERT_TRUE(onControl()) << "Tab never reaches " << list.control << "; the focus is on " << focusText().toStdString();
        const auto dialogName = [&] {
            const auto dialog = desktop.ownFocusedDialog();
            return dialog ? dialog->name : QStringLiteral("(none)");
        };
        const QString dialog = dialogName();
        const auto heard = [&](const QString& state) { return desktop.ownStateChanges(state).join(QStringLiteral(" | ")).toStdString(); };
        const auto expandedChanges = [&] {
            return desktop.ownStateChanges(QStringLiteral("expanded")).filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(control)));
        };
        const qsizetype expandedBefore = expandedChanges().size();

        // Opened: heard expanded, the focus on the option chosen, selected, in no dialog of its own.
        ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QString::fromLatin1(list.open)));
        EXPECT_TRUE(test::waitUntil([&] { return expandedChanges().mid(expandedBefore).filter(QStringLiteral(": expanded")).size() == 1; }, 10s))
            << heard(QStringLiteral("expanded"));
        std::optional<test::FocusedControl> first;
        ASSERT_TRUE(test::waitUntil([&] { return (first = desktop.ownFocus()) && options.contains(first->role); }, 10s))
            << "the open list's option has no focus; the focus is on " << focusText().toStdString();
        EXPECT_EQ(first->name, QString::fromUtf8(list.chosen)) << "the list opened elsewhere than on its option chosen";
        // An option the list's highlight alone moves to is its selected one.
        if (first->role == QLatin1String("list item"))
            EXPECT_TRUE(first->states.has(AccessibleState::selected)) << first->describe().toStdString();
        // Told on the bus a moment after the focus can be read.
        EXPECT_TRUE(test::waitUntil([&] { return desktop.ownStateChanges(QStringLiteral("focused")).contains(first->name + QStringLiteral(": focused")); }, 10s))
            << heard(QStringLiteral("focused"));
        const QString dialogOpen = dialogName();
        EXPECT_TRUE(dialogOpen == dialog || dialogOpen == QLatin1String("(none)")) << "the open list is a dialog of its own: \"" << dialogOpen.toStdString() << "\"";
        // Still open once the key that opened it is up.
        EXPECT_TRUE(test::settledFocus(desktop).value_or(test::FocusedControl{}).name == first->name) << focusText().toStdString();

        // The next option, heard as the keyboard moves to it.
        const auto next = test::pressAndFollowTheFocus(desktop, QString::fromLatin1(list.move));
        ASSERT_TRUE(next && options.contains(next->role) && next->name != first->name) << "the focus is on " << focusText().toStdString();
        if (next->role == QLatin1String("list item"))
            EXPECT_TRUE(next->states.has(AccessibleState::selected)) << next->describe().toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return desktop.ownStateChanges(QStringLiteral("focused")).contains(next->name + QStringLiteral(": focused")); }, 10s))
            << heard(QStringLiteral("focused"));

        // Closed: heard collapsed, the focus back on the control.
        ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QString::fromLatin1(list.close)));
        EXPECT_TRUE(test::waitUntil([&] { return expandedChanges().mid(expandedBefore).filter(QStringLiteral(": not expanded")).size() == 1; }, 10s))
            << heard(QStringLiteral("expanded"));
        EXPECT_TRUE(test::waitUntil(onControl, 10s)) << "after the list closed the focus is on " << focusText().toStdString();
        const auto back = desktop.ownFocus();
        EXPECT_TRUE(back && !back->states.has(AccessibleState::selected)) << focusText().toStdString();
    }
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

// A choice made from the keyboard in every kind of choice group of ours: the option chosen is
// checked (or selected), the bus tells the change as it comes, and it keeps the focus, which goes
// nowhere else on the way: a reader's last words name the option chosen.
TEST_F(KeyboardOnDesktop, AfterAChoiceTheFocusStaysOnTheOptionChosenInEveryGroup)
{
    ASSERT_TRUE(openMainWindow());
    ASSERT_TRUE(desktop.listenToOwnAnnouncements()) << desktop.error().toStdString();
    struct Choice {
        const char* page;      // the sidebar's button
        QStringList after;     // then, within the page: Tab to each and Space
        QStringList options;   // chosen in turn with Space, each after a Tab to it
    };
    const Choice choices[] = {
        // The speech provider's cards, which show each one's live status.
        {"Settings", {QStringLiteral("Transcription")}, {QStringLiteral("On-device transcription"), QStringLiteral("Cloud transcription")}},
        // The segmented rows of the settings.
        {nullptr, {}, {QStringLiteral("Transcription engine GPT Transcribe"), QStringLiteral("Transcription engine Groq Turbo"),
                       QStringLiteral("Dictation post-processing Quality")}},
        // A new reminder's chips.
        {"Reminders", {QStringLiteral("Create Reminder")}, {QStringLiteral("30m"), QStringLiteral("Daily")}},
        // The dictionary's filter tabs.
        {"Dictionary", {}, {QStringLiteral("Manually-added"), QStringLiteral("All")}},
    };
    // The names of the elements the bus told checked or selected since `since` (counts of the
    // checked and selected changes it had carried then).
    const auto toldChosen = [&](std::pair<qsizetype, qsizetype> since) {
        QStringList names;
        for (const QString& change : desktop.ownCheckedChanges().mid(since.first) + desktop.ownStateChanges(QStringLiteral("selected")).mid(since.second)) {
            if (change.endsWith(QStringLiteral(": checked")) || change.endsWith(QStringLiteral(": selected")))
                names << change.section(QStringLiteral(": "), 0, -2);
        }
        return names;
    };
    const auto changesSoFar = [&] {
        return std::pair{desktop.ownCheckedChanges().size(), desktop.ownStateChanges(QStringLiteral("selected")).size()};
    };
    const auto chosen = [&](const QString& name) {
        for (const test::PloxenOnDesktop::BusElement& element : desktop.ownBusElements()) {
            if (element.name == name && (element.states.has(AccessibleState::checked) || element.states.has(AccessibleState::selected)))
                return true;
        }
        return false;
    };
    for (const Choice& choice : choices) {
        if (choice.page) {
            // Out of the layer the row before opened (Settings, a popover) first, with Escape.
            if (desktop.ownElementFrame(kButton, QStringLiteral("Close settings")).has_value()
                || desktop.ownElementFrame(kButton, QStringLiteral("Cancel")).has_value())
                ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Escape")));
            ASSERT_TRUE(goToPage(QString::fromUtf8(choice.page)));
        }
        for (const QString& step : choice.after)
            ASSERT_TRUE(tabToAndPress(step, kButton, QStringLiteral("space")));
        for (const QString& option : choice.options) {
            SCOPED_TRACE(option.toStdString());
            ASSERT_TRUE(test::tabTo(desktop, option, {}, 60)) << "Tab never reaches it; the focus is on " << focusText().toStdString();
            const auto at = desktop.ownFocus();
            const qsizetype before = desktop.ownStateChanges(QStringLiteral("focused")).size();
            const auto changesBefore = changesSoFar();
            const bool chosenBefore = chosen(option);
            ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("space")));
            EXPECT_TRUE(test::waitUntil([&] { return chosen(option); }, 10s)) << "it was not chosen";
            // Heard as it happens: a reader says the option is chosen only when the bus tells it.
            if (!chosenBefore)
                EXPECT_TRUE(test::waitUntil([&] { return toldChosen(changesBefore).contains(option); }, 10s))
                    << "the bus told chosen: " << toldChosen(changesBefore).join(QStringLiteral(" | ")).toStdString();
            const auto after = test::settledFocus(desktop);
            EXPECT_TRUE(after && after->name == option && after->role == at->role) << "after the choice the focus is on " << focusText().toStdString();
            // Where the focus went meanwhile, as a reader hears it.
            const QStringList gained = desktop.ownStateChanges(QStringLiteral("focused")).mid(before).filter(QRegularExpression(QStringLiteral(": focused$")));
            for (const QString& stop : gained)
                EXPECT_EQ(stop, option + QStringLiteral(": focused")) << "the focus went by " << gained.join(QStringLiteral(" | ")).toStdString();
        }
    }
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

// An answer of the AI Research page opened from the keyboard: Tab to its entry, Return opens it,
// and its Close (Return again) closes it with the focus back on the entry.
TEST_F(KeyboardOnDesktop, AResearchEntryOpensOnReturnAndClosesBackToItself)
{
    if (!desktop.available())
        PLOXEN_MISSING_REAL_COMPONENT() << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray() && desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const QString asked = QStringLiteral("What's the time in Tokyo?");
    ASSERT_TRUE(desktop.sayAsAiCommand(asked)) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return !stored(QStringLiteral("researchHistory")).isEmpty(); }, 60s)) << log();
    const QString entry = stored(QStringLiteral("researchHistory")).first().value(QStringLiteral("question")).toString();
    ASSERT_FALSE(entry.isEmpty());
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    ASSERT_TRUE(test::tabTo(desktop, QStringLiteral("Home"), kPageButton)) << focusText().toStdString();
    ASSERT_TRUE(goToPage(QStringLiteral("AI Research")));
    ASSERT_TRUE(tabToAndPress(entry, kButton));
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(kButton, QStringLiteral("Retry this research")).has_value(); }, 10s))
        << "Return did not open the entry; the focus is on " << focusText().toStdString();
    ASSERT_TRUE(tabToAndPress(QStringLiteral("Close"), kButton));
    EXPECT_TRUE(focusComesTo(entry, kButton)) << "after Close the focus is on " << focusText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

}  // namespace

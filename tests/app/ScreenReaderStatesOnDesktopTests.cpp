// What a screen reader reads of the main window's controls and hears of its changes, through the
// real `ploxen` on a desktop of its own (support/PloxenOnDesktop.h): each choice drawn as chosen is
// checked on the bus, and only that one of its group; a combo box reads its value; a switch
// flipped with Space sends one change; the sidebar's page buttons keep their names collapsed; the
// open note editor keeps Shift+Tab; and a sign-in, a reply, a card and an empty search are each
// said once. What is drawn as off (dimmed, skipped by Tab), chosen or set is so on the bus, and
// each change of it is sent, walked from the keyboard. Keys go at a person's pace (support/PloxenOnDesktop.h's tapKey, a few hundred
// milliseconds apart as the user waits for what each did).

#include "support/ChatOnDesktop.h"
#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/KeyboardWalk.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kStateButtons{QStringLiteral("push button"), QStringLiteral("radio button"), QStringLiteral("check box"),
                                QStringLiteral("toggle button"), QStringLiteral("page tab"), QStringLiteral("combo box")};

using BusElement = test::PloxenOnDesktop::BusElement;

class ScreenReaderStatesOnDesktop : public ::testing::Test {
protected:
    // The elements showing whose name starts with `prefix`, among the buttons and choices.
    QList<BusElement> named(const QString& prefix) const
    {
        QList<BusElement> found;
        for (const BusElement& element : desktop.ownBusElements(kStateButtons)) {
            if (element.name.startsWith(prefix))
                found << element;
        }
        return found;
    }
    // Those of `group` that are checked (or selected), once all of them show.
    QStringList chosenAmong(const QStringList& group) const
    {
        QStringList chosen;
        test::waitUntil(
            [&] {
                chosen.clear();
                int showing = 0;
                for (const BusElement& element : desktop.ownBusElements(kStateButtons)) {
                    if (!group.contains(element.name))
                        continue;
                    ++showing;
                    if (element.states.has(AccessibleState::checked) || element.states.has(AccessibleState::selected))
                        chosen << element.name;
                }
                return showing >= group.size();
            },
            15s);
        return chosen;
    }
    std::string shown() const
    {
        QStringList lines;
        for (const BusElement& element : desktop.ownBusElements(kStateButtons))
            lines << element.role + QStringLiteral(" | ") + element.name + QStringLiteral(" | ") + QString::number(element.states.bits(), 16);
        return lines.join(QLatin1Char('\n')).toStdString();
    }
    bool press(const QString& key)
    {
        // A person's pace: the next key once the last one's effect could show.
        test::pauseFor(200ms);
        return desktop.tapKey(key);
    }
    std::string log() const { return desktop.logText().toStdString(); }

    test::PloxenOnDesktop desktop;
};

TEST_F(ScreenReaderStatesOnDesktop, EveryChoiceDrawnAsChosenIsCheckedCombosSayTheirValueAndASwitchFlipsOnce)
{
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.listenToOwnAnnouncements()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString();

    // The choices of the Transcription settings, each group with the one drawn chosen.
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Settings"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button"), QStringLiteral("page tab")}, QStringLiteral("Transcription")))
        << desktop.error().toStdString();
    struct Group {
        QStringList members;
        QString chosen;
    };
    const Group groups[] = {
        {{QStringLiteral("On-device transcription"), QStringLiteral("Cloud transcription")}, QStringLiteral("Cloud transcription")},
        {{QStringLiteral("Transcription engine Groq Turbo"), QStringLiteral("Transcription engine GPT Transcribe")},
         QStringLiteral("Transcription engine Groq Turbo")},
        {{QStringLiteral("Post-processing brain ChatGPT 5.4 mini"), QStringLiteral("Post-processing brain Groq OSS 120B")},
         QStringLiteral("Post-processing brain Groq OSS 120B")},
        {{QStringLiteral("Dictation post-processing Fast"), QStringLiteral("Dictation post-processing Balanced"),
          QStringLiteral("Dictation post-processing Quality")},
         QStringLiteral("Dictation post-processing Fast")},
    };
    for (const Group& group : groups)
        EXPECT_EQ(chosenAmong(group.members), QStringList{group.chosen}) << shown();

    // The key bindings read their keys, the language its language.
    const QString language = QStringLiteral("Transcription language: Auto-detect");
    EXPECT_TRUE(test::waitUntil([&] { return !named(language).isEmpty(); }, 10s)) << shown();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button"), QStringLiteral("page tab")}, QStringLiteral("Keyboard")))
        << desktop.error().toStdString();
    for (const char* binding : {"Push-to-talk: Right Ctrl", "Meetings: Right Ctrl + Shift", "Translate: Right Ctrl + Super",
                                "AI Research: Right Ctrl + Left Ctrl", "Agent: Right Ctrl + Alt"}) {
        const QString name = QString::fromUtf8(binding);
        EXPECT_TRUE(test::waitUntil([&] { return !named(name).isEmpty() && named(name).first().role == QLatin1String("combo box"); }, 10s))
            << binding << "\n" << shown();
    }

    // A switch flipped from the keyboard: one change on the bus, to what it shows.
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button"), QStringLiteral("page tab")}, QStringLiteral("General")))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("check box")}, QStringLiteral("Sound effects"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownCheckedChanges().endsWith(QStringLiteral("Sound effects: unchecked")); }, 10s))
        << desktop.ownCheckedChanges().join(QStringLiteral(" | ")).toStdString();
    const qsizetype before = desktop.ownCheckedChanges().size();
    ASSERT_TRUE(press(QStringLiteral("space"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return chosenAmong({QStringLiteral("Sound effects")}).size() == 1; }, 10s)) << shown();
    // Whatever else was still to come of the press has come once the page reads it checked.
    test::processEvents();
    EXPECT_EQ(desktop.ownCheckedChanges().mid(before), QStringList{QStringLiteral("Sound effects: checked")});
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Close settings"))) << desktop.error().toStdString();

    // History's "Keep history" reads what it keeps, as every combo box of ours reads its value.
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button"), QStringLiteral("page tab")}, QStringLiteral("History")))
        << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] {
        const QList<BusElement> keep = named(QStringLiteral("Keep history: Forever"));
        return !keep.isEmpty() && keep.first().role == QLatin1String("combo box");
    }, 10s)) << shown();

    // A new reminder's "Remind me in" and "Repeat" chips: the chosen one of each.
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button"), QStringLiteral("page tab")}, QStringLiteral("Reminders")))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Create Reminder"))) << desktop.error().toStdString();
    QStringList chips;
    test::waitUntil(
        [&] {
            chips.clear();
            for (const BusElement& element : desktop.ownBusElements(kStateButtons)) {
                const QStringList row{QStringLiteral("5m"), QStringLiteral("15m"), QStringLiteral("30m"), QStringLiteral("60m"), QStringLiteral("Off"),
                                      QStringLiteral("Hourly"), QStringLiteral("2h"), QStringLiteral("Daily"), QStringLiteral("Custom")};
                if (row.contains(element.name) && (element.states.has(AccessibleState::checked) || element.states.has(AccessibleState::selected)))
                    chips << element.name;
            }
            return chips.size() >= 2;
        },
        15s);
    EXPECT_EQ(chips, (QStringList{QStringLiteral("5m"), QStringLiteral("Off")})) << shown();
    ASSERT_TRUE(desktop.stopPloxen());
}

TEST_F(ScreenReaderStatesOnDesktop, TheCollapsedSidebarNamesItsPagesAndTheOpenNoteEditorKeepsShiftTab)
{
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString();

    // Collapsed, the sidebar shows its symbols alone; its buttons keep the pages' names.
    const QStringList pages{QStringLiteral("Home"), QStringLiteral("Assistant"), QStringLiteral("History"), QStringLiteral("Notes"),
                            QStringLiteral("Reminders"), QStringLiteral("Meetings"), QStringLiteral("Dictionary")};
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Collapse sidebar"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !named(QStringLiteral("Expand sidebar")).isEmpty(); }, 10s)) << shown();
    for (const QString& page : pages)
        EXPECT_EQ(named(page).size(), 1) << page.toStdString() << "\n" << shown();
    for (const char* symbol : {"house", "bubble.left.and.text.bubble.right", "note.text"})
        EXPECT_TRUE(named(QString::fromUtf8(symbol)).isEmpty()) << symbol;

    // The note editor open over the Notes page: Shift+Tab walks its controls round and never the
    // sidebar or the page behind it.
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button"), QStringLiteral("page tab")}, QStringLiteral("Notes")))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Add note or todo manually"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !named(QStringLiteral("Cancel")).isEmpty(); }, 15s)) << shown();
    const QStringList behind = pages + QStringList{QStringLiteral("Expand sidebar"), QStringLiteral("Search notes"),
                                                   QStringLiteral("Add note or todo manually"), QStringLiteral("Settings"), QStringLiteral("Help")};
    QStringList walked;
    for (int step = 0; step < 16; ++step) {
        ASSERT_TRUE(press(QStringLiteral("shift+Tab"))) << desktop.error().toStdString();
        const std::optional<BusElement> focused = desktop.ownFocusedElement();
        walked << (focused ? focused->role + QLatin1Char(':') + focused->name : QStringLiteral("(none)"));
        ASSERT_FALSE(focused && behind.contains(focused->name)) << "Shift+Tab left the editor: " << walked.join(QStringLiteral(" > ")).toStdString();
    }
    EXPECT_FALSE(named(QStringLiteral("Cancel")).isEmpty()) << "the editor closed: " << walked.join(QStringLiteral(" > ")).toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

TEST_F(ScreenReaderStatesOnDesktop, ASignInAReplyACardAndAnEmptySearchAreEachSaidOnce)
{
    PLOXEN_NEEDS_DESKTOP(desktop);
    test::ChatOnDesktop chat(desktop);
    ASSERT_TRUE(desktop.startTray() && desktop.startTarget() && desktop.completeOnboarding() && desktop.prepareSignIn())
        << desktop.error().toStdString();
    desktop.backend().addUser(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    // Cloud mode: the user turned the on-device model off (after the first launch's quality
    // profile, which turns it on), so the cloud model answers the chat.
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("productionQualityProfileVersion"), QStringLiteral("integer"), 2)
                && desktop.setPreference(QStringLiteral("useLocalLLM"), QStringLiteral("bool"), false))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.listenToOwnAnnouncements()) << desktop.error().toStdString();
    const auto times = [&](const QString& words) { return desktop.ownAnnouncements().count(words); };
    const auto heard = [&] { return desktop.ownAnnouncements().join(QStringLiteral(" | ")).toStdString(); };

    // The tray's popover closes as the sign-in completes; the sign-in is said all the same.
    ASSERT_TRUE(desktop.signInWithPassword(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return times(QStringLiteral("Signed in!")) > 0; }, 15s)) << heard();

    // A reply arriving in the chat, then a card.
    desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("Low tide is at four this afternoon."))});
    ASSERT_TRUE(chat.open());
    ASSERT_TRUE(chat.send(QStringLiteral("when is low tide today?")));
    EXPECT_TRUE(test::waitUntil([&] { return times(QStringLiteral("Low tide is at four this afternoon.")) > 0; }, 60s)) << heard() << "\n" << log();
    ASSERT_TRUE(chat.send(QStringLiteral("add lunch with Anna tomorrow at noon to my calendar")));
    QString card;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            const QStringList all = desktop.ownAnnouncements();
            const auto found =
                std::find_if(all.cbegin(), all.cend(), [](const QString& one) { return one.contains(QStringLiteral("Create calendar event")); });
            card = found == all.cend() ? QString() : *found;
            return !card.isEmpty();
        },
        60s))
        << heard() << "\n" << chat.texts().toStdString();

    // A note written in the editor, then a search of the notes that finds none, typed as a
    // person types.
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button"), QStringLiteral("page tab")}, QStringLiteral("Notes")))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Add note or todo manually"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !named(QStringLiteral("Cancel")).isEmpty(); }, 15s)) << shown();
    ASSERT_TRUE(desktop.typeText(QStringLiteral("The spare oars are in the shed"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Create"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return named(QStringLiteral("Cancel")).isEmpty(); }, 15s)) << shown();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("text"), QStringLiteral("entry")}, QStringLiteral("Search notes"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.typeText(QStringLiteral("zebra"))) << desktop.error().toStdString();
    const QString none = QStringLiteral("No notes match \u201Czebra\u201D.");
    EXPECT_TRUE(test::waitUntil([&] { return times(none) > 0; }, 15s)) << heard();
    // Each once, and no letter of the search on its own.
    EXPECT_EQ(times(QStringLiteral("Signed in!")), 1) << heard();
    EXPECT_EQ(times(QStringLiteral("Low tide is at four this afternoon.")), 1) << heard();
    EXPECT_EQ(times(card), 1) << heard();
    EXPECT_EQ(times(none), 1) << heard();
    EXPECT_EQ(times(QStringLiteral("No notes match \u201Cz\u201D.")), 0) << heard();

    // Back to the chat, to Home and to the notes, whose search is kept: the pages left and the
    // one come back to say nothing again. A search for more is said, after anything said again.
    const QStringList pageButton{QStringLiteral("push button"), QStringLiteral("page tab")};
    ASSERT_TRUE(chat.open());
    ASSERT_TRUE(test::waitUntil([&] { return chat.texts().contains(QStringLiteral("Low tide is at four this afternoon.")); }, 15s))
        << chat.texts().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement(pageButton, QStringLiteral("Home"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement(pageButton, QStringLiteral("Notes"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("text"), QStringLiteral("entry")}, QStringLiteral("Search notes"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("End")) && desktop.typeText(QStringLiteral("s"))) << desktop.error().toStdString();
    const QString more = QStringLiteral("No notes match \u201Czebras\u201D.");
    EXPECT_TRUE(test::waitUntil([&] { return times(more) > 0; }, 15s)) << heard();
    for (const QString& once : {QStringLiteral("Signed in!"), QStringLiteral("Low tide is at four this afternoon."), card, none})
        EXPECT_EQ(times(once), 1) << heard();
    // A notification with nothing to say is never heard.
    EXPECT_EQ(times(QString()), 0) << heard();
    ASSERT_TRUE(desktop.stopPloxen());
}

// From the keyboard, as a screen reader user goes: the Meetings page's dock, its insights tabs
// and a meeting started and stopped there, then a new note's category, the Dictionary's new
// word and a reply's vote. Each control the page draws dimmed, and Tab skips, is neither enabled nor sensitive on
// the bus, and its going dim and coming back is sent; the tab shown is the one checked, and the
// category box reads the category chosen, the vote given is the thumb checked.
TEST_F(ScreenReaderStatesOnDesktop, WhatIsDrawnOffChosenOrSetIsSoOnTheBusAndEachChangeIsSent)
{
    PLOXEN_NEEDS_DESKTOP(desktop);
    test::ChatOnDesktop chat(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    // Cloud mode: the user turned the on-device model off, so the cloud model answers the chat.
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("useLocalLLM"), QStringLiteral("bool"), false)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.listenToOwnAnnouncements()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.settledWindowFrame(QStringLiteral("Ploxen")).has_value()) << "the main window did not come to rest";
    const auto key = [&](const char* name) { return test::pressAtAPersonsPace(desktop, QString::fromLatin1(name)); };
    const auto go = [&](const char* control, const char* with) {
        return test::tabTo(desktop, QString::fromUtf8(control)).has_value() && key(with);
    };
    // The controls of `names` that the bus reads as on (enabled and sensitive), once all show.
    const auto onAmong = [&](const QStringList& names) {
        QStringList on;
        test::waitUntil(
            [&] {
                on.clear();
                int showing = 0;
                for (const BusElement& element : desktop.ownBusElements(kStateButtons)) {
                    if (!names.contains(element.name))
                        continue;
                    ++showing;
                    if (element.states.has(AccessibleState::enabled) || element.states.has(AccessibleState::sensitive))
                        on << element.name;
                }
                return showing >= names.size();
            },
            15s);
        return on;
    };
    const QStringList dock{QStringLiteral("Summarize meeting"), QStringLiteral("Extract key points"), QStringLiteral("Clear transcript"),
                           QStringLiteral("Show recent meetings")};
    const QStringList tabs{QStringLiteral("Summary"), QStringLiteral("Key Points"), QStringLiteral("Info"), QStringLiteral("Recent")};
    const auto enabledChanges = [&] { return desktop.ownEnabledChanges().join(QStringLiteral(" | ")).toStdString(); };

    // The Meetings page before a meeting: nothing to summarize yet; the first tab shown.
    ASSERT_TRUE(go("Meetings", "Return"));
    ASSERT_TRUE(test::waitUntil([&] { return !named(QStringLiteral("Record")).isEmpty(); }, 30s)) << shown();
    EXPECT_EQ(onAmong(dock), (QStringList{QStringLiteral("Clear transcript"), QStringLiteral("Show recent meetings")})) << shown();
    EXPECT_EQ(chosenAmong(tabs), QStringList{QStringLiteral("Summary")}) << shown();

    // Another tab chosen with Space: it is the one checked, and the change is sent.
    ASSERT_TRUE(go("Key Points", "space"));
    EXPECT_TRUE(test::waitUntil([&] { return chosenAmong(tabs) == QStringList{QStringLiteral("Key Points")}; }, 10s)) << shown();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownCheckedChanges().contains(QStringLiteral("Key Points: checked")); }, 10s))
        << desktop.ownCheckedChanges().join(QStringLiteral(" | ")).toStdString();

    // A meeting started with Return on Record dims the whole dock around it, and said so; stopped,
    // what it dimmed comes back.
    ASSERT_TRUE(go("Record", "Return"));
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("[StreamingTranscriber] Starting session"), 30s)) << desktop.logText().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return onAmong(dock).isEmpty(); }, 15s)) << shown();
    EXPECT_TRUE(test::waitUntil(
        [&] {
            const QStringList changes = desktop.ownEnabledChanges();
            return changes.contains(QStringLiteral("Clear transcript: disabled")) && changes.contains(QStringLiteral("Show recent meetings: disabled"));
        },
        10s))
        << enabledChanges();
    ASSERT_TRUE(go("Stop", "Return"));
    EXPECT_TRUE(test::waitUntil([&] { return onAmong(dock).contains(QStringLiteral("Show recent meetings")); }, 60s)) << shown();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownEnabledChanges().contains(QStringLiteral("Show recent meetings: enabled")); }, 10s))
        << enabledChanges();

    // A new note: its category box reads the category, and another chosen from its list.
    ASSERT_TRUE(go("Notes", "Return"));
    ASSERT_TRUE(go("Add note or todo manually", "space"));
    const auto category = [&]() -> std::optional<BusElement> {
        for (const BusElement& element : desktop.ownBusElements(kStateButtons)) {
            if (element.name.startsWith(QStringLiteral("Category: ")))
                return element;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(test::waitUntil([&] { return category().has_value(); }, 15s)) << shown();
    EXPECT_EQ(category()->role, QStringLiteral("combo box"));
    const QString first = category()->name.mid(QStringLiteral("Category: ").size());
    ASSERT_TRUE(go(category()->name.toUtf8().constData(), "space"));
    QStringList rows;
    QStringList checkedRows;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            rows.clear();
            checkedRows.clear();
            for (const BusElement& element : desktop.ownBusElements({QStringLiteral("menu item")})) {
                rows << element.name;
                if (element.states.has(AccessibleState::checked))
                    checkedRows << element.name;
            }
            return rows.size() > 1;
        },
        15s))
        << shown();
    EXPECT_EQ(checkedRows, QStringList{first}) << rows.join(QStringLiteral(", ")).toStdString();
    const QString other = rows.constFirst() == first ? rows.at(1) : rows.constFirst();
    ASSERT_TRUE(test::tabTo(desktop, other, {QStringLiteral("menu item")}, 20, true)) << other.toStdString();
    ASSERT_TRUE(key("Return"));
    EXPECT_TRUE(test::waitUntil([&] { return category() && category()->name == QStringLiteral("Category: ") + other; }, 10s)) << shown();
    ASSERT_TRUE(key("Escape"));

    // The Dictionary's new word: Add is dim until there is a word, and the change is sent.
    ASSERT_TRUE(test::waitUntil([&] { return !category().has_value(); }, 10s)) << "the note editor stayed";
    ASSERT_TRUE(go("Dictionary", "Return"));
    ASSERT_TRUE(go("New word", "space"));
    EXPECT_TRUE(test::waitUntil([&] { return onAmong({QStringLiteral("Add")}).isEmpty(); }, 15s)) << shown();
    ASSERT_TRUE(desktop.typeText(QStringLiteral("Kubernetes"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return onAmong({QStringLiteral("Add")}) == QStringList{QStringLiteral("Add")}; }, 15s)) << shown();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownEnabledChanges().contains(QStringLiteral("Add: enabled")); }, 10s)) << enabledChanges();
    ASSERT_TRUE(key("Escape"));

    // A reply's vote given with Space: the thumb drawn on is the one checked.
    desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("Low tide is at four this afternoon."))});
    ASSERT_TRUE(chat.open());
    ASSERT_TRUE(chat.send(QStringLiteral("when is low tide today?")));
    ASSERT_TRUE(chat.waitForText(QStringLiteral("Low tide is at four this afternoon.")));
    const QStringList votes{QStringLiteral("Mark response as helpful"), QStringLiteral("Mark response as needing improvement")};
    EXPECT_EQ(chosenAmong(votes), QStringList()) << shown();
    ASSERT_TRUE(go("Mark response as helpful", "space"));
    EXPECT_TRUE(test::waitUntil([&] { return chosenAmong(votes) == QStringList{votes.constFirst()}; }, 10s)) << shown();
    ASSERT_TRUE(desktop.stopPloxen());
}

// What the application answers for a field's role over the bus agrees with itself: a password
// field's role name is "password text", as its role number says, and a plain field's "text".
TEST_F(ScreenReaderStatesOnDesktop, AFieldsRoleNameOnTheBusIsItsRole)
{
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTray() && desktop.completeOnboarding() && desktop.prepareSignIn() && desktop.startPloxen())
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.openAccountPopover()) << desktop.error().toStdString();
    const QStringList fields{QStringLiteral("text"), QStringLiteral("password text")};
    std::optional<std::pair<QString, uint>> password;
    ASSERT_TRUE(test::waitUntil([&] { return (password = desktop.ownRoleAsSent(fields, QStringLiteral("Password"))).has_value(); }, 20s));
    constexpr uint kPasswordTextRole = 40;  // ATSPI_ROLE_PASSWORD_TEXT
    constexpr uint kTextRole = 61;          // ATSPI_ROLE_TEXT
    EXPECT_EQ(password->second, kPasswordTextRole);
    EXPECT_EQ(password->first, QStringLiteral("password text"));
    const std::optional<std::pair<QString, uint>> email = desktop.ownRoleAsSent(fields, QStringLiteral("Email"));
    ASSERT_TRUE(email.has_value());
    EXPECT_EQ(email->second, kTextRole);
    EXPECT_EQ(email->first, QStringLiteral("text"));
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace

// The first-run setup of the real `ploxen` on a fresh home (support/PloxenOnDesktop.h) as a
// screen reader user walks it, by clicks and from the keyboard alone (support/KeyboardWalk.h): the
// reader reads each step's dialog, texts and choices over the accessibility bus and hears what
// comes by itself (support/BusAnnouncements.h); the trigger key held where the step asks for it,
// the sign-in typed and sent with Return. The speech model is on disk and the local model comes
// from the loopback hub; the user signs in on the last step, and the tray's welcome that follows
// reads its greeting and its chords.

#include "support/EventLoop.h"
#include "support/KeyboardWalk.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

using BusElement = test::PloxenOnDesktop::BusElement;

class ScreenReaderSetupOnDesktop : public ::testing::Test {
protected:
    QList<BusElement> elements(const QString& role) const { return desktop.ownBusElements({role}); }
    // The names of the showing elements of `role`.
    QStringList names(const QString& role) const
    {
        QStringList out;
        for (const BusElement& element : elements(role))
            out << element.name;
        return out;
    }
    bool shows(const QString& role, const QString& name, std::chrono::milliseconds limit = 30s) const
    {
        return test::waitUntil([&] { return names(role).contains(name); }, limit);
    }
    // Whether a text the reader reads holds `text`, within `limit`.
    bool reads(const QString& text, std::chrono::milliseconds limit = 30s) const
    {
        return test::waitUntil(
            [&] {
                const QStringList all = names(QStringLiteral("label"));
                return std::any_of(all.cbegin(), all.cend(), [&](const QString& one) { return one.contains(text); });
            },
            limit);
    }
    // The element named `name` with `role`, as the bus reads it now.
    std::optional<BusElement> element(const QString& role, const QString& name) const
    {
        for (const BusElement& one : elements(role)) {
            if (one.name == name)
                return one;
        }
        return std::nullopt;
    }
    // The button or choice named `name` pressed as a reader's user does who also sees the screen:
    // clicked once it shows. (Reaching each by Tab is the keyboard's own road, tested with it.)
    ::testing::AssertionResult press(const QString& name)
    {
        if (desktop.clickOwnElement({QStringLiteral("push button"), QStringLiteral("radio button")}, name))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << desktop.error().toStdString() << "\n" << read();
    }
    int timesAnnounced(const QString& words) const { return int(desktop.ownAnnouncements().count(words)); }
    std::string heard() const { return desktop.ownAnnouncements().join(QStringLiteral(" | ")).toStdString(); }
    std::string read() const
    {
        QStringList lines;
        for (const BusElement& one : desktop.ownBusElements())
            lines << one.window + QStringLiteral(" || ") + one.role + QStringLiteral(" | ") + one.name;
        return lines.join(QLatin1Char('\n')).toStdString();
    }
    std::string log() const { return desktop.logText().toStdString(); }

    test::PloxenOnDesktop desktop;
};

TEST_F(ScreenReaderSetupOnDesktop, EachStepIsANamedDialogWithItsTextsItsChoicesAndWhatComesOfThemSaid)
{
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTray() && desktop.prepareSignIn()) << desktop.error().toStdString();
    desktop.backend().addUser(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    ASSERT_TRUE(desktop.installTinyModel() && desktop.serveTinyLocalModel()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.listenToOwnAnnouncements()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Onboarding now owns permission prompting"), 60s)) << log();

    // Each step: its dialog named by its heading, the texts under it, and the dot of that step
    // checked, the others not.
    const auto stepReads = [&](int step, const QString& heading, const QStringList& texts) -> ::testing::AssertionResult {
        if (!shows(QStringLiteral("dialog"), heading))
            return ::testing::AssertionFailure() << "no dialog named \"" << heading.toStdString() << "\":\n" << read();
        for (const QString& text : texts) {
            if (!reads(text, 10s))
                return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" is not read:\n" << read();
        }
        for (int dot = 1; dot <= 6; ++dot) {
            const std::optional<BusElement> read = element(QStringLiteral("radio button"), QStringLiteral("Step %1 of 6").arg(dot));
            if (!read || read->states.has(AccessibleState::checked) != (dot == step))
                return ::testing::AssertionFailure() << "the dot of step " << dot << (read ? " reads the wrong state" : " is not read");
        }
        return ::testing::AssertionSuccess();
    };

    EXPECT_TRUE(stepReads(1, QStringLiteral("Voice control for faster work."), {QStringLiteral("Get more done, hands-free.")}));
    ASSERT_TRUE(press(QStringLiteral("Continue")));
    ASSERT_TRUE(shows(QStringLiteral("dialog"), QStringLiteral("Permissions Ready"))) << read();
    EXPECT_TRUE(stepReads(2, QStringLiteral("Permissions Ready"), {}));
    ASSERT_TRUE(press(QStringLiteral("Continue")));
    EXPECT_TRUE(stepReads(3, QStringLiteral("Give Ploxen Your Trigger Key"), {QStringLiteral("Press and release Right Ctrl once.")}));
    ASSERT_TRUE(desktop.triggerKey(true) && desktop.triggerKey(false)) << desktop.error().toStdString();
    ASSERT_TRUE(reads(QStringLiteral("Right Ctrl received"))) << read();
    // The key's test passed, said as its check shows it.
    const QString received = QStringLiteral("Key press test: Received");
    EXPECT_TRUE(test::waitUntil([&] { return timesAnnounced(received) > 0; }, 10s)) << heard();
    ASSERT_TRUE(press(QStringLiteral("Continue")));

    // The engines: each model's row is a choice, the chosen one checked, and each row's download
    // button names its model.
    ASSERT_TRUE(shows(QStringLiteral("dialog"), QStringLiteral("Set Up Your Engine"))) << read();
    EXPECT_TRUE(stepReads(4, QStringLiteral("Set Up Your Engine"), {QStringLiteral("Transcription Engine"), QStringLiteral("Local Intelligence Model")}));
    const QStringList downloads{QStringLiteral("Start local setup for the 0.8B model"), QStringLiteral("Start local setup for the 2B model")};
    for (const QString& download : downloads)
        EXPECT_EQ(names(QStringLiteral("push button")).count(download), 1) << download.toStdString() << "\n" << read();
    ASSERT_TRUE(press(QStringLiteral("Select 0.8B")));
    EXPECT_TRUE(test::waitUntil(
        [&] {
            const std::optional<BusElement> small = element(QStringLiteral("radio button"), QStringLiteral("Select 0.8B"));
            const std::optional<BusElement> large = element(QStringLiteral("radio button"), QStringLiteral("Select 2B"));
            return small && large && small->states.has(AccessibleState::checked) && !large->states.has(AccessibleState::checked);
        },
        10s))
        << read();
    ASSERT_TRUE(press(downloads.first()));
    const QString ready = QStringLiteral("Both models are ready. You can continue.");
    ASSERT_TRUE(test::waitUntil([&] { return timesAnnounced(ready) > 0; }, 120s)) << heard() << "\n" << log();
    ASSERT_TRUE(press(QStringLiteral("Continue")));
    EXPECT_TRUE(stepReads(5, QStringLiteral("What Ploxen can do"), {}));
    // The tour of the features: of its dots, the one of the feature on show is selected.
    const QStringList features{QStringLiteral("Dictation"), QStringLiteral("Notes & Reminders"), QStringLiteral("Timers & Focus"),
                               QStringLiteral("Meeting Recording"), QStringLiteral("Voice Commands"), QStringLiteral("AI Research"),
                               QStringLiteral("Translate & Summarize"), QStringLiteral("Message Writing")};
    QStringList onShow;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            onShow.clear();
            int dots = 0;
            for (const BusElement& one : elements(QStringLiteral("push button"))) {
                if (!features.contains(one.name))
                    continue;
                ++dots;
                if (one.states.has(AccessibleState::selected))
                    onShow << one.name;
            }
            // (The sidebar has an "AI Research" of its own.)
            return dots >= features.size() && onShow.size() == 1;
        },
        10s))
        << onShow.join(QStringLiteral(", ")).toStdString() << "\n" << read();
    ASSERT_TRUE(press(QStringLiteral("Continue")));

    // The last step: signed in there, which the reader hears once the card has closed.
    ASSERT_TRUE(reads(QStringLiteral("Dictation starts working once you sign in."))) << read();
    ASSERT_TRUE(press(QStringLiteral("Sign In to Dictate")));
    const QStringList field{QStringLiteral("text"), QStringLiteral("password text")};
    ASSERT_TRUE(desktop.clickOwnElement(field, QStringLiteral("Email"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.typeText(QStringLiteral("ada@example.com"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.tapKey(QStringLiteral("Tab")) && desktop.typeText(QStringLiteral("correct horse"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.tapKey(QStringLiteral("Return"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return timesAnnounced(QStringLiteral("Signed in!")) > 0; }, 30s)) << heard() << "\n" << log();
    ASSERT_TRUE(shows(QStringLiteral("dialog"), QStringLiteral("You're all set."))) << read();

    // Done: the tray's welcome comes up and reads its greeting and its chords.
    ASSERT_TRUE(press(QStringLiteral("Get Started")));
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Presented menu bar welcome popover"), 30s)) << log();
    QStringList welcome;
    const QStringList greeting{QStringLiteral("Hi."), QStringLiteral("Toggle meetings: Right Ctrl + Shift"), QStringLiteral("Ask anything: Right Ctrl + Left Ctrl")};
    test::waitUntil(
        [&] {
            welcome.clear();
            for (const BusElement& one : desktop.ownBusElements({QStringLiteral("label")})) {
                if (one.window == QLatin1String("Welcome"))
                    welcome << one.name;
            }
            return std::all_of(greeting.cbegin(), greeting.cend(), [&](const QString& text) { return welcome.contains(text); });
        },
        15s);
    for (const QString& text : greeting)
        EXPECT_TRUE(welcome.contains(text)) << text.toStdString() << " not in: " << welcome.join(QStringLiteral(" | ")).toStdString();

    // What came by itself was said once each.
    EXPECT_EQ(timesAnnounced(received), 1) << heard();
    EXPECT_EQ(timesAnnounced(ready), 1) << heard();
    EXPECT_EQ(timesAnnounced(QStringLiteral("Signed in!")), 1) << heard();
    ASSERT_TRUE(desktop.stopPloxen());
}

// The setup walked from the keyboard alone, as a screen reader user hears it: each step the setup
// comes to is said once, its heading and its text, wherever the focus stays (Continue), and never
// again as the steps after it come or the sign-in opens; the tour's next card is said once, and
// only the card on show is read; the sign-in is a dialog named by its
// title, and once signed in the focus is on a control of the step, never on the step itself.
TEST_F(ScreenReaderSetupOnDesktop, EachStepAndTourCardIsHeardOnceAsTheKeyboardGoesOnAndTheFocusStaysOnAControl)
{
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTray() && desktop.prepareSignIn()) << desktop.error().toStdString();
    desktop.backend().addUser(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    ASSERT_TRUE(desktop.installTinyModel() && desktop.serveTinyLocalModel()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.listenToOwnAnnouncements()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Onboarding now owns permission prompting"), 60s)) << log();
    const QStringList button{QStringLiteral("push button"), QStringLiteral("radio button")};
    const auto focusText = [&] {
        const auto at = desktop.ownFocus();
        return at ? at->describe().toStdString() : std::string("nothing");
    };
    // The announcements that begin with `start`.
    const auto heardStarting = [&](const QString& start) { return desktop.ownAnnouncements().filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(start))); };
    const auto press = [&](const QString& name, const QString& key) -> ::testing::AssertionResult {
        if (!test::tabTo(desktop, name, button, 30))
            return ::testing::AssertionFailure() << "Tab never reaches \"" << name.toStdString() << "\"; the focus is on " << focusText();
        if (!test::pressAtAPersonsPace(desktop, key))
            return ::testing::AssertionFailure() << desktop.error().toStdString();
        return ::testing::AssertionSuccess();
    };
    // The step headed `heading` is said, with `text` when given; its dialog has the focus.
    const auto comesTo = [&](const QString& heading, const QString& text = {}) -> ::testing::AssertionResult {
        const QString start = heading;
        if (!test::waitUntil([&] { return !heardStarting(start).isEmpty(); }, 30s))
            return ::testing::AssertionFailure() << "the step \"" << heading.toStdString() << "\" was not said: " << heard() << "\n" << log();
        if (!text.isEmpty() && !heardStarting(start).first().contains(text))
            return ::testing::AssertionFailure() << "the step was said without \"" << text.toStdString() << "\": " << heard();
        const auto dialog = desktop.ownFocusedDialog();
        if (!dialog || dialog->name != heading)
            return ::testing::AssertionFailure() << "the focus is on " << focusText() << " in " << (dialog ? dialog->name.toStdString() : "no dialog");
        return ::testing::AssertionSuccess();
    };

    ASSERT_TRUE(shows(QStringLiteral("dialog"), QStringLiteral("Voice control for faster work."))) << read();
    ASSERT_TRUE(press(QStringLiteral("Continue"), QStringLiteral("Return")));
    EXPECT_TRUE(comesTo(QStringLiteral("Permissions Ready")));
    ASSERT_TRUE(press(QStringLiteral("Continue"), QStringLiteral("KP_Enter")));
    EXPECT_TRUE(comesTo(QStringLiteral("Give Ploxen Your Trigger Key"), QStringLiteral("Press and release Right Ctrl once.")));
    ASSERT_TRUE(desktop.triggerKey(true) && desktop.triggerKey(false)) << desktop.error().toStdString();
    ASSERT_TRUE(reads(QStringLiteral("Right Ctrl received"))) << read();
    ASSERT_TRUE(press(QStringLiteral("Continue"), QStringLiteral("Return")));
    EXPECT_TRUE(comesTo(QStringLiteral("Set Up Your Engine")));
    ASSERT_TRUE(press(QStringLiteral("Start local setup for the 0.8B model"), QStringLiteral("Return")));
    const QString ready = QStringLiteral("Both models are ready. You can continue.");
    ASSERT_TRUE(test::waitUntil([&] { return timesAnnounced(ready) > 0; }, 120s)) << heard() << "\n" << log();
    ASSERT_TRUE(press(QStringLiteral("Continue"), QStringLiteral("Return")));
    EXPECT_TRUE(comesTo(QStringLiteral("What Ploxen can do"), QStringLiteral("Use the arrows or dots to browse. Dictation. Speak naturally, text appears instantly.")));

    // The tour's next card, said as the arrow keeps the focus; only the card on show is read.
    const QString next = QStringLiteral("Notes & Reminders. Capture thoughts with a voice command.");
    ASSERT_TRUE(press(QStringLiteral("Next feature"), QStringLiteral("Return")));
    EXPECT_TRUE(test::waitUntil([&] { return timesAnnounced(next) > 0; }, 10s)) << heard();
    EXPECT_TRUE(test::waitUntil([&] {
        const auto dialog = desktop.ownFocusedDialog();
        return dialog && dialog->texts.contains(QStringLiteral("Capture thoughts with a voice command."))
               && !dialog->texts.contains(QStringLiteral("Speak naturally, text appears instantly."));
    }, 10s)) << read();
    ASSERT_TRUE(press(QStringLiteral("Continue"), QStringLiteral("Return")));
    EXPECT_TRUE(comesTo(QStringLiteral("Setup is done."), QStringLiteral("Dictation starts working once you sign in.")));

    // The sign-in, a dialog of its own named by its title; once signed in, the focus is on a
    // control of the step.
    ASSERT_TRUE(press(QStringLiteral("Sign In to Dictate"), QStringLiteral("Return")));
    const QStringList field{QStringLiteral("text"), QStringLiteral("password text")};
    EXPECT_TRUE(test::waitUntil([&] {
        const auto dialog = desktop.ownFocusedDialog();
        return dialog && dialog->name == QStringLiteral("Sign In");
    }, 10s)) << "the focus is on " << focusText();
    ASSERT_TRUE(test::tabTo(desktop, QStringLiteral("Email"), field)) << focusText();
    ASSERT_TRUE(desktop.typeText(QStringLiteral("ada@example.com"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::tabTo(desktop, QStringLiteral("Password"), field)) << focusText();
    ASSERT_TRUE(desktop.typeText(QStringLiteral("correct horse"))) << desktop.error().toStdString();
    ASSERT_TRUE(press(QStringLiteral("Sign In"), QStringLiteral("Return")));
    ASSERT_TRUE(test::waitUntil([&] { return timesAnnounced(QStringLiteral("Signed in!")) > 0; }, 30s)) << heard() << "\n" << log();
    EXPECT_TRUE(test::waitUntil([&] {
        const auto dialog = desktop.ownFocusedDialog();
        const auto at = desktop.ownFocus();
        return dialog && dialog->name == QStringLiteral("You're all set.") && !dialog->focusedItself && at && !at->name.isEmpty()
               && at->states.has(AccessibleState::showing);
    }, 10s)) << "after the sign-in the focus is on " << focusText();

    // Each step said once, however the focus moved.
    for (const QString& heading : {QStringLiteral("Permissions Ready"), QStringLiteral("Give Ploxen Your Trigger Key"), QStringLiteral("Set Up Your Engine"),
                                   QStringLiteral("What Ploxen can do"), QStringLiteral("Setup is done.")})
        EXPECT_EQ(heardStarting(heading).size(), 1) << heading.toStdString() << ": " << heard();
    EXPECT_EQ(timesAnnounced(next), 1) << heard();
    EXPECT_EQ(timesAnnounced(ready), 1) << heard();
    EXPECT_EQ(timesAnnounced(QString()), 0) << "a notification without words: " << heard();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace

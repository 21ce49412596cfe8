// A new user walks the first-run setup of the real `ploxen` on a fresh home (see
// support/PloxenOnDesktop.h) by clicks, signed out, with an account backend to sign in to: the
// speech model is on disk and the local model comes from the loopback hub. Nothing is recorded for
// nobody, so no step may say that dictation is ready while nobody is signed in; the last step says
// that dictation waits for the sign-in and offers it, and once the user has signed in there it says
// that dictation is ready. Another walks it from the keyboard alone.

#include "support/EventLoop.h"
#include "support/KeyboardWalk.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/UiSnapshot.h"
#include "ui/inspect/UiInspectionServer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <QSet>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kSetupButton{QStringLiteral("push button")};
const QStringList kSetupField{QStringLiteral("text"), QStringLiteral("password text"), QStringLiteral("entry")};

// What a step may say only when dictation works: a signed-in account and a speech model.
const QStringList kReadyClaims{QStringLiteral("Dictation is ready"), QStringLiteral("Dictation is already ready"),
                               QStringLiteral("Dictation already works"), QStringLiteral("You're all set"),
                               QStringLiteral("Ploxen is ready to use"), QStringLiteral("anywhere to start")};

TEST(FirstRunSetupOnDesktop, SignedOutNoStepSaysDictationIsReadyAndTheLastStepsSignInMakesItReady)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    // The window's texts are read through its inspection socket (the accessibility bus does not
    // carry plain texts), which the automation switch that comes with the backend opens.
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    ASSERT_TRUE(desktop.prepareSignIn()) << desktop.error().toStdString();
    desktop.backend().addUser(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    ASSERT_TRUE(desktop.installTinyModel() && desktop.serveTinyLocalModel()) << desktop.error().toStdString();
    // The local model comes slowly enough for the step to be read while it loads.
    ASSERT_TRUE(desktop.throttleLocalModel(16, 250ms)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Onboarding now owns permission prompting"), 60s)) << log();

    // Every text the setup showed while the user waited for the next state, one line each.
    QSet<QString> seen;
    QString shown;
    const auto look = [&] {
        shown = test::UiSnapshot::windowText(socket, QStringLiteral("Ploxen"));
        for (const QString& line : shown.split(QLatin1Char('\n')))
            seen.insert(line);
        return shown;
    };
    const auto shows = [&](const QString& text, std::chrono::milliseconds limit = 30s) {
        return test::waitUntil([&] { return look().contains(text); }, limit);
    };
    const auto click = [&](const QString& name) { return desktop.clickOwnElement(kSetupButton, name); };

    ASSERT_TRUE(shows(QStringLiteral("Voice control for faster work."))) << shown.toStdString();
    ASSERT_TRUE(click(QStringLiteral("Continue"))) << desktop.error().toStdString();
    ASSERT_TRUE(shows(QStringLiteral("Permissions Ready"))) << shown.toStdString();
    ASSERT_TRUE(click(QStringLiteral("Continue"))) << desktop.error().toStdString();
    // The key pressed once, where the step asks for it.
    ASSERT_TRUE(shows(QStringLiteral("Press and release Right Ctrl once."))) << shown.toStdString();
    ASSERT_TRUE(desktop.triggerKey(true) && desktop.triggerKey(false)) << desktop.error().toStdString();
    ASSERT_TRUE(shows(QStringLiteral("Right Ctrl received"))) << shown.toStdString();
    ASSERT_TRUE(click(QStringLiteral("Continue"))) << desktop.error().toStdString();

    // The engines: the first model's download button. While the local model loads, the speech
    // model is what the step says is ready.
    ASSERT_TRUE(shows(QStringLiteral("Set Up Your Engine"))) << shown.toStdString();
    // The button is clicked here, not tapped.
    EXPECT_TRUE(shows(QStringLiteral("Choose your local model, then click its download button to start setup."))) << shown.toStdString();
    ASSERT_TRUE(click(QStringLiteral("Start local setup for the 0.8B model"))) << desktop.error().toStdString();
    EXPECT_TRUE(shows(QStringLiteral("The speech model is ready. Keep this screen open while Ploxen finishes local AI."), 60s))
        << shown.toStdString() << "\n" << log();
    ASSERT_TRUE(shows(QStringLiteral("Both models are ready. You can continue."), 120s)) << shown.toStdString() << "\n" << log();
    ASSERT_TRUE(click(QStringLiteral("Continue"))) << desktop.error().toStdString();
    ASSERT_TRUE(shows(QStringLiteral("What Ploxen can do"))) << shown.toStdString();
    ASSERT_TRUE(click(QStringLiteral("Continue"))) << desktop.error().toStdString();

    // The last step says what dictation still needs, and offers it.
    ASSERT_TRUE(shows(QStringLiteral("Dictation starts working once you sign in."))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Setup is done."))) << shown.toStdString();
    QStringList claims;
    for (const QString& line : seen)
        for (const QString& claim : kReadyClaims)
            if (line.contains(claim))
                claims << line;
    EXPECT_TRUE(claims.isEmpty()) << "said while nobody was signed in:\n" << claims.join(QLatin1Char('\n')).toStdString();

    // Signed in from there, by clicks and typing in the window's sign-in card.
    ASSERT_TRUE(click(QStringLiteral("Sign In to Dictate"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement(kSetupField, QStringLiteral("Email"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.typeText(QStringLiteral("ada@example.com"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement(kSetupField, QStringLiteral("Password"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.typeText(QStringLiteral("correct horse"))) << desktop.error().toStdString();
    ASSERT_TRUE(click(QStringLiteral("Sign In"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Sign in successful"), 30s)) << log();
    EXPECT_TRUE(shows(QStringLiteral("You're all set."))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Press Right Ctrl anywhere to start."))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Dictation starts working once"))) << shown.toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return !desktop.ownElementFrame(kSetupButton, QStringLiteral("Sign In to Dictate")); }, 10s))
        << "the sign-in is still offered";
    ASSERT_TRUE(desktop.stopPloxen());
}

// The whole setup from the keyboard alone, as a user who reads the focus with a screen reader:
// Tab to each step's Continue and Return (or keypad Enter) on it, the trigger key where the key
// test asks for it, Return on the model's download button, then the sign-in typed into its fields.
// After each key that changes the step, a control of the new step has the focus, never nothing.
TEST(FirstRunSetupOnDesktop, TheWholeSetupIsDoneFromTheKeyboardAlone)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    ASSERT_TRUE(desktop.prepareSignIn()) << desktop.error().toStdString();
    desktop.backend().addUser(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    ASSERT_TRUE(desktop.installTinyModel() && desktop.serveTinyLocalModel()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Onboarding now owns permission prompting"), 60s)) << log();
    QString shown;
    const auto shows = [&](const QString& text, std::chrono::milliseconds limit = 30s) {
        return test::waitUntil([&] { return (shown = test::UiSnapshot::windowText(socket, QStringLiteral("Ploxen"))).contains(text); }, limit);
    };
    const auto focusText = [&] {
        const auto at = desktop.ownFocus();
        return at ? at->describe().toStdString() : std::string("nothing");
    };
    // Tab to the button named `name` and press `key` on it; then a control has the focus again.
    const auto press = [&](const QString& name, const QString& key) -> ::testing::AssertionResult {
        if (!test::tabTo(desktop, name, kSetupButton, 30))
            return ::testing::AssertionFailure() << "Tab never reaches \"" << name.toStdString() << "\"; the focus is on " << focusText();
        if (!test::pressAtAPersonsPace(desktop, key))
            return ::testing::AssertionFailure() << desktop.error().toStdString();
        if (!test::settledFocus(desktop))
            return ::testing::AssertionFailure() << "after " << key.toStdString() << " on \"" << name.toStdString() << "\" the focus fell to nothing";
        return ::testing::AssertionSuccess();
    };

    ASSERT_TRUE(shows(QStringLiteral("Voice control for faster work."))) << shown.toStdString();
    ASSERT_TRUE(press(QStringLiteral("Continue"), QStringLiteral("Return")));
    ASSERT_TRUE(shows(QStringLiteral("Permissions Ready"))) << shown.toStdString();
    ASSERT_TRUE(press(QStringLiteral("Continue"), QStringLiteral("KP_Enter")));
    ASSERT_TRUE(shows(QStringLiteral("Press and release Right Ctrl once."))) << shown.toStdString();
    ASSERT_TRUE(desktop.triggerKey(true) && desktop.triggerKey(false)) << desktop.error().toStdString();
    ASSERT_TRUE(shows(QStringLiteral("Right Ctrl received"))) << shown.toStdString();
    ASSERT_TRUE(press(QStringLiteral("Continue"), QStringLiteral("Return")));

    // The model's download button goes as the setup starts: the focus goes on.
    ASSERT_TRUE(shows(QStringLiteral("Set Up Your Engine"))) << shown.toStdString();
    // A model chosen with Space keeps the focus, checked, and the other one back the same way; the
    // focus goes nowhere else on the way, as a screen reader hears it.
    ASSERT_TRUE(desktop.listenToOwnAnnouncements()) << desktop.error().toStdString();
    for (const QString& model : {QStringLiteral("Select 2B"), QStringLiteral("Select 0.8B")}) {
        ASSERT_TRUE(test::tabTo(desktop, model, {QStringLiteral("radio button")}, 30)) << focusText();
        const qsizetype before = desktop.ownStateChanges(QStringLiteral("focused")).size();
        ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("space")));
        EXPECT_TRUE(test::waitUntil([&] { const auto at = desktop.ownFocus(); return at && at->states.has(AccessibleState::checked); }, 10s))
            << focusText();
        const auto at = test::settledFocus(desktop);
        EXPECT_TRUE(at && at->name == model) << "after the choice the focus is on " << focusText();
        const QStringList gained = desktop.ownStateChanges(QStringLiteral("focused")).mid(before).filter(QStringLiteral(": focused"));
        for (const QString& stop : gained)
            EXPECT_EQ(stop, model + QStringLiteral(": focused")) << "the focus went by " << gained.join(QStringLiteral(" | ")).toStdString();
    }
    // Where the keyboard lands, without a key, as what a step's control started is done: on the
    // step's way on, and a reader hears it go there.
    const auto focusLandsOn = [&](const QString& name) -> ::testing::AssertionResult {
        const auto told = [&] { return desktop.ownStateChanges(QStringLiteral("focused")).contains(name + QStringLiteral(": focused")); };
        if (!test::waitUntil([&] { const auto at = desktop.ownFocus(); return at && at->name == name && told(); }, 15s))
            return ::testing::AssertionFailure() << "the focus is on " << focusText() << "; heard: "
                                                 << desktop.ownStateChanges(QStringLiteral("focused")).join(QStringLiteral(" | ")).toStdString();
        return ::testing::AssertionSuccess();
    };
    // The model's setup run, waited for on its button: the focus goes on to Continue once it is
    // done, once, by no other stop on the way.
    const auto focusedSoFar = [&] { return desktop.ownStateChanges(QStringLiteral("focused")).filter(QRegularExpression(QStringLiteral(": focused$"))); };
    ASSERT_TRUE(test::tabTo(desktop, QStringLiteral("Start local setup for the 0.8B model"), kSetupButton)) << focusText();
    const qsizetype beforeDownload = focusedSoFar().size();
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Return")));
    ASSERT_TRUE(shows(QStringLiteral("Both models are ready. You can continue."), 120s)) << shown.toStdString() << "\n" << log();
    EXPECT_TRUE(focusLandsOn(QStringLiteral("Continue"))) << "after the download";
    EXPECT_EQ(focusedSoFar().mid(beforeDownload), QStringList{QStringLiteral("Continue: focused")}) << "the focus went by on its way";
    ASSERT_TRUE(press(QStringLiteral("Continue"), QStringLiteral("KP_Enter")));
    ASSERT_TRUE(shows(QStringLiteral("What Ploxen can do"))) << shown.toStdString();
    ASSERT_TRUE(press(QStringLiteral("Continue"), QStringLiteral("Return")));

    // Signed in from the last step: the fields typed into, the button pressed with Return.
    ASSERT_TRUE(shows(QStringLiteral("Dictation starts working once you sign in."))) << shown.toStdString();
    ASSERT_TRUE(press(QStringLiteral("Sign In to Dictate"), QStringLiteral("Return")));
    ASSERT_TRUE(test::tabTo(desktop, QStringLiteral("Email"), kSetupField)) << focusText();
    ASSERT_TRUE(desktop.typeText(QStringLiteral("ada@example.com"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::tabTo(desktop, QStringLiteral("Password"), kSetupField)) << focusText();
    ASSERT_TRUE(desktop.typeText(QStringLiteral("correct horse"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::tabTo(desktop, QStringLiteral("Sign In"), kSetupButton)) << focusText();
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Return")));
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Sign in successful"), 30s)) << log();
    EXPECT_TRUE(shows(QStringLiteral("You're all set."))) << shown.toStdString();
    EXPECT_TRUE(focusLandsOn(QStringLiteral("Get Started"))) << "after the sign-in";
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

}  // namespace

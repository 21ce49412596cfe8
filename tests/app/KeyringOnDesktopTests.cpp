// The real `ploxen` on a desktop whose keyring needs the user (see support/PloxenOnDesktop.h):
// gnome-keyring on the desktop's private bus with a login keyring that is locked (a returning
// user who signed in before, whose login did not unlock it), and with no keyring yet (a new
// user's first launch, whose first-run setup checks the keyring). The keyring's windows are the
// private prompter's, which counts what gnome-keyring asked it to show and keeps each open until
// the user closes it; unlike the desktop's own prompter it takes neither the keyboard nor the
// pointer, so what the main window does while a window is up can be seen. The user launches,
// signs in with the browser, uses the main window and types into the chat at a human pace.

#include "support/BuildSlowdown.h"
#include "support/DesktopScreen.h"
#include "support/EventLoop.h"
#include "support/KeyringPrompter.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/UiSnapshot.h"
#include "ui/inspect/UiInspectionServer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kKeyringButton{QStringLiteral("push button")};
const QStringList kKeyringTab{QStringLiteral("page tab"), QStringLiteral("push button")};
const QStringList kKeyringField{QStringLiteral("text"), QStringLiteral("entry")};
const QString kKeyringMainWindow = QStringLiteral("Ploxen");
// A person reads before they act, and leaves a moment between words.
constexpr auto kKeyringReadingPause = 1500ms;
constexpr auto kKeyringWordPause = 250ms;
// One key-store time limit: a sign-in held by one would take at least this long.
constexpr auto kKeyringStoreTimeLimit = 10s;

QString keyringRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

class KeyringOnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop_.available())
            PLOXEN_MISSING_REAL_COMPONENT() << desktop_.error().toStdString();
        socket_ = desktop_.workPath(QStringLiteral("ui.sock"));
        desktop_.environment().insert(kUiInspectionSocketVariable, socket_);
    }

    // The backend, the browser and the keyring's windows, before the keyring starts.
    void prepare(bool keyring)
    {
        ASSERT_TRUE(desktop_.prepareSignIn(keyring)) << desktop_.error().toStdString();
        desktop_.backend().setSocialProviders(true, false);
    }

    std::string log() const { return desktop_.logText().toStdString(); }
    test::KeyringPrompter& prompter() { return *desktop_.keyringPrompter(); }
    std::string windowsShown() { return prompter().texts().join(QStringLiteral("\n---\n")).toStdString(); }

    static void pause(std::chrono::milliseconds time)
    {
        test::waitUntil([] { return false; }, time);
    }

    // The chat's composer, whatever its placeholder names the application.
    std::optional<QString> composer() const
    {
        for (const QString& name : desktop_.ownElementNames(kKeyringField)) {
            if (name.startsWith(QStringLiteral("Ask ")))
                return name;
        }
        return std::nullopt;
    }

    // What the chat's composer holds (nullopt while it does not show).
    std::optional<QString> composerText() const
    {
        const auto snapshot = test::UiSnapshot::describe(socket_);
        const test::UiWindow* window = snapshot ? snapshot->window(kKeyringMainWindow) : nullptr;
        for (const test::UiItem& item : window ? window->items : QList<test::UiItem>{}) {
            if ((item.kind == QLatin1String("input") || item.kind == QLatin1String("edit")) && item.accessibleName.startsWith(QStringLiteral("Ask "))
                && window->shows(item))
                return item.text;
        }
        return std::nullopt;
    }

    // The texts the main window shows.
    QStringList mainWindowTexts() const
    {
        QStringList shown;
        const auto snapshot = test::UiSnapshot::describe(socket_);
        const test::UiWindow* window = snapshot ? snapshot->window(kKeyringMainWindow) : nullptr;
        for (const test::UiItem& item : window ? window->items : QList<test::UiItem>{}) {
            if (!item.text.isEmpty() && window->shows(item))
                shown << item.text;
        }
        return shown;
    }

    // The Assistant page: the chat's composer, or, signed out, the line that asks to sign in.
    bool assistantPageShows() const
    {
        return composer().has_value() || desktop_.ownElementNames(kKeyringField).contains(QStringLiteral("Sign in to use the assistant."));
    }

    // The main window from the tray, and its Assistant page by a click: true once the page
    // shows, which only a main window that takes the click can do.
    ::testing::AssertionResult openTheChat(std::chrono::milliseconds limit)
    {
        if (!desktop_.chooseTrayMenuItem(QStringLiteral("Settings...")))
            return ::testing::AssertionFailure() << "the tray menu: " << desktop_.error().toStdString();
        if (!desktop_.clickOwnElement(kKeyringTab, QStringLiteral("Assistant"), limit))
            return ::testing::AssertionFailure() << "no Assistant tab to click: " << desktop_.error().toStdString() << "; tabs: "
                                                 << desktop_.ownElementNames(kKeyringTab).join(QStringLiteral(", ")).toStdString();
        if (!test::waitUntil([&] { return assistantPageShows(); }, limit))
            return ::testing::AssertionFailure() << "the chat did not come after the click; fields: "
                                                 << desktop_.ownElementNames(kKeyringField).join(QStringLiteral(", ")).toStdString()
                                                 << " in " << test::keepScreenshot(desktop_.screenshot(), QStringLiteral("keyring-chat")).toStdString();
        return ::testing::AssertionSuccess();
    }

    // Types `words` into the chat's composer as a person does, word by word: true once the
    // composer holds exactly them (not a key of them went elsewhere), then sends them.
    ::testing::AssertionResult typeIntoTheChat(const QString& words)
    {
        const auto name = composer();
        if (!name || !desktop_.clickOwnElement(kKeyringField, *name, 20s))
            return ::testing::AssertionFailure() << "no composer to click: " << desktop_.error().toStdString();
        if (auto typed = typeWords(words); !typed)
            return typed;
        if (!test::waitUntil([&] { return composerText() == words; }, 10s))
            return ::testing::AssertionFailure() << "the composer holds \"" << composerText().value_or(QStringLiteral("(none)")).toStdString()
                                                 << "\", not what was typed";
        if (!desktop_.pressKey(QStringLiteral("Return")))
            return ::testing::AssertionFailure() << desktop_.error().toStdString();
        // Sent: the composer is empty again and the chat shows the message.
        if (!test::waitUntil([&] { return composerText() == QString() && mainWindowTexts().contains(words); }, 20s))
            return ::testing::AssertionFailure() << "the message was not sent; the window shows:\n"
                                                 << mainWindowTexts().join(QLatin1Char('\n')).toStdString();
        return ::testing::AssertionSuccess();
    }

    // The browser sign-in from the account popover: Google clicked, the provider's page answered
    // in the browser, its callback handed back. The time from the callback to being signed in.
    std::optional<std::chrono::milliseconds> signInWithGoogle(const QString& email)
    {
        const QString opened = desktop_.workPath(QStringLiteral("opened-url.txt"));
        QFile::remove(opened);
        // The tray's "Account..." opens the popover, or the main window's account layer while
        // that window shows; either offers Google.
        if (!desktop_.chooseTrayMenuItem(QStringLiteral("Account...")) || !desktop_.clickOwnElement(kKeyringButton, QStringLiteral("Google")))
            return std::nullopt;
        if (!test::waitUntil([&] { return !keyringRead(opened).isEmpty(); }, 30s))
            return std::nullopt;
        const auto callback = desktop_.backend().completeAuthorization(QUrl(keyringRead(opened)), email);
        if (!callback)
            return std::nullopt;
        const qsizetype before = desktop_.logText().count(QStringLiteral("Social sign in successful: Google"));
        QElapsedTimer timer;
        timer.start();
        if (!desktop_.openUrl(callback->toString(QUrl::FullyEncoded))
            || !test::waitUntil([&] { return desktop_.logText().count(QStringLiteral("Social sign in successful: Google")) > before; }, 60s))
            return std::nullopt;
        return std::chrono::milliseconds(timer.elapsed());
    }

    // The user types `words` where the keyboard focus is, word by word, as a person does.
    ::testing::AssertionResult typeWords(const QString& words)
    {
        const QStringList parts = words.split(QLatin1Char(' '));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (!desktop_.typeText(i == 0 ? parts[i] : QLatin1Char(' ') + parts[i]))
                return ::testing::AssertionFailure() << "typing failed: " << desktop_.error().toStdString();
            pause(kKeyringWordPause);
        }
        return ::testing::AssertionSuccess();
    }

    // A login that did not unlock the keyring: Ploxen starts while the user is at work in another
    // program's field, and the user types on, word by word, past the launch's first seconds. True
    // once every key landed in that field and no keyring window came meanwhile.
    ::testing::AssertionResult launchOnTheLockedKeyringWhileTyping(const QString& waitFor, const QString& typed)
    {
        if (!desktop_.stopKeyring() || !desktop_.startKeyring(false) || !desktop_.startTarget() || !desktop_.startPloxen())
            return ::testing::AssertionFailure() << desktop_.error().toStdString();
        if (!desktop_.waitForLog(waitFor, 60s) || !desktop_.waitForLaunchGreetingToGo() || !desktop_.focusTarget())
            return ::testing::AssertionFailure() << desktop_.error().toStdString() << "\n" << log();
        QElapsedTimer typing;
        typing.start();
        if (auto typedWell = typeWords(typed); !typedWell)
            return typedWell;
        if (typing.elapsed() <= 3000)
            return ::testing::AssertionFailure() << "typed for less than the launch's first seconds";
        if (!test::waitUntil([&] { return desktop_.fieldText() == typed; }, 10s))
            return ::testing::AssertionFailure() << "the field holds \"" << desktop_.fieldText().toStdString() << "\"";
        if (prompter().shown() != 0)
            return ::testing::AssertionFailure() << "a keyring window came before the user needed anything\n" << windowsShown() << "\n" << log();
        return ::testing::AssertionSuccess();
    }

    // The user's own key for cloud transcription, from the settings' Transcription page: the
    // switch turned on, the service's address and the key typed into their fields. True once the
    // page says the keyring keeps the key.
    ::testing::AssertionResult saveOwnKey(const QString& baseURL, const QString& key)
    {
        const QStringList switches{QStringLiteral("check box"), QStringLiteral("toggle button")};
        // The main window from the tray, its settings from the sidebar, their Transcription tab.
        if (!desktop_.chooseTrayMenuItem(QStringLiteral("Settings...")) || !desktop_.clickOwnElement(kKeyringButton, QStringLiteral("Settings"))
            || !desktop_.clickOwnElement(kKeyringButton, QStringLiteral("Transcription")))
            return ::testing::AssertionFailure() << desktop_.error().toStdString();
        // The own-key switch is at the page's foot: the user scrolls down to it.
        if (!scrollToTheFoot(switches, QStringLiteral("Local privacy mode"), QStringLiteral("Use your own API key"))
            || !desktop_.clickOwnElement(switches, QStringLiteral("Use your own API key")))
            return ::testing::AssertionFailure() << desktop_.error().toStdString() << "; switches: "
                                                 << desktop_.ownElementNames(switches).join(QStringLiteral(", ")).toStdString();
        pause(kKeyringReadingPause);
        if (!scrollToTheFoot(switches, QStringLiteral("Use your own API key"), QStringLiteral("Model"), kKeyringField)
            || !desktop_.clickOwnElement(kKeyringField, QStringLiteral("Base URL")) || !desktop_.pressKey(QStringLiteral("ctrl+a"))
            || !desktop_.typeText(baseURL) || !desktop_.pressKey(QStringLiteral("Return")))
            return ::testing::AssertionFailure() << desktop_.error().toStdString() << "; fields: "
                                                 << desktop_.ownElementNames(kKeyringField).join(QStringLiteral(", ")).toStdString();
        pause(kKeyringWordPause);
        // The user shows the key as typed, to see it is the right one.
        if (!desktop_.clickOwnElement(kKeyringButton, QStringLiteral("Show API key")))
            return ::testing::AssertionFailure() << desktop_.error().toStdString();
        pause(kKeyringWordPause);
        // Shown on screen, the key's field is still a password field on the bus.
        if (!desktop_.clickOwnElement({QStringLiteral("password text")}, QStringLiteral("API key")) || !desktop_.typeText(key)
            || !desktop_.pressKey(QStringLiteral("Return")))
            return ::testing::AssertionFailure() << desktop_.error().toStdString();
        if (!test::waitUntil([&] { return mainWindowTexts().contains(QStringLiteral("Saved in your keyring")); }, 30s))
            return ::testing::AssertionFailure() << "the key was not saved; the window says:\n"
                                                 << mainWindowTexts().join(QLatin1Char('\n')).toStdString() << "\n" << log();
        return ::testing::AssertionSuccess();
    }

    // The user's own Brave Search key, from the settings' Assistant page: its search tools opened,
    // the key's card opened and the key typed into its field. True once the page says the keyring
    // keeps it.
    ::testing::AssertionResult saveBraveKey(const QString& key)
    {
        const QString card = QStringLiteral("Optional Brave Search API key");
        // The settings' own section, right of the main window's sidebar entry of the same name.
        QList<QRect> sections;
        test::waitUntil([&] { return (sections = desktop_.ownElementFrames(kKeyringButton, QStringLiteral("Assistant"))).size() >= 2; }, 20s);
        if (sections.size() < 2)
            return ::testing::AssertionFailure() << "no Assistant section in the settings";
        std::sort(sections.begin(), sections.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
        if (!desktop_.clickAt(sections.last().center()))
            return ::testing::AssertionFailure() << desktop_.error().toStdString();
        // The page's first visit offers the agent's setup over it: the user closes it.
        const QString closeSetup = QStringLiteral("Close agent setup");
        if (test::waitUntil([&] { return desktop_.ownElementFrame(kKeyringButton, closeSetup).has_value(); }, 10s)) {
            pause(kKeyringReadingPause);
            if (!desktop_.clickOwnElement(kKeyringButton, closeSetup)
                || !test::waitUntil([&] { return !desktop_.ownElementFrame(kKeyringButton, closeSetup); }, 10s))
                return ::testing::AssertionFailure() << "the agent setup did not close: " << desktop_.error().toStdString();
        }
        pause(kKeyringWordPause);
        if (!desktop_.clickOwnElement(kKeyringButton, QStringLiteral("Tools & search")))
            return ::testing::AssertionFailure() << desktop_.error().toStdString() << "; buttons: "
                                                 << desktop_.ownElementNames(kKeyringButton).join(QStringLiteral(", ")).toStdString();
        pause(kKeyringWordPause);
        if (!scrollToTheFoot(kKeyringButton, QStringLiteral("Tools & search"), card) || !desktop_.clickOwnElement(kKeyringButton, card))
            return ::testing::AssertionFailure() << desktop_.error().toStdString() << "; buttons: "
                                                 << desktop_.ownElementNames(kKeyringButton).join(QStringLiteral(", ")).toStdString();
        pause(kKeyringWordPause);
        // The card's one field, which hides what is typed: the password field under its header.
        const QStringList keyField{QStringLiteral("password text"), QStringLiteral("text"), QStringLiteral("entry")};
        QList<QRect> fields;
        test::waitUntil([&] { return !(fields = desktop_.ownElementFrames(keyField, QStringLiteral("Brave Search API key"))).isEmpty(); }, 20s);
        if (fields.isEmpty() || !desktop_.clickAt(fields.first().center()) || !desktop_.typeText(key)
            || !desktop_.pressKey(QStringLiteral("Return")))
            return ::testing::AssertionFailure() << "no key field to type into: " << desktop_.error().toStdString();
        if (!test::waitUntil([&] { return mainWindowTexts().contains(QStringLiteral("Saved in your keyring")); }, 30s))
            return ::testing::AssertionFailure() << "the Brave key was not saved; the window says:\n"
                                                 << mainWindowTexts().join(QLatin1Char('\n')).toStdString() << "\n" << log();
        return ::testing::AssertionSuccess();
    }

    // The mouse wheel turned over the element `over` (of `overRoles`) until the page is at its
    // foot: `wanted` (of `wantedRoles`, the same unless told) shows and moves no more.
    bool scrollToTheFoot(const QStringList& overRoles, const QString& over, const QString& wanted, QStringList wantedRoles = {})
    {
        if (wantedRoles.isEmpty())
            wantedRoles = overRoles;
        // The page draws first: the user waits for it before turning the wheel over it.
        std::optional<QRect> frame;
        if (!test::waitUntil([&] { return (frame = desktop_.ownElementFrame(overRoles, over)).has_value(); }, test::forThisBuild(20s)))
            return false;
        std::optional<QRect> last;
        for (int turn = 0; turn < 40; ++turn) {
            if (!desktop_.clickAt(frame->center(), 5))
                return false;
            // Where it rests after the turn: the same place as after the last one is the foot.
            const std::optional<QRect> now = test::waitUntilSettled<QRect>(
                [&] { return desktop_.ownElementFrame(wantedRoles, wanted); }, 300ms, 3s);
            if (now && now == last)
                return true;
            last = now;
        }
        return false;
    }

    test::PloxenOnDesktop desktop_;
    QString socket_;
};

// A returning user whose login keyring is locked: it holds the sign-in of the last launch. The
// launch asks nothing of it: the user types into another program's field for longer than the
// launch takes, and every key lands there, with no keyring window; they are signed in, and the
// chat takes every key too. Sending a message needs the sign-in's token: the unlock window comes
// then, once. The user cancels it, signs in again (not held by the keyring) and chats on; no
// second window comes in the whole launch.
TEST_F(KeyringOnDesktop, ALockedKeyringIsAskedForWhenTheUserFirstNeedsItNotAtLaunch)
{
    ASSERT_TRUE(desktop_.startKeyringPrompter()) << desktop_.error().toStdString();
    ASSERT_NO_FATAL_FAILURE(prepare(true));
    ASSERT_TRUE(desktop_.completeOnboarding()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.startTray()) << desktop_.error().toStdString();
    // The last launch, with the keyring unlocked: signed in, the sign-in kept by the keyring.
    ASSERT_TRUE(desktop_.startPloxen()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.waitForLaunchGreetingToGo()) << desktop_.error().toStdString() << "\n" << log();
    ASSERT_TRUE(signInWithGoogle(QStringLiteral("ada@example.com"))) << desktop_.error().toStdString() << "\n" << log();
    EXPECT_FALSE(desktop_.logText().contains(QStringLiteral("Session held in memory only"))) << log();
    ASSERT_TRUE(desktop_.stopPloxen());
    ASSERT_EQ(prompter().shown(), 0) << windowsShown();
    // Cloud mode: the user turned the on-device model off, so a question in the chat goes to the
    // cloud with the sign-in's token.
    ASSERT_TRUE(desktop_.setPreference(QStringLiteral("useLocalLLM"), QStringLiteral("bool"), false)) << desktop_.error().toStdString();

    // A login that did not unlock the keyring, while the user types into another program.
    ASSERT_TRUE(launchOnTheLockedKeyringWhileTyping(
        QStringLiteral("Session restored for user="),
        QStringLiteral("the ferry leaves at seven from the north pier so pack light and bring the tickets")));

    // Signed in all along: the chat is there, and takes every key while nothing asks the keyring.
    ASSERT_TRUE(openTheChat(30s)) << log();
    ASSERT_TRUE(composer()) << "signed out after a launch on a locked keyring\n" << log();
    pause(kKeyringReadingPause);
    EXPECT_EQ(prompter().shown(), 0) << windowsShown() << "\n" << log();

    // Sending a message needs the sign-in's token: the unlock window comes now, once.
    EXPECT_TRUE(typeIntoTheChat(QStringLiteral("what should I pack for the weekend trip"))) << log();
    ASSERT_TRUE(test::waitUntil([&] { return prompter().windowOpen(); }, 60s)) << "no unlock window\n" << log();
    EXPECT_TRUE(prompter().texts().constFirst().contains(QStringLiteral("Unlock"), Qt::CaseInsensitive)) << windowsShown();

    // The user reads it and cancels, as they will any other that comes.
    pause(kKeyringReadingPause);
    prompter().dismissEveryWindow();
    ASSERT_TRUE(desktop_.waitForLog(QStringLiteral("No active session"), 30s)) << log();

    // Signing in again is not held by the keyring, and raises no window.
    const auto signInTime = signInWithGoogle(QStringLiteral("ada@example.com"));
    ASSERT_TRUE(signInTime) << desktop_.error().toStdString() << "\n" << log();
    EXPECT_LT(*signInTime, kKeyringStoreTimeLimit) << log();
    std::printf("[measure] sign-in on the locked keyring took %lld ms\n", static_cast<long long>(signInTime->count()));

    // The chat, typed into at a person's pace: every key lands in it.
    ASSERT_TRUE(openTheChat(30s)) << log();
    pause(kKeyringReadingPause);
    EXPECT_TRUE(typeIntoTheChat(QStringLiteral("and remind me about the train tickets"))) << log();

    EXPECT_EQ(prompter().shown(), 1) << windowsShown() << "\n" << log();
    EXPECT_FALSE(prompter().windowOpen());
}

// A returning user who transcribes in the cloud with their own key, which the keyring keeps; their
// login keyring is locked. The launch asks nothing of it: the user types into another program's
// field for longer than the launch takes, and every key lands there, with no keyring window. The
// first dictation needs the key: the unlock window comes then, once; the user types the password
// into it, and the dictation is transcribed with their key and lands in the field.
TEST_F(KeyringOnDesktop, AnOwnKeyInALockedKeyringIsReadForTheFirstDictationNotAtLaunch)
{
    ASSERT_TRUE(desktop_.startKeyringPrompter()) << desktop_.error().toStdString();
    ASSERT_NO_FATAL_FAILURE(prepare(true));
    ASSERT_TRUE(desktop_.completeOnboarding()) << desktop_.error().toStdString();
    // Cloud transcription, chosen after the first launch's quality profile.
    ASSERT_TRUE(desktop_.setPreference(QStringLiteral("productionQualityProfileVersion"), QStringLiteral("integer"), 2));
    ASSERT_TRUE(desktop_.setPreference(QStringLiteral("selectedProvider"), QStringLiteral("string"), QStringLiteral("groq-cloud")));
    ASSERT_TRUE(desktop_.startTray()) << desktop_.error().toStdString();
    // The last launch, with the keyring unlocked: the user signs in, turns their own key on and
    // saves it. The keyring keeps both.
    ASSERT_TRUE(desktop_.startPloxen()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.waitForLaunchGreetingToGo()) << desktop_.error().toStdString() << "\n" << log();
    ASSERT_TRUE(signInWithGoogle(QStringLiteral("ada@example.com"))) << desktop_.error().toStdString() << "\n" << log();
    ASSERT_TRUE(saveOwnKey(desktop_.backend().chatBaseURL(), desktop_.backend().ownApiKey()));
    pause(kKeyringReadingPause);
    ASSERT_TRUE(desktop_.stopPloxen());
    ASSERT_GE(desktop_.keyringItemCount(QStringLiteral("com.ploxen.app.v2")), 1);
    ASSERT_EQ(prompter().shown(), 0) << windowsShown();

    // A login that did not unlock the keyring, while the user types into another program.
    ASSERT_TRUE(launchOnTheLockedKeyringWhileTyping(QStringLiteral("Session restored for user="),
                                                    QStringLiteral("meet me by the old boathouse after the rain stops")));
    EXPECT_TRUE(desktop_.waitForLog(QStringLiteral("hasDirectKey=true"), 10s)) << log();

    // The first dictation needs the key: the unlock window comes now, and the user unlocks it.
    ASSERT_TRUE(desktop_.clearField()) << desktop_.error().toStdString();
    const QString heard = QStringLiteral("The boathouse key is under the blue pot.");
    ASSERT_TRUE(desktop_.sayAsDictation(heard)) << desktop_.error().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return prompter().windowOpen(); }, 60s)) << "no unlock window\n" << log();
    EXPECT_TRUE(prompter().texts().constFirst().contains(QStringLiteral("Unlock"), Qt::CaseInsensitive)) << windowsShown();
    pause(kKeyringReadingPause);
    ASSERT_TRUE(prompter().answer(QStringLiteral("ploxen-on-desktop")));

    // Transcribed with the key the keyring kept, and delivered.
    EXPECT_TRUE(test::waitUntil([&] { return desktop_.fieldText().contains(QStringLiteral("boathouse key is under the blue pot")); }, 60s))
        << "the field holds \"" << desktop_.fieldText().toStdString() << "\"\n" << log();
    EXPECT_EQ(desktop_.backend().requestsTo("/openai/v1/audio/transcriptions").size(), 1) << log();
    EXPECT_EQ(prompter().shown(), 1) << windowsShown() << "\n" << log();
    EXPECT_FALSE(prompter().windowOpen());
}

// A returning user who transcribes in the cloud with their own key and saved their own Brave
// Search key before they signed in; the keyring keeps both and the sign-in, and their login
// keyring is locked. The launch asks nothing of it. The first AI command needs a key: the unlock
// window comes once, the user types the password; the managed search finds nothing, and the web
// search asks Brave with the key the keyring kept. No second window comes for it.
TEST_F(KeyringOnDesktop, AnOwnBraveKeyInALockedKeyringSearchesTheWebAfterTheOneUnlock)
{
    ASSERT_TRUE(desktop_.startKeyringPrompter()) << desktop_.error().toStdString();
    ASSERT_NO_FATAL_FAILURE(prepare(true));
    ASSERT_TRUE(desktop_.completeOnboarding()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.setPreference(QStringLiteral("productionQualityProfileVersion"), QStringLiteral("integer"), 2));
    ASSERT_TRUE(desktop_.setPreference(QStringLiteral("selectedProvider"), QStringLiteral("string"), QStringLiteral("groq-cloud")));
    desktop_.research().serve("/res/v1/web/search", QStringLiteral("brave"), QStringLiteral("results.json"));
    ASSERT_TRUE(desktop_.startTray()) << desktop_.error().toStdString();
    // The last launch, with the keyring unlocked: the user saves their own key, then their Brave
    // key on the Assistant page.
    ASSERT_TRUE(desktop_.startPloxen()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.waitForLaunchGreetingToGo()) << desktop_.error().toStdString() << "\n" << log();
    ASSERT_TRUE(saveOwnKey(desktop_.backend().chatBaseURL(), desktop_.backend().ownApiKey()));
    ASSERT_TRUE(saveBraveKey(QStringLiteral("BSA-ferry-token")));
    pause(kKeyringReadingPause);
    // AI commands need an account: the user closes the settings and signs in, which the keyring
    // keeps too.
    ASSERT_TRUE(desktop_.clickOwnElement(kKeyringButton, QStringLiteral("Close settings"))) << desktop_.error().toStdString();
    pause(kKeyringWordPause);
    ASSERT_TRUE(signInWithGoogle(QStringLiteral("ada@example.com"))) << desktop_.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop_.stopPloxen());
    ASSERT_GE(desktop_.keyringItemCount(QStringLiteral("com.ploxen.app.v2")), 2);
    ASSERT_EQ(prompter().shown(), 0) << windowsShown();
    // The managed search finds nothing for the question: the user's own key is asked next.
    desktop_.backend().setWebSearchReply(QByteArray(R"({"results":[]})"));

    // A login that did not unlock the keyring, while the user types into another program.
    ASSERT_TRUE(launchOnTheLockedKeyringWhileTyping(QStringLiteral("Session restored for user="),
                                                    QStringLiteral("the north pier ferry runs twice a day in winter")));
    EXPECT_TRUE(desktop_.waitForLog(QStringLiteral("hasDirectKey=true"), 10s)) << log();

    // The AI command needs the keys: the unlock window comes now, and the user unlocks it.
    ASSERT_TRUE(desktop_.sayAsAiCommand(QStringLiteral("search the web for ferry times to the north pier")))
        << desktop_.error().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return prompter().windowOpen(); }, 60s)) << "no unlock window\n" << log();
    pause(kKeyringReadingPause);
    ASSERT_TRUE(prompter().answer(QStringLiteral("ploxen-on-desktop")));

    // The search went to Brave with the key the keyring kept.
    ASSERT_TRUE(test::waitUntil([&] { return !desktop_.research().requestsTo("/res/v1/web/search").isEmpty(); }, 60s)) << log();
    const auto searches = desktop_.research().requestsTo("/res/v1/web/search");
    ASSERT_EQ(searches.size(), 1) << log();
    EXPECT_EQ(searches[0].header("x-subscription-token"), "BSA-ferry-token");
    EXPECT_TRUE(desktop_.waitForLog(QStringLiteral("searchWeb used byok_brave sources"), 30s)) << log();
    EXPECT_EQ(prompter().shown(), 1) << windowsShown() << "\n" << log();
    EXPECT_FALSE(prompter().windowOpen());
    EXPECT_FALSE(desktop_.logText().contains(QStringLiteral("BSA-ferry-token")));
}

// A returning user whose login keyring stays locked: the launch asks nothing of it, and the
// account popover shows them signed in. They sign out from it, by clicks: signing out everywhere
// needs the sign-in's token, so the unlock window comes, and they cancel it. The keyring cannot
// delete the saved sign-in now, and the popover says so. Quit; the next launch finds the keyring
// unlocked: still signed out, and no sign-in is left in the keyring.
TEST_F(KeyringOnDesktop, ASignOutOnALockedKeyringIsStillSignedOutWhenTheKeyringIsUnlockedAgain)
{
    const QString sessionService = QStringLiteral("com.tuskel.account.session.v1");
    ASSERT_TRUE(desktop_.startKeyringPrompter()) << desktop_.error().toStdString();
    ASSERT_NO_FATAL_FAILURE(prepare(true));
    ASSERT_TRUE(desktop_.completeOnboarding()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.startTray()) << desktop_.error().toStdString();
    // The last launch, with the keyring unlocked: signed in, the sign-in kept by the keyring.
    ASSERT_TRUE(desktop_.startPloxen()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.waitForLaunchGreetingToGo()) << desktop_.error().toStdString() << "\n" << log();
    ASSERT_TRUE(signInWithGoogle(QStringLiteral("ada@example.com"))) << desktop_.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop_.stopPloxen());
    ASSERT_EQ(desktop_.keyringItemCount(sessionService), 1);

    // A login that did not unlock it. The launch asks nothing; the popover shows the user signed in.
    ASSERT_TRUE(desktop_.stopKeyring()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.startKeyring(false)) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.startPloxen()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.waitForLog(QStringLiteral("Session restored for user="), 60s)) << log();
    ASSERT_TRUE(desktop_.waitForLaunchGreetingToGo()) << desktop_.error().toStdString() << "\n" << log();
    EXPECT_EQ(prompter().shown(), 0) << windowsShown() << "\n" << log();

    // The sign-out, from the account popover.
    ASSERT_TRUE(desktop_.openAccountPopover()) << desktop_.error().toStdString() << "\n" << log();
    const auto popoverText = [&] { return test::UiSnapshot::windowText(socket_, QStringLiteral("Ploxen Account")); };
    EXPECT_TRUE(test::waitUntil([&] { return popoverText().contains(QStringLiteral("ada@example.com")); }, 15s)) << popoverText().toStdString();
    pause(kKeyringReadingPause);
    EXPECT_EQ(prompter().shown(), 0) << windowsShown() << "\n" << log();
    ASSERT_TRUE(desktop_.clickOwnElement(kKeyringButton, QStringLiteral("Sign Out"))) << desktop_.error().toStdString();
    // The user reads the unlock window that comes, and cancels it.
    ASSERT_TRUE(test::waitUntil([&] { return prompter().windowOpen(); }, 60s)) << "no unlock window\n" << log();
    pause(kKeyringReadingPause);
    prompter().dismissEveryWindow();
    ASSERT_TRUE(desktop_.waitForLog(QStringLiteral("Sign out successful"), 30s)) << log();
    const QString told = QStringLiteral("Signed out. Your keyring is locked or not answering, so the saved sign-in could not be deleted "
                                        "from it yet. It won't sign you in again: Ploxen deletes it as soon as the keyring can be used.");
    EXPECT_TRUE(test::waitUntil([&] { return popoverText().contains(told); }, 15s)) << popoverText().toStdString() << "\n" << log();
    EXPECT_FALSE(popoverText().contains(QStringLiteral("Signed in"))) << popoverText().toStdString();
    test::keepScreenshot(desktop_.screenshot(), QStringLiteral("keyring-locked-sign-out"));
    pause(kKeyringReadingPause);
    ASSERT_TRUE(desktop_.stopPloxen());
    // The truth: it is still there, for now.
    EXPECT_EQ(desktop_.keyringItemCount(sessionService), 1);

    // The next login unlocks the keyring.
    ASSERT_TRUE(desktop_.stopKeyring()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.startKeyring(true)) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.startPloxen()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.waitForLog(QStringLiteral("No active session"), 60s)) << log();
    EXPECT_FALSE(desktop_.logText().contains(QStringLiteral("Session restored"))) << log();
    EXPECT_TRUE(test::waitUntil([&] { return desktop_.keyringItemCount(sessionService) == 0; }, 30s)) << log();
    // Signed out, as the user left it: the popover offers the sign-in.
    ASSERT_TRUE(desktop_.waitForLaunchGreetingToGo()) << desktop_.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop_.openAccountPopover()) << desktop_.error().toStdString() << "\n" << log();
    EXPECT_TRUE(test::waitUntil([&] { return desktop_.ownElementFrame(kKeyringButton, QStringLiteral("Sign In")).has_value(); }, 15s))
        << popoverText().toStdString();
    EXPECT_EQ(prompter().shown(), 1) << windowsShown() << "\n" << log();
}

// A new user with no keyring yet: the launch and the setup's welcome ask nothing of the keyring;
// on the setup's checks, its keyring check asks once for a new keyring's password; the main
// window takes clicks while that window is up; the user cancels it and it does not come back,
// neither for the check nor for the sign-in that follows, which is kept for the run and says so.
// The chat takes every key typed into it.
TEST_F(KeyringOnDesktop, WithNoKeyringYetTheNewKeyringWindowComesOnceAndCancelIsFinal)
{
    ASSERT_TRUE(desktop_.startKeyringPrompter()) << desktop_.error().toStdString();
    ASSERT_NO_FATAL_FAILURE(prepare(false));
    ASSERT_TRUE(desktop_.startKeyring(false)) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.startTray()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.startPloxen()) << desktop_.error().toStdString();

    // The welcome, read: no keyring window over it, before the step that tells of the keyring.
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.ownElementFrame(kKeyringButton, QStringLiteral("Continue")).has_value(); }, 30s))
        << desktop_.error().toStdString() << "\n" << log();
    pause(kKeyringReadingPause);
    EXPECT_EQ(prompter().shown(), 0) << windowsShown() << "\n" << log();
    ASSERT_TRUE(desktop_.clickOwnElement(kKeyringButton, QStringLiteral("Continue"), 30s)) << desktop_.error().toStdString() << "\n" << log();

    // The setup's check stores a throwaway secret: the keyring asks for a new keyring's password.
    ASSERT_TRUE(test::waitUntil([&] { return prompter().windowOpen(); }, 60s)) << "no new-keyring window\n" << log();
    EXPECT_TRUE(prompter().texts().constFirst().contains(QStringLiteral("new keyring"), Qt::CaseInsensitive)) << windowsShown();
    EXPECT_TRUE(desktop_.waitForLog(QStringLiteral("Secret service waits for the user"), 30s)) << log();
    // The user looks around the setup first: it takes clicks while the window is up.
    EXPECT_TRUE(desktop_.dismissFirstRunSetup()) << desktop_.error().toStdString() << "\n" << log();
    EXPECT_TRUE(openTheChat(kKeyringStoreTimeLimit / 2)) << log();

    pause(kKeyringReadingPause);
    prompter().dismissEveryWindow();
    // The check has its answer, and asks no more: with no keyring made, none can keep secrets.
    EXPECT_TRUE(desktop_.waitForLog(QStringLiteral("Secret service cannot keep secrets: no keyring"), 30s)) << log();

    // Signed in for the run, at once, and told so; no window comes back.
    const auto signInTime = signInWithGoogle(QStringLiteral("grace@example.com"));
    ASSERT_TRUE(signInTime) << desktop_.error().toStdString() << "\n" << log();
    EXPECT_LT(*signInTime, kKeyringStoreTimeLimit) << log();
    std::printf("[measure] sign-in without a keyring took %lld ms\n", static_cast<long long>(signInTime->count()));
    EXPECT_TRUE(desktop_.waitForLog(QStringLiteral("Session held in memory only"), 30s)) << log();

    ASSERT_TRUE(openTheChat(30s)) << log();
    pause(kKeyringReadingPause);
    EXPECT_TRUE(typeIntoTheChat(QStringLiteral("summarize my notes from this morning"))) << log();

    EXPECT_EQ(prompter().shown(), 1) << windowsShown() << "\n" << log();
}

// A new user reads the setup's checks while the new-keyring window is up, and cancels it: the
// Secure storage row says that no keyring was made (the Secret Service runs), how long the
// sign-in and keys are kept, and when a keyring is asked for again; never that no secret service
// is running, nor a program this desktop does not have.
TEST_F(KeyringOnDesktop, ANewKeyringCancelledInTheSetupIsToldAsNoKeyringMade)
{
    ASSERT_TRUE(desktop_.startKeyringPrompter()) << desktop_.error().toStdString();
    ASSERT_NO_FATAL_FAILURE(prepare(false));
    ASSERT_TRUE(desktop_.startKeyring(false)) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.startPloxen()) << desktop_.error().toStdString();

    // The user goes on to the checks, whose keyring check brings the window up, and reads them.
    ASSERT_TRUE(desktop_.clickOwnElement(kKeyringButton, QStringLiteral("Continue"), 30s)) << desktop_.error().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return prompter().windowOpen(); }, 60s)) << "no new-keyring window\n" << log();
    const QStringList texts{QStringLiteral("label"), QStringLiteral("static")};
    EXPECT_TRUE(test::waitUntil([&] { return desktop_.ownElementNames(texts).contains(QStringLiteral("Secure storage: Waiting for you")); }, 30s))
        << desktop_.ownElementNames(texts).join(QLatin1Char('\n')).toStdString();
    pause(kKeyringReadingPause);
    prompter().dismissEveryWindow();

    const auto detail = [&] {
        for (const QString& name : desktop_.ownElementNames(texts)) {
            if (name.startsWith(QStringLiteral("No keyring was made")))
                return name;
        }
        return QString();
    };
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.ownElementNames(texts).contains(QStringLiteral("Secure storage: No keyring")); }, 30s))
        << desktop_.ownElementNames(texts).join(QLatin1Char('\n')).toStdString() << "\n" << log();
    // This desktop has gnome-keyring alone: no program to make a keyring with is named.
    EXPECT_EQ(detail(), QStringLiteral("No keyring was made: sign-in and your keys are kept until Ploxen quits. After a "
                                       "restart, signing in asks for a new keyring again."));
    EXPECT_FALSE(desktop_.ownElementNames(texts).join(QLatin1Char('\n')).contains(QStringLiteral("No secret service")));
    std::printf("[look] %s\n", test::keepScreenshot(desktop_.screenshot(), QStringLiteral("keyring-no-keyring-row")).toStdString().c_str());
    EXPECT_EQ(prompter().shown(), 1) << windowsShown() << "\n" << log();
}

}  // namespace

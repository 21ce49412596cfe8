/*
 * Exercises the general settings page over a real settings store, with the hotkey listener,
 * clipboard and wake phrase listener replaced by plain values behind service functions. Tests
 * change the store, the fake's values or the page's own switches, then read the page's texts and
 * flags back, which shows that these follow the current values. The wake phrase test also waits on
 * the event loop, because there the redraw signal itself is under test.
 */
#include "ui/settings/GeneralContentModel.h"

#include "settings/ShortcutCaptions.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// The services capture this object, so it must be declared before the page that uses them and stay
// where it is.
struct HotkeyHealthFake {
    HotkeyInputState state = HotkeyInputState::readyEventTap;
    bool conflictLikely = false;
    QStringList copied;

    GeneralContentModel::Services services()
    {
        GeneralContentModel::Services s;
        s.inputState = [this] { return state; };
        s.isFnConflictLikely = [this] { return conflictLikely; };
        // Assigns a one-element list instead of appending, so copied holds the latest text alone,
        // as a clipboard would.
        s.copyText = [this](const QString& text) { copied = {text}; };
        // Reports that no settings panel could be opened, which is what makes the page show a
        // repair message.
        s.openAccessibilitySettings = [] { return false; };
        return s;
    }
};

// The key decides the recovery: it appears for fn in every state here, and for no other key. A
// conflict needs fn plus either a likely conflict or a state other than ready, so control with
// conflictLikely set still reports none. The card can be shown under the title "Hotkey ready" when
// the listener works but a conflict is likely.
TEST(GeneralContent, TheHealthCardAndTheFnRecoveryFollowTheKeyAndTheListenersState)
{
    // Takes the key's name from ShortcutCaptions, so the expected title follows whatever caption
    // the key has.
    const QString option = QStringLiteral("Switch To %1").arg(ShortcutCaptions::key(HotkeyType::option));
    const struct {
        HotkeyType key;
        HotkeyInputState state;
        bool conflictLikely;
        bool cardShown;
        const char* title;
        bool red;
        const char* action;
        bool recoveryShown;
        bool conflict;
    } cases[] = {
        {HotkeyType::fn, HotkeyInputState::readyEventTap, false, false, "Hotkey ready", false, "note", true, false},
        {HotkeyType::option, HotkeyInputState::fnConflictDegraded, false, true, "Fn conflict likely", false, "note", false, false},
        {HotkeyType::fn, HotkeyInputState::readyEventTap, true, true, "Hotkey ready", false, "switch", true, true},
        {HotkeyType::fn, HotkeyInputState::fnConflictDegraded, false, true, "Fn conflict likely", false, "switch", true, true},
        {HotkeyType::fn, HotkeyInputState::missingAccessibility, true, true, "Hotkey permission missing", true, "accessibility", true, true},
        {HotkeyType::control, HotkeyInputState::fallbackLocalOnly, true, true, "Hotkey degraded (local fallback)", false, "note", false, false},
    };
    for (const auto& c : cases) {
        // A fresh store for each case keeps one case's hotkey from leaking into the next.
        test::SettingsStoreHarness h;
        SettingsStore& store = h.make();
        HotkeyHealthFake fake{c.state, c.conflictLikely, {}};
        GeneralContentModel page(store, fake.services());
        // Set after the page is built, so the checks below also show that the page reads the key
        // from the store and not from a copy taken at construction.
        store.hotkey = c.key;
        SCOPED_TRACE(toString(c.state).toStdString() + " " + toString(c.key).toStdString());
        EXPECT_EQ(page.healthVisible(), c.cardShown);
        EXPECT_EQ(page.healthTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(page.healthRed(), c.red);
        EXPECT_EQ(page.healthAction(), QString::fromUtf8(c.action));
        EXPECT_EQ(page.fnRecoveryVisible(), c.recoveryShown);
        EXPECT_EQ(page.fnConflict(), c.conflict);
        EXPECT_EQ(page.fnStatusText().endsWith(QStringLiteral("conflict-prone")), c.conflict);
        EXPECT_EQ(page.switchTitle(), option);
    }
}

// The fake goes on reporting a likely conflict throughout; changing the key alone is what clears
// the card and the recovery.
TEST(GeneralContent, SwitchingToOptionEndsTheFnConflictAndTheRepairsSayWhatTheyCouldNotDo)
{
    test::SettingsStoreHarness h;
    SettingsStore& store = h.make();
    HotkeyHealthFake fake{HotkeyInputState::readyEventTap, true, {}};
    GeneralContentModel page(store, fake.services());
    ASSERT_TRUE(page.healthVisible());

    page.switchToOption();
    EXPECT_EQ(store.hotkey(), HotkeyType::option);
    EXPECT_FALSE(page.healthVisible());
    EXPECT_FALSE(page.fnRecoveryVisible());

    // The repair command replaces whatever the clipboard held.
    fake.copied = {QStringLiteral("earlier")};
    page.copyRepairCommand();
    EXPECT_EQ(fake.copied, QStringList{GeneralContentModel::repairCommand()});
    EXPECT_TRUE(page.repairMessage().isEmpty());

    // No settings panel opened, and no clipboard at all: the page says so instead of nothing.
    page.openAccessibilitySettings();
    EXPECT_FALSE(page.repairMessage().isEmpty());
    // Here every service function is empty, so the page must check for one before calling it.
    GeneralContentModel bare(store, GeneralContentModel::Services{});
    bare.copyRepairCommand();
    EXPECT_FALSE(bare.repairMessage().isEmpty());
    bare.openAccessibilitySettings();
    EXPECT_FALSE(bare.repairMessage().isEmpty());
}

// The page and the store are written in turn, to show that each value has one source and that the
// page does not keep its own.
TEST(GeneralContent, VolumePercentWordTotalAndSoundSwitchesFollowTheStore)
{
    test::SettingsStoreHarness h;
    SettingsStore& store = h.make();
    HotkeyHealthFake fake;
    auto services = fake.services();
    // The totals below take the first number: 1,500 is shown over the store's 1200, but the
    // store's 2400 is shown over 1,500. The 900 appears in neither.
    services.accountWords = [] { return std::pair<qint64, qint64>{1500, 900}; };
    GeneralContentModel page(store, services);

    const struct {
        double volume;
        const char* text;
    } volumes[] = {{0.125, "13%"}, {0.0, "0%"}, {1.0, "100%"}, {0.004, "0%"}, {0.005, "1%"}};
    // Percentages are rounded with halves going up: 0.125 is 12.5 and reads 13%, 0.005 is 0.5 and
    // reads 1%, while 0.004 falls to 0%.
    for (const auto& c : volumes) {
        page.set(QStringLiteral("soundEffectsVolume"), c.volume);
        EXPECT_EQ(page.volumeText(), QString::fromUtf8(c.text)) << c.volume;
    }

    // The thousands separator comes from the default locale, so it is fixed to US English for
    // these two checks. The default is process-wide, hence the change to the C locale afterwards.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    store.totalWords = 1200;
    EXPECT_EQ(page.totalWordsText(), QStringLiteral("1,500"));
    store.totalWords = 2400;
    EXPECT_EQ(page.totalWordsText(), QStringLiteral("2,400"));
    QLocale::setDefault(QLocale::c());

    // Sounds off keeps the five cue switches as they were.
    page.set(QStringLiteral("soundMeetingEnabled"), false);
    page.set(QStringLiteral("soundEnabled"), false);
    page.set(QStringLiteral("soundEnabled"), true);
    EXPECT_FALSE(page.values().value(QStringLiteral("soundMeetingEnabled")).toBool());
    EXPECT_TRUE(page.values().value(QStringLiteral("soundRecordingEnabled")).toBool());

    // The wake phrase works on this desktop: its switch is the user's own, and shows the store's
    // value both ways.
    EXPECT_FALSE(page.values().value(QStringLiteral("wakeWordEnabled")).toBool());
    page.set(QStringLiteral("wakeWordEnabled"), true);
    EXPECT_TRUE(store.wakeWordEnabled());
    EXPECT_TRUE(page.values().value(QStringLiteral("wakeWordEnabled")).toBool());
    // Written past the page, straight into the store, to check the other direction.
    store.wakeWordEnabled = false;
    EXPECT_FALSE(page.values().value(QStringLiteral("wakeWordEnabled")).toBool());
}

// The wake phrase's switch says why its listener does not listen while it is on, and the page
// redraws as that changes; switched off, there is nothing to say.
TEST(GeneralContent, TheWakePhraseRowSaysWhyItsListenerIsNotListening)
{
    test::SettingsStoreHarness h;
    SettingsStore& store = h.make();
    HotkeyHealthFake fake;
    // Stands for the listener's current problem, with an empty text meaning none. It is declared
    // before the page because the service closures refer to it and the page holds them.
    Published<QString> problem{QStringLiteral("wakeWordListeningProblem"), QString()};
    auto services = fake.services();
    services.wakeWordProblem = [&problem] { return problem.get(); };
    // Subscribes and hands back the function that ends the subscription; the token ties that
    // function to this one observer.
    services.observeWakeWordProblem = [&problem](std::function<void()> changed) -> std::function<void()> {
        const quint64 token = problem.observe([changed](const QString&) { changed(); });
        return [&problem, token] { problem.removeObserver(token); };
    };
    GeneralContentModel page(store, services);
    const QString why = QStringLiteral("Not listening: no microphone is available. Listening starts when one is connected.");

    int redrawn = 0;
    QObject::connect(&page, &GeneralContentModel::changed, [&redrawn] { ++redrawn; });

    page.set(QStringLiteral("wakeWordEnabled"), true);
    EXPECT_EQ(page.wakeWordProblem(), QString());
    // The redraw may arrive through the event loop, so the test waits up to five seconds instead
    // of checking at once.
    ASSERT_TRUE(test::waitUntil([&] { return redrawn > 0; }, std::chrono::seconds(5)));
    // Cleared so that the next wait is met by a redraw counted after this point, not by the one
    // from the switch.
    redrawn = 0;
    problem = why;
    ASSERT_TRUE(test::waitUntil([&] { return redrawn > 0; }, std::chrono::seconds(5)));
    EXPECT_EQ(page.wakeWordProblem(), why);
    // The problem itself is still set here; only the switch hides it, and turning it back on
    // brings the redraw awaited below.
    page.set(QStringLiteral("wakeWordEnabled"), false);
    EXPECT_EQ(page.wakeWordProblem(), QString());
    page.set(QStringLiteral("wakeWordEnabled"), true);
    // The count is already at least 1 from the problem appearing, so this waits for a further
    // redraw before the counter is cleared again.
    ASSERT_TRUE(test::waitUntil([&] { return redrawn > 1; }, std::chrono::seconds(5)));
    redrawn = 0;
    // The switch stays on this time, so the empty text on the page can only come from the problem
    // having ended.
    problem = QString();
    ASSERT_TRUE(test::waitUntil([&] { return redrawn > 0; }, std::chrono::seconds(5)));
    EXPECT_EQ(page.wakeWordProblem(), QString());
}

}  // namespace
}  // namespace ploxen

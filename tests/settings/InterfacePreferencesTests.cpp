/*
 * Checks how the settings store loads, corrects, saves and passes on interface preferences, with a
 * harness of fake services in place of the real ones. A typical test seeds the stored defaults,
 * builds the store with make(), assigns to a preference, and calls settle() before reading the
 * defaults back, since saving is not finished when the assignment returns. Seeding has to come
 * before make(), because stored values are read while the store is built. The fakes write their
 * calls into one shared journal, which tests clear when only later calls matter. The last tests
 * cover the byte formatter, memory bands, default sound and response style on their own, with no
 * store.
 */
#include "settings/InterfacePreferences.h"

#include "platform/ByteCountFormatter.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace ploxen;

namespace {

// Picks the sound entries out of the journal that other services share. Order and repeats are
// kept, so comparing the result with a list also checks how often and in what sequence the pushes
// came.
QStringList soundCalls(const test::ServiceJournal& journal)
{
    QStringList out;
    for (const QString& call : journal.calls) {
        if (call.startsWith(QStringLiteral("sound.")))
            out << call;
    }
    return out;
}

}  // namespace

TEST(InterfacePreferences, NothingStoredGivesTheDefaults)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    // The loop takes the address of each preference, so one body can read it with (*on)() and name
    // it in a failure message. This works only while the listed members share one type.
    for (auto* on : {&s.soundEnabled, &s.soundRecordingEnabled, &s.soundCompletionEnabled,
                     &s.soundTimerReminderEnabled, &s.soundMeetingEnabled, &s.soundStartupEnabled,
                     &s.enableNotchResearchDrop, &s.enableNotchCompactPresentation, &s.enableWorkTimer,
                     &s.workTimerDefaultCommandHintsEnabled, &s.enableAssistantForAllLocalUsers, &s.useOnboardingV2})
        EXPECT_TRUE((*on)()) << on->name().toStdString();
    // launchAtLogin is false here because the login item service reports it as off, not because of
    // a stored default.
    for (auto* off : {&s.launchAtLogin, &s.saveAudioRecordings, &s.enableAdminAssistantChat,
                      &s.enablePillComponentPreview, &s.enableAdminAssistantHeartbeat, &s.hasCompletedOnboarding,
                      &s.hasSeenMenuBarWelcomePopover})
        EXPECT_FALSE((*off)()) << off->name().toStdString();
    EXPECT_EQ(s.soundEffect(), QStringLiteral("sound4"));
    EXPECT_DOUBLE_EQ(s.soundEffectsVolume(), 1.0);
    EXPECT_EQ(s.idlePillAutoHideMinutes(), 5);
    EXPECT_EQ(s.assistantHeartbeatIntervalMinutes(), 60);
    EXPECT_EQ(s.assistantResponseStyle(), AssistantResponseStyle::friendly);
    EXPECT_EQ(s.aiAskBehavior(), QStringLiteral("open_browser_and_copy_query"));
    EXPECT_FALSE(s.lastRecordingURL().has_value());
    // Pending saves have to run first, or a value written back by loading would not show up among
    // the keys yet.
    h.settle();
    EXPECT_TRUE(h.standard()->keys().filter(QStringLiteral("sound")).isEmpty()) << "loading wrote something back";
}

TEST(InterfacePreferences, StoredValuesAreReadWithTheirFallbacks)
{
    // One row stores a raw value under a key, builds a store over it and asks check about the
    // result. Returning bool lets rows for numbers, text, enums and optionals share one table.
    struct Case {
        const char* key;
        QVariant stored;
        std::function<bool(const SettingsStore&)> check;
    };
    // A number outside 0 to 1 is clamped, so -3 reads as 0.0, while a value of the wrong type
    // gives the default. Both routes can end at 1.0: 1.7 by clamping, "loud" by falling back.
    const auto volume = [](double expected) {
        return [expected](const SettingsStore& s) { return s.soundEffectsVolume() == expected; };
    };
    // The minutes are a set of choices, not a range: 7 is not moved to a neighbour but becomes the
    // default 5. A whole double such as 2.0 counts as 2, while 2.5 and the text "10" are refused.
    const auto idle = [](int expected) {
        return [expected](const SettingsStore& s) { return s.idlePillAutoHideMinutes() == expected; };
    };
    // Whole numbers are clamped to 15 to 240, so 5 gives 15 and 500 gives 240. A fraction or a
    // text is not a usable value at all and gives the default 60, which is why 30.5 does not
    // become 30.
    const auto interval = [](int expected) {
        return [expected](const SettingsStore& s) { return s.assistantHeartbeatIntervalMinutes() == expected; };
    };
    // Raw values match by exact case, and a number is not taken as an index into the styles: 1
    // gives friendly.
    const auto style = [](AssistantResponseStyle expected) {
        return [expected](const SettingsStore& s) { return s.assistantResponseStyle() == expected; };
    };
    // Types are not converted into each other: 0 does not switch useOnboardingV2 off and the text
    // "true" does not complete onboarding. The row with 1 << 40 tells clamping from wrapping,
    // since its low 32 bits are zero: cut down to an int it would be 0 and end at 15, whereas
    // clamping the full number gives 240.
    const std::vector<Case> cases = {
        {"soundEffectsVolume", 1.7, volume(1.0)},
        {"soundEffectsVolume", -3, volume(0.0)},
        {"soundEffectsVolume", 0.35, volume(0.35)},
        {"soundEffectsVolume", QStringLiteral("loud"), volume(1.0)},
        {"soundEffectsVolume", true, volume(1.0)},
        {"idlePillAutoHideMinutes", 7, idle(5)},
        {"idlePillAutoHideMinutes", 10, idle(10)},
        {"idlePillAutoHideMinutes", 2.0, idle(2)},
        {"idlePillAutoHideMinutes", 2.5, idle(5)},
        {"idlePillAutoHideMinutes", QStringLiteral("10"), idle(5)},
        {"assistantHeartbeatIntervalMinutes", 5, interval(15)},
        {"assistantHeartbeatIntervalMinutes", 500, interval(240)},
        {"assistantHeartbeatIntervalMinutes", 90, interval(90)},
        {"assistantHeartbeatIntervalMinutes", 30.5, interval(60)},
        {"assistantHeartbeatIntervalMinutes", QStringLiteral("90"), interval(60)},
        // Far outside an int: clamped, never wrapped into range.
        {"assistantHeartbeatIntervalMinutes", qint64(1) << 40, interval(240)},
        {"assistantHeartbeatIntervalMinutes", std::numeric_limits<qint64>::min(), interval(15)},
        {"assistantResponseStyle", QStringLiteral("Professional"), style(AssistantResponseStyle::friendly)},
        {"assistantResponseStyle", QStringLiteral("professional"), style(AssistantResponseStyle::professional)},
        {"assistantResponseStyle", 1, style(AssistantResponseStyle::friendly)},
        {"soundEffect", QStringLiteral("Chime"), [](auto& s) { return s.soundEffect() == QStringLiteral("Chime"); }},
        {"soundEffect", 7, [](auto& s) { return s.soundEffect() == QStringLiteral("sound4"); }},
        {"soundEnabled", QStringLiteral("no"), [](auto& s) { return s.soundEnabled() == true; }},
        {"soundMeetingEnabled", false, [](auto& s) { return s.soundMeetingEnabled() == false; }},
        {"useOnboardingV2", 0, [](auto& s) { return s.useOnboardingV2() == true; }},
        {"useOnboardingV2", false, [](auto& s) { return s.useOnboardingV2() == false; }},
        {"hasCompletedOnboarding", QStringLiteral("true"), [](auto& s) { return s.hasCompletedOnboarding() == false; }},
        {"hasCompletedOnboarding", true, [](auto& s) { return s.hasCompletedOnboarding() == true; }},
        {"enableNotchResearchDrop", false, [](auto& s) { return s.enableNotchResearchDrop() == false; }},
        {"aiAskBehavior", QStringLiteral("copy_only"), [](auto& s) { return s.aiAskBehavior() == QStringLiteral("copy_only"); }},
        // The stored value never decides; the system's login items do.
        {"launchAtLogin", true, [](auto& s) { return s.launchAtLogin() == false; }},
        {"lastRecordingURL", QStringLiteral("file:///tmp/a.wav"), [](auto& s) { return !s.lastRecordingURL(); }},
    };
    // Each row gets its own harness, so a value stored by one row cannot decide the next.
    for (const auto& c : cases) {
        test::SettingsStoreHarness h;
        ASSERT_TRUE(h.standard()->setValue(QString::fromLatin1(c.key), c.stored));
        EXPECT_TRUE(c.check(h.make())) << c.key << " = " << c.stored.toString().toStdString();
    }
}

TEST(InterfacePreferences, LaunchAtLoginComesFromTheSystemAndFollowsIt)
{
    test::SettingsStoreHarness h;
    h.launchAtLogin.enabled = true;
    // The stored value contradicts the system on purpose, so the first read shows which of the two
    // was used.
    ASSERT_TRUE(h.standard()->setBool(QStringLiteral("launchAtLogin"), false));
    auto& s = h.make();
    EXPECT_TRUE(s.launchAtLogin());

    // One call has to bring three places into line: the system's login item, the value in the
    // store and, after settle(), the saved copy.
    EXPECT_TRUE(s.setLaunchAtLogin(false).ok());
    h.settle();
    EXPECT_FALSE(h.launchAtLogin.enabled);
    EXPECT_FALSE(s.launchAtLogin());
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("launchAtLogin")), false);
}

TEST(InterfacePreferences, AFailedLaunchAtLoginChangeIsReportedAndShowsTheRealState)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    // Failures are switched on only after the store is built, so the change below is the first one
    // refused.
    h.launchAtLogin.failChanges = true;
    std::vector<bool> seen;
    // Observing does not report the current value. Otherwise the list below would start with an
    // extra false.
    s.launchAtLogin.observe([&](const bool& value) { seen.push_back(value); });
    test::LogCapture log;

    const auto result = s.setLaunchAtLogin(true);
    ASSERT_FALSE(result.ok());
    EXPECT_FALSE(result.error().isEmpty());
    EXPECT_FALSE(s.launchAtLogin());
    // The requested value is visible for a moment and then taken back, so a bound switch moves to
    // on and returns to off.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    // Exactly one entry: putting the value back to false must not count as another change request,
    // which would fail and log again while failChanges is set.
    EXPECT_EQ(log.count({QStringLiteral("⚠️ [SettingsStore]"), QStringLiteral("Launch at login")}), 1);
    h.settle();
    // What gets saved is the real state after the rollback, not the true that was asked for.
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("launchAtLogin")), false);

    // A plain assignment (a bound switch) ends the same way; the next change that works succeeds.
    s.launchAtLogin = true;
    // There is no settle() before this read, so the rollback has to be complete when the
    // assignment returns.
    EXPECT_FALSE(s.launchAtLogin());
    h.launchAtLogin.failChanges = false;
    EXPECT_TRUE(s.setLaunchAtLogin(true).ok());
    EXPECT_TRUE(s.launchAtLogin());
    EXPECT_TRUE(h.launchAtLogin.enabled);
}

TEST(InterfacePreferences, SoundSettingsArePushedOnceAtTheEndOfConstructionInOrder)
{
    test::SettingsStoreHarness h;
    // The four seeded values differ from the defaults, so the pushes below prove that stored
    // values are sent. The scopes left unseeded arrive as true.
    ASSERT_TRUE(h.standard()->setBool(QStringLiteral("soundEnabled"), false));
    ASSERT_TRUE(h.standard()->setString(QStringLiteral("soundEffect"), QStringLiteral("chime")));
    ASSERT_TRUE(h.standard()->setDouble(QStringLiteral("soundEffectsVolume"), 0.5));
    ASSERT_TRUE(h.standard()->setBool(QStringLiteral("soundTimerReminderEnabled"), false));
    h.make();
    // Builds the journal text for one scope. The enum is written as its number and the flag as 1
    // or 0.
    const auto scope = [](SoundScope scope, bool on) {
        return QStringLiteral("sound.scope%1=%2").arg(static_cast<int>(scope)).arg(on);
    };
    // The whole list is compared, so a push for each value as it is loaded would fail here just as
    // a wrong order would. The general settings come first, then the five scopes.
    EXPECT_EQ(soundCalls(h.journal),
              (QStringList{QStringLiteral("sound.enabled=0"), QStringLiteral("sound.effect=chime"),
                           QStringLiteral("sound.volume=0.5"), scope(SoundScope::recording, true),
                           scope(SoundScope::completion, true), scope(SoundScope::timerReminder, false),
                           scope(SoundScope::meeting, true), scope(SoundScope::startup, true)}));

    test::SettingsStoreHarness quiet;
    // Built with false, the store leaves the sound service alone, although its settings are
    // loaded.
    quiet.make(false);
    EXPECT_TRUE(soundCalls(quiet.journal).isEmpty());
}

TEST(InterfacePreferences, SoundChangesAreSavedAndPushed)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    // Drops the pushes made during construction, so only those caused by the assignments below
    // remain.
    h.journal.calls.clear();
    s.soundEnabled = false;
    s.soundEffect = QStringLiteral("sound2");
    s.soundMeetingEnabled = false;
    s.soundMeetingEnabled = false;  // every assignment pushes, also an unchanged one
    h.settle();
    EXPECT_EQ(soundCalls(h.journal),
              (QStringList{QStringLiteral("sound.enabled=0"), QStringLiteral("sound.effect=sound2"),
                           QStringLiteral("sound.scope%1=0").arg(static_cast<int>(SoundScope::meeting)),
                           QStringLiteral("sound.scope%1=0").arg(static_cast<int>(SoundScope::meeting))}));
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("soundEnabled")), false);
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("soundEffect")), QStringLiteral("sound2"));
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("soundMeetingEnabled")), false);
}

TEST(InterfacePreferences, VolumeOutsideZeroToOneIsCorrectedBeforeItIsSavedOrPushed)
{
    struct Case {
        double assigned;
        double expected;
    };
    // NaN compares false with every number, so simple range comparisons would let it through; it
    // has to end as 0.0. Infinity is an ordinary value above the range and becomes 1.0.
    const std::vector<Case> cases = {
        {-0.2, 0.0}, {0.35, 0.35}, {1.7, 1.0}, {std::nan(""), 0.0},
        {-0.0, 0.0}, {std::numeric_limits<double>::infinity(), 1.0}, {1.0, 1.0},
    };
    for (const auto& c : cases) {
        test::SettingsStoreHarness h;
        auto& s = h.make();
        h.journal.calls.clear();
        s.soundEffectsVolume = c.assigned;
        h.settle();
        EXPECT_EQ(s.soundEffectsVolume(), c.expected) << c.assigned;
        // -0.0 == 0.0 holds, so the comparison above cannot see a negative zero. The sign has to
        // be checked by itself.
        EXPECT_FALSE(std::signbit(s.soundEffectsVolume())) << c.assigned;
        EXPECT_EQ(h.standard()->doubleValue(QStringLiteral("soundEffectsVolume")), c.expected) << c.assigned;
        // A list with a single entry means the uncorrected value never reached the sound service:
        // 1.7 gives one push of 1 and no push of 1.7 before it. The expected number is narrowed to
        // float before it is turned into text.
        EXPECT_EQ(soundCalls(h.journal), QStringList{QStringLiteral("sound.volume=%1").arg(float(c.expected))})
            << c.assigned;
    }
}

TEST(InterfacePreferences, IdleMinutesOutsideTheChoicesBecomeFive)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    std::vector<int> seen;
    s.idlePillAutoHideMinutes.observe([&](const int& v) { seen.push_back(v); });
    s.idlePillAutoHideMinutes = 3;
    // The correction is a second change that observers also see: first the assigned 3, then 5.
    // Code that observes this preference must cope with a value outside the choices for a moment.
    EXPECT_EQ(seen, (std::vector<int>{3, 5}));
    EXPECT_EQ(s.idlePillAutoHideMinutes(), 5);
    h.settle();
    EXPECT_EQ(h.standard()->integerValue(QStringLiteral("idlePillAutoHideMinutes")), 5);

    // Neither value equals the fallback 5, so finding them saved shows that they passed unchanged.
    for (int valid : {10, 2}) {
        s.idlePillAutoHideMinutes = valid;
        h.settle();
        EXPECT_EQ(h.standard()->integerValue(QStringLiteral("idlePillAutoHideMinutes")), valid);
    }
    // Even the smallest int falls back to 5. Clamping would have given the lowest choice instead.
    s.idlePillAutoHideMinutes = std::numeric_limits<int>::min();
    EXPECT_EQ(s.idlePillAutoHideMinutes(), 5);
}

TEST(InterfacePreferences, HeartbeatIntervalIsClampedToFifteenToTwoHundredForty)
{
    // Both ends belong to the range, so 15 and 240 stay as they are. Unlike the idle minutes, a
    // value outside moves to the nearer end: -1 becomes 15, not the default 60.
    const std::vector<std::pair<int, int>> cases = {
        {500, 240}, {5, 15}, {15, 15}, {240, 240}, {90, 90}, {-1, 15}, {std::numeric_limits<int>::max(), 240}};
    for (const auto& [assigned, expected] : cases) {
        // A new store for each row keeps the result of one from passing for the next: 5 and 15
        // both expect 15.
        test::SettingsStoreHarness h;
        auto& s = h.make();
        s.assistantHeartbeatIntervalMinutes = assigned;
        h.settle();
        EXPECT_EQ(s.assistantHeartbeatIntervalMinutes(), expected) << assigned;
        EXPECT_EQ(h.standard()->integerValue(QStringLiteral("assistantHeartbeatIntervalMinutes")), expected) << assigned;
    }
}

TEST(InterfacePreferences, PlainPreferencesSaveUnderTheirNamesAndTheRecordingURLStaysInMemory)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    // The style is saved as its raw text, the same form that loading accepts.
    s.assistantResponseStyle = AssistantResponseStyle::professional;
    s.enablePillComponentPreview = true;
    s.saveAudioRecordings = true;
    s.aiAskBehavior = QStringLiteral("copy_only");
    s.lastRecordingURL = QUrl(QStringLiteral("file:///tmp/last.wav"));
    h.settle();
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("assistantResponseStyle")), QStringLiteral("professional"));
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("enablePillComponentPreview")), true);
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("saveAudioRecordings")), true);
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("aiAskBehavior")), QStringLiteral("copy_only"));
    // Checked after settle(), when the other assignments have been saved, so a missing key means
    // the URL is not saved at all rather than not yet.
    EXPECT_FALSE(h.standard()->contains(QStringLiteral("lastRecordingURL")));
}

TEST(InterfacePreferences, ResetOnboardingClearsBothFlagsAndLeavesTheVersionSwitch)
{
    test::SettingsStoreHarness h;
    // Both flags default to false, so they have to start as true for the reset to have something
    // to clear.
    for (const char* key : {"hasCompletedOnboarding", "hasSeenMenuBarWelcomePopover"})
        ASSERT_TRUE(h.standard()->setBool(QString::fromLatin1(key), true));
    // Set against its default of true: a reset that restored defaults across the board would turn
    // it back on and fail below.
    ASSERT_TRUE(h.standard()->setBool(QStringLiteral("useOnboardingV2"), false));
    auto& s = h.make();
    s.resetOnboarding();
    h.settle();
    EXPECT_FALSE(s.hasCompletedOnboarding());
    EXPECT_FALSE(s.hasSeenMenuBarWelcomePopover());
    EXPECT_FALSE(s.useOnboardingV2());
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("hasCompletedOnboarding")), false);
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("hasSeenMenuBarWelcomePopover")), false);
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("useOnboardingV2")), false);
}

TEST(InterfacePreferences, CleanUpRunsTheServicesInOrderAndLogs)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    // The size is changed after the store was built and still shows up, so it is asked for on each
    // call and not remembered from construction.
    h.savedRecordings.size = 4'200'000;
    EXPECT_EQ(s.getCacheSize(), 4'200'000);
    h.journal.calls.clear();
    test::LogCapture log;

    s.performManualCleanup();
    // The complete journal is compared here, not just one service's entries, so an extra, missing
    // or reordered call fails.
    EXPECT_EQ(h.journal.calls,
              (QStringList{QStringLiteral("memory.cleanup=1"), QStringLiteral("speech.clearCache"),
                           QStringLiteral("recordings.clear"), QStringLiteral("speech.pruneASRCache=3")}));
    // The local runtime is asked with nothing extra to keep; it keeps the selected and loaded models itself.
    ASSERT_EQ(h.localLLM.pruneRequests.size(), 1u);
    // The size check above has to stop the test when it fails, because this line reads the first
    // request.
    EXPECT_TRUE(h.localLLM.pruneRequests[0].empty());
    EXPECT_EQ(log.texts().filter(QStringLiteral("[SettingsStore] All caches cleared")).size(), 1);
    // The cleanup emptied the recordings, and the size is asked for anew, so it drops from
    // 4,200,000 to 0.
    EXPECT_EQ(s.getCacheSize(), 0);
}

TEST(InterfacePreferences, CleanUpWithoutServicesStillFinishes)
{
    test::SettingsStoreHarness h;
    // No service is filled in, so each step that would call one has to be skipped without ending
    // the cleanup early.
    SettingsServices none;
    // Built directly because make() would supply the fakes. The harness and the empty services are
    // declared first and therefore outlive the store, which uses the harness's save queue and
    // scheduler.
    SettingsStore s(h.domain.standard(), h.scope, true, none, h.saveQueue, h.time.scheduler());
    test::LogCapture log;
    s.performManualCleanup();
    EXPECT_EQ(log.count({QStringLiteral("All caches cleared")}), 1);
    EXPECT_EQ(s.getCacheSize(), 0);
    EXPECT_FALSE(s.launchAtLogin());
    // Without a memory manager the process's own resident size is reported.
    const auto info = s.getMemoryInfo();
    // The amount differs from run to run, so only the fixed start of the message and the unit are
    // checked.
    EXPECT_TRUE(info.message.startsWith(QStringLiteral("Memory: "))) << info.message.toStdString();
    EXPECT_TRUE(info.usage.endsWith(QStringLiteral(" MB"))) << info.usage.toStdString();
}

TEST(InterfacePreferences, MemoryInfoComesFromTheMemoryManager)
{
    test::SettingsStoreHarness h;
    h.memoryManager.usage = QStringLiteral("320.2 MB");
    // 320 MiB lies in the band that starts at 300 and ends below 400, hence the warning level. The
    // usage text is set separately, and its 320.2 against the message's 320 shows that both come
    // through as given.
    h.memoryManager.status = MemoryStatus::forResidentBytes(320 * MemoryStatus::kMebibyte);
    auto& s = h.make();
    const auto info = s.getMemoryInfo();
    EXPECT_EQ(info.usage, QStringLiteral("320.2 MB"));
    EXPECT_EQ(info.status, MemoryLevel::warning);
    EXPECT_EQ(info.message, QStringLiteral("Memory: 320MB (High)"));
}

TEST(InterfacePreferences, FormattedCacheSizeUsesFileSizesAndTheLocale)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    // File sizes count in thousands: 1,500,000 bytes are 1.5 MB, where units of 1024 would give
    // about 1.43. The locale changes only the decimal sign.
    h.savedRecordings.size = 1'500'000;
    EXPECT_EQ(s.getFormattedCacheSize(QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("1.5 MB"));
    EXPECT_EQ(s.getFormattedCacheSize(QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("1,5 MB"));
}

TEST(ByteCountFormatter, ChoosesTheUnitAndDigitsBySize)
{
    using namespace ByteCountFormatter;
    // A fixed locale keeps the separators in the expected texts independent of the machine running
    // the test.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Bytes are left out, so kilobytes are the smallest unit offered and a single byte is shown as
    // "1 KB" instead of rounding down to nothing.
    const Units fileUnits = Unit::kilobytes | Unit::megabytes | Unit::gigabytes;
    struct Case {
        qint64 bytes;
        Units units;
        CountStyle style;
        const char* expected;
    };
    // The unit is chosen with rounding in mind: 999,999 bytes would round to 1,000 KB, so they
    // become "1 MB". Megabytes keep up to one decimal and gigabytes two, as in 2.35 GB. With no
    // larger unit allowed, 5,000 GB stays in gigabytes. The memory style divides by 1024 twice, so
    // 123,456,789 bytes are 117.7 MB. Zero is spelled out, in kilobytes when both bytes and
    // kilobytes are allowed, and a negative count is treated as zero.
    const std::vector<Case> cases = {
        {0, fileUnits, CountStyle::file, "Zero KB"},
        {-5, fileUnits, CountStyle::file, "Zero KB"},
        {1, fileUnits, CountStyle::file, "1 KB"},
        {340'000, fileUnits, CountStyle::file, "340 KB"},
        {999'999, fileUnits, CountStyle::file, "1 MB"},
        {1'500'000, fileUnits, CountStyle::file, "1.5 MB"},
        {2'000'000'000, fileUnits, CountStyle::file, "2 GB"},
        {2'346'000'000, fileUnits, CountStyle::file, "2.35 GB"},
        {5'000'000'000'000, fileUnits, CountStyle::file, "5,000 GB"},
        {123'456'789, Unit::megabytes, CountStyle::memory, "117.7 MB"},
        {512 * 1024, Unit::megabytes, CountStyle::memory, "0.5 MB"},
        {0, Unit::megabytes, CountStyle::memory, "Zero MB"},
        {0, Unit::bytes, CountStyle::file, "Zero bytes"},
        {1, Unit::bytes, CountStyle::file, "1 byte"},
        {1'500, Unit::bytes, CountStyle::file, "1,500 bytes"},
        {0, Unit::bytes | Unit::kilobytes, CountStyle::file, "Zero KB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(c.bytes, c.units, c.style, us), QString::fromUtf8(c.expected)) << c.bytes;
}

TEST(MemoryStatus, BandsFollowWholeMebibytes)
{
    const quint64 mib = MemoryStatus::kMebibyte;
    // Each band includes its lower limit, and bytes are rounded down to whole mebibytes first: one
    // byte short of 200 MiB reads as 199MB and is still healthy. The largest possible count must
    // land in critical and not overflow into a lower band.
    const std::vector<std::tuple<quint64, MemoryLevel, const char*>> cases = {
        {0, MemoryLevel::healthy, "Memory: 0MB (Excellent)"},
        {165 * mib, MemoryLevel::healthy, "Memory: 165MB (Excellent)"},  // an idle start here
        {200 * mib - 1, MemoryLevel::healthy, "Memory: 199MB (Excellent)"},
        {200 * mib, MemoryLevel::normal, "Memory: 200MB (Good)"},
        {300 * mib - 1, MemoryLevel::normal, "Memory: 299MB (Good)"},
        {300 * mib, MemoryLevel::warning, "Memory: 300MB (High)"},
        {400 * mib, MemoryLevel::critical, "Memory: 400MB (Critical)"},
        {std::numeric_limits<quint64>::max(), MemoryLevel::critical, nullptr},
    };
    for (const auto& [bytes, level, message] : cases) {
        const MemoryStatus status = MemoryStatus::forResidentBytes(bytes);
        EXPECT_EQ(status.level, level) << bytes;
        // The row for the largest count has no expected text, so just its level is checked.
        if (message) {
            EXPECT_EQ(status.message, QString::fromUtf8(message)) << bytes;
        }
    }
    // This process is running, so it holds some memory.
    EXPECT_GT(ResidentMemory::currentBytes(), 0u);
}

TEST(DefaultSoundEffect, BuildEntryIsTrimmedAndLowerCasedElseSoundFour)
{
    // A number is not turned into a name, and text made only of white space counts as absent once
    // trimmed. Lower-casing belongs to this build entry alone: a stored preference of "Chime"
    // keeps its capital.
    const std::vector<std::pair<QVariant, const char*>> cases = {
        {QVariant(), "sound4"},
        {QVariant(5), "sound4"},
        {QVariant(QStringLiteral(" \n ")), "sound4"},
        {QVariant(QStringLiteral("  Chime2 \n")), "chime2"},
    };
    for (const auto& [entry, expected] : cases)
        EXPECT_EQ(DefaultSoundEffect::resolve(entry), QString::fromUtf8(expected)) << entry.toString().toStdString();
}

TEST(AssistantResponseStyle, RawValuesNamesAndHints)
{
    // The first entry is also the style used when nothing valid is stored.
    EXPECT_EQ(kAllAssistantResponseStyles[0], AssistantResponseStyle::friendly);
    // Going through the full list means a style added to it is also checked for its text form,
    // JSON form and prompt hint.
    for (AssistantResponseStyle style : kAllAssistantResponseStyles) {
        EXPECT_EQ(assistantResponseStyleFromString(toString(style)), style);
        EXPECT_EQ(AssistantResponseStyles::fromJson(AssistantResponseStyles::toJson(style)), style);
        EXPECT_FALSE(AssistantResponseStyles::promptHint(style).isEmpty());
    }
    EXPECT_EQ(AssistantResponseStyles::displayName(AssistantResponseStyle::professional), QStringLiteral("Professional"));
    // The capitalised form is no raw value, so display names must not be saved or parsed in place
    // of raw ones.
    EXPECT_FALSE(assistantResponseStyleFromString(QStringLiteral("Friendly")).has_value());
    EXPECT_FALSE(AssistantResponseStyles::fromJson(QJsonValue(1)).has_value());
}

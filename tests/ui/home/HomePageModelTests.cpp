// The home page's recorder card and quick settings bar: the footer each state gives, the level
// the waveform draws, the typed notification payloads, the locked marker, the language menu.

#include "ui/home/HomePageModel.h"
#include "ui/home/HomeRecorderPolicy.h"

#include "audio/SystemAudioInputMonitor.h"
#include "records/AppNotifications.h"
#include "settings/SettingsStore.h"
#include "support/FakeSettingsServices.h"
#include "ui/window/MainWindowController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ploxen;

// While recording, the waveform shows whatever the status word says; otherwise the word alone
// picks between the phase label and the lock hint. The word is matched without its surrounding
// blanks and in any case, as "  Processing\n" shows.
TEST(HomeRecorderPolicy, TheFooterAndItsPhaseLabelFollowTheStatusWord)
{
    struct Row {
        bool recording;
        const char* state;
        HomeRecorderPolicy::Footer footer;
        const char* label;  // "" for none
    };
    using F = HomeRecorderPolicy::Footer;
    const Row rows[] = {
        {false, "idle", F::lockHint, ""},
        {false, "success", F::lockHint, ""},
        {false, "processing", F::phase, "Processing..."},
        {false, "  Processing\n", F::phase, "Processing..."},
        {false, "recording", F::phase, "Listening..."},
        {false, "error", F::lockHint, ""},
        {false, "", F::lockHint, ""},
        {true, "recording", F::waveform, "Listening..."},
        {true, "processing", F::waveform, "Processing..."},
    };
    for (const Row& row : rows) {
        const QString state = QString::fromUtf8(row.state);
        EXPECT_EQ(HomeRecorderPolicy::footer(row.recording, state), row.footer) << row.state;
        // value_or turns a missing label into an empty string, which is how the table writes
        // "none".
        EXPECT_EQ(HomeRecorderPolicy::processingPhaseLabel(state).value_or(QString()), QString::fromUtf8(row.label)) << row.state;
    }
}

TEST(HomeRecorderPolicy, TheWaveformTakesTenTimesTheLevelAtMostOne)
{
    // 0.05 gives 0.5 and 0.1 just reaches the limit, so 0.5 and 2 stay at 1. Negative levels draw
    // nothing, and neither do NaN and infinity: an infinite level gives 0, not the maximum.
    const std::pair<double, double> rows[] = {{0, 0},   {0.05, 0.5}, {0.1, 1},  {0.5, 1}, {2, 1},
                                              {-1, 0},  {std::nan(""), 0}, {std::numeric_limits<double>::infinity(), 0}};
    for (const auto& [level, shown] : rows)
        EXPECT_DOUBLE_EQ(HomeRecorderPolicy::waveformLevel(level), shown) << level;
}

TEST(HomeRecorderPolicy, LanguageNamesAndOtherCodesInUpperCase)
{
    EXPECT_EQ(HomeRecorderPolicy::languageCodes(),
              (QStringList{"auto", "en", "de", "es", "fr", "ja", "zh"}));
    // Names are looked up by the exact code: "EN" does not find English and comes back as the
    // upper-case code, like the unlisted "pt".
    const std::pair<const char*, const char*> rows[] = {{"auto", "Auto"},     {"en", "English (US)"}, {"de", "Deutsch"},
                                                        {"es", "Español"},    {"fr", "Français"},     {"ja", "日本語"},
                                                        {"zh", "中文"},       {"pt", "PT"},           {"EN", "EN"}};
    for (const auto& [code, name] : rows)
        EXPECT_EQ(HomeRecorderPolicy::languageName(QString::fromUtf8(code)), QString::fromUtf8(name)) << code;
}

namespace {

// The model is given pointers to the window and the microphone monitor, so it is declared after
// both and destroyed before them. launched likewise precedes the monitor whose callback appends to
// it.
struct Home {
    test::SignedIn t;
    SettingsStore& store = t.make();
    MainWindowController window{{t.h.notifications, store.scheduler()}};
    QStringList launched;
    SystemAudioInputMonitor microphone{{
        .defaultInputName = [] { return std::optional<QString>(QStringLiteral("USB Audio Device Analog Stereo")); },
        .inputNames = [] { return QStringList{}; },
        .launch = [this](const QStringList& command) { launched << command.join(QLatin1Char(' ')); return true; },
    }};
    HomePageModel model{{t.h.notifications, store, &window, &microphone}};

    void post(QLatin1StringView name, const QVariantMap& info = {}) { t.h.notifications.post(QString(name), nullptr, info); }
};

}  // namespace

TEST(HomePageModel, TheCardFollowsTypedRecordingAndLevelNotificationsOnly)
{
    Home h;
    EXPECT_FALSE(h.model.isRecording());
    EXPECT_EQ(h.model.footer(), "lockHint");

    h.post(AppNotifications::recordingStateChanged, {{"isRecording", true}, {"isLocked", true}});
    EXPECT_TRUE(h.model.isRecording());
    EXPECT_TRUE(h.model.isLockedRecording());
    EXPECT_EQ(h.model.footer(), "waveform");

    // A level that is a number of another kind than a real, or missing, changes nothing.
    h.post(AppNotifications::audioLevelUpdated, AppNotifications::audioLevelInfo(0.05f));
    // The level is sent as a float, and 0.05f is not exactly the double 0.05, hence the tolerance
    // here and below.
    EXPECT_NEAR(h.model.waveformLevel(), 0.5, 1e-6);
    h.post(AppNotifications::audioLevelUpdated, {{"level", QStringLiteral("0.9")}});
    h.post(AppNotifications::audioLevelUpdated, {});
    // Neither the text "0.9" nor the empty payload replaced the last valid level.
    EXPECT_NEAR(h.model.audioLevel(), 0.05, 1e-6);

    // No user info: nothing; a flag that is missing or not a Boolean counts as false.
    h.post(AppNotifications::recordingStateChanged);
    // The recording posted earlier was locked, and a notification without user info leaves that as
    // it was.
    EXPECT_TRUE(h.model.isLockedRecording());
    h.post(AppNotifications::recordingStateChanged, {{"isRecording", true}});
    EXPECT_FALSE(h.model.isLockedRecording());
    // The integer 1 is not accepted as true, so this reads as the end of the recording even though
    // isLocked is set. The state then moves to "processing", not back to idle, and the footer
    // shows the phase.
    h.post(AppNotifications::recordingStateChanged, {{"isRecording", 1}, {"isLocked", true}});
    EXPECT_FALSE(h.model.isRecording());
    EXPECT_EQ(h.model.appState(), "processing");
    EXPECT_EQ(h.model.footer(), "phase");
    EXPECT_EQ(h.model.processingPhaseLabel(), "Processing...");
}

TEST(HomePageModel, TheOrbAsksTheApplicationAndChangesNothingItself)
{
    Home h;
    int asked = 0;
    // A request with an empty payload adds 1 and one carrying data adds 100, so the single check
    // for 1 proves both that one request was posted and that it was bare.
    auto token = h.t.h.notifications.addObserver(QString(AppNotifications::toggleRecording), nullptr,
                                                 [&](const Notification& n) { asked += n.userInfo.isEmpty() ? 1 : 100; });
    h.model.toggleRecording();
    EXPECT_EQ(asked, 1);
    // Nothing here answers the request, and the card changes only on a recordingStateChanged
    // notification.
    EXPECT_FALSE(h.model.isRecording());
}

TEST(HomePageModel, TheLanguageMenuStoresItsCodesAndTheMicrophonePillOpensTheSoundSettings)
{
    Home h;
    // A code the menu does not offer can still be in the store; it is shown in upper case.
    h.store.language = QStringLiteral("pt");
    h.t.h.settle();
    EXPECT_EQ(h.model.languageName(), "PT");
    h.model.chooseLanguage(QStringLiteral("de"));
    h.t.h.settle();
    EXPECT_EQ(h.store.language(), "de");
    EXPECT_EQ(h.model.languageName(), "Deutsch");
    h.model.chooseLanguage(QStringLiteral("klingon"));
    // An unknown code is ignored, and the earlier choice stays.
    EXPECT_EQ(h.store.language(), "de");
    EXPECT_EQ(h.model.languageChoices().size(), 7);

    // The monitor's name lookup is a callback, so it is refreshed before the pill's text is read;
    // the text must then come from the device and not be the general "System Mic".
    h.microphone.refresh();
    EXPECT_FALSE(h.model.microphoneName().isEmpty());
    EXPECT_NE(h.model.microphoneName(), "System Mic");
    h.model.openMicrophoneSettings();
    EXPECT_EQ(h.launched.size(), 1);
}

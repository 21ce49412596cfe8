#include "audio/MediaController.h"

#include "platform/MediaPlayers.h"
#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/LogCapture.h"
#include "support/RealComponents.h"

#include <QDBusConnection>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

using namespace ploxen;
using App = MediaController::ControlledApp;
using Player = MediaController::MediaPlayer;

namespace {

const QString kRhythmbox = QStringLiteral("org.mpris.MediaPlayer2.rhythmbox");
const QString kSpotify = QStringLiteral("org.mpris.MediaPlayer2.spotify");
const QString kChromium = QStringLiteral("org.mpris.MediaPlayer2.chromium.instance4242");

// Players as a table of statuses; commands change the status as a real player would.
class FakeMediaPlayers final : public MediaPlayers {
public:
    explicit FakeMediaPlayers(std::map<QString, QString> statuses) : statuses_(std::move(statuses)) {}

    QStringList runningPlayers() const override
    {
        std::lock_guard lock(mutex_);
        QStringList names;
        for (const auto& [name, status] : statuses_) names.append(name);
        return names;
    }
    std::optional<QString> playbackStatus(const QString& player) const override
    {
        std::lock_guard lock(mutex_);
        asked_.append(player);
        const auto it = statuses_.find(player);
        if (it == statuses_.end() || it->second.isEmpty()) return std::nullopt;
        return it->second;
    }
    bool pause(const QString& player) override { return command(player, QStringLiteral("Pause"), QStringLiteral("Paused")); }
    bool play(const QString& player) override { return command(player, QStringLiteral("Play"), QStringLiteral("Playing")); }

    void setStatus(const QString& player, const QString& status)
    {
        std::lock_guard lock(mutex_);
        statuses_[player] = status;
    }
    QStringList commands() const
    {
        std::lock_guard lock(mutex_);
        return commands_;
    }
    QStringList asked() const
    {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    bool command(const QString& player, const QString& name, const QString& status)
    {
        std::lock_guard lock(mutex_);
        commands_.append(name + QLatin1Char(' ') + player);
        if (statuses_.count(player)) statuses_[player] = status;
        return true;
    }

    mutable std::mutex mutex_;
    std::map<QString, QString> statuses_;
    QStringList commands_;
    mutable QStringList asked_;
};

struct PauseCase {
    const char* name;
    std::map<QString, QString> statuses;
    MediaController::Settings settings;
    Player expectedPlayer;
    QStringList expectedCommands;  // after pause and resume
    const char* expectedLog;
};

class MediaControllerTable : public ::testing::TestWithParam<PauseCase> {};

TEST_P(MediaControllerTable, PausesTheFirstPlayingSourceAndResumesOnlyIt)
{
    const PauseCase& c = GetParam();
    test::LogCapture log;
    auto players = std::make_shared<FakeMediaPlayers>(c.statuses);
    MediaController controller(players, [&] { return c.settings; });
    controller.setInstalledAppChecker([](App) { return true; });

    controller.pausePlayback();
    EXPECT_EQ(controller.activePlayer(), c.expectedPlayer);
    EXPECT_EQ(controller.wasPlaying(), c.expectedPlayer != Player::none);
    controller.resumePlayback();
    EXPECT_FALSE(controller.wasPlaying());
    EXPECT_EQ(players->commands(), c.expectedCommands);
    EXPECT_TRUE(log.texts().join('\n').contains(QString::fromUtf8(c.expectedLog))) << qPrintable(log.texts().join('\n'));
}

const MediaController::Settings kMusic{true, false};
const MediaController::Settings kBrowser{false, true};
const MediaController::Settings kBoth{true, true};

INSTANTIATE_TEST_SUITE_P(
    Cases, MediaControllerTable,
    ::testing::Values(
        PauseCase{"BothSettingsOff", {{kSpotify, "Playing"}}, {}, Player::none, {},
                  "Nothing was paused, skipping resume"},
        PauseCase{"MusicBeforeSpotify", {{kRhythmbox, "Playing"}, {kSpotify, "Playing"}}, kBoth, Player::music,
                  {"Pause " + kRhythmbox, "Play " + kRhythmbox}, "Music player is playing - pausing"},
        PauseCase{"MusicNotRunningSpotifyPlaying", {{kSpotify, "Playing"}}, kMusic, Player::spotify,
                  {"Pause " + kSpotify, "Play " + kSpotify}, "Skipping music-player - app is not running"},
        PauseCase{"OnlyBrowserSetting", {{kSpotify, "Playing"}, {kChromium, "Playing"}}, kBrowser,
                  Player::systemMedia, {"Pause " + kChromium, "Play " + kChromium}, "Browser audio detected - pausing"},
        PauseCase{"StatusMustBeExactlyPlaying", {{kSpotify, "playing"}, {kRhythmbox, ""}}, kBoth, Player::none, {},
                  "No media detected as playing - nothing to pause"},
        PauseCase{"PlayerPausedByTheUserIsNeverStarted", {{kSpotify, "Paused"}}, kBoth, Player::none, {},
                  "No media detected as playing - nothing to pause"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MediaControllerTest, BrowserSettingOnlyNeverAsksMusicPlayers)
{
    auto players = std::make_shared<FakeMediaPlayers>(
        std::map<QString, QString>{{kRhythmbox, "Playing"}, {kChromium, "Playing"}});
    MediaController controller(players, [] { return kBrowser; });
    controller.setInstalledAppChecker([](App) { return true; });
    controller.pausePlayback();
    EXPECT_EQ(controller.activePlayer(), Player::systemMedia);
    EXPECT_FALSE(players->asked().contains(kRhythmbox));
}

TEST(MediaControllerTest, NotInstalledGroupIsSkippedWithItsName)
{
    test::LogCapture log;
    auto players = std::make_shared<FakeMediaPlayers>(std::map<QString, QString>{});
    MediaController controller(players, [] { return kBrowser; });
    controller.setInstalledAppChecker([](App) { return false; });
    controller.pausePlayback();
    EXPECT_EQ(controller.activePlayer(), Player::none);
    EXPECT_TRUE(log.texts().join('\n').contains(QStringLiteral("Skipping browser - app is not installed")));
}

TEST(MediaControllerTest, SecondPauseIsIgnoredWhileTracked)
{
    test::LogCapture log;
    auto players = std::make_shared<FakeMediaPlayers>(std::map<QString, QString>{{kSpotify, "Playing"}});
    MediaController controller(players, [] { return kMusic; });
    controller.setInstalledAppChecker([](App) { return true; });
    controller.pausePlayback();
    players->setStatus(kSpotify, QStringLiteral("Playing"));  // the user pressed play meanwhile
    controller.pausePlayback();
    EXPECT_EQ(controller.activePlayer(), Player::spotify);
    EXPECT_EQ(players->commands(), QStringList{"Pause " + kSpotify});
    EXPECT_TRUE(log.texts().join('\n').contains(
        QStringLiteral("Media already paused and tracked - skipping duplicate pause request")));
}

// The user stopped or restarted the player during the recording: resuming must not start it.
TEST(MediaControllerTest, ResumeLeavesAPlayerAloneOnceItIsNoLongerPaused)
{
    for (const QString& laterStatus : {QStringLiteral("Stopped"), QStringLiteral("Playing")}) {
        auto players = std::make_shared<FakeMediaPlayers>(std::map<QString, QString>{{kSpotify, "Playing"}});
        MediaController controller(players, [] { return kMusic; });
        controller.setInstalledAppChecker([](App) { return true; });
        controller.pausePlayback();
        ASSERT_EQ(controller.activePlayer(), Player::spotify);
        players->setStatus(kSpotify, laterStatus);
        controller.resumePlayback();
        EXPECT_EQ(players->commands(), QStringList{"Pause " + kSpotify}) << qPrintable(laterStatus);
        EXPECT_EQ(controller.activePlayer(), Player::none);
    }
}

TEST(MediaControllerTest, PlayerNamesMapToTheirGroups)
{
    EXPECT_EQ(MediaController::appForPlayer(kSpotify), App::spotify);
    EXPECT_EQ(MediaController::appForPlayer(kChromium), App::chrome);
    EXPECT_EQ(MediaController::appForPlayer(QStringLiteral("org.mpris.MediaPlayer2.firefox.instance_1_7")), App::chrome);
    EXPECT_EQ(MediaController::appForPlayer(kRhythmbox), App::music);
    // Only the program's own name decides: a player merely mentioning spotify is a music player.
    EXPECT_EQ(MediaController::appForPlayer(QStringLiteral("org.mpris.MediaPlayer2.spotifyd_clone")), App::music);
}

}  // namespace

// A minimal MPRIS player served on a private bus from its own thread.
class TestMprisPlayer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)

public:
    explicit TestMprisPlayer(QString status) : status_(std::move(status)) {}
    QString playbackStatus() const
    {
        std::lock_guard lock(mutex_);
        return status_;
    }
    QStringList received() const
    {
        std::lock_guard lock(mutex_);
        return received_;
    }

public Q_SLOTS:
    void Pause() { set(QStringLiteral("Pause"), QStringLiteral("Paused")); }
    void Play() { set(QStringLiteral("Play"), QStringLiteral("Playing")); }

private:
    void set(const QString& command, const QString& status)
    {
        std::lock_guard lock(mutex_);
        received_.append(command);
        status_ = status;
    }
    mutable std::mutex mutex_;
    QString status_;
    QStringList received_;
};

namespace {

TEST(MediaControllerTest, PausesAndResumesARealPlayerOverTheSessionBus)
{
    test::PrivateSessionBus bus;
    if (!bus.available()) PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(bus.whyUnavailable());
    {
        QThread playerThread;
        playerThread.start();
        auto* player = new TestMprisPlayer(QStringLiteral("Playing"));
        player->moveToThread(&playerThread);
        auto serving = QDBusConnection::connectToBus(bus.address(), QStringLiteral("mpris-player"));
        ASSERT_TRUE(serving.registerObject(QStringLiteral("/org/mpris/MediaPlayer2"), player,
                                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(serving.registerService(kSpotify));

        auto players = std::make_shared<MprisMediaPlayers>(
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("mpris-client")));
        EXPECT_EQ(players->runningPlayers(), QStringList{kSpotify});
        {
            MediaController controller(players, [] { return kMusic; });
            controller.setInstalledAppChecker([](App) { return true; });
            controller.pausePlayback();
            EXPECT_EQ(controller.activePlayer(), Player::spotify);
            EXPECT_EQ(player->playbackStatus(), QStringLiteral("Paused"));
            controller.resumePlayback();
            EXPECT_FALSE(controller.wasPlaying());
        }
        EXPECT_EQ(player->received(), (QStringList{QStringLiteral("Pause"), QStringLiteral("Play")}));
        serving.unregisterService(kSpotify);
        QMetaObject::invokeMethod(player, [player] { player->deleteLater(); });
        playerThread.quit();
        playerThread.wait();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("mpris-player"));
    QDBusConnection::disconnectFromBus(QStringLiteral("mpris-client"));
}

}  // namespace

#include "MediaControllerTests.moc"

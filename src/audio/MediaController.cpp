#include "audio/MediaController.h"

#include "platform/Log.h"
#include "platform/MediaPlayers.h"
#include "platform/SerialQueue.h"

#include <QStandardPaths>

namespace ploxen {

namespace {

const QString kMediaControllerQueueLabel = QStringLiteral("com.ploxen.media-controller.applescript");

QStringList desktopEntries(MediaController::ControlledApp app)
{
    switch (app) {
    case MediaController::ControlledApp::music:
        return {QStringLiteral("rhythmbox.desktop"), QStringLiteral("org.gnome.Rhythmbox3.desktop"),
                QStringLiteral("org.gnome.Music.desktop"), QStringLiteral("org.kde.elisa.desktop"),
                QStringLiteral("audacious.desktop"), QStringLiteral("vlc.desktop"),
                QStringLiteral("org.strawberrymusicplayer.strawberry.desktop")};
    case MediaController::ControlledApp::spotify:
        return {QStringLiteral("spotify.desktop"), QStringLiteral("com.spotify.Client.desktop")};
    case MediaController::ControlledApp::chrome:
        return {QStringLiteral("chromium.desktop"), QStringLiteral("google-chrome.desktop"),
                QStringLiteral("firefox-esr.desktop"), QStringLiteral("firefox.desktop")};
    }
    return {};
}

LogLine pauseLog() { return LogLine(QStringLiteral("[MediaController]"), QStringLiteral("⏸️")); }
LogLine resumeLog() { return LogLine(QStringLiteral("[MediaController]"), QStringLiteral("▶️")); }

}  // namespace

struct MediaController::State {
    std::shared_ptr<MediaPlayers> players;
    bool wasPlaying = false;
    MediaPlayer activePlayer = MediaPlayer::none;
    // The bus name of the player we paused; resume addresses only this one.
    std::optional<QString> pausedPlayer;
    AppChecker installedAppChecker;
    AppChecker runningAppChecker;

    std::optional<QString> firstPlayer(ControlledApp app, const QString& status) const
    {
        for (const QString& player : players->runningPlayers()) {
            if (appForPlayer(player) == app && players->playbackStatus(player) == status) return player;
        }
        return std::nullopt;
    }

    bool isRunning(ControlledApp app) const
    {
        if (runningAppChecker) return runningAppChecker(app);
        for (const QString& player : players->runningPlayers()) {
            if (appForPlayer(player) == app) return true;
        }
        return false;
    }

    bool isInstalled(ControlledApp app) const
    {
        if (installedAppChecker) return installedAppChecker(app);
        if (isRunning(app)) return true;
        for (const QString& entry : desktopEntries(app)) {
            if (!QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry).isEmpty()) return true;
        }
        return false;
    }

    // Whether a command may be sent to the group; never launches anything.
    bool canTarget(ControlledApp app) const
    {
        if (!isInstalled(app)) {
            pauseLog().text(QStringLiteral("Skipping %1 - app is not installed").arg(identifier(app)));
            return false;
        }
        if (!isRunning(app)) {
            pauseLog().text(QStringLiteral("Skipping %1 - app is not running").arg(identifier(app)));
            return false;
        }
        return true;
    }

    // Pauses the first playing player of `app`; true when one was found playing (the pause
    // command's own result does not matter, as with any player that ignores it).
    bool pauseIfPlaying(ControlledApp app, MediaPlayer as, const QString& message)
    {
        if (!canTarget(app)) return false;
        const std::optional<QString> player = firstPlayer(app, QStringLiteral("Playing"));
        if (!player) return false;
        pauseLog().text(message).kv(QStringLiteral("player"), *player);
        if (canTarget(app)) players->pause(*player);
        wasPlaying = true;
        activePlayer = as;
        pausedPlayer = player;
        return true;
    }

    void pause(const Settings& settings)
    {
        pauseLog().text(QStringLiteral("Checking for playing media..."));
        if (wasPlaying && activePlayer != MediaPlayer::none) {
            pauseLog().text(QStringLiteral("Media already paused and tracked - skipping duplicate pause request"));
            return;
        }
        wasPlaying = false;
        activePlayer = MediaPlayer::none;
        pausedPlayer.reset();
        if (settings.pauseMusicAndSpotifyDuringRecording) {
            if (pauseIfPlaying(ControlledApp::music, MediaPlayer::music,
                               QStringLiteral("Music player is playing - pausing")))
                return;
            if (pauseIfPlaying(ControlledApp::spotify, MediaPlayer::spotify,
                               QStringLiteral("Spotify is playing - pausing")))
                return;
        }
        if (!settings.pauseBrowserAudioDuringRecording
            || !pauseIfPlaying(ControlledApp::chrome, MediaPlayer::systemMedia,
                               QStringLiteral("Browser audio detected - pausing"))) {
            pauseLog().text(QStringLiteral("No media detected as playing - nothing to pause"));
        }
    }

    // Plays the player we paused, only while it still reports itself paused.
    void resumeOurPlayer(ControlledApp app)
    {
        if (!canTarget(app) || !pausedPlayer) return;
        const std::optional<QString> status = players->playbackStatus(*pausedPlayer);
        if (status != QStringLiteral("Paused")) {
            resumeLog().text(QStringLiteral("Not resuming - the player is no longer paused"))
                .kv(QStringLiteral("player"), *pausedPlayer)
                .kv(QStringLiteral("status"), status.value_or(QStringLiteral("gone")));
            return;
        }
        players->play(*pausedPlayer);
    }

    void resume()
    {
        if (!wasPlaying) {
            resumeLog().text(QStringLiteral("Nothing was paused, skipping resume"));
            return;
        }
        if (activePlayer == MediaPlayer::none) {
            resumeLog().text(QStringLiteral("No active player to resume"));
            wasPlaying = false;
            return;
        }
        resumeLog().text(QStringLiteral("Resuming playback for: ") + name(activePlayer));
        switch (activePlayer) {
        case MediaPlayer::music:
            resumeLog().text(QStringLiteral("Resuming music player"));
            resumeOurPlayer(ControlledApp::music);
            break;
        case MediaPlayer::spotify:
            resumeLog().text(QStringLiteral("Resuming Spotify"));
            resumeOurPlayer(ControlledApp::spotify);
            break;
        case MediaPlayer::systemMedia:
            resumeLog().text(QStringLiteral("Resuming system media"));
            resumeOurPlayer(ControlledApp::chrome);
            break;
        case MediaPlayer::none:
            break;
        }
        wasPlaying = false;
        activePlayer = MediaPlayer::none;
        pausedPlayer.reset();
    }
};

MediaController::MediaController(std::shared_ptr<MediaPlayers> players, SettingsReader settings,
                                 std::unique_ptr<SerialQueue> queue)
    : state_(std::make_shared<State>()), settings_(std::move(settings)), queue_(std::move(queue))
{
    state_->players = std::move(players);
    if (!queue_) queue_ = std::make_unique<ThreadSerialQueue>(kMediaControllerQueueLabel);
}

MediaController::~MediaController()
{
    // Requests already queued still run (the worker holds the state weakly and finds it gone only
    // once this object and its queue are destroyed).
    queue_.reset();
}

void MediaController::pausePlayback()
{
    const Settings settings = settings_ ? settings_() : Settings{};
    std::weak_ptr<State> weak = state_;
    queue_->async([weak, settings] {
        if (auto state = weak.lock()) state->pause(settings);
    });
}

void MediaController::resumePlayback()
{
    std::weak_ptr<State> weak = state_;
    queue_->async([weak] {
        if (auto state = weak.lock()) state->resume();
    });
}

void MediaController::setInstalledAppChecker(AppChecker checker)
{
    queue_->sync([&] { state_->installedAppChecker = std::move(checker); });
}

void MediaController::setRunningAppChecker(AppChecker checker)
{
    queue_->sync([&] { state_->runningAppChecker = std::move(checker); });
}

MediaController::ControlledApp MediaController::appForPlayer(const QString& busName)
{
    QString suffix = busName;
    if (suffix.startsWith(QLatin1String(MprisMediaPlayers::kNamePrefix)))
        suffix = suffix.mid(int(qstrlen(MprisMediaPlayers::kNamePrefix)));
    const QString program = suffix.section(QLatin1Char('.'), 0, 0).toLower();
    if (program == QLatin1String("spotify")) return ControlledApp::spotify;
    static const QStringList browsers{QStringLiteral("chromium"), QStringLiteral("chrome"),
                                      QStringLiteral("google-chrome"), QStringLiteral("firefox")};
    if (browsers.contains(program)) return ControlledApp::chrome;
    return ControlledApp::music;
}

QString MediaController::identifier(ControlledApp app)
{
    switch (app) {
    case ControlledApp::music: return QStringLiteral("music-player");
    case ControlledApp::spotify: return QStringLiteral("spotify");
    case ControlledApp::chrome: return QStringLiteral("browser");
    }
    return {};
}

QString MediaController::name(MediaPlayer player)
{
    switch (player) {
    case MediaPlayer::none: return QStringLiteral("none");
    case MediaPlayer::music: return QStringLiteral("music");
    case MediaPlayer::spotify: return QStringLiteral("spotify");
    case MediaPlayer::systemMedia: return QStringLiteral("systemMedia");
    }
    return {};
}

bool MediaController::wasPlaying() const
{
    bool value = false;
    queue_->sync([&] { value = state_->wasPlaying; });
    return value;
}

MediaController::MediaPlayer MediaController::activePlayer() const
{
    MediaPlayer value = MediaPlayer::none;
    queue_->sync([&] { value = state_->activePlayer; });
    return value;
}

std::optional<QString> MediaController::pausedPlayerForTesting() const
{
    std::optional<QString> value;
    queue_->sync([&] { value = state_->pausedPlayer; });
    return value;
}

}  // namespace ploxen

#pragma once

// Keeps other applications quiet while the user dictates: pauses at most one playing source when
// a recording starts and, when it ends, resumes exactly that source, and only while it is still
// paused (a player the user stopped or restarted in between is left alone). Music players are
// tried before Spotify before the browser; two settings switch the groups on.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class MediaPlayers;
class SerialQueue;

class MediaController {
public:
    enum class MediaPlayer { none, music, spotify, systemMedia };
    // The three groups of players this controller addresses.
    enum class ControlledApp { music, spotify, chrome };

    struct Settings {
        bool pauseMusicAndSpotifyDuringRecording = false;
        bool pauseBrowserAudioDuringRecording = false;
    };
    using SettingsReader = std::function<Settings()>;
    using AppChecker = std::function<bool(ControlledApp)>;

    // `settings` is read on the calling thread at every pause request. Without `queue` the
    // controller makes its own worker queue.
    MediaController(std::shared_ptr<MediaPlayers> players, SettingsReader settings,
                    std::unique_ptr<SerialQueue> queue = {});
    ~MediaController();
    MediaController(const MediaController&) = delete;
    MediaController& operator=(const MediaController&) = delete;

    // Both return at once; the work runs on the controller's queue, in request order.
    void pausePlayback();
    void resumePlayback();

    // Replace how installation and running are decided (defaults: a desktop entry or a running
    // player of the group; a running player of the group).
    void setInstalledAppChecker(AppChecker checker);
    void setRunningAppChecker(AppChecker checker);

    // The group a player's bus name belongs to.
    static ControlledApp appForPlayer(const QString& busName);
    // How a group is named in logs.
    static QString identifier(ControlledApp app);
    static QString name(MediaPlayer player);

    // Waits for queued requests, then reads the state.
    bool wasPlaying() const;
    MediaPlayer activePlayer() const;
    std::optional<QString> pausedPlayerForTesting() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    SettingsReader settings_;
    std::unique_ptr<SerialQueue> queue_;
};

}  // namespace ploxen

#pragma once

// Short sound playback: one prepared player per clip, started asynchronously (starting never
// waits for the clip to end).

#include <QString>
#include <QUrl>

#include <memory>

namespace ploxen {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void setVolume(float volume) = 0;  // 0 … 1
    // Repeat without end (true) or play once (false).
    virtual void setLoopingForever(bool forever) = 0;
    // Starts from the beginning, restarting a clip that is still playing.
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};

class SoundPlayerFactory {
public:
    virtual ~SoundPlayerFactory() = default;
    // A player for the clip at `source`; null with `error` set when it cannot be made.
    virtual std::unique_ptr<SoundPlayer> create(const QUrl& source, QString* error) = 0;
};

// Qt Multimedia (QSoundEffect: uncompressed WAV, low latency). Main thread only.
class QtSoundPlayerFactory final : public SoundPlayerFactory {
public:
    std::unique_ptr<SoundPlayer> create(const QUrl& source, QString* error) override;
};

}  // namespace ploxen

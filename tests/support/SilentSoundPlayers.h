#pragma once

// Sound players that play nothing, for tests that need a sound manager but no audio device.

#include "platform/SoundPlayback.h"

#include <memory>

namespace ploxen::test {

class SilentPlayer final : public SoundPlayer {
public:
    void setVolume(float) override {}
    void setLoopingForever(bool) override {}
    void play() override {}
    void stop() override {}
    bool isPlaying() const override { return false; }
};

class SilentPlayers final : public SoundPlayerFactory {
public:
    std::unique_ptr<SoundPlayer> create(const QUrl&, QString*) override { return std::make_unique<SilentPlayer>(); }
};

}  // namespace ploxen::test

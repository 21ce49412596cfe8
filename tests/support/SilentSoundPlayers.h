#pragma once

// Sound players that play nothing, for tests that need a sound manager but no audio device; and
// players that play nothing but keep what would sound, for tests that listen for an alarm.

#include "platform/SoundPlayback.h"

#include <memory>
#include <vector>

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

// What the speakers would give out: every loop a player sounds now.
class ListenedPlayers final : public SoundPlayerFactory {
public:
    std::unique_ptr<SoundPlayer> create(const QUrl&, QString*) override { return std::make_unique<Player>(states_); }
    // How many looping clips sound now.
    int loopsSounding() const
    {
        int sounding = 0;
        for (const auto& state : *states_)
            sounding += state->looping && state->playing ? 1 : 0;
        return sounding;
    }

private:
    struct State {
        bool looping = false;
        bool playing = false;
    };
    using States = std::vector<std::shared_ptr<State>>;
    class Player final : public SoundPlayer {
    public:
        explicit Player(std::shared_ptr<States> states) : states_(std::move(states)) { states_->push_back(state_); }
        ~Player() override { std::erase(*states_, state_); }
        void setVolume(float) override {}
        void setLoopingForever(bool forever) override { state_->looping = forever; }
        void play() override { state_->playing = true; }
        void stop() override { state_->playing = false; }
        bool isPlaying() const override { return state_->playing; }

    private:
        std::shared_ptr<States> states_;
        std::shared_ptr<State> state_ = std::make_shared<State>();
    };
    std::shared_ptr<States> states_ = std::make_shared<States>();
};

}  // namespace ploxen::test

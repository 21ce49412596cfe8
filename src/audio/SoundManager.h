#pragma once

// The one player of the application's short sound effects and of its looping alarms. Callers ask
// by intent (playStartSound, playError, ...); the choice of clip, its scope and the guards live
// here. A loop is held by its owners, a due reminder and a finished countdown (or nobody), each
// until it stops its own: an alarm rings while any alert that asked for it still waits, so the
// answer to one alert never silences another that waits beside it. Owners of the same clip share
// one player (the alarm sounds once, not doubled). Main thread only; no operation reports failure
// to its caller.

#include "audio/SoundLoopService.h"
#include "settings/SettingsServices.h"
#include "records/SoundScope.h"
#include "platform/Clock.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace ploxen {

class SoundPlayer;
class SoundPlayerFactory;

class SoundManager final : public SoundSettingsTarget, public SoundLoopService {
public:
    using LoopOwner = SoundLoopService::LoopOwner;

    struct SoundFile {
        QString fileName;
        QString fileExtension;
    };

    struct Services {
        SoundPlayerFactory* players = nullptr;
        const Clock* clock = nullptr;
        // Where a resource lives, or nothing when the application has no such resource.
        std::function<std::optional<QUrl>(const QString& fileName, const QString& extension)> locateResource;
        // Suppresses repeats of the same semantic event (the newer desktop look); off by default.
        bool semanticGateEnabled = false;
        QString startSoundEffect;  // empty: the bundled default
    };

    // Resources shipped with the application (":/sounds"). Clips are stored as WAV, the form the
    // low-latency player reads, under the table's file names.
    static std::optional<QUrl> locateBundledResource(const QString& fileName, const QString& extension);

    explicit SoundManager(Services services);
    ~SoundManager() override;

    static const std::map<QString, SoundFile>& soundTable();
    static std::optional<SoundScope> ownScope(const QString& soundName);
    static QString rawValue(LoopOwner owner);

    // Settings pushed in by the settings store.
    void setEnabled(bool enabled) override;
    void setScopeEnabled(SoundScope scope, bool enabled) override;
    void setSoundEffect(const QString& name) override;
    void setOutputVolume(float volume) override;

    void playStartSound();
    void playStopSound();
    void playWarning();
    void playError();
    void playAISearchResult();
    void playAIDictation();
    void playHoverPop();
    void playTimerAlarm();
    void playTimerStarted();
    void playNoteSaved();
    void playMeetingEnded();
    void playStartupSound();
    void play(const QString& name);

    // Loops `name` for `owner` (one loop an owner: a new name replaces the owner's old one),
    // alongside the loops of other owners.
    void playLoop(const QString& name = QStringLiteral("off"), std::optional<LoopOwner> owner = std::nullopt);
    // With an owner: that owner lets its loop go, which stops once no owner holds it. Without:
    // stops every loop.
    void stopLoop(std::optional<LoopOwner> owner = std::nullopt) override;

    bool isEnabled() const { return isEnabled_; }
    float outputVolumeScale() const { return outputVolumeScale_; }
    const QString& currentSoundEffect() const { return currentSoundEffect_; }
    // The loops sounding now: by owner's raw value ("none" for one without owner), the clip's name.
    std::map<QString, QString> loopsPlaying() const;
    bool hasPlayer(const QString& name) const { return players_.count(name) > 0; }

    static constexpr double kMinReplayIntervalSeconds = 0.09;
    static constexpr double kStartupToRecordingSuppressionInterval = 0.65;

private:
    bool scopeEnabled(SoundScope scope) const { return enabledScopes_.count(scope) > 0; }
    bool allowSemanticPlayback(const QString& event, double minInterval);
    // Gates 1-6 of an effect: master switch, scope, semantic event, master again, own scope.
    void playEffect(SoundScope scope, const std::optional<std::pair<QString, double>>& semantic, const QString& name);
    void playIfOwnScopeAllows(const QString& name);
    void playRaw(const QString& name);
    // A new player looping `name`, held by `owners`; `ownerRaw` is the one that asked.
    void startLoop(const QString& name, std::set<QString> owners, const QString& ownerRaw);
    void preload();
    void applyVolumes();
    double secondsSince(SteadyTime at) const;

    Services services_;
    float outputVolumeScale_ = 1.0f;
    std::map<QString, std::unique_ptr<SoundPlayer>> players_;
    // One player a looping clip, with the owners holding it (raw values; "none" for no owner).
    struct Loop {
        std::unique_ptr<SoundPlayer> player;
        std::set<QString> owners;
    };
    std::map<QString, Loop> loops_;
    bool isEnabled_ = true;
    std::set<SoundScope> enabledScopes_{SoundScope::recording, SoundScope::completion, SoundScope::timerReminder,
                                        SoundScope::meeting, SoundScope::startup};
    QString currentSoundEffect_;
    std::optional<QString> lastPlayedSoundName_;
    SteadyTime lastPlayedSoundAt_{};
    std::optional<SteadyTime> lastStartupSoundAt_;
    std::map<QString, SteadyTime> lastSemanticPlaybackAt_;
};

}  // namespace ploxen

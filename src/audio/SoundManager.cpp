#include "audio/SoundManager.h"

#include "records/DefaultSoundEffect.h"
#include "platform/Log.h"
#include "platform/SoundPlayback.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>

// The clips are compiled into the static library; nothing else references them, so they are
// registered explicitly before the first lookup.
static void registerSoundResources()
{
    Q_INIT_RESOURCE(sounds);
}

namespace ploxen {

namespace {

LogLine soundLog(const QString& emoji = {}) { return LogLine(QStringLiteral("[SoundManager]"), emoji); }

float baseVolume(const QString& name)
{
    return (name == QLatin1String("off") || name == QLatin1String("hoverPop")) ? 0.5f : 0.3f;
}

constexpr float kLoopVolume = 0.8f;

}  // namespace

const std::map<QString, SoundManager::SoundFile>& SoundManager::soundTable()
{
    static const std::map<QString, SoundFile> table{
        {QStringLiteral("hmm"), {QStringLiteral("hmm"), QStringLiteral("m4a")}},
        {QStringLiteral("off"), {QStringLiteral("Sound-off"), QStringLiteral("mp3")}},
        {QStringLiteral("hoverPop"), {QStringLiteral("pop"), QStringLiteral("mp3")}},
        {QStringLiteral("sound1"), {QStringLiteral("startsound-1"), QStringLiteral("mp3")}},
        {QStringLiteral("sound2"), {QStringLiteral("startsound-2"), QStringLiteral("mp3")}},
        {QStringLiteral("sound3"), {QStringLiteral("startsound-3"), QStringLiteral("mp3")}},
        {QStringLiteral("sound4"), {QStringLiteral("startsound-4"), QStringLiteral("mp3")}},
        {QStringLiteral("error"), {QStringLiteral("error-cancel"), QStringLiteral("mp3")}},
        {QStringLiteral("pop"), {QStringLiteral("pop"), QStringLiteral("mp3")}},
        {QStringLiteral("aiDictation"), {QStringLiteral("start-recording"), QStringLiteral("mp3")}},
        {QStringLiteral("timerAlarm"), {QStringLiteral("start-recording"), QStringLiteral("mp3")}},
        {QStringLiteral("noteSaved"), {QStringLiteral("start_2"), QStringLiteral("mp3")}},
        {QStringLiteral("meetingEnded"), {QStringLiteral("done"), QStringLiteral("mp3")}},
    };
    return table;
}

std::optional<SoundScope> SoundManager::ownScope(const QString& name)
{
    static const std::map<QString, SoundScope> scopes{
        {QStringLiteral("hmm"), SoundScope::recording},       {QStringLiteral("off"), SoundScope::recording},
        {QStringLiteral("hoverPop"), SoundScope::recording},  {QStringLiteral("sound1"), SoundScope::recording},
        {QStringLiteral("sound2"), SoundScope::recording},    {QStringLiteral("sound3"), SoundScope::timerReminder},
        {QStringLiteral("sound4"), SoundScope::recording},    {QStringLiteral("error"), SoundScope::completion},
        {QStringLiteral("pop"), SoundScope::completion},      {QStringLiteral("aiDictation"), SoundScope::completion},
        {QStringLiteral("timerAlarm"), SoundScope::timerReminder},
        {QStringLiteral("noteSaved"), SoundScope::completion}, {QStringLiteral("meetingEnded"), SoundScope::meeting},
    };
    const auto it = scopes.find(name);
    if (it == scopes.end()) return std::nullopt;
    return it->second;
}

QString SoundManager::rawValue(LoopOwner owner)
{
    return owner == LoopOwner::reminderDue ? QStringLiteral("reminder-due") : QStringLiteral("countdown-due");
}

std::optional<QUrl> SoundManager::locateBundledResource(const QString& fileName, const QString& extension)
{
    static const bool registered = (registerSoundResources(), true);
    Q_UNUSED(registered);
    for (const QString& candidate : {fileName + QLatin1Char('.') + extension, fileName + QStringLiteral(".wav")}) {
        if (QFileInfo(QStringLiteral(":/sounds/") + candidate).isFile())
            return QUrl(QStringLiteral("qrc:/sounds/") + candidate);
    }
    return std::nullopt;
}

SoundManager::SoundManager(Services services) : services_(std::move(services))
{
    if (!services_.clock) services_.clock = &Clock::system();
    if (!services_.locateResource) services_.locateResource = &SoundManager::locateBundledResource;
    currentSoundEffect_ = services_.startSoundEffect.isEmpty() ? DefaultSoundEffect::name() : services_.startSoundEffect;
    preload();
}

SoundManager::~SoundManager() = default;

void SoundManager::preload()
{
    for (const auto& [name, file] : soundTable()) {
        const std::optional<QUrl> url = services_.locateResource(file.fileName, file.fileExtension);
        if (!url) {
            soundLog().text(QStringLiteral("⚠️ Sound file not found: ") + file.fileName + QLatin1Char('.') +
                            file.fileExtension);
            continue;
        }
        QString error;
        std::unique_ptr<SoundPlayer> player = services_.players ? services_.players->create(*url, &error) : nullptr;
        if (!player) {
            soundLog().text(QStringLiteral("❌ Failed to load ") + name + QStringLiteral(": ") + error);
            continue;
        }
        players_[name] = std::move(player);
        soundLog().text(QStringLiteral("✅ Preloaded: ") + name + QStringLiteral(" from ") + file.fileName +
                        QLatin1Char('.') + file.fileExtension);
    }
    soundLog().text(QStringLiteral("Preloaded %1 sounds").arg(players_.size()));
    applyVolumes();
}

void SoundManager::applyVolumes()
{
    for (auto& [name, player] : players_) player->setVolume(baseVolume(name) * outputVolumeScale_);
    for (auto& [name, loop] : loops_) loop.player->setVolume(kLoopVolume * outputVolumeScale_);
}

void SoundManager::setEnabled(bool enabled)
{
    isEnabled_ = enabled;
    if (!enabled) stopLoop();
}

void SoundManager::setScopeEnabled(SoundScope scope, bool enabled)
{
    if (enabled) {
        enabledScopes_.insert(scope);
    } else {
        enabledScopes_.erase(scope);
        if (scope == SoundScope::timerReminder) stopLoop();
    }
}

void SoundManager::setSoundEffect(const QString& name)
{
    currentSoundEffect_ = name;
    soundLog().text(QStringLiteral("Sound effect set to: ") + name);
}

void SoundManager::setOutputVolume(float volume)
{
    // NaN compares false both ways and would slip through a plain clamp.
    outputVolumeScale_ = std::isnan(volume) ? 1.0f : std::clamp(volume, 0.0f, 1.0f);
    applyVolumes();
    soundLog().text(QStringLiteral("Output volume scale set to: ") + QString::number(outputVolumeScale_));
}

double SoundManager::secondsSince(SteadyTime at) const
{
    return std::chrono::duration<double>(services_.clock->now() - at).count();
}

bool SoundManager::allowSemanticPlayback(const QString& event, double minInterval)
{
    if (!services_.semanticGateEnabled) return true;
    const auto it = lastSemanticPlaybackAt_.find(event);
    if (it != lastSemanticPlaybackAt_.end() && secondsSince(it->second) < minInterval) {
        soundLog().text(QStringLiteral("Suppressing Tahoe duplicate semantic sound: ") + event);
        return false;
    }
    lastSemanticPlaybackAt_[event] = services_.clock->now();
    return true;
}

void SoundManager::playIfOwnScopeAllows(const QString& name)
{
    if (!isEnabled_) return;
    if (const auto scope = ownScope(name); scope && !scopeEnabled(*scope)) return;
    playRaw(name);
}

void SoundManager::playEffect(SoundScope scope, const std::optional<std::pair<QString, double>>& semantic,
                              const QString& name)
{
    if (!isEnabled_ || !scopeEnabled(scope)) return;
    if (semantic && !allowSemanticPlayback(semantic->first, semantic->second)) return;
    playIfOwnScopeAllows(name);
}

void SoundManager::playStartSound()
{
    const QString path = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString bundleId = QCoreApplication::organizationDomain().isEmpty()
                                 ? QStringLiteral("unknown")
                                 : QCoreApplication::organizationDomain();
    LogLine(QStringLiteral("[BetaParity]"))
        .text(QStringLiteral("trigger=start_sound path=%1 bundleId=%2 selected=%3 enabled=%4 recordingScope=%5 "
                             "outputVolume=%6")
                  .arg(path, bundleId, currentSoundEffect_)
                  .arg(isEnabled_ ? 1 : 0)
                  .arg(scopeEnabled(SoundScope::recording) ? 1 : 0)
                  .arg(QString::number(outputVolumeScale_, 'f', 2)));
    if (!isEnabled_ || currentSoundEffect_ == QLatin1String("none") || !scopeEnabled(SoundScope::recording)) return;
    if (lastStartupSoundAt_ && secondsSince(*lastStartupSoundAt_) < kStartupToRecordingSuppressionInterval) {
        soundLog().text(QStringLiteral("Suppressing start sound immediately after startup sound"));
        LogLine(QStringLiteral("[BetaParity]"))
            .text(QStringLiteral("trigger=start_sound_suppressed reason=startup_proximity selected=") +
                  currentSoundEffect_);
        return;
    }
    if (!allowSemanticPlayback(QStringLiteral("recording_start"), 0.42)) return;
    playIfOwnScopeAllows(currentSoundEffect_);
}

void SoundManager::playStopSound()
{
    playEffect(SoundScope::recording, std::pair{QStringLiteral("recording_stop"), 0.28}, QStringLiteral("off"));
}

void SoundManager::playWarning()
{
    if (!isEnabled_ || !scopeEnabled(SoundScope::recording)) return;
    playIfOwnScopeAllows(QStringLiteral("noteSaved"));
    soundLog().text(QStringLiteral("Playing warning sound"));
}

void SoundManager::playError()
{
    playEffect(SoundScope::completion, std::pair{QStringLiteral("completion_error"), 0.24}, QStringLiteral("error"));
}

void SoundManager::playAISearchResult()
{
    playEffect(SoundScope::completion, std::pair{QStringLiteral("completion_success"), 0.24}, QStringLiteral("pop"));
}

void SoundManager::playAIDictation()
{
    playEffect(SoundScope::completion, std::pair{QStringLiteral("completion_ai_dictation"), 0.24},
               QStringLiteral("aiDictation"));
}

void SoundManager::playHoverPop()
{
    if (!isEnabled_ || !scopeEnabled(SoundScope::recording)) return;
    if (!allowSemanticPlayback(QStringLiteral("ui_hover_pop"), 0.16)) return;
    playRaw(QStringLiteral("hoverPop"));
}

void SoundManager::playTimerAlarm() { playEffect(SoundScope::timerReminder, std::nullopt, QStringLiteral("timerAlarm")); }
void SoundManager::playTimerStarted() { playEffect(SoundScope::timerReminder, std::nullopt, QStringLiteral("sound3")); }
void SoundManager::playNoteSaved() { playEffect(SoundScope::completion, std::nullopt, QStringLiteral("noteSaved")); }
void SoundManager::playMeetingEnded() { playEffect(SoundScope::meeting, std::nullopt, QStringLiteral("meetingEnded")); }

void SoundManager::playStartupSound()
{
    if (!isEnabled_ || !scopeEnabled(SoundScope::startup)) return;
    lastStartupSoundAt_ = services_.clock->now();
    playRaw(QStringLiteral("sound1"));
}

void SoundManager::play(const QString& name) { playIfOwnScopeAllows(name); }

void SoundManager::playRaw(const QString& name)
{
    if (!isEnabled_) return;
    const auto it = players_.find(name);
    if (it == players_.end()) {
        soundLog().text(QStringLiteral("Sound not found: ") + name);
        return;
    }
    if (lastPlayedSoundName_ == name && secondsSince(lastPlayedSoundAt_) < kMinReplayIntervalSeconds) return;
    lastPlayedSoundName_ = name;
    lastPlayedSoundAt_ = services_.clock->now();
    it->second->play();
    soundLog().text(QStringLiteral("Playing: ") + name);
}

void SoundManager::playLoop(const QString& name, std::optional<LoopOwner> owner)
{
    if (!isEnabled_ || !scopeEnabled(SoundScope::timerReminder)) return;
    const QString ownerRaw = owner ? rawValue(*owner) : QStringLiteral("none");
    // One loop an owner: asking for another clip lets the old one go.
    for (auto it = loops_.begin(); it != loops_.end();) {
        if (it->first != name && it->second.owners.erase(ownerRaw) && it->second.owners.empty()) {
            it->second.player->stop();
            it = loops_.erase(it);
        } else {
            ++it;
        }
    }
    if (const auto it = loops_.find(name); it != loops_.end()) {
        if (it->second.player->isPlaying()) {
            // Already sounding: this owner holds it too (an owner asking again restarts nothing).
            if (it->second.owners.insert(ownerRaw).second)
                soundLog().text(QStringLiteral("Playing loop: ") + name + QStringLiteral(" owner=") + ownerRaw);
            return;
        }
        // It stopped by itself: a new one starts for every owner still holding it.
        std::set<QString> owners = std::move(it->second.owners);
        loops_.erase(it);
        owners.insert(ownerRaw);
        startLoop(name, std::move(owners), ownerRaw);
        return;
    }
    startLoop(name, {ownerRaw}, ownerRaw);
}

void SoundManager::startLoop(const QString& name, std::set<QString> owners, const QString& ownerRaw)
{
    const auto file = soundTable().find(name);
    const std::optional<QUrl> url = file == soundTable().end()
                                        ? std::nullopt
                                        : services_.locateResource(file->second.fileName, file->second.fileExtension);
    if (!url) {
        soundLog().text(QStringLiteral("Loop sound not found: ") + name);
        return;
    }
    QString error;
    std::unique_ptr<SoundPlayer> player = services_.players ? services_.players->create(*url, &error) : nullptr;
    if (!player) {
        soundLog().text(QStringLiteral("Failed to play loop ") + name + QStringLiteral(": ") + error);
        return;
    }
    player->setLoopingForever(true);
    player->setVolume(kLoopVolume * outputVolumeScale_);
    player->play();
    loops_[name] = Loop{std::move(player), std::move(owners)};
    soundLog().text(QStringLiteral("Playing loop: ") + name + QStringLiteral(" owner=") + ownerRaw);
}

void SoundManager::stopLoop(std::optional<LoopOwner> owner)
{
    if (!owner) {
        for (auto& [name, loop] : loops_) loop.player->stop();
        loops_.clear();
        return;
    }
    const QString ownerRaw = rawValue(*owner);
    for (auto it = loops_.begin(); it != loops_.end();) {
        if (!it->second.owners.erase(ownerRaw)) {
            ++it;
            continue;
        }
        if (!it->second.owners.empty()) {
            // Another alert still waits for its answer: its alarm rings on.
            QStringList others(it->second.owners.begin(), it->second.owners.end());
            soundLog().text(QStringLiteral("Loop ") + it->first + QStringLiteral(" let go by owner=") + ownerRaw +
                            QStringLiteral(", still ringing for owner=") + others.join(QLatin1Char(',')));
            ++it;
            continue;
        }
        it->second.player->stop();
        soundLog().text(QStringLiteral("Stopped loop: ") + it->first + QStringLiteral(" owner=") + ownerRaw);
        it = loops_.erase(it);
    }
}

std::map<QString, QString> SoundManager::loopsPlaying() const
{
    std::map<QString, QString> playing;
    for (const auto& [name, loop] : loops_) {
        if (!loop.player->isPlaying()) continue;
        for (const QString& owner : loop.owners) playing[owner] = name;
    }
    return playing;
}

}  // namespace ploxen

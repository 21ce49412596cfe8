/*
 * Loads the interface, sound, assistant and onboarding settings in numbered construction steps,
 * then installs handlers that save each change and pass sound changes on to the sound service.
 * Settings with a limited range are corrected inside their own handler, which assigns the
 * corrected value and leaves the saving to the nested call. Launch at login is the exception to
 * loading from the defaults, as the system's state is shown instead. Services are optional
 * pointers, tested before use, so the settings also work without them. The last methods clear
 * caches and report storage and memory use.
 */
#include "settings/InterfacePreferences.h"

#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "records/SoundScope.h"
#include "records/LocalLLMModel.h"
#include "platform/ByteCountFormatter.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace ploxen {

InterfacePreferences::InterfacePreferences(SettingsStore& store)
    : store_(store)
{
    using Seq = SettingsStoreCore::Sequence;
    store.registerStep(Seq::Construction, 11.1, [this] {
        enableNotchResearchDrop.load(store_.readTruthOrDefault(enableNotchResearchDrop.name(), true));
    });
    store.registerStep(Seq::Construction, 11.2, [this] { loadPresentationSwitches(); });
    store.registerStep(Seq::Construction, 11.5, [this] {
        enableWorkTimer.load(store_.readTruthOrDefault(enableWorkTimer.name(), true));
        workTimerDefaultCommandHintsEnabled.load(store_.readTruthOrDefault(workTimerDefaultCommandHintsEnabled.name(), true));
    });
    // The system's login items decide, whatever was saved.
    store.registerStep(Seq::Construction, 12, [this] {
        // With no service the switch shows off.
        const LaunchAtLoginService* service = store_.services().launchAtLogin;
        launchAtLogin.load(service && service->isEnabled());
    });
    store.registerStep(Seq::Construction, 13, [this] { loadSoundPreferences(); });
    store.registerStep(Seq::Construction, 14.2, [this] {
        aiAskBehavior.load(store_.readText(aiAskBehavior.name(), QStringLiteral("open_browser_and_copy_query")));
    });
    store.registerStep(Seq::Construction, 17.1, [this] {
        saveAudioRecordings.load(store_.readTruth(saveAudioRecordings.name()));
    });
    store.registerStep(Seq::Construction, 26.8, [this] { loadAssistantPreferences(); });
    store.registerStep(Seq::Construction, 29.8, [this] { loadOnboardingFlags(); });
    // Handlers are installed once everything is loaded, so loading never saves or pushes.
    store.registerStep(Seq::Construction, 30, [this] { installChangeHandling(); });

    // The handlers react only to later changes, so the loaded sound values reach the service
    // through this step.
    store.registerStep(Seq::SyncToManagers, 4, [this] { pushSoundSettings(); });
}

double InterfacePreferences::clampedSoundEffectsVolume(double volume)
{
    // Written as a negated comparison so that NaN, for which every ordering test is false, also
    // gives 0. So -0.2 becomes 0, 0.4 stays and 1.7 becomes 1.
    if (!(volume > 0.0))
        return 0.0;
    return std::min(volume, 1.0);
}

int InterfacePreferences::normalizedIdlePillAutoHideMinutes(qint64 minutes)
{
    // Compared as a 64-bit number before the cast: 4294967298 would turn into 2 as a 32-bit int,
    // but here it gives the default. So does 3, as only the listed choices are kept and nothing is
    // rounded to the nearest.
    return minutes == 2 || minutes == 5 || minutes == 10 ? int(minutes) : kDefaultIdlePillAutoHideMinutes;
}

int InterfacePreferences::clampedAssistantHeartbeatIntervalMinutes(qint64 minutes)
{
    // Clamped as a 64-bit number first, so a huge stored value cannot wrap into the range.
    return int(std::clamp<qint64>(minutes, kMinimumAssistantHeartbeatIntervalMinutes,
                                  kMaximumAssistantHeartbeatIntervalMinutes));
}

void InterfacePreferences::loadPresentationSwitches()
{
    enableNotchCompactPresentation.load(store_.readTruthOrDefault(enableNotchCompactPresentation.name(), true));
    // A missing value and a stored one that is not among the choices both end up as the default.
    const auto minutes = store_.defaults().integerValue(idlePillAutoHideMinutes.name());
    idlePillAutoHideMinutes.load(minutes ? normalizedIdlePillAutoHideMinutes(*minutes) : kDefaultIdlePillAutoHideMinutes);
}

void InterfacePreferences::loadSoundPreferences()
{
    const UserDefaults& defaults = store_.defaults();
    // The build's default sound is worked out only when the user has not chosen one.
    const auto storedEffect = defaults.stringValue(soundEffect.name());
    soundEffect.load(storedEffect ? *storedEffect : DefaultSoundEffect::name());
    const auto volume = defaults.doubleValue(soundEffectsVolume.name());
    // Full volume when nothing is stored; a stored number is clamped here because loading does not
    // go through the handler that corrects later changes.
    soundEffectsVolume.load(volume ? clampedSoundEffectsVolume(*volume) : 1.0);
    // Each of these switches is on until the user turns it off.
    for (Published<bool>* truth : {&soundEnabled, &soundRecordingEnabled, &soundCompletionEnabled,
                                   &soundTimerReminderEnabled, &soundMeetingEnabled, &soundStartupEnabled})
        truth->load(store_.readTruthOrDefault(truth->name(), true));
}

void InterfacePreferences::loadAssistantPreferences()
{
    enableAdminAssistantChat.load(store_.readTruth(enableAdminAssistantChat.name()));
    enablePillComponentPreview.load(store_.readTruth(enablePillComponentPreview.name()));
    enableAssistantForAllLocalUsers.load(store_.readTruthOrDefault(enableAssistantForAllLocalUsers.name(), true));
    assistantResponseStyle.load(store_.readChoice(assistantResponseStyle.name(), AssistantResponseStyle::friendly,
                                                  &assistantResponseStyleFromString));
    enableAdminAssistantHeartbeat.load(store_.readTruth(enableAdminAssistantHeartbeat.name()));
    const auto interval = store_.defaults().integerValue(assistantHeartbeatIntervalMinutes.name());
    // The default passes through the same clamp as a stored number, so the loaded interval is
    // within the limits in either case.
    assistantHeartbeatIntervalMinutes.load(
        clampedAssistantHeartbeatIntervalMinutes(interval.value_or(kDefaultAssistantHeartbeatIntervalMinutes)));
}

void InterfacePreferences::loadOnboardingFlags()
{
    hasCompletedOnboarding.load(store_.readTruth(hasCompletedOnboarding.name()));
    useOnboardingV2.load(store_.readTruthOrDefault(useOnboardingV2.name(), true));
    hasSeenMenuBarWelcomePopover.load(store_.readTruth(hasSeenMenuBarWelcomePopover.name()));
}

void InterfacePreferences::pushSoundSettings()
{
    // Sends the complete sound state in one go, while the handlers send single values. A new sound
    // setting needs both: a call here for the loaded value and one in its handler for changes.
    SoundSettingsTarget* sound = store_.services().sound;
    if (!sound)
        return;
    sound->setEnabled(soundEnabled());
    sound->setSoundEffect(soundEffect());
    sound->setOutputVolume(float(soundEffectsVolume()));
    sound->setScopeEnabled(SoundScope::recording, soundRecordingEnabled());
    sound->setScopeEnabled(SoundScope::completion, soundCompletionEnabled());
    sound->setScopeEnabled(SoundScope::timerReminder, soundTimerReminderEnabled());
    sound->setScopeEnabled(SoundScope::meeting, soundMeetingEnabled());
    sound->setScopeEnabled(SoundScope::startup, soundStartupEnabled());
}

void InterfacePreferences::changeLaunchAtLogin()
{
    const bool requested = launchAtLogin();
    // Set before the attempt, so with no service the wish is simply saved and counts as a success.
    // The flag carries the outcome to setLaunchAtLogin(), since a change handler cannot return
    // one.
    lastLaunchAtLoginChangeSucceeded_ = true;
    if (LaunchAtLoginService* service = store_.services().launchAtLogin; service && !service->setEnabled(requested)) {
        lastLaunchAtLoginChangeSucceeded_ = false;
        // Show what the system really does, so the switch never claims a state that is not so.
        const bool actual = service->isEnabled();
        LogLine("[SettingsStore]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Launch at login could not be changed; showing the system's state"))
            .kv(QStringLiteral("requested"), requested)
            .kv(QStringLiteral("actual"), actual);
        // Uses load rather than an assignment: running this handler again for the corrected value
        // could set the success flag back to true and hide the failure.
        if (actual != requested)
            launchAtLogin.load(actual);
    }
    // Reads the property again, so the state after any correction is saved. If switching on was
    // refused and the system reports off, false is stored.
    store_.debouncedSave(launchAtLogin.name(), launchAtLogin());
}

Result<void, QString> InterfacePreferences::setLaunchAtLogin(bool enabled)
{
    // The assignment runs changeLaunchAtLogin() before it returns, so the flag read next describes
    // this request. A refused request is reported as a failure even if the system's state turns
    // out to match it.
    launchAtLogin = enabled;
    if (lastLaunchAtLoginChangeSucceeded_)
        return {};
    return failure(enabled ? QStringLiteral("Ploxen could not be set to start at login.")
                           : QStringLiteral("Ploxen could not be removed from the login items."));
}

void InterfacePreferences::installChangeHandling()
{
    launchAtLogin.setDidSet([this](const bool&) { changeLaunchAtLogin(); });

    // The handlers ignore their argument and read the property, which holds the value to save and
    // push.
    soundEnabled.setDidSet([this](const bool&) {
        store_.debouncedSave(soundEnabled.name(), soundEnabled());
        if (auto* sound = store_.services().sound)
            sound->setEnabled(soundEnabled());
    });
    soundEffect.setDidSet([this](const QString&) {
        store_.debouncedSave(soundEffect.name(), soundEffect());
        if (auto* sound = store_.services().sound)
            sound->setSoundEffect(soundEffect());
    });
    soundEffectsVolume.setDidSet([this](const double&) {
        // Trace for 1.7: the clamp gives 1, which differs, so 1 is assigned and this handler runs
        // again. That nested call finds nothing to correct, saves and pushes 1, and the outer call
        // returns without ever saving 1.7.
        const double volume = soundEffectsVolume();
        const double clamped = clampedSoundEffectsVolume(volume);
        // A NaN never equals itself and -0 equals 0: both are replaced by a plain 0.
        if (clamped != volume || std::isnan(volume) || std::signbit(volume)) {
            soundEffectsVolume = clamped;
            return;
        }
        store_.debouncedSave(soundEffectsVolume.name(), volume);
        if (auto* sound = store_.services().sound)
            sound->setOutputVolume(float(volume));
    });
    const std::pair<Published<bool>*, SoundScope> scopes[] = {
        {&soundRecordingEnabled, SoundScope::recording},         {&soundCompletionEnabled, SoundScope::completion},
        {&soundTimerReminderEnabled, SoundScope::timerReminder}, {&soundMeetingEnabled, SoundScope::meeting},
        {&soundStartupEnabled, SoundScope::startup},
    };
    for (const auto& [property, scope] : scopes) {
        // The pointer and the scope are captured as copies, because the array and the loop
        // variables are gone by the time a handler runs. The pointer stays valid, as it refers to
        // a member of this object.
        property->setDidSet([this, property = property, scope = scope](const bool&) {
            store_.debouncedSave(property->name(), (*property)());
            if (auto* sound = store_.services().sound)
                sound->setScopeEnabled(scope, (*property)());
        });
    }

    idlePillAutoHideMinutes.setDidSet([this](const int&) {
        // A choice that is not allowed is replaced by the default and saved by the nested call.
        // The default always maps to itself, so the correction happens at most once per change.
        const int normalized = normalizedIdlePillAutoHideMinutes(idlePillAutoHideMinutes());
        if (normalized != idlePillAutoHideMinutes()) {
            idlePillAutoHideMinutes = normalized;
            return;
        }
        store_.debouncedSave(idlePillAutoHideMinutes.name(), normalized);
    });
    assistantHeartbeatIntervalMinutes.setDidSet([this](const int&) {
        // Same pattern as above: a clamped number is unchanged by a second clamp, so the nested
        // call goes straight to saving.
        const int clamped = clampedAssistantHeartbeatIntervalMinutes(assistantHeartbeatIntervalMinutes());
        if (clamped != assistantHeartbeatIntervalMinutes()) {
            assistantHeartbeatIntervalMinutes = clamped;
            return;
        }
        store_.debouncedSave(assistantHeartbeatIntervalMinutes.name(), clamped);
    });

    // Saved by its raw value, the form loadAssistantPreferences() parses back into the
    // enumeration.
    store_.saveRawValueOnEveryAssignment(assistantResponseStyle);
    store_.saveOnEveryAssignment(aiAskBehavior);
    // These switches need saving and nothing else. A new one has to be added here as well as to a
    // load step, or its changes are lost at the next start.
    for (Published<bool>* truth :
         {&saveAudioRecordings, &enableNotchResearchDrop, &enableNotchCompactPresentation, &enableWorkTimer,
          &workTimerDefaultCommandHintsEnabled, &enableAdminAssistantChat, &enableAssistantForAllLocalUsers,
          &enablePillComponentPreview, &enableAdminAssistantHeartbeat, &hasCompletedOnboarding, &useOnboardingV2,
          &hasSeenMenuBarWelcomePopover})
        store_.saveOnEveryAssignment(*truth);
}

void InterfacePreferences::resetOnboarding()
{
    // Assigned rather than loaded, so that both flags are saved. The choice of onboarding version
    // is left as it is.
    hasCompletedOnboarding = false;
    hasSeenMenuBarWelcomePopover = false;
}

void InterfacePreferences::clearAllCaches()
{
    const SettingsServices& services = store_.services();
    if (services.speechCaches)
        services.speechCaches->clearTranscriptionCache();
    // This removes the user's saved recordings too, not only data that could be produced again.
    if (services.savedRecordings)
        services.savedRecordings->clearSavedRecordings();
    // The runtime always keeps the selected model and the one it has loaded.
    if (services.localLLM)
        services.localLLM->pruneDownloadedArtifacts({});
    if (services.speechCaches)
        services.speechCaches->pruneObsoleteASRCache(kCurrentSpeechModelVersion);
    // There is no GPU buffer cache to clear: no array-computation runtime keeps one on this platform.
    LogLine("[SettingsStore]").text(QStringLiteral("All caches cleared"));
}

qint64 InterfacePreferences::getCacheSize() const
{
    // Counts the saved recordings alone; the transcription cache and downloaded models, which
    // clearAllCaches() also deals with, are not part of the figure. Without the service the size
    // is 0.
    const SavedRecordingsService* recordings = store_.services().savedRecordings;
    return recordings ? recordings->savedRecordingsSize() : 0;
}

QString InterfacePreferences::getFormattedCacheSize(const QLocale& locale) const
{
    using namespace ByteCountFormatter;
    // Bytes are not among the allowed units, so kilobytes are the smallest unit shown.
    return format(getCacheSize(), Unit::kilobytes | Unit::megabytes | Unit::gigabytes, CountStyle::file, locale);
}

InterfacePreferences::MemoryInfo InterfacePreferences::getMemoryInfo() const
{
    if (const MemoryManagerService* manager = store_.services().memoryManager) {
        const MemoryStatus status = manager->memoryStatus();
        return {manager->formattedMemoryUsage(), status.level, status.message};
    }
    // Without a memory manager the process's resident memory is read once and used for both the
    // text and the level, so the two describe the same moment.
    const quint64 resident = ResidentMemory::currentBytes();
    const MemoryStatus status = MemoryStatus::forResidentBytes(resident);
    return {ResidentMemory::formatted(resident), status.level, status.message};
}

void InterfacePreferences::performManualCleanup()
{
    if (MemoryManagerService* manager = store_.services().memoryManager)
        manager->performCleanup(true);
    // Runs with or without a memory manager, so a manual cleanup also deletes the saved
    // recordings.
    clearAllCaches();
}

}  // namespace ploxen

#pragma once

#include "records/MemoryStatus.h"
#include "settings/AssistantResponseStyle.h"
#include "settings/Published.h"
#include "records/DefaultSoundEffect.h"
#include "platform/Result.h"

#include <QLocale>
#include <QString>
#include <QUrl>

#include <optional>

namespace ploxen {

class SettingsStore;

// The preferences that shape the application around dictation: start at login, sound effects,
// the recording pill and notch presentation, the work timer, the assistant's switches and reply
// style, saving dictation audio and the onboarding flags; and the small maintenance operations of
// the performance settings page.
class InterfacePreferences {
public:
    static constexpr int kDefaultIdlePillAutoHideMinutes = 5;
    static constexpr int kMinimumAssistantHeartbeatIntervalMinutes = 15;
    static constexpr int kMaximumAssistantHeartbeatIntervalMinutes = 240;
    static constexpr int kDefaultAssistantHeartbeatIntervalMinutes = 60;
    // The on-device speech model version whose cache the clean-up keeps.
    static constexpr int kCurrentSpeechModelVersion = 3;

    // Follows the system's login items: read from the system at start, never from the defaults;
    // after a change the system could not make it shows the system's state again.
    Published<bool> launchAtLogin{QStringLiteral("launchAtLogin"), false};

    Published<bool> soundEnabled{QStringLiteral("soundEnabled"), true};
    Published<QString> soundEffect{QStringLiteral("soundEffect"), DefaultSoundEffect::name()};
    // 0 to 1; a value outside is corrected to the nearer end (a NaN to 0).
    Published<double> soundEffectsVolume{QStringLiteral("soundEffectsVolume"), 1.0};
    Published<bool> soundRecordingEnabled{QStringLiteral("soundRecordingEnabled"), true};
    Published<bool> soundCompletionEnabled{QStringLiteral("soundCompletionEnabled"), true};
    Published<bool> soundTimerReminderEnabled{QStringLiteral("soundTimerReminderEnabled"), true};
    Published<bool> soundMeetingEnabled{QStringLiteral("soundMeetingEnabled"), true};
    Published<bool> soundStartupEnabled{QStringLiteral("soundStartupEnabled"), true};

    Published<bool> saveAudioRecordings{QStringLiteral("saveAudioRecordings"), false};
    Published<bool> enableNotchResearchDrop{QStringLiteral("enableNotchResearchDrop"), true};
    Published<bool> enableNotchCompactPresentation{QStringLiteral("enableNotchCompactPresentation"), true};
    // One of 2, 5 and 10; anything else becomes 5.
    Published<int> idlePillAutoHideMinutes{QStringLiteral("idlePillAutoHideMinutes"), kDefaultIdlePillAutoHideMinutes};
    Published<bool> enableWorkTimer{QStringLiteral("enableWorkTimer"), true};
    Published<bool> workTimerDefaultCommandHintsEnabled{QStringLiteral("workTimerDefaultCommandHintsEnabled"), true};
    Published<QString> aiAskBehavior{QStringLiteral("aiAskBehavior"), QStringLiteral("open_browser_and_copy_query")};

    Published<bool> enableAdminAssistantChat{QStringLiteral("enableAdminAssistantChat"), false};
    Published<bool> enableAssistantForAllLocalUsers{QStringLiteral("enableAssistantForAllLocalUsers"), true};
    Published<bool> enablePillComponentPreview{QStringLiteral("enablePillComponentPreview"), false};
    Published<AssistantResponseStyle> assistantResponseStyle{QStringLiteral("assistantResponseStyle"),
                                                             AssistantResponseStyle::friendly};
    Published<bool> enableAdminAssistantHeartbeat{QStringLiteral("enableAdminAssistantHeartbeat"), false};
    // 15 to 240; a value outside is corrected to the nearer end.
    Published<int> assistantHeartbeatIntervalMinutes{QStringLiteral("assistantHeartbeatIntervalMinutes"),
                                                     kDefaultAssistantHeartbeatIntervalMinutes};

    Published<bool> hasCompletedOnboarding{QStringLiteral("hasCompletedOnboarding"), false};
    Published<bool> useOnboardingV2{QStringLiteral("useOnboardingV2"), true};
    Published<bool> hasSeenMenuBarWelcomePopover{QStringLiteral("hasSeenMenuBarWelcomePopover"), false};

    // Kept in memory only; never saved.
    Published<std::optional<QUrl>> lastRecordingURL{QStringLiteral("lastRecordingURL"), std::nullopt};

    // Assigns `launchAtLogin` and reports whether the system now starts the application at login
    // as asked; on failure the property already shows the system's real state.
    Result<void, QString> setLaunchAtLogin(bool enabled);

    // Runs onboarding again: both flags false and saved; `useOnboardingV2` stays.
    void resetOnboarding();
    // Drops cached responses, saved recordings, unused local-model files and old speech-model
    // caches. Failures are logged by the services that meet them.
    void clearAllCaches();
    // Bytes of saved dictation recordings; 0 without an audio engine.
    qint64 getCacheSize() const;
    // The same in KB, MB or GB, counted as file sizes are (1 KB = 1000 bytes).
    QString getFormattedCacheSize(const QLocale& locale = QLocale()) const;

    struct MemoryInfo {
        QString usage;
        MemoryLevel status = MemoryLevel::healthy;
        QString message;
    };
    // From the memory manager, or from the process's own resident size when there is none.
    MemoryInfo getMemoryInfo() const;
    // The memory manager's aggressive clean-up, then `clearAllCaches`.
    void performManualCleanup();

    // A sound volume within 0 to 1; anything not above 0 (a NaN included) is 0.
    static double clampedSoundEffectsVolume(double volume);
    // 2, 5 or 10 unchanged; anything else 5.
    static int normalizedIdlePillAutoHideMinutes(qint64 minutes);
    static int clampedAssistantHeartbeatIntervalMinutes(qint64 minutes);

protected:
    explicit InterfacePreferences(SettingsStore& store);

private:
    void loadPresentationSwitches();
    void loadSoundPreferences();
    void loadAssistantPreferences();
    void loadOnboardingFlags();
    void installChangeHandling();
    void pushSoundSettings();
    void changeLaunchAtLogin();

    SettingsStore& store_;
    bool lastLaunchAtLoginChangeSucceeded_ = true;
};

}  // namespace ploxen

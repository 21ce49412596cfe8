/*
 * Declares each dictation preference as a published value that carries its storage name and its
 * initial value. The matching source file loads the stored values over these initial ones, then
 * attaches handlers that save later changes under the same names. Reading is done by calling the
 * property, and assigning to it is what sets off saving. The wake preferences are also combined
 * into one configuration for the listener.
 */
#pragma once

#include "settings/Published.h"
#include "records/WakeWordConfig.h"
#include "records/PolishSettings.h"

#include <QString>
#include <QStringList>

namespace ploxen {

class SettingsStore;
class UserDefaults;

// The preferences that shape a dictation around the recognised text: language, clean-up
// choices, insertion, media pausing, voice commands and the wake phrase.
class DictationPreferences {
public:
    // The initial values from here down are repeated as fallbacks in the load functions. Both
    // places must agree, or a preference would change its default once loading has run.
    Published<QString> language{QStringLiteral("language"), QStringLiteral("auto")};
    Published<PolishLevel> polishLevel{QStringLiteral("polishLevel"), PolishLevel::medium};
    Published<ContextPreset> contextPreset{QStringLiteral("contextPreset"), ContextPreset::autoPreset};
    Published<QString> customInstructions{QStringLiteral("customInstructions"), QString()};
    Published<AppProfile> appProfile{QStringLiteral("appProfile"), AppProfile::none};
    Published<OutputMode> outputMode{QStringLiteral("outputMode"), OutputMode::rewrite};
    Published<bool> autoInject{QStringLiteral("autoInject"), true};
    Published<bool> instantSelectedTextRewriteEnabled{QStringLiteral("instantSelectedTextRewriteEnabled"), false};
    Published<bool> pauseMusicAndSpotifyDuringRecording{QStringLiteral("pauseMusicAndSpotifyDuringRecording"), false};
    Published<bool> pauseBrowserAudioDuringRecording{QStringLiteral("pauseBrowserAudioDuringRecording"), false};
    Published<bool> removeFillerWords{QStringLiteral("removeFillerWords"), false};
    Published<bool> showPartialDuringProcessing{QStringLiteral("showPartialDuringProcessing"), false};
    Published<bool> enforceMinimumPolishLevel{QStringLiteral("enforceMinimumPolishLevel"), true};
    Published<bool> enableCommandModeSplit{QStringLiteral("enableCommandModeSplit"), true};
    Published<bool> extractActions{QStringLiteral("extractActions"), false};
    Published<bool> autoCleanup{QStringLiteral("autoCleanup"), true};
    Published<bool> developerDictationModeEnabled{QStringLiteral("developerDictationModeEnabled"), false};
    Published<bool> dictationAllowNearMissDictionary{QStringLiteral("dictationAllowNearMissDictionary"), false};
    // Kept as free text; loading does not check that it names a known mode.
    Published<QString> aiRoutingMode{QStringLiteral("aiRoutingMode"), QStringLiteral("localFirstThenGroqThenBrowser")};
    Published<bool> commandModeEnabled{QStringLiteral("commandModeEnabled"), false};
    Published<bool> commandRequirePrefix{QStringLiteral("commandRequirePrefix"), true};
    // The static function is declared further down, which is allowed because default member
    // initialisers see the complete class.
    Published<QStringList> commandPrefixes{QStringLiteral("commandPrefixes"), defaultCommandPrefixes()};
    Published<QStringList> commandEnabledCategories{QStringLiteral("commandEnabledCategories"), defaultCommandCategories()};
    Published<bool> wakeWordEnabled{QStringLiteral("wakeWordEnabled"), false};
    // Finite and within the bounds of `WakeWordConfig` once a change has been handled; other
    // values are replaced by the handler.
    Published<float> wakeWordSensitivity{QStringLiteral("wakeWordSensitivity"), WakeWordConfig{}.sensitivity};
    // An empty list cannot stay here after a change, since the normaliser puts the default phrases
    // in its place.
    Published<QStringList> wakeWordPhrases{QStringLiteral("wakeWordPhrases"), WakeWordConfig::defaultWakePhrases()};
    Published<bool> wakeWordStopPhrasesEnabled{QStringLiteral("wakeWordStopPhrasesEnabled"), true};

    // The wake-phrase listener's configuration as the four wake preferences stand now.
    WakeWordConfig wakeWordConfiguration() const;

    // Trimmed, lower-cased, blank and repeated phrases dropped; the default phrases when nothing
    // is left.
    static QStringList normalizeWakeWordPhrases(const QStringList& phrases);
    // The stored near-miss switch, false when absent.
    static bool resolvedDictationNearMissEnabled(const UserDefaults& defaults);

    static QStringList defaultCommandPrefixes();
    static QStringList defaultCommandCategories();

protected:
    // Protected, so a preferences object exists only as the base of a derived class. The
    // constructor registers steps and leaves the initial values in place until the store runs
    // them.
    explicit DictationPreferences(SettingsStore& store);

private:
    // The four load functions must run before `installChangeHandling`, otherwise reading a value
    // could count as a change to save.
    void loadLanguage();
    void loadPolishChoices();
    void loadCommandAndWakePreferences();
    void loadProcessingSwitches();
    void installChangeHandling();
    // `key` has to be the name of one of the four wake preferences.
    void handOnWakeConfiguration(const QString& key);
    // Returns before the listener has been told; the update itself is a task on the store's
    // scheduler.
    void pushWakeConfigurationLater();

    // Held by reference, so the store must outlive this object.
    SettingsStore& store_;
};

}  // namespace ploxen

/*
 * Loads the dictation preferences, repairs values that are out of range and saves each change. The
 * constructor does no loading itself: it registers numbered steps with the store, and these read
 * the stored values first and install the change handlers last. From then on an assignment runs a
 * handler that saves the value and, for the language and the wake preferences, also tells the
 * services that depend on it. What loading reads reaches those services through the separate
 * manager sync steps, because loading itself triggers no handler.
 */
#include "settings/DictationPreferences.h"

#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace ploxen {

namespace {

// Infinities take the default as well, not the nearest bound; a finite value outside the range
// moves to the bound it passed.
float clampedSensitivity(float value)
{
    // A NaN passes every bound comparison; it takes the default instead of looping.
    if (!std::isfinite(value))
        return WakeWordConfig{}.sensitivity;
    return std::clamp(value, WakeWordConfig::kMinimumSensitivity, WakeWordConfig::kMaximumSensitivity);
}

}  // namespace

// The registered steps capture `this`, so this object has to live for as long as the store may run
// them. The numbers set the place of each step among those that other parts of the store register
// in the same sequence.
DictationPreferences::DictationPreferences(SettingsStore& store)
    : store_(store)
{
    using Seq = SettingsStoreCore::Sequence;
    store.registerStep(Seq::Construction, 9.1, [this] { loadLanguage(); });
    store.registerStep(Seq::Construction, 10, [this] { loadPolishChoices(); });
    // Passes true as the fallback, so a missing value leaves the split on.
    store.registerStep(Seq::Construction, 11.4, [this] {
        enableCommandModeSplit.load(store_.readTruthOrDefault(enableCommandModeSplit.name(), true));
    });
    store.registerStep(Seq::Construction, 14.1, [this] { loadCommandAndWakePreferences(); });
    store.registerStep(Seq::Construction, 29.1, [this] { loadProcessingSwitches(); });
    // Handlers are installed once everything is loaded, so loading never saves or pushes.
    store.registerStep(Seq::Construction, 30, [this] { installChangeHandling(); });

    // Gives the transcription service the language that was loaded, since the handler that
    // normally does so was not installed at that time. The service pointer may be null, in which
    // case nothing is told.
    store.registerStep(Seq::SyncToManagers, 3.3, [this] {
        if (auto* transcription = store_.services().transcription)
            transcription->setLanguage(language());
    });
    store.registerStep(Seq::SyncToManagers, 5, [this] { pushWakeConfigurationLater(); });
}

WakeWordConfig DictationPreferences::wakeWordConfiguration() const
{
    // Starts from a default configuration, so a field that is not copied below keeps its built-in
    // value. The result is a copy and does not follow later changes.
    WakeWordConfig config;
    config.enabled = wakeWordEnabled();
    config.sensitivity = wakeWordSensitivity();
    config.phrases = wakeWordPhrases();
    config.stopPhrasesEnabled = wakeWordStopPhrasesEnabled();
    return config;
}

// Keeps the first appearance of each phrase in its original order: {" Hey There ", "hey there",
// "", "Wake"} becomes {"hey there", "wake"}. A list already in this form comes back unchanged,
// which is what ends the re-assignment in the phrases handler.
QStringList DictationPreferences::normalizeWakeWordPhrases(const QStringList& phrases)
{
    QStringList out;
    for (const QString& phrase : phrases) {
        const QString normalized = phrase.trimmed().toLower();
        if (!normalized.isEmpty() && !out.contains(normalized))
            out << normalized;
    }
    return out.isEmpty() ? WakeWordConfig::defaultWakePhrases() : out;
}

bool DictationPreferences::resolvedDictationNearMissEnabled(const UserDefaults& defaults)
{
    // The key is spelled out because a static function has no property to ask for its name. It
    // must stay equal to the name of `dictationAllowNearMissDictionary`, or loading would look
    // under a different key than the property's own.
    return defaults.boolValue(QStringLiteral("dictationAllowNearMissDictionary")).value_or(false);
}

QStringList DictationPreferences::defaultCommandPrefixes()
{
    // Serves both as the property's initial value and as the fallback when loading, so a change
    // here reaches everyone without a stored, non-empty list.
    return {QStringLiteral("command"), QStringLiteral("ploxen")};
}

QStringList DictationPreferences::defaultCommandCategories()
{
    return {QStringLiteral("mode"), QStringLiteral("edit"), QStringLiteral("markdown"), QStringLiteral("app"),
            QStringLiteral("web"), QStringLiteral("ai"), QStringLiteral("notes"), QStringLiteral("webAdvanced"),
            QStringLiteral("aiAdvanced"), QStringLiteral("developer")};
}

void DictationPreferences::loadLanguage()
{
    // The stored text is taken as it is, with no check against a list of known languages.
    language.load(store_.readText(language.name(), QStringLiteral("auto")));
}

void DictationPreferences::loadPolishChoices()
{
    // Each choice is stored as text; the parser passed along turns it back into an enum value, and
    // the value in the middle is the fallback.
    polishLevel.load(store_.readChoice(polishLevel.name(), PolishLevel::medium, &polishLevelFromString));
    contextPreset.load(store_.readChoice(contextPreset.name(), ContextPreset::autoPreset, &contextPresetFromString));
    customInstructions.load(store_.readText(customInstructions.name(), QString()));
    appProfile.load(store_.readChoice(appProfile.name(), AppProfile::none, &appProfileFromString));
    outputMode.load(store_.readChoice(outputMode.name(), OutputMode::rewrite, &outputModeFromString));
    autoInject.load(store_.readTruthOrDefault(autoInject.name(), true));
    // The switches that start off share one plain read. Those that start on are read separately
    // with true as their default, so that a missing value does not turn them off.
    for (Published<bool>* truth : {&instantSelectedTextRewriteEnabled, &pauseMusicAndSpotifyDuringRecording,
                                   &pauseBrowserAudioDuringRecording, &removeFillerWords, &showPartialDuringProcessing})
        truth->load(store_.readTruth(truth->name()));
    enforceMinimumPolishLevel.load(store_.readTruthOrDefault(enforceMinimumPolishLevel.name(), true));
}

void DictationPreferences::loadCommandAndWakePreferences()
{
    const UserDefaults& defaults = store_.defaults();
    commandModeEnabled.load(store_.readTruth(commandModeEnabled.name()));
    commandRequirePrefix.load(store_.readTruthOrDefault(commandRequirePrefix.name(), true));
    const auto prefixes = defaults.stringListValue(commandPrefixes.name());
    // A stored empty list counts as missing here, so there is always at least one prefix after
    // loading.
    commandPrefixes.load(prefixes && !prefixes->isEmpty() ? *prefixes : defaultCommandPrefixes());
    // Unlike the prefixes, a stored empty list is kept: it means that no category is enabled. The
    // defaults apply only when there is no list.
    commandEnabledCategories.load(defaults.stringListValue(commandEnabledCategories.name()).value_or(defaultCommandCategories()));
    wakeWordEnabled.load(store_.readTruth(wakeWordEnabled.name()));
    const auto sensitivity = defaults.doubleValue(wakeWordSensitivity.name());
    // The stored number is a double and is narrowed to float before clamping, so what is loaded
    // already satisfies the check the change handler makes later.
    wakeWordSensitivity.load(sensitivity ? clampedSensitivity(static_cast<float>(*sensitivity)) : WakeWordConfig{}.sensitivity);
    const auto phrases = defaults.stringListValue(wakeWordPhrases.name());
    // Missing and empty lists take the default phrases directly; a list with nothing but blanks
    // ends at the same defaults through the normaliser.
    wakeWordPhrases.load(phrases && !phrases->isEmpty() ? normalizeWakeWordPhrases(*phrases)
                                                        : WakeWordConfig::defaultWakePhrases());
    wakeWordStopPhrasesEnabled.load(store_.readTruthOrDefault(wakeWordStopPhrasesEnabled.name(), true));
    developerDictationModeEnabled.load(store_.readTruth(developerDictationModeEnabled.name()));
    dictationAllowNearMissDictionary.load(resolvedDictationNearMissEnabled(defaults));
    aiRoutingMode.load(store_.readText(aiRoutingMode.name(), QStringLiteral("localFirstThenGroqThenBrowser")));
}

void DictationPreferences::loadProcessingSwitches()
{
    extractActions.load(store_.readTruth(extractActions.name()));
    autoCleanup.load(store_.readTruthOrDefault(autoCleanup.name(), true));
}

// Shared end of the four wake handlers: saves the one preference named by `key`, then passes on
// the whole configuration, because the listener is updated with all four values together.
void DictationPreferences::handOnWakeConfiguration(const QString& key)
{
    // The last branch takes any other key as the stop-phrases switch. A further wake preference
    // needs its own branch, or the value of that switch would be saved under its name.
    store_.debouncedSave(key, key == wakeWordSensitivity.name() ? QVariant(wakeWordSensitivity())
                              : key == wakeWordPhrases.name()   ? QVariant(wakeWordPhrases())
                              : key == wakeWordEnabled.name()   ? QVariant(wakeWordEnabled())
                                                                : QVariant(wakeWordStopPhrasesEnabled()));
    pushWakeConfigurationLater();
}

void DictationPreferences::pushWakeConfigurationLater()
{
    // On a test host the listener is not told, while the save in `handOnWakeConfiguration` has
    // already been requested.
    if (store_.isTestHost())
        return;
    // The configuration is taken now; the listener is told from the main loop.
    const WakeWordConfig config = wakeWordConfiguration();
    // The task can run after the store is gone, so it holds a guarded pointer that turns null
    // instead of a plain reference. The listener is looked up when the task runs, so one set in
    // the meantime is found.
    QPointer<SettingsStore> guard(&store_);
    store_.scheduler().schedule(Duration::zero(), [guard, config] {
        if (guard && guard->services().wakeWord)
            guard->services().wakeWord->updateConfiguration(config);
    });
}

void DictationPreferences::installChangeHandling()
{
    // The transcription service hears of the new language at once, the providers from a later
    // task.
    language.setDidSet([this](const QString&) {
        store_.debouncedSave(language.name(), language());
        if (auto* transcription = store_.services().transcription)
            transcription->setLanguage(language());
        // The task reads the language when it runs, so quick changes end with the latest one.
        QPointer<SettingsStore> guard(&store_);
        store_.scheduler().schedule(Duration::zero(), [guard] {
            if (guard && guard->services().providers)
                guard->services().providers->updateLanguageForAllProviders(guard->language());
        });
    });
    // These four are enums, so their raw value is saved, the form that the parsers in
    // `loadPolishChoices` read back.
    store_.saveRawValueOnEveryAssignment(polishLevel);
    store_.saveRawValueOnEveryAssignment(contextPreset);
    store_.saveRawValueOnEveryAssignment(appProfile);
    store_.saveRawValueOnEveryAssignment(outputMode);
    store_.saveOnEveryAssignment(customInstructions);
    store_.saveOnEveryAssignment(aiRoutingMode);
    store_.saveOnEveryAssignment(commandPrefixes);
    store_.saveOnEveryAssignment(commandEnabledCategories);
    // A switch missing from this list would still change in memory but would not be saved from
    // here. The two wake switches are left out because their own handlers below save them and also
    // inform the listener.
    for (Published<bool>* truth :
         {&autoInject, &instantSelectedTextRewriteEnabled, &pauseMusicAndSpotifyDuringRecording,
          &pauseBrowserAudioDuringRecording, &removeFillerWords, &showPartialDuringProcessing,
          &enforceMinimumPolishLevel, &enableCommandModeSplit, &extractActions, &autoCleanup,
          &developerDictationModeEnabled, &dictationAllowNearMissDictionary, &commandModeEnabled,
          &commandRequirePrefix})
        store_.saveOnEveryAssignment(*truth);

    wakeWordEnabled.setDidSet([this](const bool&) { handOnWakeConfiguration(wakeWordEnabled.name()); });
    wakeWordStopPhrasesEnabled.setDidSet([this](const bool&) { handOnWakeConfiguration(wakeWordStopPhrasesEnabled.name()); });
    wakeWordSensitivity.setDidSet([this](const float&) {
        const float clamped = clampedSensitivity(wakeWordSensitivity());
        // Assigning the clamped value runs this handler again, and that inner run does the saving.
        // The outer run returns at once, so an out-of-range value is not saved and the listener is
        // told a single time.
        if (clamped != wakeWordSensitivity() || !std::isfinite(wakeWordSensitivity())) {
            wakeWordSensitivity = clamped;
            return;
        }
        handOnWakeConfiguration(wakeWordSensitivity.name());
    });
    wakeWordPhrases.setDidSet([this](const QStringList&) {
        const QStringList normalized = normalizeWakeWordPhrases(wakeWordPhrases());
        // Follows the same pattern: assigning {"Hey There"} stores {"hey there"}, and the second
        // run finds nothing left to normalise and saves it.
        if (normalized != wakeWordPhrases()) {
            wakeWordPhrases = normalized;
            return;
        }
        handOnWakeConfiguration(wakeWordPhrases.name());
    });
}

}  // namespace ploxen

#include "settings/SettingsMigrations.h"

#include "settings/SettingsStore.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "records/STTProviderType.h"

namespace ploxen {

const QString SettingsMigrations::kRoutingMarkerKey = QStringLiteral("groqBrenvikRouting20260914");
const QString SettingsMigrations::kProductionQualityProfileKey = QStringLiteral("productionQualityProfileVersion");
const QString SettingsMigrations::kLocalLLMModelMigrationKey = QStringLiteral("localLLMModelMigrationVersion");

SettingsMigrations::SettingsMigrations(SettingsStore& store)
    : store_(store)
{
    using Seq = SettingsStoreCore::Sequence;
    // Writes into the defaults before any area reads them, so the routing keys load migrated.
    store.registerStep(Seq::Construction, 5, [this] { routeManagedUsers(); });
    // After loading and the account observer; the push to the services (33.5) follows.
    store.registerStep(Seq::Finish, 33.1, [this] { applyProductionQualityProfile(); });
    store.registerStep(Seq::Finish, 33.2, [this] { migrateLocalLLMModel(); });
}

qint64 SettingsMigrations::storedVersion(const QString& key) const
{
    return store_.defaults().integerValue(key).value_or(0);
}

bool SettingsMigrations::isProductionQualityProfileActive() const
{
    return storedVersion(kProductionQualityProfileKey) > 1;
}

void SettingsMigrations::routeManagedUsers()
{
    UserDefaults& defaults = store_.defaults();
    if (store_.readTruth(kRoutingMarkerKey) || store_.readTruth(QStringLiteral("useOwnApiKey")))
        return;
    // Someone with their own key keeps their routing; the marker stays unset, so the routing
    // applies at the first launch without the own key.
    defaults.setString(QStringLiteral("managedTranscriptionEngine"),
                       ManagedTranscription::rawValue(ManagedTranscriptionEngine::groq));
    defaults.setString(QStringLiteral("cloudTextPreset"), QStringLiteral("groq-gpt-oss-120b"));
    defaults.setString(QStringLiteral("cloudTextProvider"), QStringLiteral("groq"));
    defaults.setBool(kRoutingMarkerKey, true);
}

void SettingsMigrations::applyProductionQualityProfile()
{
    if (storedVersion(kProductionQualityProfileKey) > 1)
        return;
    // Through the setters, so each value is saved and handed on like a change by the user.
    store_.useOnDevice = true;
    store_.selectedProvider = SpeechProviderPreferences::canonicalLocalSTTProvider;
    store_.language = QStringLiteral("auto");
    store_.useLocalLLM = true;
    store_.polishLevel = PolishLevel::light;
    store_.enforceMinimumPolishLevel = false;
    store_.appProfile = AppProfile::none;
    store_.outputMode = OutputMode::autoFormat;
    store_.defaults().setInteger(kProductionQualityProfileKey, kProductionQualityProfileVersion);
    LogLine("[SettingsStore]", QStringLiteral("✅"))
        .text(QStringLiteral("Applied production quality profile v") + QString::number(kProductionQualityProfileVersion));
}

void SettingsMigrations::migrateLocalLLMModel()
{
    if (storedVersion(kLocalLLMModelMigrationKey) > 6)
        return;
    UserDefaults& defaults = store_.defaults();
    const QString key = store_.localLLMModel.name();
    const auto stored = store_.readOptionalText(key);
    const LocalLLMSelectionResolution resolution = LocalModelPreferences::resolveLocalLLMSelection(stored);
    store_.localLLMSelectionResolution.load(resolution);
    if (const auto model = resolution.resolvedModel()) {
        const QString raw = *resolution.savedRawValue();
        if (stored != raw)
            defaults.setString(key, raw);
        if (store_.localLLMModel() != *model)
            store_.localLLMModel = *model;
    }
    // An id of no current model stays stored, so the user is still asked to choose again.
    defaults.setInteger(kLocalLLMModelMigrationKey, kLocalLLMModelMigrationVersion);
    LogLine("[SettingsStore]", QStringLiteral("✅"))
        .text(QStringLiteral("Applied local LLM model migration v") + QString::number(kLocalLLMModelMigrationVersion)
              + QStringLiteral(": ") + resolution.logDescription());
}

}  // namespace ploxen

#pragma once

#include <QString>

namespace ploxen {

class SettingsStore;

// Brings preferences stored by earlier versions up to date while the store is built. Each
// migration sits behind its own guard (a marker, a version number), so it changes stored data at
// most as often as the guard allows; guards only move forward.
//  - Managed-user routing, before any preference is read, on every construction until applied.
//  - The production quality profile and the local model migration, after loading, only when the
//    store synchronises its services.
// The legacy plaintext key and the speech-provider and live-streaming write-backs are load rules
// of their own areas (ApiKeyPreferences, SpeechProviderPreferences).
class SettingsMigrations {
public:
    static const QString kRoutingMarkerKey;             // "groqBrenvikRouting20260914"
    static const QString kProductionQualityProfileKey;  // "productionQualityProfileVersion"
    static const QString kLocalLLMModelMigrationKey;    // "localLLMModelMigrationVersion"
    static constexpr qint64 kProductionQualityProfileVersion = 2;
    static constexpr qint64 kLocalLLMModelMigrationVersion = 7;

    // Whether the production quality profile has been applied; read from the defaults each time.
    bool isProductionQualityProfileActive() const;

protected:
    explicit SettingsMigrations(SettingsStore& store);

private:
    void routeManagedUsers();
    void applyProductionQualityProfile();
    void migrateLocalLLMModel();
    // The stored version, 0 when absent or not an integer.
    qint64 storedVersion(const QString& key) const;

    SettingsStore& store_;
};

}  // namespace ploxen

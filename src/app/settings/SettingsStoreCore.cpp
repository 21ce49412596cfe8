/*
 * Routes preference reads and writes between one shared defaults object and the current account's
 * suite. Reads go straight to the defaults, and ordinary saves go to a save engine built on that
 * same object. A forced save first collects a history write on the main thread and then hands it
 * to the engine. Separately, callers register ordered steps under a sequence, and a run picks out
 * and executes the steps of one sequence.
 */
#include "app/settings/SettingsStoreCore.h"

#include "app/AccountDataScope.h"
#include "app/settings/SettingsSaveEngine.h"
#include "app/settings/SettingsServices.h"
#include "platform/MainThread.h"
#include "platform/UserDefaults.h"

#include <algorithm>

namespace ploxen {

const QString SettingsStoreCore::kCustomNoteCategoriesKey = QStringLiteral("customNoteCategories");

// The engine is built from the member `defaults_`, because the parameter has already been moved
// from; this relies on `defaults_` being declared before `saveEngine_`. The account scope and
// scheduler are held by reference and must outlive the store.
SettingsStoreCore::SettingsStoreCore(std::shared_ptr<UserDefaults> defaults, AccountDataScope& accountScope,
                                     bool synchronizeManagers, const SettingsServices& services,
                                     SerialQueue& saveQueue, Scheduler& scheduler)
    : defaults_(std::move(defaults))
    , accountScope_(accountScope)
    , synchronizesManagers_(synchronizeManagers)
    , services_(std::make_unique<SettingsServices>(services))
    , saveEngine_(std::make_unique<SettingsSaveEngine>(defaults_, saveQueue))
    , scheduler_(scheduler)
    , isTestHost_(services.isTestHost)
{
}

// Defined here because destroying the two unique_ptr members needs the complete types, which the
// header only forward-declares.
SettingsStoreCore::~SettingsStoreCore() = default;

std::shared_ptr<UserDefaults> SettingsStoreCore::currentAccountSuite() const
{
    return accountScope_.defaults(accountScope_.current());
}

std::optional<QString> SettingsStoreCore::readOptionalText(const QString& key) const
{
    return defaults_->stringValue(key);
}

QString SettingsStoreCore::readText(const QString& key, const QString& fallback) const
{
    return defaults_->stringValue(key).value_or(fallback);
}

bool SettingsStoreCore::readTruth(const QString& key) const
{
    return defaults_->boolValue(key).value_or(false);
}

bool SettingsStoreCore::readTruthOrDefault(const QString& key, bool fallback) const
{
    return defaults_->boolValue(key).value_or(fallback);
}

void SettingsStoreCore::debouncedSave(const QString& key, const QVariant& value)
{
    if (key == kCustomNoteCategoriesKey) {
        if (isReplacingAccountData_)
            return;
        saveEngine_->saveToSuite(currentAccountSuite(), key, value);
        return;
    }
    saveEngine_->debouncedSave(key, value);
}

void SettingsStoreCore::forceSave()
{
    // The snapshot is read on the main thread, where the history lives.
    std::function<void()> historyWrite;
    runOnMainThreadAndWait([&] { historyWrite = historyPersistenceWrite(); });
    saveEngine_->forceSave(historyWrite);
}

void SettingsStoreCore::registerStep(Sequence sequence, double order, std::function<void()> step)
{
    steps_.push_back({sequence, order, std::move(step)});
}

void SettingsStoreCore::runSteps(Sequence sequence)
{
    std::vector<const Step*> selected;
    for (const auto& step : steps_) {
        if (step.sequence == sequence)
            selected.push_back(&step);
    }
    // Stable, so steps of equal order run as registered: A, B and C with orders 2, 1 and 2 run as
    // B, A, C. A fractional order such as 1.5 fits between 1 and 2.
    std::stable_sort(selected.begin(), selected.end(), [](const Step* a, const Step* b) { return a->order < b->order; });
    for (const Step* step : selected)
        step->run();
}

}  // namespace ploxen

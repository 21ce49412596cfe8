/*
 * Routes preference reads and writes between the standard defaults domain and the suite of the
 * signed-in account. Ordinary saves go to the save engine for a later flush, while the custom note
 * categories are written to the account suite straight away. That suite is cached with the lease
 * it was opened for, under one mutex, so a changed lease makes the next call open another. Steps
 * registered beforehand are picked by sequence and run in order of their numbers.
 */
#include "settings/SettingsStoreCore.h"

#include "settings/AccountDataScope.h"
#include "settings/SettingsSaveEngine.h"
#include "settings/SettingsServices.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <utility>

namespace ploxen {

const QString SettingsStoreCore::kCustomNoteCategoriesKey = QStringLiteral("customNoteCategories");
const QString SettingsStoreCore::kUndecodableSuffix = QStringLiteral(".undecodable");

// Members are initialised in the order the header declares them, so defaults_ already holds the
// moved pointer when the save engine is given it. The services are copied; the scope, queue and
// scheduler are kept by reference and must outlive the store.
SettingsStoreCore::SettingsStoreCore(std::shared_ptr<UserDefaults> defaults, AccountDataScope& accountScope,
                                     bool synchronizeManagers, const SettingsServices& services,
                                     SerialQueue& saveQueue, Scheduler& scheduler)
    : defaults_(std::move(defaults))
    , accountScope_(accountScope)
    , synchronizesManagers_(synchronizeManagers)
    , services_(std::make_unique<SettingsServices>(services))
    , saveEngine_(std::make_unique<SettingsSaveEngine>(defaults_, saveQueue))
    , scheduler_(scheduler)
    , ioQueue_(saveQueue)
    , isTestHost_(services.isTestHost)
{
}

// Defaulted here because the unique_ptr members need complete types, which the header only
// forward-declares.
SettingsStoreCore::~SettingsStoreCore() = default;

std::shared_ptr<UserDefaults> SettingsStoreCore::currentAccountSuite() const
{
    const AccountDataLease lease = accountScope_.current();
    {
        std::lock_guard lock(heldSuiteMutex_);
        if (heldLease_ == lease)
            return heldSuite_;
    }
    // Opened outside the lock: it reads the file. The suite let go is released after the lock,
    // since its last write may take a moment.
    std::shared_ptr<UserDefaults> suite = accountScope_.defaults(lease);
    // Declared before the lock guard, so it is destroyed after it, once the mutex is free.
    std::shared_ptr<UserDefaults> released;
    // The account may have changed while the suite was opening, so the lease is checked again
    // before caching. A null suite is cached only for a lease without an account.
    std::lock_guard lock(heldSuiteMutex_);
    // A suite that could not be opened is asked for again next time.
    if (accountScope_.isCurrent(lease) && (suite || !lease.accountID)) {
        released = std::exchange(heldSuite_, suite);
        heldLease_ = lease;
    }
    return suite;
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
    // The call waits for the lambda, so the captured local is filled before the engine receives
    // it.
    runOnMainThreadAndWait([&] { historyWrite = historyPersistenceWrite(); });
    saveEngine_->forceSave(historyWrite);
}

void SettingsStoreCore::registerStep(Sequence sequence, double order, std::function<void()> step)
{
    steps_.push_back({sequence, order, std::move(step)});
}

void SettingsStoreCore::runSteps(Sequence sequence)
{
    // Pointers into steps_ are held during the run, so a step must not register another: growing
    // the vector could move the elements.
    std::vector<const Step*> selected;
    for (const auto& step : steps_) {
        if (step.sequence == sequence)
            selected.push_back(&step);
    }
    // The stable sort keeps equal numbers in registration order: 33.5, 33.1 (a), 33.1 (b) runs as
    // a, b, 33.5.
    std::stable_sort(selected.begin(), selected.end(), [](const Step* a, const Step* b) { return a->order < b->order; });
    for (const Step* step : selected)
        step->run();
}

void SettingsStoreCore::keepUndecodableAside(UserDefaults& suite, const QString& key, const QString& reason)
{
    const QString tag = QStringLiteral("[SettingsStore]");
    const QString backupKey = key + kUndecodableSuffix;
    const QVariant stored = suite.value(key);
    const QVariant existing = suite.value(backupKey);
    // Loading the same bad value again stops here; a different bad value goes on and overwrites
    // the earlier copy.
    if (existing.isValid() && existing == stored) {
        LogLine(tag, QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Stored %1 still cannot be read; its value is kept under '%2'").arg(key, backupKey))
            .kv(QStringLiteral("reason"), reason);
        return;
    }
    if (!suite.setValue(backupKey, stored)) {
        LogLine(tag, QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Failed keeping unreadable %1 aside; the next change of it will replace it").arg(key))
            .kv(QStringLiteral("reason"), reason);
        return;
    }
    suite.synchronize();
    LogLine(tag, QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Stored %1 cannot be read; its value is kept under '%2'").arg(key, backupKey))
        .kv(QStringLiteral("reason"), reason)
        .kv(QStringLiteral("replacedEarlierCopy"), existing.isValid());
}

// An absent key leaves `unreadable` untouched, which lets a caller tell it from a value of the
// wrong type.
std::optional<QByteArray> SettingsStoreCore::readStoredData(UserDefaults& suite, const QString& key, QString* unreadable)
{
    const QVariant stored = suite.value(key);
    if (!stored.isValid())
        return std::nullopt;
    if (stored.typeId() != QMetaType::QByteArray) {
        const QString reason = QStringLiteral("not JSON data");
        keepUndecodableAside(suite, key, reason);
        if (unreadable)
            *unreadable = reason;
        return std::nullopt;
    }
    return stored.toByteArray();
}

}  // namespace ploxen

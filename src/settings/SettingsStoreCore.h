#pragma once

#include "settings/AccountDataScope.h"
#include "settings/Published.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ploxen {

class AccountDataScope;
class Scheduler;
class SerialQueue;
class SettingsSaveEngine;
class UserDefaults;
struct SettingsServices;

// The state every area of the settings store shares: the standard defaults domain, the account
// scope, the save engine and the services that keep copies of preferences. The preference areas
// reach the rest of the store through it.
class SettingsStoreCore {
public:
    // The one per-account key of the debounced save; it goes to the account's suite at once.
    static const QString kCustomNoteCategoriesKey;

    UserDefaults& defaults() const { return *defaults_; }
    AccountDataScope& accountScope() const { return accountScope_; }
    SettingsSaveEngine& saveEngine() const { return *saveEngine_; }
    const SettingsServices& services() const { return *services_; }
    Scheduler& scheduler() const { return scheduler_; }
    // The queue of the store's disk writes; other slow store work (secret-store writes) runs
    // there too, off the main thread and in order.
    SerialQueue& ioQueue() const { return ioQueue_; }
    bool synchronizesManagers() const { return synchronizesManagers_; }
    bool isTestHost() const { return isTestHost_; }
    bool isReplacingAccountData() const { return isReplacingAccountData_; }

    // Typed reads of the standard domain at load, by the read rules of the preference tables:
    //  text: the stored text, else the default;
    //  truth: the stored truth value, false when absent or not a truth value;
    //  truth or default: the stored truth value when the key holds a truth value, else the default;
    //  choice: the stored text parsed into an enumeration, else the default.
    QString readText(const QString& key, const QString& fallback) const;
    bool readTruth(const QString& key) const;
    bool readTruthOrDefault(const QString& key, bool fallback) const;
    template <typename E>
    E readChoice(const QString& key, E fallback, std::optional<E> (*parse)(const QString&)) const
    {
        const auto text = readOptionalText(key);
        if (!text)
            return fallback;
        return parse(*text).value_or(fallback);
    }
    std::optional<QString> readOptionalText(const QString& key) const;

    // Makes every assignment of `property` save its value (through `toStored`) under its name.
    template <typename T, typename ToStored>
    void saveOnEveryAssignment(Published<T>& property, ToStored toStored)
    {
        property.setDidSet([this, &property, toStored](const T&) { debouncedSave(property.name(), toStored(property())); });
    }
    template <typename T>
    void saveOnEveryAssignment(Published<T>& property)
    {
        saveOnEveryAssignment(property, [](const T& v) { return QVariant::fromValue(v); });
    }
    // The same for an enumeration saved as its raw value (`toString`).
    template <typename E>
    void saveRawValueOnEveryAssignment(Published<E>& property)
    {
        saveOnEveryAssignment(property, [](const E& v) { return QVariant(toString(v)); });
    }

    // The current account's suite, or none with nobody signed in. It stays open while its lease
    // is current (opening a suite reads its whole file, which a long meeting list makes far too
    // slow for the main thread), and is let go at the first call after the account changed. Any
    // thread.
    std::shared_ptr<UserDefaults> currentAccountSuite() const;

    // Saves a preference: standard keys through the debounced flush; "customNoteCategories"
    // at once into the current account's suite (nowhere with nobody signed in or while the
    // account data is being replaced).
    void debouncedSave(const QString& key, const QVariant& value);
    // Writes everything pending synchronously (at termination).
    void forceSave();

    // The preference areas hook their work into the store's fixed sequences. Steps run in order
    // of their number (then of registration); the numbers are those of the construction order,
    // the account switch and the push to the services, with decimals for several steps of one
    // number.
    //  - Construction: loading, steps 5 to 31, always.
    //  - Finish: step 33, only when the store synchronises the services (migrations 33.1 and
    //    33.2, then the push at 33.5, the integration-server file at 33.6 and 33.7).
    //  - AccountSwitch: steps 3 to 9 of an account change.
    //  - SyncToManagers: steps 2 to 6 of the push to the services.
    enum class Sequence { Construction, Finish, AccountSwitch, SyncToManagers };
    void registerStep(Sequence sequence, double order, std::function<void()> step);

    // Stored per-account data that cannot be read is never thrown away unseen: the next save of
    // its collection would replace it whole, so its value is first copied under
    // "<key>.undecodable" (a copy of the same value is not written again, so an older copy
    // survives repeated loads of the same bad value) and the fact is logged.
    static const QString kUndecodableSuffix;  // ".undecodable"
    static void keepUndecodableAside(UserDefaults& suite, const QString& key, const QString& reason);
    // The JSON bytes stored under `key`; nothing when the key is absent, or when it holds a value
    // that is not data, which is then kept aside (and `unreadable` set to the reason).
    static std::optional<QByteArray> readStoredData(UserDefaults& suite, const QString& key, QString* unreadable = nullptr);
    // The collection decoded from the bytes under `key`; nothing when the key is absent, or when
    // its value does not decode, which is then kept aside.
    template <typename T>
    static std::optional<T> readStored(UserDefaults& suite, const QString& key, std::optional<T> (*decode)(const QByteArray&))
    {
        const auto bytes = readStoredData(suite, key);
        if (!bytes)
            return std::nullopt;
        auto decoded = decode(*bytes);
        if (!decoded)
            keepUndecodableAside(suite, key, QStringLiteral("does not decode"));
        return decoded;
    }

protected:
    SettingsStoreCore(std::shared_ptr<UserDefaults> defaults, AccountDataScope& accountScope,
                      bool synchronizeManagers, const SettingsServices& services, SerialQueue& saveQueue,
                      Scheduler& scheduler);
    ~SettingsStoreCore();

    // The history persistence snapshot for the forced save, taken on the main thread: a write of
    // the history and word total into the current account's suite to run on the save queue, or
    // empty when there is nothing to write there.
    virtual std::function<void()> historyPersistenceWrite() { return {}; }

    void runSteps(Sequence sequence);

    bool isReplacingAccountData_ = false;

private:
    std::shared_ptr<UserDefaults> defaults_;
    AccountDataScope& accountScope_;
    bool synchronizesManagers_;
    std::unique_ptr<SettingsServices> services_;
    std::unique_ptr<SettingsSaveEngine> saveEngine_;
    Scheduler& scheduler_;
    SerialQueue& ioQueue_;
    bool isTestHost_;
    // The suite currentAccountSuite keeps open and the lease it belongs to.
    mutable std::mutex heldSuiteMutex_;
    mutable std::optional<AccountDataLease> heldLease_;
    mutable std::shared_ptr<UserDefaults> heldSuite_;
    struct Step {
        Sequence sequence;
        double order;
        std::function<void()> run;
    };
    std::vector<Step> steps_;
};

}  // namespace ploxen

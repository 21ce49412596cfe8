#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace ploxen {

class SerialQueue;
class UserDefaults;

// Writes the settings store's changes off the main thread, in order, on one serial queue:
// preferences are collected and flushed together 0.5 s after the last change; per-account values
// and collection snapshots are written at once into the suite captured when they were requested;
// `forceSave` writes everything pending before returning. Work queued by an engine that has since
// been destroyed writes nothing (except per-account writes, which hold only their suite).
class SettingsSaveEngine {
public:
    static constexpr int kDebounceMilliseconds = 500;

    SettingsSaveEngine(std::shared_ptr<UserDefaults> defaults, SerialQueue& queue);
    ~SettingsSaveEngine();
    SettingsSaveEngine(const SettingsSaveEngine&) = delete;
    SettingsSaveEngine& operator=(const SettingsSaveEngine&) = delete;

    // Queues `value` for the next debounced flush into the standard domain. Values that are not
    // property-list values (bool, integer, floating point, string, string list) are refused and
    // logged. Returns at once.
    void debouncedSave(const QString& key, const QVariant& value);
    // Writes `value` under `key` into `suite` on the queue, at once (not debounced).
    void saveToSuite(std::shared_ptr<UserDefaults> suite, const QString& key, const QVariant& value);
    // Queues a write of the caller's own (a collection snapshot) behind everything queued so far.
    void enqueueWrite(std::function<void()> write);
    // Runs on the queue, synchronously: cancels the scheduled flush, flushes, then runs
    // `finalWrite` (may be empty) and synchronises the standard domain. Not for the queue itself.
    void forceSave(const std::function<void()>& finalWrite = {});

    SerialQueue& queue() const { return queue_; }

    // Converts a value to its stored form: an invalid QVariant when it is no property-list value.
    static QVariant propertyListValue(const QVariant& value);

private:
    struct State;
    std::shared_ptr<State> state_;
    SerialQueue& queue_;
};

}  // namespace ploxen

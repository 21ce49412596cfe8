/*
 * Values are converted on the caller's thread, and the pending map and its timer are then touched
 * only on the serial queue, so they need no lock. Debounced values wait in the shared state until
 * the timer or a forced save flushes them, while suite writes and callers' own writes bypass that
 * map and keep queue order alone. The timer holds the state weakly, so values still waiting when
 * the engine goes away are written only if forceSave ran first.
 */
#include "settings/SettingsSaveEngine.h"

#include "platform/Log.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"

#include <QMap>

#include <chrono>
#include <cmath>

namespace ploxen {

struct SettingsSaveEngine::State {
    std::shared_ptr<UserDefaults> defaults;
    // Confined to the save queue.
    QMap<QString, QVariant> pendingSaves;
    WorkItem saveWorkItem;

    void flushPendingSaves()
    {
        for (auto it = pendingSaves.cbegin(); it != pendingSaves.cend(); ++it) {
            if (!defaults->setValue(it.key(), it.value()))
                LogLine("[SettingsStore]", QStringLiteral("❌"), LogLevel::Error)
                    .text(QStringLiteral("Failed saving preference"))
                    .kv(QStringLiteral("key"), it.key());
        }
        pendingSaves.clear();
        defaults->synchronize();
    }
};

SettingsSaveEngine::SettingsSaveEngine(std::shared_ptr<UserDefaults> defaults, SerialQueue& queue)
    : state_(std::make_shared<State>())
    , queue_(queue)
{
    state_->defaults = std::move(defaults);
}

SettingsSaveEngine::~SettingsSaveEngine() = default;

QVariant SettingsSaveEngine::propertyListValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::LongLong:
        return value;
    // Integers are widened to 64 bits, so an int 5 and a long long 5 are stored alike.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
        return QVariant(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // NaN and the infinities give an invalid value, which both save methods refuse.
        if (!std::isfinite(value.toDouble()))
            return {};
        return QVariant(value.toDouble());
    default:
        return {};
    }
}

void SettingsSaveEngine::debouncedSave(const QString& key, const QVariant& value)
{
    const QVariant stored = propertyListValue(value);
    if (!stored.isValid()) {
        LogLine("[SettingsStore]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Refused saving a value that is not a property-list value"))
            .kv(QStringLiteral("key"), key);
        return;
    }
    std::weak_ptr<State> weak = state_;
    SerialQueue* queue = &queue_;
    queue_.async([weak, queue, key, stored] {
        auto state = weak.lock();
        if (!state)
            return;
        // A later value for the same key replaces the waiting one, so the flush writes only the
        // newest.
        state->pendingSaves.insert(key, stored);
        // Each save restarts the wait: saves at 0 ms and 300 ms lead to one flush at about 800 ms.
        state->saveWorkItem.cancel();
        state->saveWorkItem = WorkItem([weak] {
            if (auto s = weak.lock())
                s->flushPendingSaves();
        });
        queue->asyncAfter(std::chrono::milliseconds(kDebounceMilliseconds), state->saveWorkItem);
    });
}

void SettingsSaveEngine::saveToSuite(std::shared_ptr<UserDefaults> suite, const QString& key, const QVariant& value)
{
    if (!suite)
        return;
    const QVariant stored = propertyListValue(value);
    if (!stored.isValid()) {
        LogLine("[SettingsStore]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Refused saving a value that is not a property-list value"))
            .kv(QStringLiteral("key"), key);
        return;
    }
    queue_.async([suite = std::move(suite), key, stored] {
        suite->setValue(key, stored);
        suite->synchronize();
    });
}

void SettingsSaveEngine::enqueueWrite(std::function<void()> write)
{
    queue_.async(std::move(write));
}

void SettingsSaveEngine::forceSave(const std::function<void()>& finalWrite)
{
    auto state = state_;
    // The block may refer to the caller's variables because sync returns only after it has run.
    // Saves queued earlier have reached the pending map by then, so this flush includes them.
    queue_.sync([&] {
        state->saveWorkItem.cancel();
        state->flushPendingSaves();
        if (finalWrite)
            finalWrite();
    });
}

}  // namespace ploxen

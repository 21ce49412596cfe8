/*
 * Holds the typed reads shared by every defaults store, the hand-over of restored values, and the
 * in-memory domain. The typed reads go through the virtual value() and check the stored type
 * before converting, so a mismatch gives no value. Restorations reported before a handler exists
 * wait in a list under a mutex and are delivered when one is set. The in-memory suites live in a
 * map owned by their domain, and all its stores share one flag that makes synchronize fail.
 */
#include "platform/UserDefaults.h"

#include "platform/DefaultsMap.h"
#include "platform/Log.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <limits>
#include <map>
#include <atomic>
#include <mutex>
#include <utility>

namespace ploxen {

namespace {

constexpr qsizetype kMaxSuiteNameLength = 200;

// Reads a number as qint64 only when nothing is lost: 3.0 gives 3, while 3.5, a text or a bool
// gives nothing.
std::optional<qint64> integerOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Long:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const quint64 number = value.toULongLong();
        // An unsigned value above 9223372036854775807 would turn negative in the cast.
        if (number > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    case QMetaType::Double: {
        const double number = value.toDouble();
        // 2^63 is exactly representable; every double below it in magnitude with no fraction fits.
        constexpr double kLimit = 9223372036854775808.0;
        // The range is lopsided because -2^63 fits in a qint64 and 2^63 does not. The check must
        // come before the cast, which is undefined for a double out of range.
        if (!std::isfinite(number) || std::trunc(number) != number || number < -kLimit || number >= kLimit)
            return std::nullopt;
        return qint64(number);
    }
    default:
        return std::nullopt;
    }
}

}  // namespace

std::optional<bool> UserDefaults::boolValue(const QString& key) const
{
    const QVariant stored = value(key);
    // The type is compared first because QVariant converts freely: toBool would turn a stored
    // integer 1 into true. The other typed reads below guard themselves in the same way.
    if (stored.typeId() != QMetaType::Bool)
        return std::nullopt;
    return stored.toBool();
}

std::optional<qint64> UserDefaults::integerValue(const QString& key) const
{
    return integerOf(value(key));
}

std::optional<double> UserDefaults::doubleValue(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() == QMetaType::Double) {
        const double number = stored.toDouble();
        if (!std::isfinite(number))
            return std::nullopt;
        return number;
    }
    // Integers widen to double, and beyond 2^53 they round: 9007199254740993 reads as
    // 9007199254740992.
    if (const auto integer = integerOf(stored))
        return double(*integer);
    return std::nullopt;
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    return stored.toString();
}

std::optional<QStringList> UserDefaults::stringListValue(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QStringList)
        return std::nullopt;
    return stored.toStringList();
}

std::optional<QByteArray> UserDefaults::dataValue(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return stored.toByteArray();
}

std::optional<QJsonValue> UserDefaults::jsonValue(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() == QMetaType::QJsonObject)
        return QJsonValue(stored.toJsonObject());
    if (stored.typeId() == QMetaType::QJsonArray)
        return QJsonValue(stored.toJsonArray());
    return std::nullopt;
}

// Stores the object or array under its own variant type, the two types jsonValue looks for. A bare
// number, string, bool or null is refused with a warning, and the key keeps what it had.
bool UserDefaults::setJson(const QString& key, const QJsonValue& value)
{
    if (value.isObject())
        return setValue(key, QVariant(value.toObject()));
    if (value.isArray())
        return setValue(key, QVariant(value.toArray()));
    LogLine("[UserDefaults]", QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Refused JSON that is neither an object nor an array"))
        .kv(QStringLiteral("key"), key);
    return false;
}

void DefaultsDomain::setRestoredValuesHandler(std::function<void(const RestoredValues&)> handler)
{
    // The waiting reports are moved out under the lock and delivered after it is released, so a
    // handler may call back into this domain without a deadlock. An empty handler takes nothing,
    // and the reports go on waiting.
    std::vector<RestoredValues> waiting;
    {
        std::lock_guard lock(restoredMutex_);
        restoredHandler_ = handler;
        if (handler)
            waiting = std::exchange(unreportedRestorations_, {});
    }
    for (const RestoredValues& restored : waiting)
        handler(restored);
}

void DefaultsDomain::reportRestoredValues(const RestoredValues& restored)
{
    std::function<void(const RestoredValues&)> handler;
    {
        std::lock_guard lock(restoredMutex_);
        if (!restoredHandler_) {
            unreportedRestorations_.push_back(restored);
            return;
        }
        // Copied so that the call happens outside the lock, even if another thread replaces the
        // handler meanwhile.
        handler = restoredHandler_;
    }
    handler(restored);
}

bool DefaultsDomain::isValidSuiteName(const QString& name)
{
    // Refusing a leading dot rules out "." and ".." as well as hidden names; "a.b" passes.
    if (name.isEmpty() || name.size() > kMaxSuiteNameLength || name.startsWith(QLatin1Char('.')))
        return false;
    // ASCII only: the name becomes part of a file name, where other letters could normalise or
    // compare differently from one file system to another.
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || u == u'.' || u == u'-' || u == u'_';
        if (!allowed)
            return false;
    }
    return true;
}

// In-memory form --------------------------------------------------------------------------------

namespace {

class InMemoryUserDefaults final : public DefaultsMap {
public:
    InMemoryUserDefaults(QString suiteName, std::shared_ptr<std::atomic<bool>> refusesWrites)
        : DefaultsMap(std::move(suiteName))
        , refusesWrites_(std::move(refusesWrites))
    {
    }
    // There is nothing to write, so this only reports what the shared flag says.
    bool synchronize() override { return !refusesWrites_->load(); }
    void removeAll() { clearValues(); }

private:
    std::shared_ptr<std::atomic<bool>> refusesWrites_;
};

}  // namespace

void logRefusedSuiteName(const QString& name)
{
    // One character more than the limit is logged, so an overlong name still looks overlong: 500
    // characters are cut to 201, not to 200.
    LogLine("[UserDefaults]", QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Refused an invalid suite name"))
        .kv(QStringLiteral("suite"), name.left(kMaxSuiteNameLength + 1));
}

// Suites are kept for the life of the domain, so values survive a caller letting go of a suite
// the way they survive in a file.
struct InMemoryDefaultsDomain::Impl {
    // Guards the suites map. The standard store needs no lock here because its pointer is never
    // replaced.
    std::mutex mutex;
    // Must stay declared before the standard store, whose initializer copies this pointer.
    std::shared_ptr<std::atomic<bool>> refusesWrites = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<InMemoryUserDefaults> standard = std::make_shared<InMemoryUserDefaults>(QString(), refusesWrites);
    std::map<QString, std::shared_ptr<InMemoryUserDefaults>> suites;
};

InMemoryDefaultsDomain::InMemoryDefaultsDomain()
    : impl_(std::make_unique<Impl>())
{
}

InMemoryDefaultsDomain::~InMemoryDefaultsDomain() = default;

std::shared_ptr<UserDefaults> InMemoryDefaultsDomain::standard()
{
    return impl_->standard;
}

std::shared_ptr<UserDefaults> InMemoryDefaultsDomain::suite(const QString& name)
{
    if (!isValidSuiteName(name)) {
        logRefusedSuiteName(name);
        return nullptr;
    }
    std::lock_guard lock(impl_->mutex);
    // Indexing creates an empty entry for a new name, which is filled below; a later call with
    // that name returns the same object.
    auto& suite = impl_->suites[name];
    if (!suite)
        suite = std::make_shared<InMemoryUserDefaults>(name, impl_->refusesWrites);
    return suite;
}

void InMemoryDefaultsDomain::setRefusesWrites(bool refuses)
{
    // Reaches suites already handed out as well as those opened later, as each holds the same
    // flag.
    impl_->refusesWrites->store(refuses);
}

bool InMemoryDefaultsDomain::removeSuite(const QString& name)
{
    if (!isValidSuiteName(name)) {
        logRefusedSuiteName(name);
        return false;
    }
    std::lock_guard lock(impl_->mutex);
    // The store is emptied but stays in the map, so callers still holding it share it with whoever
    // opens the name next. A valid name that was never opened also counts as removed.
    if (auto found = impl_->suites.find(name); found != impl_->suites.end())
        found->second->removeAll();
    return true;
}

}  // namespace ploxen

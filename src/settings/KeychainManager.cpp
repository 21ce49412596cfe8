/*
 * Reads, writes and deletes text secrets in a SecretStore, and keeps a list of refused deletes so
 * that such an item stays gone for callers. Saves pass through write and writeOnce, loads through
 * load, deletes through erase; each checks or changes the list under pendingMutex_. When the store
 * first answers, storeAnswered sweeps the list through removePendingItems, which the store's
 * opened handler also calls. Methods whose names end in Locked expect the caller to hold
 * pendingMutex_, and methods that take it must be called without it, because it is not recursive.
 */
#include "settings/KeychainManager.h"

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/PromptOnceSecretStore.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QProcessEnvironment>

namespace ploxen {

namespace {

// These two names are the stored form of a mark and must match those read in isEntry and
// removePendingItems; changing one would orphan marks already saved in the defaults.
QJsonObject pendingEntry(const QString& service, const QString& key)
{
    return QJsonObject{{QStringLiteral("service"), service}, {QStringLiteral("account"), key}};
}

// A value that is not an object reads as an empty one, so both strings are empty and it matches no
// named item.
bool isEntry(const QJsonValue& value, const QString& service, const QString& key)
{
    const QJsonObject entry = value.toObject();
    return entry.value(QStringLiteral("service")).toString() == service && entry.value(QStringLiteral("account")).toString() == key;
}

}  // namespace

// Items are looked up by these exact strings, so a changed one no longer finds what was stored
// under it. They are built during static initialization, so other files' static initializers must
// not rely on them.
const QString KeychainManager::kDefaultService = QStringLiteral("com.ploxen.app.v2");
const QString KeychainManager::accountSessionService = QStringLiteral("com.tuskel.account.session.v1");
const QStringList KeychainManager::legacyAccountSessionServices = {QStringLiteral("com.ploxen.supabase.auth.v4"),
                                                                   QStringLiteral("com.ploxen.supabase.auth.v3")};
const QString KeychainManager::proxyCredentialService = QStringLiteral("com.ploxen.proxy.credentials.v1");
const QString KeychainManager::pendingRemovalsKey = QStringLiteral("com.ploxen.keychain.pendingRemovals");

// The handler captures this, which ties the object to its address. Under a test host no handler is
// installed.
KeychainManager::KeychainManager(SecretStore& store, bool isTestHost, std::shared_ptr<UserDefaults> defaults)
    : store_(store)
    , isTestHost_(isTestHost)
    , defaults_(std::move(defaults))
{
    if (!isTestHost_)
        store_.setOpenedHandler([this] { removePendingItems(); });
}

// Clears the handler so the store cannot call into a destroyed manager. The store is held by
// reference and must therefore outlive this object.
KeychainManager::~KeychainManager()
{
    if (!isTestHost_)
        store_.setOpenedHandler({});
}

// Built once, on the first call, so the test host decision made then holds for the rest of the
// process.
KeychainManager& KeychainManager::shared()
{
    static KeychainManager manager(PromptOnceSecretStore::shared(), isRunningUnderTestHost(),
                                   AccountDataScope::shared().defaultsDomain().standard());
    return manager;
}

bool KeychainManager::save(const QString& key, const QString& value, const QString& service)
{
    return write(key, value, service).ok();
}

Result<void, SecretStoreError> KeychainManager::write(const QString& key, const QString& value, const QString& service)
{
    if (isTestHost_)
        return failure(SecretStoreError::Unavailable);
    // Counted per call, not per attempt: a save made again after waiting still adds one.
    writes_.fetch_add(1);
    auto result = writeOnce(key, value, service);
    // The keyring's window may only just be asked for (a new keyring's password, an unlock): the
    // store answers at once that it waits for the user, before the user has even seen it. Off the
    // main thread (a sign-in's saves, on the account's queue) the save waits for the answer and is
    // made again, so a sign-in made while the desktop asks for its keyring is kept in it once the
    // user made or unlocked one. At most one such wait goes unanswered per launch; the main thread
    // never waits.
    if (!result.ok() && result.error() == SecretStoreError::TimedOut && !isMainThread() && !noUserAnswerToWaitFor_.load()) {
        // There is one repeat at most. If the second attempt fails too, its error is the one
        // logged and returned; the flag is set only when the wait itself brought no answer.
        if (store_.waitForUserAnswer(waitForUserOnSave))
            result = writeOnce(key, value, service);
        else
            noUserAnswerToWaitFor_ = true;
    }
    if (!result.ok()) {
        LogLine("[KeychainManager]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Failed saving item"))
            .kv(QStringLiteral("service"), service)
            .kv(QStringLiteral("account"), key)
            .kv(QStringLiteral("error"), describe(result.error()));
    }
    // By now a successful save has dropped its mark, so the sweep this may start cannot delete the
    // value just written.
    storeAnswered(result.ok() ? std::nullopt : std::optional(result.error()));
    return result;
}

Result<void, SecretStoreError> KeychainManager::writeOnce(const QString& key, const QString& value, const QString& service)
{
    // The check and the write share one lock only for a marked item. Other saves release it first,
    // so a slow store call does not hold up the rest.
    std::unique_lock marks(pendingMutex_);
    // A marked item is written while no sweep can delete it, and holds the new value afterwards.
    if (!isPendingLocked(service, key))
        marks.unlock();
    auto result = store_.write(service, key, value);
    // Still owning the lock means the item was marked. A failed write leaves the mark, so the old
    // value stays unreadable.
    if (result.ok() && marks.owns_lock())
        markPendingLocked(service, key, false);
    return result;
}

std::optional<QString> KeychainManager::load(const QString& key, const QString& service)
{
    if (isTestHost_)
        return std::nullopt;
    {
        // Held through the delete, so that writeOnce cannot store a new value between the check
        // and the removal and then lose it.
        std::unique_lock marks(pendingMutex_);
        if (isPendingLocked(service, key)) {
            // Deleted by the user: never read back, and deleted now where nobody has to be asked.
            deletes_.fetch_add(1);
            if (store_.removeWithoutAsking(service, key).ok()) {
                markPendingLocked(service, key, false);
                LogLine("[KeychainManager]", QStringLiteral("🗑️"))
                    .text(QStringLiteral("Deleted an item whose delete had waited for the keyring"))
                    .kv(QStringLiteral("service"), service)
                    .kv(QStringLiteral("account"), key);
            } else {
                LogLine("[KeychainManager]", QStringLiteral("🔐"))
                    .text(QStringLiteral("Not reading an item whose delete waits for the keyring"))
                    .kv(QStringLiteral("service"), service)
                    .kv(QStringLiteral("account"), key);
            }
            return std::nullopt;
        }
    }
    // The lock is free again here, which storeAnswered needs because its sweep takes it.
    reads_.fetch_add(1);
    auto result = store_.read(service, key);
    storeAnswered(result.ok() ? std::nullopt : std::optional(result.error()));
    if (!result.ok()) {
        // A missing item is an ordinary result and is not logged; the caller sees none either way.
        if (result.error() != SecretStoreError::NotFound)
            LogLine("[KeychainManager]", QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Failed loading item"))
                .kv(QStringLiteral("service"), service)
                .kv(QStringLiteral("account"), key)
                .kv(QStringLiteral("error"), describe(result.error()));
        return std::nullopt;
    }
    return std::move(result).value();
}

bool KeychainManager::remove(const QString& key, const QString& service)
{
    // Differs from erase, which reports Unavailable under a test host.
    if (isTestHost_)
        return true;
    return erase(key, service).ok();
}

Result<void, SecretStoreError> KeychainManager::erase(const QString& key, const QString& service)
{
    if (isTestHost_)
        return failure(SecretStoreError::Unavailable);
    deletes_.fetch_add(1);
    auto result = store_.remove(service, key);
    // Without a secret service or a keyring nothing can hold the item, so there is nothing to
    // delete later; a keyring that refused (locked, cancelled, silent) may still hold it.
    const bool mayStillHoldIt = !result.ok() && result.error() != SecretStoreError::Unavailable
                                && result.error() != SecretStoreError::NoKeyring;
    {
        std::lock_guard marks(pendingMutex_);
        // Works in both directions: a locked keyring adds the mark, while a success or NoKeyring
        // clears one left by an earlier refusal.
        markPendingLocked(service, key, mayStillHoldIt);
    }
    if (!result.ok()) {
        LogLine("[KeychainManager]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Failed deleting item; it is not read again and is deleted once the keyring opens"))
            .kv(QStringLiteral("service"), service)
            .kv(QStringLiteral("account"), key)
            .kv(QStringLiteral("error"), describe(result.error()));
    }
    storeAnswered(result.ok() ? std::nullopt : std::optional(result.error()));
    return result;
}

bool KeychainManager::onlyUserCanRead(const QString& key, const QString& service)
{
    if (isTestHost_ || isRemovalPending(key, service))
        return false;
    return store_.onlyUserCanRead(service, key);
}

// The locked case is settled before load, so such an item is never read here. A failed load
// becomes an empty string and counts as no value, as does text of spaces only.
bool KeychainManager::holdsValue(const QString& key, const QString& service)
{
    if (isTestHost_ || isRemovalPending(key, service))
        return false;
    if (store_.onlyUserCanRead(service, key))
        return true;
    return !load(key, service).value_or(QString()).trimmed().isEmpty();
}

// The early open means there is nothing to ask the user for, not that a value exists: load still
// returns none in both cases.
UserOpening KeychainManager::openForUser(const QString& key, const QString& service, std::chrono::milliseconds limit)
{
    if (isTestHost_ || isRemovalPending(key, service))
        return UserOpening::open;
    return store_.openForUser(service, key, limit);
}

bool KeychainManager::isRemovalPending(const QString& key, const QString& service) const
{
    std::lock_guard marks(pendingMutex_);
    return isPendingLocked(service, key);
}

void KeychainManager::removePendingItems()
{
    if (isTestHost_)
        return;
    std::lock_guard marks(pendingMutex_);
    // A copy, so the loop is unaffected when markPendingLocked rewrites the stored list.
    const QJsonArray pending = pendingLocked();
    for (const QJsonValue& value : pending) {
        const QString service = value.toObject().value(QStringLiteral("service")).toString();
        const QString key = value.toObject().value(QStringLiteral("account")).toString();
        deletes_.fetch_add(1);
        if (!store_.removeWithoutAsking(service, key).ok())
            continue;
        markPendingLocked(service, key, false);
        LogLine("[KeychainManager]", QStringLiteral("🗑️"))
            .text(QStringLiteral("Deleted an item whose delete had waited for the keyring"))
            .kv(QStringLiteral("service"), service)
            .kv(QStringLiteral("account"), key);
    }
}

void KeychainManager::storeAnswered(std::optional<SecretStoreError> error)
{
    // NotFound counts as an answer, since the store had to look. Other errors leave sweptOnce_
    // false, so a later call can still start the sweep.
    if (error && error != SecretStoreError::NotFound)
        return;
    // The exchange lets exactly one thread through, even when several calls are answered at once.
    if (sweptOnce_.exchange(true))
        return;
    removePendingItems();
}

QJsonArray KeychainManager::pendingLocked() const
{
    if (!defaults_)
        return pendingInMemory_;
    const auto stored = defaults_->jsonValue(pendingRemovalsKey);
    // A stored value that is not an array counts as an empty list.
    return stored && stored->isArray() ? stored->toArray() : QJsonArray();
}

void KeychainManager::setPendingLocked(const QJsonArray& pending)
{
    if (!defaults_) {
        pendingInMemory_ = pending;
        return;
    }
    if (pending.isEmpty())
        defaults_->remove(pendingRemovalsKey);
    else
        defaults_->setJson(pendingRemovalsKey, pending);
    // On disk now: a run that ends before the next save must not bring the item back.
    defaults_->synchronize();
}

bool KeychainManager::isPendingLocked(const QString& service, const QString& key) const
{
    for (const QJsonValue& value : pendingLocked()) {
        if (isEntry(value, service, key))
            return true;
    }
    return false;
}

void KeychainManager::markPendingLocked(const QString& service, const QString& key, bool pending)
{
    QJsonArray entries = pendingLocked();
    const bool marked = isPendingLocked(service, key);
    // Nothing changes, so the write and the synchronize are skipped; this also keeps an item from
    // being listed twice.
    if (pending == marked)
        return;
    if (pending) {
        entries.append(pendingEntry(service, key));
    } else {
        // Runs backwards so that a removal does not shift entries still to be checked: with A, B,
        // A and A to remove, indexes 2 and 0 go and B stays.
        for (qsizetype i = entries.size() - 1; i >= 0; --i) {
            if (isEntry(entries.at(i), service, key))
                entries.removeAt(i);
        }
    }
    setPendingLocked(entries);
}

bool KeychainManager::saveData(const QString& key, const QByteArray& value, const QString& service)
{
    // For example, the single byte FF decodes to the replacement character, which encodes as EF BF
    // BD and so fails the comparison.
    const QString text = QString::fromUtf8(value);
    // A round trip that changes the bytes means they were not UTF-8.
    if (text.toUtf8() != value) {
        LogLine("[KeychainManager]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Refused saving bytes that are not UTF-8 text"))
            .kv(QStringLiteral("service"), service)
            .kv(QStringLiteral("account"), key);
        return false;
    }
    return save(key, text, service);
}

// An item stored as empty text gives an empty array, distinct from none.
std::optional<QByteArray> KeychainManager::loadData(const QString& key, const QString& service)
{
    const auto text = load(key, service);
    if (!text)
        return std::nullopt;
    return text->toUtf8();
}

KeychainManager::Telemetry KeychainManager::telemetrySnapshot() const
{
    // Attempts are counted whether or not they succeed, including deletes tried by load and the
    // sweep. The last field is 0, as no counter is kept for queries.
    return Telemetry{reads_.load(), writes_.load(), deletes_.load(), 0};
}

bool isRunningUnderXCTest(const QProcessEnvironment& environment, const QString& processName)
{
    // Presence alone decides; a variable set to an empty value counts too.
    for (const char* key : {"XCTestConfigurationFilePath", "XCTestSessionIdentifier", "XCTestBundlePath"}) {
        if (environment.contains(QString::fromLatin1(key)))
            return true;
    }
    // "/usr/bin/XCTest" gives "XCTest", which matches once lowered. A name without any piece, such
    // as "/", is compared whole.
    const QStringList pieces = processName.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString last = pieces.isEmpty() ? processName : pieces.constLast();
    return last.toLower() == QLatin1String("xctest");
}

bool isRunningUnderTestHost()
{
    return isRunningUnderXCTest(QProcessEnvironment::systemEnvironment(),
                                              QCoreApplication::applicationFilePath());
}

}  // namespace ploxen

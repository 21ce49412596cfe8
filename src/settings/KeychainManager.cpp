#include "settings/KeychainManager.h"

#include "platform/Log.h"
#include "platform/PromptOnceSecretStore.h"
#include "platform/SecretStore.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

namespace ploxen {

const QString KeychainManager::kDefaultService = QStringLiteral("com.ploxen.app.v2");
const QString KeychainManager::accountSessionService = QStringLiteral("com.tuskel.account.session.v1");
const QStringList KeychainManager::legacyAccountSessionServices = {QStringLiteral("com.ploxen.supabase.auth.v4"),
                                                                   QStringLiteral("com.ploxen.supabase.auth.v3")};
const QString KeychainManager::proxyCredentialService = QStringLiteral("com.ploxen.proxy.credentials.v1");

KeychainManager::KeychainManager(SecretStore& store, bool isTestHost)
    : store_(store)
    , isTestHost_(isTestHost)
{
}

KeychainManager& KeychainManager::shared()
{
    static KeychainManager manager(PromptOnceSecretStore::shared(), isRunningUnderTestHost());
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
    writes_.fetch_add(1);
    auto result = store_.write(service, key, value);
    if (!result.ok()) {
        LogLine("[KeychainManager]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Failed saving item"))
            .kv(QStringLiteral("service"), service)
            .kv(QStringLiteral("account"), key)
            .kv(QStringLiteral("error"), describe(result.error()));
    }
    return result;
}

std::optional<QString> KeychainManager::load(const QString& key, const QString& service)
{
    if (isTestHost_)
        return std::nullopt;
    reads_.fetch_add(1);
    auto result = store_.read(service, key);
    if (!result.ok()) {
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
    if (!result.ok()) {
        LogLine("[KeychainManager]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Failed deleting item"))
            .kv(QStringLiteral("service"), service)
            .kv(QStringLiteral("account"), key)
            .kv(QStringLiteral("error"), describe(result.error()));
    }
    return result;
}

bool KeychainManager::saveData(const QString& key, const QByteArray& value, const QString& service)
{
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

std::optional<QByteArray> KeychainManager::loadData(const QString& key, const QString& service)
{
    const auto text = load(key, service);
    if (!text)
        return std::nullopt;
    return text->toUtf8();
}

KeychainManager::Telemetry KeychainManager::telemetrySnapshot() const
{
    return Telemetry{reads_.load(), writes_.load(), deletes_.load(), 0};
}

bool isRunningUnderXCTest(const QProcessEnvironment& environment, const QString& processName)
{
    for (const char* key : {"XCTestConfigurationFilePath", "XCTestSessionIdentifier", "XCTestBundlePath"}) {
        if (environment.contains(QString::fromLatin1(key)))
            return true;
    }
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

#include "settings/KeychainManager.h"

#include "platform/Log.h"
#include "platform/SecretStore.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

namespace ploxen {

const QString KeychainManager::kDefaultService = QStringLiteral("com.ploxen.app.v2");

KeychainManager::KeychainManager(SecretStore& store, bool isTestHost)
    : store_(store)
    , isTestHost_(isTestHost)
{
}

KeychainManager& KeychainManager::shared()
{
    static KeychainSecretStore store;
    static KeychainManager manager(store, isRunningUnderTestHost());
    return manager;
}

bool KeychainManager::save(const QString& key, const QString& value, const QString& service)
{
    if (isTestHost_)
        return false;
    const auto result = store_.write(service, key, value);
    if (!result.ok()) {
        LogLine("[KeychainManager]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Failed saving item"))
            .kv(QStringLiteral("service"), service)
            .kv(QStringLiteral("account"), key)
            .kv(QStringLiteral("error"), describe(result.error()));
        return false;
    }
    return true;
}

std::optional<QString> KeychainManager::load(const QString& key, const QString& service)
{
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
    const auto result = store_.remove(service, key);
    if (!result.ok()) {
        LogLine("[KeychainManager]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Failed deleting item"))
            .kv(QStringLiteral("service"), service)
            .kv(QStringLiteral("account"), key)
            .kv(QStringLiteral("error"), describe(result.error()));
        return false;
    }
    return true;
}

bool isRunningUnderXCTest(const QProcessEnvironment& environment, const QString& processName)
{
    for (const char* key : {"XCTestConfigurationFilePath", "XCTestSessionIdentifier", "XCTestBundlePath"}) {
        if (environment.contains(QString::fromLatin1(key)))
            return true;
    }
    return processName.split(QLatin1Char('/')).constLast().toLower() == QLatin1String("xctest");
}

bool isRunningUnderTestHost()
{
    return isRunningUnderXCTest(QProcessEnvironment::systemEnvironment(),
                                              QCoreApplication::applicationFilePath());
}

}  // namespace ploxen

#pragma once

#include "platform/Result.h"
#include "platform/SecretStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

class QProcessEnvironment;

namespace ploxen {

class SecretStore;

// Keys, the account session and managed-cloud credentials as generic-password items. A failed
// save or delete is logged and reported to the caller, never taken as success; nothing falls back
// to storing a secret in the clear. Calls block on the secret service (see SecretStore): callers
// that can keep them off the main thread do.
class KeychainManager {
public:
    static const QString kDefaultService;  // "com.ploxen.app.v2": provider keys
    static const QString accountSessionService;  // "com.tuskel.account.session.v1"
    // Services of earlier versions, read only to move a stored session: v4, then v3.
    static const QStringList legacyAccountSessionServices;
    static const QString proxyCredentialService;  // "com.ploxen.proxy.credentials.v1"

    // `isTestHost`: under a test host the secret service is never touched: saves report false,
    // loads nothing, deletes true.
    KeychainManager(SecretStore& store, bool isTestHost);

    static KeychainManager& shared();

    bool save(const QString& key, const QString& value, const QString& service = kDefaultService);
    // `save` telling why it failed (a test host reports Unavailable); `remove` alike.
    Result<void, SecretStoreError> write(const QString& key, const QString& value, const QString& service = kDefaultService);
    Result<void, SecretStoreError> erase(const QString& key, const QString& service = kDefaultService);
    // The item's text; none when there is no such item or it cannot be read (logged).
    std::optional<QString> load(const QString& key, const QString& service = kDefaultService);
    bool remove(const QString& key, const QString& service = kDefaultService);

    // Bytes are stored as their UTF-8 text: bytes that are not valid UTF-8 are refused (false).
    bool saveData(const QString& key, const QByteArray& value, const QString& service = kDefaultService);
    std::optional<QByteArray> loadData(const QString& key, const QString& service = kDefaultService);

    struct Telemetry {
        qint64 reads = 0;
        qint64 writes = 0;
        qint64 deletes = 0;
        qint64 queries = 0;
    };
    // The calls made so far (outside a test host), read together.
    Telemetry telemetrySnapshot() const;

private:
    SecretStore& store_;
    bool isTestHost_;
    std::atomic<qint64> reads_{0};
    std::atomic<qint64> writes_{0};
    std::atomic<qint64> deletes_{0};
};

// True under a test host: one of its environment keys is present, or the process name's last
// "/"-separated component is "xctest" in any case.
bool isRunningUnderXCTest(const QProcessEnvironment& environment, const QString& processName);

// True when this process runs under a test host (the markers a test runner sets).
bool isRunningUnderTestHost();

}  // namespace ploxen

#pragma once

#include <QString>

#include <optional>

class QProcessEnvironment;

namespace ploxen {

class SecretStore;

// Keys, the account session and managed-cloud credentials as generic-password items. A failed
// save or delete is logged and reported to the caller, never taken as success.
class KeychainManager {
public:
    static const QString kDefaultService;  // "com.ploxen.app.v2"

    // `isTestHost`: under a test host nothing is written and saves report false.
    KeychainManager(SecretStore& store, bool isTestHost);

    static KeychainManager& shared();

    bool save(const QString& key, const QString& value, const QString& service = kDefaultService);
    // The item's text; none when there is no such item or it cannot be read (logged).
    std::optional<QString> load(const QString& key, const QString& service = kDefaultService);
    bool remove(const QString& key, const QString& service = kDefaultService);

private:
    SecretStore& store_;
    bool isTestHost_;
};

// True under a test host: one of its environment keys is present, or the process name's last
// "/"-separated component is "xctest" in any case.
bool isRunningUnderXCTest(const QProcessEnvironment& environment, const QString& processName);

// True when this process runs under a test host (the markers a test runner sets).
bool isRunningUnderTestHost();

}  // namespace ploxen

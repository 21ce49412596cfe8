#pragma once

#include "platform/SecretStore.h"
#include "settings/Published.h"

#include <QString>
#include <QStringList>

#include <qcoro6/qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace ploxen {

class SettingsStore;

// The user's own provider keys and own-key settings. Keys never go to the user defaults: each key
// property mirrors a Keychain item named like it (service "com.ploxen.app.v2"); at start they are
// empty and are filled from the Keychain on demand (hydration).
//
// A key in a keyring only the user can open (a locked login keyring) is not read by hydration,
// whose window would come before the user asked for anything: it waits there, counts as set for
// whoever only asks whether there is one, and is read once something the user did needs it
// (`openWaitingKeys`), which brings the keyring's window then.
class ApiKeyPreferences {
public:
    // The Groq service's OpenAI-compatible API root, the default own-key base address.
    static const QString kGroqOpenAICompatibleRoot;
    // How long a request that needs a waiting key waits for the user's answer in the keyring's window.
    static constexpr std::chrono::milliseconds kKeyringAnswerWait{60000};
    // What an action that needed a waiting key says when the user left the keyring locked.
    static const QString kKeyringLeftLockedMessage;
    // ... and when the keyring's window was still up after that wait.
    static const QString kKeyringStillWaitingMessage;

    Published<QString> groqApiKey{QStringLiteral("groqApiKey"), QString()};
    Published<QString> openaiApiKey{QStringLiteral("openaiApiKey"), QString()};
    Published<QString> byokApiKey{QStringLiteral("byokApiKey"), QString()};
    Published<QString> proModeAnthropicApiKey{QStringLiteral("proModeAnthropicApiKey"), QString()};
    Published<QString> proModeOpenAIApiKey{QStringLiteral("proModeOpenAIApiKey"), QString()};
    Published<QString> proModeGoogleApiKey{QStringLiteral("proModeGoogleApiKey"), QString()};
    Published<QString> proModeGroqApiKey{QStringLiteral("proModeGroqApiKey"), QString()};
    Published<QString> proModeBraveApiKey{QStringLiteral("proModeBraveApiKey"), QString()};

    Published<bool> useOwnApiKey{QStringLiteral("useOwnApiKey"), false};
    Published<QString> byokProvider{QStringLiteral("byokProvider"), QStringLiteral("groq")};
    Published<QString> byokPreset{QStringLiteral("byokPreset"), QStringLiteral("groq")};
    Published<QString> byokBaseURL{QStringLiteral("byokBaseURL"), kGroqOpenAICompatibleRoot};
    Published<QString> byokTranscriptionModel{QStringLiteral("byokTranscriptionModel"),
                                              QStringLiteral("whisper-large-v3-turbo")};

    // What a hydration may set off besides filling the key properties. Callers that only read
    // (resolving a cloud text configuration, checking readiness before starting the agent) pass
    // `readOnly`: keys they load never reconfigure the agent runtime, which would stop it.
    enum class KeyHydrationEffect { refreshServices, readOnly };

    // Fills the key properties from the Keychain. Without `force` only the first call after the
    // own-key switch is turned on reads anything. A key missing from the Keychain never clears a
    // property; a property is assigned (and its services told) only when the value really changes.
    void hydrateApiKeysFromKeychainIfNeeded(bool force,
                                            KeyHydrationEffect effect = KeyHydrationEffect::refreshServices);
    bool didHydrateApiKeysFromKeychain() const { return didHydrateApiKeysFromKeychain_; }

    // Whether the key's item sits unread in a keyring only the user can open (a hydration found
    // it so): the property stays blank until the key is opened for use.
    bool keyWaitsForKeyring(const Published<QString>& key) const;
    // Whether the key is set: its value is not blank, or it waits in the keyring.
    bool holdsKey(const Published<QString>& key) const;
    // Whether any of the named key items (empty: any at all) waits in the keyring.
    bool anyKeyWaitsForKeyring(const QStringList& items = {}) const;
    // Something the user did needs keys (the named items; empty: any) that wait in the keyring:
    // its window comes (at most once per launch, see SecretStore::openForUser), the user's answer
    // is awaited off the main thread for at most `limit`, and once the keyring opened every key is
    // read. At once `open`, asking nothing, when none of them waits. Resumes on the main thread.
    QCoro::Task<UserOpening> openWaitingKeys(QStringList items = {}, std::chrono::milliseconds limit = kKeyringAnswerWait);

    // Assigns `value` to one of the key properties above (running its change handling) and
    // reports whether its Keychain item now matches: false when the secret store refused, is
    // unavailable, or the process runs under a test host. The property keeps the value for this
    // run either way.
    bool storeApiKey(Published<QString>& key, const QString& value);

    // How a key the user committed went to the secret store.
    enum class KeySaveOutcome {
        saved,        // the item holds the key
        removed,      // an empty key: the item is gone
        unavailable,  // no secret service runs: the key is kept for this run only
        noKeyring,    // the service runs but the user made no keyring: kept for this run only
        failed,       // the secret service refused or did not answer: kept for this run only
        // An empty key whose item the keyring could not delete now (locked, not answering): the
        // key is gone here and never read back; the item is deleted once the keyring can be used.
        removalPending,
    };
    // Writes `value`, trimmed at its ends, to the key's item on the store's I/O queue (an empty
    // value removes the item), then back on the main thread assigns it to the property, whose
    // services hear of it, without writing it again, and calls `done`. Commits of one key land in
    // the order they were made. A value holding a control character is refused before anything
    // happens (`done` is not called): it could never travel in a request header.
    bool storeApiKeyInBackground(Published<QString>& key, const QString& value, std::function<void(KeySaveOutcome)> done = {});
    // Whether the text may be stored as a key: no control characters.
    static bool isAcceptableKeyText(const QString& value);

    // The trimmed text without trailing slashes when it is an https address with a host; none
    // otherwise.
    static std::optional<QString> validatedHTTPSBaseURL(const std::optional<QString>& text);

    // The provider the own key (`byokApiKey`) belongs to: `byokProvider` trimmed and lower-cased,
    // "groq" when blank.
    QString normalizedByokProvider() const;

    // The first candidate that is not blank, trimmed: the given values in order, then the named
    // Keychain items in order (read only as far as needed). Empty when none has a key. An item
    // only the user can open is passed over unread.
    QString firstAvailableKey(const QStringList& values, const QStringList& keychainItems) const;
    // Whether any candidate holds a key, reading nothing only the user can open: such an item
    // counts as holding one (items are never saved blank).
    bool hasAvailableKey(const QStringList& values, const QStringList& keychainItems) const;

    // Asks the agent runtime to pick up a changed configuration (it is stopped after a short
    // delay and starts with the new one), unless it is being provisioned right now.
    void scheduleProModeAgentConfigurationRefresh();

protected:
    explicit ApiKeyPreferences(SettingsStore& store);

private:
    void migrateLegacyPlaintextGroqKey();
    void loadOwnKeySettings();
    void installChangeHandling();
    void hydrate(bool force);
    // The item's text, or empty; an item only the user can open is not read, and is noted as waiting.
    QString loadUnlessWaiting(const QString& item);

    void handleKeyChange(Published<QString>& key);
    void handleBraveKeyChange();
    bool persistKey(const QString& item, const QString& value);
    // Assigns a value read from the key's own Keychain item, when it differs from the current one.
    bool adoptFromKeychain(Published<QString>& key, const QString& value);
    void scheduleCloudSpeechProviderRefresh();
    bool isKeyProperty(const Published<QString>& key) const;

    SettingsStore& store_;
    bool didHydrateApiKeysFromKeychain_ = false;
    // While a value read from a key's own item is assigned, writing it back is pointless.
    bool skipKeychainWrite_ = false;
    // While a read-only caller hydrates, loaded agent keys do not reconfigure the agent runtime.
    bool skipAgentRefresh_ = false;
    bool lastKeychainWriteSucceeded_ = true;
    // Per key item: the number of the latest background commit.
    std::map<QString, quint64> keySaveGenerations_;
    // The key items the last hydration left unread in a keyring only the user can open.
    std::set<QString> keysWaitingForKeyring_;
};

}  // namespace ploxen

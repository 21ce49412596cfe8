/*
 * Keeps the API keys in memory, mirrors them to the Keychain and tells the services that use them
 * about changes. Assigning a key runs its handler, which saves it and schedules a speech or agent
 * refresh; hydration goes the other way and fills the properties from the Keychain with saving
 * switched off. Keys in a locked keyring are not read but noted in a waiting set, until
 * openWaitingKeys has the user unlock it and hydrates again. The skip flags and the last write
 * result are shared state that works because a handler has finished when the assignment returns.
 */
#include "settings/ApiKeyPreferences.h"

#include "settings/KeychainManager.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "platform/Log.h"
#include "platform/QueueTask.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "records/STTProviderType.h"

#include <QPointer>
#include <QUrl>

namespace ploxen {

namespace {

const QString kLegacyGroqKey = QStringLiteral("groqApiKey");
// 900,000,000 ns is 0.9 seconds; the runtime gets it as the delay for a configuration refresh.
constexpr auto kAgentRefreshDelay = std::chrono::nanoseconds(900'000'000);

QString truth(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

const QString ApiKeyPreferences::kGroqOpenAICompatibleRoot = QStringLiteral("https://api.groq.com/openai/v1");

ApiKeyPreferences::ApiKeyPreferences(SettingsStore& store)
    : store_(store)
{
    using Seq = SettingsStoreCore::Sequence;
    store.registerStep(Seq::Construction, 8, [this] { migrateLegacyPlaintextGroqKey(); });
    // openaiApiKey and byokApiKey start empty; no key is read from the Keychain while loading.
    store.registerStep(Seq::Construction, 19, [this] { loadOwnKeySettings(); });
    store.registerStep(Seq::Construction, 30, [this] { installChangeHandling(); });
    // Hands over the key that is in memory at this point; handleKeyChange passes on later changes.
    store.registerStep(Seq::SyncToManagers, 3.2, [this] {
        if (auto* transcription = store_.services().transcription)
            transcription->setGroqApiKey(groqApiKey());
    });
}

void ApiKeyPreferences::migrateLegacyPlaintextGroqKey()
{
    if (store_.isTestHost())
        return;
    const auto legacy = store_.defaults().stringValue(kLegacyGroqKey);
    if (!legacy || legacy->isEmpty())
        return;
    // In memory before the save is tried, so the key is usable in this run even if the Keychain
    // refuses it.
    groqApiKey.load(*legacy);
    // The plaintext copy goes only once the Keychain holds the key, so a failed move loses nothing;
    // it is tried again at the next launch.
    KeychainManager* keychain = store_.services().keychain;
    if (keychain && keychain->save(groqApiKey.name(), *legacy)) {
        store_.defaults().remove(kLegacyGroqKey);
        LogLine("[SettingsStore]").text(QStringLiteral("Removed legacy groqApiKey from UserDefaults; launch hydration is disabled"));
        return;
    }
    LogLine("[SettingsStore]", QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Could not move the legacy groqApiKey into the keychain; it stays in UserDefaults for now"));
}

void ApiKeyPreferences::loadOwnKeySettings()
{
    useOwnApiKey.load(store_.readTruth(useOwnApiKey.name()));
    byokProvider.load(store_.readText(byokProvider.name(), QStringLiteral("groq")));
    byokPreset.load(store_.readText(byokPreset.name(), QStringLiteral("groq")));
    // A missing or unacceptable address becomes the Groq root in memory, and the stored text is
    // left as it is.
    byokBaseURL.load(validatedHTTPSBaseURL(store_.readOptionalText(byokBaseURL.name())).value_or(kGroqOpenAICompatibleRoot));
    byokTranscriptionModel.load(store_.readText(byokTranscriptionModel.name(), QStringLiteral("whisper-large-v3-turbo")));
}

void ApiKeyPreferences::installChangeHandling()
{
    for (Published<QString>* key : {&groqApiKey, &openaiApiKey, &byokApiKey, &proModeAnthropicApiKey,
                                    &proModeOpenAIApiKey, &proModeGoogleApiKey, &proModeGroqApiKey})
        key->setDidSet([this, key](const QString&) { handleKeyChange(*key); });
    // This key has its own handler because it is trimmed before saving, blank text deletes its
    // item, and a change refreshes neither speech nor agent.
    proModeBraveApiKey.setDidSet([this](const QString&) { handleBraveKeyChange(); });

    useOwnApiKey.setDidSet([this](const bool&) {
        store_.debouncedSave(useOwnApiKey.name(), useOwnApiKey());
        // Turning the switch on reads the Keychain unless that has already happened. The property
        // is already true here, which the unforced hydration requires.
        if (useOwnApiKey())
            hydrateApiKeysFromKeychainIfNeeded(false);
        scheduleCloudSpeechProviderRefresh();
    });
    for (Published<QString>* setting : {&byokProvider, &byokPreset, &byokBaseURL, &byokTranscriptionModel}) {
        setting->setDidSet([this, setting](const QString&) {
            // The base address is saved as given; the cloud text resolution validates it on use.
            store_.debouncedSave(setting->name(), (*setting)());
            scheduleCloudSpeechProviderRefresh();
        });
    }
}

// Keys are told apart by address, so the argument must be the member itself and not a copy. Speech
// keys refresh the cloud speech provider; the remaining ones refresh the agent, unless a read-only
// hydration is under way.
void ApiKeyPreferences::handleKeyChange(Published<QString>& key)
{
    const bool saved = persistKey(key.name(), key());
    // With writing switched off persistKey reports true without saving anything, and that must not
    // replace the result of the last real write.
    if (!skipKeychainWrite_)
        lastKeychainWriteSucceeded_ = saved;
    if (&key == &groqApiKey) {
        if (auto* transcription = store_.services().transcription)
            transcription->setGroqApiKey(groqApiKey());
    }
    const bool isSpeechKey = &key == &groqApiKey || &key == &openaiApiKey || &key == &byokApiKey;
    if (isSpeechKey)
        scheduleCloudSpeechProviderRefresh();
    else if (!skipAgentRefresh_)
        scheduleProModeAgentConfigurationRefresh();
}

void ApiKeyPreferences::handleBraveKeyChange()
{
    if (skipKeychainWrite_)
        return;
    // "  abc " is saved as "abc" while the property keeps its spaces; text of spaces alone goes on
    // to the deletion below.
    const QString trimmed = proModeBraveApiKey().trimmed();
    if (!trimmed.isEmpty()) {
        lastKeychainWriteSucceeded_ = persistKey(proModeBraveApiKey.name(), trimmed);
        return;
    }
    if (store_.isTestHost()) {
        lastKeychainWriteSucceeded_ = false;
        return;
    }
    KeychainManager* keychain = store_.services().keychain;
    lastKeychainWriteSucceeded_ = keychain && keychain->remove(proModeBraveApiKey.name());
    if (!lastKeychainWriteSucceeded_)
        LogLine("[SettingsStore]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Failed deleting a key from the keychain"))
            .kv(QStringLiteral("key"), proModeBraveApiKey.name());
}

bool ApiKeyPreferences::persistKey(const QString& item, const QString& value)
{
    // Nothing needs saving: the value came from the Keychain, or a background job has already
    // dealt with the item.
    if (skipKeychainWrite_)
        return true;
    // Under a test host the Keychain is never written.
    if (store_.isTestHost())
        return false;
    KeychainManager* keychain = store_.services().keychain;
    if (!keychain || !keychain->save(item, value)) {
        LogLine("[SettingsStore]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Failed saving a key to the keychain; it is kept for this run only"))
            .kv(QStringLiteral("key"), item);
        return false;
    }
    // A plaintext copy an earlier version left behind would otherwise come back over this key at
    // the next launch.
    if (item == kLegacyGroqKey && store_.defaults().contains(kLegacyGroqKey))
        store_.defaults().remove(kLegacyGroqKey);
    return true;
}

// Returns whether the key reached the Keychain. The property takes the new value either way, so
// after false the key still works for this run.
bool ApiKeyPreferences::storeApiKey(Published<QString>& key, const QString& value)
{
    if (!isKeyProperty(key))
        return false;
    // Set before the assignment because the handler reports through this field; if no write is
    // attempted, the call counts as a success.
    lastKeychainWriteSucceeded_ = true;
    key = value;
    return lastKeychainWriteSucceeded_;
}

// Refuses characters that are invisible in pasted text, such as a tab, a line break or a
// zero-width space. Ordinary spaces and empty text pass.
bool ApiKeyPreferences::isAcceptableKeyText(const QString& value)
{
    for (const QChar c : value) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

// True means that the job was queued, not that the key was saved; the result arrives later through
// done. False means that nothing was queued and done will not be called. Empty or blank text
// removes the item.
bool ApiKeyPreferences::storeApiKeyInBackground(Published<QString>& key, const QString& value,
                                                std::function<void(KeySaveOutcome)> done)
{
    // The text is checked before trimming, so a key with a trailing line break is refused rather
    // than shortened.
    if (!isKeyProperty(key) || !isAcceptableKeyText(value))
        return false;
    const QString trimmed = value.trimmed();
    const QString item = key.name();
    KeychainManager* keychain = store_.isTestHost() ? nullptr : store_.services().keychain;
    QPointer<SettingsStore> store(&store_);
    Published<QString>* property = &key;
    // Numbers the commits of each item. If a second commit makes the number 2 while job 1 is still
    // running, job 1 finds 2 instead of 1 and leaves the property alone, but still reports its own
    // outcome.
    const quint64 generation = ++keySaveGenerations_[item];
    store_.ioQueue().async([=, done = std::move(done)] {
        // Stays as it is without a Keychain, which includes a test host, and when a save fails
        // with Unavailable. A removal that fails for any reason but a missing keyring is reported
        // as pending.
        KeySaveOutcome outcome = KeySaveOutcome::unavailable;
        if (keychain) {
            const auto result = trimmed.isEmpty() ? keychain->erase(item) : keychain->write(item, trimmed);
            if (result.ok())
                outcome = trimmed.isEmpty() ? KeySaveOutcome::removed : KeySaveOutcome::saved;
            else if (result.error() == SecretStoreError::NoKeyring)
                outcome = KeySaveOutcome::noKeyring;
            else if (trimmed.isEmpty())
                outcome = KeySaveOutcome::removalPending;
            else if (result.error() != SecretStoreError::Unavailable)
                outcome = KeySaveOutcome::failed;
        }
        // The queue must not touch the properties, so the rest runs on the store's own thread. The
        // property is updated whatever the outcome, which keeps an unsaved key usable for this
        // run.
        QMetaObject::invokeMethod(
            store.data(),
            [=] {
                // The property lives in the store, so this check comes before any use of it. With
                // the store gone, done is not called.
                if (!store)
                    return;
                // A later commit of the same key decides what the property shows.
                if (store->keySaveGenerations_[item] == generation && (*property)() != trimmed) {
                    // The job has already written or erased the item; without the flag the handler
                    // would do it again on this thread. The refreshes still take place.
                    store->skipKeychainWrite_ = true;
                    *property = trimmed;
                    store->skipKeychainWrite_ = false;
                }
                if (done)
                    done(outcome);
            },
            Qt::QueuedConnection);
    });
    return true;
}

// Compares addresses, so a copy with the same name does not count. A new key has to be added here,
// or both store methods refuse it, and also to the lists in installChangeHandling, hydrate and
// anyKeyWaitsForKeyring.
bool ApiKeyPreferences::isKeyProperty(const Published<QString>& key) const
{
    for (const Published<QString>* candidate : {&groqApiKey, &openaiApiKey, &byokApiKey, &proModeAnthropicApiKey,
                                                &proModeOpenAIApiKey, &proModeGoogleApiKey, &proModeGroqApiKey,
                                                &proModeBraveApiKey}) {
        if (candidate == &key)
            return true;
    }
    return false;
}

void ApiKeyPreferences::hydrateApiKeysFromKeychainIfNeeded(bool force, KeyHydrationEffect effect)
{
    // The earlier value is kept and restored, so a normal hydration nested in a read-only one
    // cannot bring the agent refresh back. Speech refreshes are not held back by this flag.
    const bool previous = skipAgentRefresh_;
    skipAgentRefresh_ = previous || effect == KeyHydrationEffect::readOnly;
    hydrate(force);
    skipAgentRefresh_ = previous;
}

// Unforced, this runs while own keys are in use and no hydration has completed; force repeats it
// at any time. Items that give no text leave the property as it was.
void ApiKeyPreferences::hydrate(bool force)
{
    if (store_.isTestHost())
        return;
    if (!force && !(useOwnApiKey() && !didHydrateApiKeysFromKeychain_))
        return;
    LogLine("[SettingsStore]", QStringLiteral("🔐"))
        .text(QStringLiteral("Hydrating API keys from keychain (force=%1, useOwnApiKey=%2)").arg(truth(force), truth(useOwnApiKey())));
    const std::set<QString> waitedBefore = keysWaitingForKeyring_;

    // These two come first because the own key below may be copied from them.
    for (Published<QString>* key : {&groqApiKey, &openaiApiKey}) {
        const QString stored = loadUnlessWaiting(key->name());
        if (!stored.isEmpty())
            adoptFromKeychain(*key, stored);
    }

    // An empty result has two meanings, no item or a locked one. For an empty own key whose item
    // is locked nothing is copied, since the copy would be saved over the key waiting there.
    const QString storedOwnKey = loadUnlessWaiting(byokApiKey.name());
    if (!storedOwnKey.isEmpty()) {
        adoptFromKeychain(byokApiKey, storedOwnKey);
    } else if (!keyWaitsForKeyring(byokApiKey)) {
        // Without an own-key item, the own key is taken from the key of the same provider only:
        // a key is never handed to another provider's endpoint.
        const QString provider = normalizedByokProvider();
        const QString candidate = provider == QStringLiteral("openai") ? openaiApiKey()
                                : provider == QStringLiteral("groq")   ? groqApiKey()
                                                                       : QString();
        if (!candidate.trimmed().isEmpty()) {
            // If memory already holds the same text, no change has to be announced and just the
            // missing item is written.
            if (candidate != byokApiKey())
                byokApiKey = candidate;  // its change handling saves the copy as the own-key item
            else
                persistKey(byokApiKey.name(), candidate);
        }
    }

    for (Published<QString>* key : {&proModeAnthropicApiKey, &proModeOpenAIApiKey, &proModeGoogleApiKey,
                                    &proModeGroqApiKey, &proModeBraveApiKey}) {
        const QString stored = loadUnlessWaiting(key->name());
        if (!stored.isEmpty())
            adoptFromKeychain(*key, stored);
    }
    // Set even if some keys are still waiting, so later unforced calls do not retry them;
    // openWaitingKeys forces its hydration for that reason.
    didHydrateApiKeysFromKeychain_ = true;
    // Repeated hydrations with the same keys waiting log this once.
    if (!keysWaitingForKeyring_.empty() && keysWaitingForKeyring_ != waitedBefore)
        LogLine("[SettingsStore]", QStringLiteral("🔐"))
            .text(QStringLiteral("Keys left in the locked keyring until something needs them"))
            .kv(QStringLiteral("count"), int(keysWaitingForKeyring_.size()));
}

// Also keeps the waiting set current: an item is added when only the user can open it and taken
// out as soon as it can be read. Asking first means that load is not called on a locked item.
QString ApiKeyPreferences::loadUnlessWaiting(const QString& item)
{
    KeychainManager* keychain = store_.services().keychain;
    if (!keychain)
        return {};
    if (keychain->onlyUserCanRead(item)) {
        keysWaitingForKeyring_.insert(item);
        return {};
    }
    keysWaitingForKeyring_.erase(item);
    return keychain->load(item).value_or(QString());
}

const QString ApiKeyPreferences::kKeyringLeftLockedMessage =
    QStringLiteral("Your keyring stayed locked, so your API key could not be read. Unlock your keyring and try again.");
const QString ApiKeyPreferences::kKeyringStillWaitingMessage =
    QStringLiteral("Your keyring is still waiting to be unlocked, so your API key could not be read yet.");

// A key present in memory does not count as waiting, even if its item is still locked.
bool ApiKeyPreferences::keyWaitsForKeyring(const Published<QString>& key) const
{
    return key().trimmed().isEmpty() && keysWaitingForKeyring_.count(key.name()) > 0;
}

bool ApiKeyPreferences::holdsKey(const Published<QString>& key) const
{
    return !key().trimmed().isEmpty() || keyWaitsForKeyring(key);
}

// An empty list asks about all keys, not about none.
bool ApiKeyPreferences::anyKeyWaitsForKeyring(const QStringList& items) const
{
    for (const Published<QString>* key : {&groqApiKey, &openaiApiKey, &byokApiKey, &proModeAnthropicApiKey, &proModeOpenAIApiKey,
                                          &proModeGoogleApiKey, &proModeGroqApiKey, &proModeBraveApiKey}) {
        if ((items.isEmpty() || items.contains(key->name())) && keyWaitsForKeyring(*key))
            return true;
    }
    return false;
}

// The list is taken by value because a coroutine can outlive the caller's arguments. The result is
// open as well when there is nothing to wait for.
QCoro::Task<UserOpening> ApiKeyPreferences::openWaitingKeys(QStringList items, std::chrono::milliseconds limit)
{
    KeychainManager* keychain = store_.isTestHost() ? nullptr : store_.services().keychain;
    // Getting past this check also proves that the waiting set is not empty, which taking its
    // first element relies on.
    if (!keychain || !anyKeyWaitsForKeyring(items))
        co_return UserOpening::open;
    // One item opens them all: they share the keyring. Not on the main thread: it waits for the user.
    const QString item = *keysWaitingForKeyring_.begin();
    QPointer<SettingsStore> store(&store_);
    std::function<void()> answered;
    if (UserAnswerWaitTarget* wait = store_.services().userAnswerWait)
        answered = wait->holdWhileTheUserAnswers();
    // Captures copies and the Keychain pointer but not this object, which may be destroyed while
    // the user is being asked.
    std::function<UserOpening()> work = [keychain, item, limit] {
        return keychain->openForUser(item, KeychainManager::kDefaultService, limit);
    };
    const UserOpening opening = co_await runOnQueue<UserOpening>(store_.ioQueue(), std::move(work));
    // Ends the hold before the store is checked, so it is released even if the store went away
    // during the wait. No member may be used until that check has passed.
    if (answered)
        answered();
    if (!store)
        co_return opening;
    LogLine("[SettingsStore]", QStringLiteral("🔐"))
        .text(QStringLiteral("Keys waiting in the keyring asked for"))
        .kv(QStringLiteral("answer"), opening == UserOpening::open      ? QStringLiteral("open")
                                      : opening == UserOpening::refused ? QStringLiteral("left locked")
                                                                        : QStringLiteral("still waiting"));
    // Read as a caller that only uses them: a key it loads reconfigures nothing.
    if (opening == UserOpening::open)
        hydrateApiKeysFromKeychainIfNeeded(true, KeyHydrationEffect::readOnly);
    co_return opening;
}

bool ApiKeyPreferences::adoptFromKeychain(Published<QString>& key, const QString& value)
{
    // An unchanged key is left alone: telling the services again would make the cloud speech
    // provider re-check and the agent runtime restart for nothing.
    if (key() == value)
        return false;
    // Saving is switched off because the value has just come from the Keychain. The flag goes back
    // to false rather than to an earlier value, so calls must not be nested inside another skipped
    // write.
    skipKeychainWrite_ = true;
    key = value;
    skipKeychainWrite_ = false;
    return true;
}

// Returns the address without outer spaces and closing slashes, so a path can be appended with one
// slash: a path of "/openai/v1//" becomes "/openai/v1". Plain http is refused.
std::optional<QString> ApiKeyPreferences::validatedHTTPSBaseURL(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QStringLiteral("https") || url.host().isEmpty())
        return std::nullopt;
    return trimmed;
}

// " OpenAI " gives "openai" and blank text gives "groq"; unknown names are passed on in lower
// case, so callers must allow for them.
QString ApiKeyPreferences::normalizedByokProvider() const
{
    const QString provider = byokProvider().trimmed().toLower();
    return provider.isEmpty() ? QStringLiteral("groq") : provider;
}

// Searches all values in memory before any Keychain item, so a second-choice key in memory wins
// over a first-choice key that is still unread. The two lists are not paired by position.
QString ApiKeyPreferences::firstAvailableKey(const QStringList& values, const QStringList& keychainItems) const
{
    for (const QString& value : values) {
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    KeychainManager* keychain = store_.services().keychain;
    if (!keychain)
        return {};
    for (const QString& item : keychainItems) {
        if (keychain->onlyUserCanRead(item))
            continue;
        const QString trimmed = keychain->load(item).value_or(QString()).trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return {};
}

// Asks whether an item holds something without loading it, so it can be true where
// firstAvailableKey returns nothing.
bool ApiKeyPreferences::hasAvailableKey(const QStringList& values, const QStringList& keychainItems) const
{
    for (const QString& value : values) {
        if (!value.trimmed().isEmpty())
            return true;
    }
    KeychainManager* keychain = store_.services().keychain;
    if (!keychain)
        return false;
    for (const QString& item : keychainItems) {
        if (keychain->holdsValue(item))
            return true;
    }
    return false;
}

void ApiKeyPreferences::scheduleCloudSpeechProviderRefresh()
{
    // The task may run after the store is gone, hence the guard. The service is looked up when the
    // task runs, not when it is scheduled.
    QPointer<SettingsStore> guard(&store_);
    store_.scheduler().schedule(Duration::zero(), [guard] {
        if (guard && guard->services().providerStatus)
            guard->services().providerStatus->refreshProviderStatus(STTProviderType::groqCloud);
    });
}

void ApiKeyPreferences::scheduleProModeAgentConfigurationRefresh()
{
    QPointer<SettingsStore> guard(&store_);
    store_.scheduler().schedule(Duration::zero(), [guard] {
        if (!guard)
            return;
        AgentRuntimeSettingsTarget* runtime = guard->services().agentRuntime;
        // While the runtime is provisioning, this task asks for no refresh.
        if (runtime && !runtime->isProvisioning())
            runtime->scheduleConfigurationRefresh(kAgentRefreshDelay);
    });
}

}  // namespace ploxen

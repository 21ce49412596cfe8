// The client object: construction, the credentials and their storage, the binding to the account
// partition, the clearing operations, the published authorisation state and the request frame.

#include "llm/ProxyClient.h"

#include "llm/ManagedCloudAccount.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "settings/KeychainManager.h"
#include "settings/SupabaseRuntimeConfig.h"

#include <QFile>
#include <QJsonDocument>
#include <QSslCertificate>

namespace ploxen {

const QString ProxyClient::kAuthStateChangedNotification = QStringLiteral("ProxyAuthStateChanged");
// Stands before keys in the defaults only, as in "com.ploxen.proxy.installID"; keyring items get
// their names from perAccountName. Changing the prefix or a key would leave values already stored
// unreachable.
const QString ProxyClient::kUserDefaultsPrefix = QStringLiteral("com.ploxen.proxy.");
const QString ProxyClient::kDeviceTokenKey = QStringLiteral("deviceToken");
const QString ProxyClient::kCloudSessionTokenKey = QStringLiteral("cloudSessionToken");
const QString ProxyClient::kInstallIDKey = QStringLiteral("installID");

namespace {

// Does not own the client: it points at the static object inside shared() and is null before the
// first call and after that object's destruction.
ProxyClient* gSharedProxyClient = nullptr;

// Decides where a value lives. The two tokens go to the keyring under the current account's name;
// other keys, here the install ID, go to the defaults.
bool isKeychainBackedProxyKey(const QString& key)
{
    return key == ProxyClient::kDeviceTokenKey || key == ProxyClient::kCloudSessionTokenKey;
}

// Makes a stored empty text count as missing, so an empty token is never taken for a credential.
std::optional<QString> nonEmpty(const std::optional<QString>& value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    return value;
}

// The backend's TLS settings: the system's authorities plus the configured extra ones, for a
// self-hosted project behind a private authority.
void trustConfiguredAuthorities(HttpClient& http, const SupabaseRuntimeConfig::Values& values)
{
    const auto path = SupabaseRuntimeConfig::certificatesFile(values);
    if (!path)
        return;
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(*path, QSsl::Pem);
    if (extra.isEmpty()) {
        LogLine("[ProxyClient]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Backend certificate file holds no certificate; the system's authorities alone are trusted"));
        return;
    }
    QSslConfiguration configuration = http.sslConfiguration();
    // setCaCertificates replaces the whole list, so the existing authorities are read first and
    // the extra ones appended. The change applies to the HttpClient passed in, which for the
    // shared client is the shared one.
    QList<QSslCertificate> authorities = configuration.caCertificates();
    authorities += extra;
    configuration.setCaCertificates(authorities);
    http.setSslConfiguration(configuration);
}

}  // namespace

// Construction reads no stored credentials. The first credential access does that through
// bootstrapPersistentStateIfNeeded, so creating the client does not touch the keyring.
ProxyClient::ProxyClient(Dependencies d)
    : baseURL_(std::move(d.baseURL))
    , anonKey_(std::move(d.anonKey))
    , scope_(d.scope)
    , notifications_(d.notifications)
    , keychain_(d.keychain)
    , defaults_(std::move(d.defaults))
    , http_(d.http)
    , clock_(d.clock)
    , appVersion_(d.appVersion.isEmpty() ? QStringLiteral("unknown") : d.appVersion)
    , credentialGeneration_(QUuid::createUuid())
{
    // A missing address is not fatal: functionURL then returns nothing, and transcribe, for one,
    // answers with a not-configured error.
    if (!baseURL_)
        LogLine("[ProxyClient]", QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Supabase config missing SUPABASE_URL"));
}

ProxyClient::~ProxyClient()
{
    // The issue transfer runs detached: its waiters must finish while this client still exists,
    // and its late reply must find its token cancelled before it looks at the client again.
    cancelIssueInFlight();
    // An instance other than the shared one leaves the pointer alone.
    if (gSharedProxyClient == this)
        gSharedProxyClient = nullptr;
}

// The null check and the assignment have no lock, hence the main-thread rule. The extra
// authorities are installed before the client is built, so its first request already uses them.
ProxyClient& ProxyClient::shared()
{
    assertMainThread("ProxyClient::shared");
    if (!gSharedProxyClient) {
        const SupabaseRuntimeConfig::Values values = SupabaseRuntimeConfig::live();
        const auto functions = SupabaseRuntimeConfig::loadFunctionsConfig(values);
        HttpClient& http = HttpClient::shared();
        trustConfiguredAuthorities(http, values);
        AccountDataScope& scope = AccountDataScope::shared();
        static ProxyClient client(Dependencies{functions.url, functions.anonKey, scope, NotificationCenter::shared(),
                                               KeychainManager::shared(), scope.defaultsDomain().standard(), http,
                                               Clock::system(), FeedbackEntry::currentAppVersion()});
        gSharedProxyClient = &client;
    }
    return *gSharedProxyClient;
}

// Never creates the client, so the caller must be ready for null.
ProxyClient* ProxyClient::sharedIfInitialized()
{
    return gSharedProxyClient;
}

BackendFunctionsConfig ProxyClient::loadFunctionsConfig() const
{
    BackendFunctionsConfig config;
    if (baseURL_)
        config.functionsURL = baseURL_->toString(QUrl::FullyEncoded);
    config.anonKey = anonKey_;
    return config;
}

// --- Binding and storage ---------------------------------------------------------------------

void ProxyClient::bootstrapPersistentStateIfNeeded() const
{
    // The credential getters come through here first. A changed lease means that the tokens in
    // memory belong to another account, so they are dropped before anything is loaded; after that
    // the stored values are read once, until a clearing asks for them again.
    const AccountDataLease current = scope_.current();
    if (!credentialLease_ || !(*credentialLease_ == current)) {
        // The getters are const, yet the first one called after an account switch has to do the
        // clearing, including its signals. clearRuntimeCredentials also records the new lease, so
        // the next call does not clear again.
        const_cast<ProxyClient*>(this)->clearRuntimeCredentials(true);
        didBootstrapPersistentState_ = false;
    }
    if (didBootstrapPersistentState_)
        return;
    // The account's credentials sit in the keyring beside its session: while that waits for the
    // user, looking at them would raise the keyring's window. They are loaded once it opened.
    if (account_ && account_->sessionWaitsForKeyring())
        return;
    // Set only once the keyring wait is over; the early return above leaves it false, so the next
    // access tries again.
    didBootstrapPersistentState_ = true;
    if (defaults_) {
        defaults_->remove(kUserDefaultsPrefix + QStringLiteral("didMigrateFromKeychain"));
        // Tokens that older versions kept in the clear are deleted, not moved: the per-account
        // items are what is read, and an unowned copy in the secret store would only be a second
        // place for a secret to leak from.
        for (const QString& key : {kDeviceTokenKey, kCloudSessionTokenKey}) {
            if (defaults_->contains(kUserDefaultsPrefix + key)) {
                defaults_->remove(kUserDefaultsPrefix + key);
                LogLine("[ProxyClient]", QStringLiteral("🔐")).text(QStringLiteral("Removed plaintext token left by an older version")).kv(QStringLiteral("key"), key);
            }
        }
    }
    // All three are overwritten, also with nothing when no value is stored, so no value of a
    // previous account remains.
    runtimeDeviceToken_ = persistedValue(kDeviceTokenKey);
    runtimeCloudSessionToken_ = persistedValue(kCloudSessionTokenKey);
    runtimeInstallID_ = persistedValue(kInstallIDKey);
}

// Needs a signed-in account: the optional is dereferenced unchecked, and the callers test
// accountID first. For deviceToken the result is "account.", the lower-case account ID, a dot and
// "deviceToken".
QString ProxyClient::perAccountName(const QString& key) const
{
    const auto account = scope_.current().accountID;
    return QStringLiteral("account.") + account->toString(QUuid::WithoutBraces).toLower() + QLatin1Char('.') + key;
}

std::optional<QString> ProxyClient::persistedValue(const QString& key) const
{
    if (isKeychainBackedProxyKey(key)) {
        // Without an account there is no item name, so the answer is nothing and the keyring is
        // not asked.
        if (!scope_.current().accountID)
            return std::nullopt;
        return nonEmpty(keychain_.load(perAccountName(key), KeychainManager::proxyCredentialService));
    }
    if (!defaults_)
        return std::nullopt;
    return nonEmpty(defaults_->stringValue(kUserDefaultsPrefix + key));
}

// With no account signed in, a token is not stored at all. The caller sets the runtime value
// itself; this function touches storage only.
void ProxyClient::persistValue(const QString& value, const QString& key)
{
    if (!isKeychainBackedProxyKey(key)) {
        if (defaults_)
            defaults_->setString(kUserDefaultsPrefix + key, value);
        return;
    }
    if (!scope_.current().accountID)
        return;
    // A failed write is logged but not reported to the caller. The token in memory remains usable
    // until the next clearing or the end of the process.
    if (!keychain_.save(perAccountName(key), value, KeychainManager::proxyCredentialService))
        LogLine("[ProxyClient]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Keychain write failed for %1; token kept in memory only").arg(key));
}

void ProxyClient::removePersistedValue(const QString& key)
{
    if (!isKeychainBackedProxyKey(key)) {
        if (defaults_)
            defaults_->remove(kUserDefaultsPrefix + key);
        return;
    }
    if (!scope_.current().accountID)
        return;
    // The name comes from the account current now, not from credentialLease_, so a removal must
    // run before the scope moves on to another account.
    keychain_.remove(perAccountName(key), KeychainManager::proxyCredentialService);
}

// --- Credentials -----------------------------------------------------------------------------

std::optional<QString> ProxyClient::deviceToken() const
{
    bootstrapPersistentStateIfNeeded();
    return nonEmpty(runtimeDeviceToken_);
}

std::optional<QString> ProxyClient::cloudSessionToken() const
{
    bootstrapPersistentStateIfNeeded();
    return nonEmpty(runtimeCloudSessionToken_);
}

// Looks in memory, then in the defaults, and creates an ID only if both are empty. This can write
// to storage, which is why the method is not const.
QString ProxyClient::installID()
{
    bootstrapPersistentStateIfNeeded();
    if (const auto held = nonEmpty(runtimeInstallID_))
        return *held;
    // Needed when the bootstrap returned early because the keyring is waiting: the ID was not
    // loaded then, and without this second look a new one would overwrite the stored one.
    if (const auto stored = persistedValue(kInstallIDKey)) {
        runtimeInstallID_ = stored;
        return *stored;
    }
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    runtimeInstallID_ = made;
    persistValue(made, kInstallIDKey);
    return made;
}

bool ProxyClient::hasDeviceToken() const
{
    return deviceToken().has_value();
}

bool ProxyClient::hasCloudSession() const
{
    return cloudSessionToken().has_value();
}

// Stricter than deviceCredentialHeaders, which needs the device token and adds the cloud session
// only if there is one.
bool ProxyClient::hasManagedProxyCredentials() const
{
    return hasDeviceToken() && hasCloudSession();
}

void ProxyClient::restoreCredentialsFromKeychainIfNeeded()
{
    refreshRegistered();
}

// The value is stored before the signal, so a handler reads the new state; an unchanged value
// emits nothing.
void ProxyClient::setRegistered(bool registered)
{
    if (isRegistered_ == registered)
        return;
    isRegistered_ = registered;
    Q_EMIT isRegisteredChanged();
}

void ProxyClient::refreshRegistered()
{
    // The bootstrap may itself set the state to false after an account switch. If the new account
    // has a stored token, observers then see false followed by true.
    bootstrapPersistentStateIfNeeded();
    setRegistered(nonEmpty(runtimeDeviceToken_).has_value());
}

void ProxyClient::cancelIssueInFlight()
{
    if (issueDeviceTokenTask_) {
        // The order matters: first the transfer is cancelled, then the task is moved out and the
        // members emptied, and only then are the waiters answered, so a waiter that looks at the
        // client finds no issue in flight.
        issueCancel_.cancel();
        // Waiters of the cleared issue learn that it no longer counts.
        auto task = std::move(*issueDeviceTokenTask_);
        issueDeviceTokenTask_.reset();
        issueDeviceTokenID_.reset();
        task.resolve(ManagedResult<QString>(failure(ManagedCallError::cancelledError())));
    }
    issueDeviceTokenTask_.reset();
    issueDeviceTokenID_.reset();
}

// Clears memory only. Stored tokens stay and can be loaded again, and the install ID is kept;
// callers that want tokens gone for good remove the stored items first.
void ProxyClient::clearRuntimeCredentials(bool resetAuthState)
{
    // A fresh ID at each clearing means that a generation noted earlier no longer matches.
    credentialGeneration_ = QUuid::createUuid();
    cancelIssueInFlight();
    // Recorded before the signals below, so a handler that reads a credential does not find an
    // outdated lease and start another clearing.
    credentialLease_ = scope_.current();
    // The next read loads what the current account has stored: a saved device token is used
    // instead of issuing a new one at every launch and account switch.
    didBootstrapPersistentState_ = false;
    runtimeDeviceToken_.reset();
    runtimeCloudSessionToken_.reset();
    setRegistered(false);
    if (resetAuthState)
        setAuthState(std::nullopt, std::nullopt);
}

void ProxyClient::clearDeviceToken(bool resetAuthState)
{
    bootstrapPersistentStateIfNeeded();
    // The stored items must go first: clearRuntimeCredentials lets the next read load from
    // storage, which would bring back tokens still lying there.
    removePersistedValue(kDeviceTokenKey);
    removePersistedValue(kCloudSessionTokenKey);
    clearRuntimeCredentials(resetAuthState);
}

// The device token and isRegistered stay as they are. The load flag is not reset either, so the
// device token in memory remains in use without another look at the keyring.
void ProxyClient::clearCloudSessionOnly(bool resetAuthState)
{
    credentialGeneration_ = QUuid::createUuid();
    cancelIssueInFlight();
    removePersistedValue(kCloudSessionTokenKey);
    runtimeCloudSessionToken_.reset();
    if (resetAuthState)
        setAuthState(std::nullopt, std::nullopt);
}

// Both fields are set before observers hear of it, through the signal and the notification. There
// is no comparison with the old state, so each call notifies; two empty arguments mean that no
// error is pending.
void ProxyClient::setAuthState(std::optional<ProxyAuthCode> code, std::optional<QString> message)
{
    lastAuthCode_ = code;
    lastAuthMessage_ = std::move(message);
    Q_EMIT authStateChanged();
    notifications_.post(kAuthStateChangedNotification, this);
}

// --- The request frame -----------------------------------------------------------------------

std::optional<QUrl> ProxyClient::functionURL(const QStringList& pathComponents) const
{
    if (!baseURL_)
        return std::nullopt;
    QUrl url = *baseURL_;
    // The path stays percent-encoded throughout. A base path "/functions/v1/" with the component
    // "connectors/status" becomes "/functions/v1/connectors/status"; cutting the trailing slash
    // first avoids a double one.
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    for (const QString& component : pathComponents) {
        // A component may itself hold a slash ("connectors/status"); each segment is encoded.
        for (const QString& segment : component.split(QLatin1Char('/')))
            path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    // StrictMode takes the path as already encoded; the decoded mode would encode the percent sign
    // again and turn "%20" into "%2520".
    url.setPath(path, QUrl::StrictMode);
    // A query or fragment in the configured base address is not carried over to the function's
    // address.
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

std::optional<HttpHeaderList> ProxyClient::deviceCredentialHeaders()
{
    // Brings the published isRegistered in line with the stored token before a request goes out,
    // so this getter can emit signals and clear an old account's state.
    refreshRegistered();
    const auto device = deviceToken();
    if (!device)
        return std::nullopt;
    HttpHeaderList headers;
    headers.append({"X-Ploxen-Device-Token", device->toUtf8()});
    // Creates and stores an install ID if there is none yet.
    headers.append({"X-Ploxen-Install-ID", installID().toUtf8()});
    if (const auto session = cloudSessionToken())
        headers.append({"X-Ploxen-Cloud-Session", session->toUtf8()});
    if (hasAnonKey())
        headers.append({"apikey", anonKey_->toUtf8()});
    return headers;
}

// Turns a 401 into an error in a fixed order: read the body, log if a name was given, publish the
// state, then drop the credentials that the code invalidates. The returned error carries the same
// code and message as the published state.
ProxyError ProxyClient::handleDeviceCredentialUnauthorized(const QByteArray& body, const QString& fallbackMessage,
                                                           const std::optional<QString>& logName)
{
    std::optional<ProxyAuthCode> code;
    QString message = fallbackMessage;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject object = document.object();
    // Code and message are taken only together with a textual "error" field; otherwise the
    // fallback message stands and there is no code.
    if (document.isObject() && object.value(QStringLiteral("error")).isString()) {
        message = object.value(QStringLiteral("error")).toString();
        code = ProxyAuthCodes::fromRawValue(object.value(QStringLiteral("code")).toString());
        // A code that is present but neither text nor null, such as the number 42, is treated as
        // no code, whatever the lookup made of it.
        if (!object.value(QStringLiteral("code")).isUndefined() && !object.value(QStringLiteral("code")).isString()
            && !object.value(QStringLiteral("code")).isNull())
            code.reset();
    }
    if (logName)
        LogLine("[ProxyClient]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("%1 returned 401").arg(*logName))
            .kv(QStringLiteral("code"), code ? ProxyAuthCodes::rawValue(*code) : QStringLiteral("UNKNOWN"))
            .kv(QStringLiteral("responseChars"), static_cast<qint64>(message.size()));
    setAuthState(code, message);
    switch (ProxyAuthCodes::clears(code)) {
    case ProxyAuthCodes::Clears::deviceTokenAndCloudSession:
        removePersistedValue(kDeviceTokenKey);
        removePersistedValue(kCloudSessionTokenKey);
        // False here and below, because a reset would wipe the reason published just above.
        clearRuntimeCredentials(false);
        break;
    case ProxyAuthCodes::Clears::cloudSessionOnly:
        clearCloudSessionOnly(false);
        break;
    case ProxyAuthCodes::Clears::nothing:
        break;
    }
    return ProxyError::notAuthenticated(code, message);
}

// Has no side effects: unlike handleDeviceCredentialUnauthorized, a 401 here neither publishes a
// state nor removes a token, so the caller decides what follows.
std::optional<ProxyError> ProxyClient::ensureStatus(const HttpResponse& response, int expected)
{
    if (response.status == expected)
        return std::nullopt;
    const QString readable = readableServerMessage(response.body);
    if (response.status == 401)
        return ProxyError::notAuthenticated(std::nullopt, readable);
    // An unreadable body still gives a message: status 500 without text becomes "HTTP 500".
    return ProxyError::registrationFailed(readable.isEmpty() ? QStringLiteral("HTTP %1").arg(response.status) : readable);
}

}  // namespace ploxen

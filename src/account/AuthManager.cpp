// The manager's state, its construction, the launch restore, the account-data switch, the
// post-authentication refresh, access-token renewal, the usage summary and the social providers.

#include "account/AuthManager.h"

#include "account/SupabaseAuthSessionStorage.h"
#include "account/SocialAuthURLRules.h"
#include "diagnostics/RuntimeDiagnosticsService.h"
#include "llm/ProxyClient.h"
#include "platform/Async.h"
#include "platform/BrowserLauncher.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "settings/KeychainManager.h"
#include "settings/SupabaseRuntimeConfig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>

namespace ploxen {

const QString AuthManager::kSessionNotKeptText =
    QStringLiteral("Signed in until Ploxen quits: no keyring took the sign-in, so it won't be remembered after quitting. "
                   "Start or unlock your keyring to stay signed in.");
const QString AuthManager::kStoredSessionLeftDetail =
    QStringLiteral("Your keyring is locked or not answering, so the saved sign-in could not be deleted from it yet. "
                   "It won't sign you in again: Ploxen deletes it as soon as the keyring can be used.");
const QString AuthManager::kSavedSessionAccountKey = QStringLiteral("com.ploxen.account.savedSessionAccount");
// Built from the detail text, so it has to stay below it: statics in one source file are
// constructed in the order they are defined, and moved higher it would read a string not yet
// constructed.
const QString AuthManager::kStoredSessionLeftText = QStringLiteral("Signed out. ") + AuthManager::kStoredSessionLeftDetail;

namespace {

// Set by shared() and cleared by the destructor. A manager constructed directly doesn't appear
// here, so sharedIfInitialized() doesn't report it.
AuthManager* gSharedAuthManager = nullptr;

constexpr std::chrono::seconds kProviderSettingsTimeout{5};

// A user named in a log line: the first characters of its identifier, never its address.
QString loggedUser(const QUuid& id)
{
    // Eight characters are the first group of the UUID text: 1b4e28ba-2fa1-11d2-883f-0016d3cca427
    // is logged as 1b4e28ba.
    return id.toString(QUuid::WithoutBraces).left(8);
}

void logAuth(const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine("[AuthManager]", {}, level).text(text);
}

}  // namespace

QUuid secureRandomUuid()
{
    QByteArray bytes(16, '\0');
    // Four 32-bit words fill exactly the 16 bytes, drawn from the operating system's generator.
    // The fixed bits are stamped afterwards; filling later would overwrite them.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    // The mask keeps the low four bits and sets the high four: 0xAB becomes 0x0B, then 0x4B. Two
    // lines down, 0xFF becomes 0x3F, then 0xBF. That leaves 122 random bits.
    bytes[6] = static_cast<char>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    return QUuid::fromRfc4122(bytes);
}

QString AuthManager::backendMissingHint(const QString& configFile)
{
    return QStringLiteral("Signing in needs an account backend, and none is set. Add one in Settings → Advanced → Backend, "
                          "or put SUPABASE_URL and SUPABASE_ANON_KEY in %1 (or set PLOXEN_SUPABASE_URL and "
                          "PLOXEN_SUPABASE_ANON_KEY), then restart Ploxen.")
        .arg(configFile);
}

QString AuthManager::backendMissingShortHint(const QString& configFile)
{
    return QStringLiteral("No account backend set: add one in Settings → Advanced → Backend or in %1").arg(configFile);
}

// Without a project URL and a non-empty key no client is created. The manager still works then:
// the restore ends signed out and no request to the backend is started from here.
AuthManager::AuthManager(Dependencies d)
    : projectURL_(std::move(d.projectURL))
    , anonKey_(std::move(d.anonKey))
    , passwordResetURL_(std::move(d.passwordResetURL))
    , scope_(d.scope)
    , notifications_(d.notifications)
    , proxy_(d.proxy)
    , http_(d.http)
    , scheduler_(d.scheduler)
    , browser_(d.browser)
    , diagnostics_(d.diagnostics)
    , bringToFront_(std::move(d.bringToFront))
{
    if (projectURL_ && anonKey_ && !anonKey_->isEmpty()) {
        std::shared_ptr<SupabaseAuthSessionStorage> storage = d.storage;
        // Storage handed in by the caller wins; otherwise the session is kept through the live
        // keychain backend, with the defaults of the current account scope beside it.
        if (!storage)
            storage = std::make_shared<SupabaseAuthSessionStorage>(scope_.defaultsDomain().standard(), KeychainManager::accountSessionService,
                                                                   std::nullopt,
                                                                   SupabaseAuthSessionStorage::KeychainBackend::live(KeychainManager::shared()));
        SupabaseAuthClient::Configuration configuration{*projectURL_, *anonKey_, SupabaseAuthClient::storageKey(*projectURL_),
                                                        *SocialAuthURLRules::socialAuthRedirectURL()};
        client_ = std::make_unique<SupabaseAuthClient>(std::move(configuration), http_, std::move(storage), d.storageQueue,
                                                       scheduler_.clock());
        // The handlers outlive this constructor inside the client, so they hold a guarded pointer
        // and do nothing once the manager is gone.
        QPointer<AuthManager> self(this);
        client_->setSessionKeptHandler([self](bool kept, const AuthUser& user) {
            if (!self)
                return;
            // A session the keyring refused leaves whatever it keeps from before, and its mark.
            if (kept)
                self->markSavedSession(user);
            self->noteSessionKept(kept);
        });
        client_->setSessionForgottenHandler([self] {
            if (self)
                self->markSavedSession(std::nullopt);
        });
        logAuth(QStringLiteral("Supabase clients initialized without launch session restore"));
    } else {
        logAuth(QStringLiteral("Supabase configuration missing - auth disabled"), LogLevel::Warning);
    }
    logAuth(QStringLiteral("Saved-session restore ready for asynchronous launch bootstrap"));
    proxy_.setAccount(this);
    // The provider request dereferences the project URL and the key, and an existing client proves
    // that both are set.
    if (client_)
        startDetached(refreshSocialProviderAvailability(), QStringLiteral("AuthManager.providers"));
}

// Cancelling stops work that watches these tokens; the coroutines here also hold a QPointer and
// return at their next check after it clears.
AuthManager::~AuthManager()
{
    postAuthenticationRefresh_.cancel();
    socialAuthTimeout_.cancel();
    tokenRefreshCancel_.cancel();
    // Another manager may have registered with the proxy since, so the registration is withdrawn
    // only while it is still this one's.
    if (proxy_.account() == this)
        proxy_.setAccount(nullptr);
    if (gSharedAuthManager == this)
        gSharedAuthManager = nullptr;
}

// Creates the one shared manager on first use, on the main thread. The configuration is read only
// then, so a changed backend takes effect after a restart.
AuthManager& AuthManager::shared()
{
    assertMainThread("AuthManager::shared");
    if (!gSharedAuthManager) {
        const SupabaseRuntimeConfig::Values values = SupabaseRuntimeConfig::live();
        const auto project = SupabaseRuntimeConfig::loadProjectConfig(values);
        // The queue and the browser are declared before the manager because statics are destroyed
        // in reverse order: both still exist while the manager is being torn down.
        static ThreadSerialQueue storageQueue(QStringLiteral("com.tuskel.account.session"));
        static DesktopBrowserLauncher browser;
        ProxyClient& proxy = ProxyClient::shared();  // also sets up the backend's TLS trust
        static AuthManager manager(Dependencies{project.url, project.anonKey, SupabaseRuntimeConfig::passwordResetURL(values),
                                                AccountDataScope::shared(), NotificationCenter::shared(), proxy,
                                                HttpClient::shared(), Scheduler::main(), storageQueue, nullptr, browser, nullptr,
                                                [] {}});
        gSharedAuthManager = &manager;
    }
    return *gSharedAuthManager;
}

// Never creates the manager: null until shared() has run, and null again once that manager is
// destroyed.
AuthManager* AuthManager::sharedIfInitialized()
{
    return gSharedAuthManager;
}

// --- Small state changes ---------------------------------------------------------------------

void AuthManager::publishSession(const std::optional<AuthSession>& session)
{
    // Session, user and flags all change before the signals go out, so a slot never sees a new
    // session beside the old user. Passing nothing signs out in memory only; the stored session is
    // not touched here.
    session_ = session;
    user_ = session ? std::optional<AuthUser>(session->user) : std::nullopt;
    // With a session or without one, the question of who is signed in is now settled, so nothing
    // waits for the keyring any more. Code that wants the waiting state must not go through this
    // method.
    sessionWaitsForKeyring_ = false;
    // The notice is cleared only on sign-out. With a session, the client's kept handler decides it
    // through noteSessionKept(), and clearing it here could hide a refusal just reported.
    if (!session)
        sessionNotKept_ = false;
    Q_EMIT sessionChanged();
    Q_EMIT sessionNoticeChanged();
}

void AuthManager::noteSessionKept(bool kept)
{
    // The flag is stored negated, so equality means no news. At the start sessions count as kept:
    // a first kept=true stops here, while a first kept=false passes, sets the flag and tells the
    // user once, not at each later refusal.
    if (kept == !sessionNotKept_)
        return;
    sessionNotKept_ = !kept;
    Q_EMIT sessionNoticeChanged();
    if (kept) {
        logAuth(QStringLiteral("Session kept by the secret store"));
        return;
    }
    logAuth(QStringLiteral("Session held in memory only: the secret store refused it"), LogLevel::Warning);
    // A sign-in the user is making shows the notice in its own view; a renewal or a restore in the
    // background is told.
    if (!isLoading_)
        Q_EMIT sessionNotKept(kSessionNotKeptText);
}

void AuthManager::setLoading(bool loading)
{
    if (isLoading_ == loading)
        return;
    isLoading_ = loading;
    Q_EMIT isLoadingChanged();
}

void AuthManager::setErrorMessage(std::optional<QString> message)
{
    // Emits even when the text is the same as before, unlike the loading and resolution setters,
    // so a repeated failure is announced again.
    errorMessage_ = std::move(message);
    Q_EMIT errorMessageChanged();
}

void AuthManager::setResolutionState(AuthSessionResolutionState state)
{
    if (sessionResolutionState_ == state)
        return;
    sessionResolutionState_ = state;
    Q_EMIT sessionResolutionStateChanged();
}

void AuthManager::setUsageSummary(const UsageSummary& summary)
{
    usageSummary_ = summary;
    Q_EMIT usageSummaryChanged();
}

void AuthManager::bump(const QString& event, const QString& reason, const std::optional<QString>& extra)
{
    if (diagnostics_)
        diagnostics_->bump(event, reason, extra);
}

void AuthManager::bringToFront()
{
    if (bringToFront_)
        bringToFront_();
}

double AuthManager::wallSeconds() const
{
    // Dividing by a floating-point number keeps the milliseconds: 1700000000500 ms gives
    // 1700000000.5. The result is compared with the session's expiry, so it has to stay in
    // seconds.
    return scheduler_.clock().wallNow().toMSecsSinceEpoch() / 1000.0;
}

// Does two things: publishes the short hint as the current error message and returns an error for
// the caller to pass on.
AccountError AuthManager::unavailable()
{
    // Only a manager without a backend answers this: trying again later would not help, adding one would.
    setErrorMessage(backendMissingShortHint(SupabaseRuntimeConfig::liveFileForDisplay()));
    return AccountError::manager(-1, QStringLiteral("Ploxen account service unavailable"));
}

QString AuthManager::normalizedEmail(const QString& email)
{
    QString normalized = email.trimmed().toLower();
    static const QString legacy = QStringLiteral("@googlemail.com");
    if (normalized.endsWith(legacy))
        normalized.replace(legacy, QStringLiteral("@gmail.com"));
    return normalized;
}

// --- Restore ----------------------------------------------------------------------------------

void AuthManager::beginSavedSessionRestoreIfNeeded()
{
    // Only the first call gets past this point, since the state leaves unresolved on the next
    // line. Later callers find either the running restore or its outcome.
    if (sessionResolutionState_ != AuthSessionResolutionState::unresolved)
        return;
    setResolutionState(AuthSessionResolutionState::restoring);
    SharedPromise<bool> done;
    // Stored before the coroutine is called, because a QCoro task runs at once up to its first
    // suspension. Without a client the restore finishes right there and clears this member;
    // storing afterwards would leave a finished promise behind.
    sessionRestoreTask_ = done;
    startDetached(runRestore(done), QStringLiteral("AuthManager.restore"));
}

QCoro::Task<void> AuthManager::checkSession()
{
    beginSavedSessionRestoreIfNeeded();
    if (sessionRestoreTask_) {
        // A local copy, because the restore clears the member before it wakes those who wait.
        const SharedPromise<bool> restore = *sessionRestoreTask_;
        co_await restore.wait();
    }
}

// Ends in one of three states: signed out, signed in with tokens, or signed in with the tokens
// still in the locked keyring. In each, the member is cleared before the promise resolves, so a
// woken caller doesn't see a restore still running.
QCoro::Task<void> AuthManager::runRestore(SharedPromise<bool> done)
{
    QPointer<AuthManager> self(this);
    if (!client_) {
        transitionAccountData(std::nullopt);
        setResolutionState(AuthSessionResolutionState::signedOut);
        sessionRestoreTask_.reset();
        done.resolve(true);
        co_return;
    }
    // A session in a keyring only the user can open is not read at launch, where its window would
    // come before the user asked for anything: the mark says whose it is, and the first call that
    // needs its tokens opens it.
    if (const std::optional<AuthUser> marked = savedSessionAccount()) {
        // The mark alone isn't enough to wait: if the keyring can be read without the user, the
        // restore goes on to the ordinary read below.
        const bool needsUser = co_await client_->storedSessionNeedsUser();
        if (!self)
            co_return;
        if (needsUser) {
            QCoro::Task<void> ending = endAccountWork(marked->id, AccountChange::otherAccount);
            co_await std::move(ending);
            if (!self)
                co_return;
            // Waiting before the switch: what the switch sets off sees a session that waits.
            user_ = marked;
            // From here the manager has a user but no session. ensureAccessToken() sees this flag
            // and opens the keyring; publishSession() isn't used because it would clear the flag
            // and the user.
            sessionWaitsForKeyring_ = true;
            transitionAccountData(marked->id);
            Q_EMIT sessionChanged();
            setResolutionState(AuthSessionResolutionState::signedIn);
            logAuth(QStringLiteral("Session restored for user=") + loggedUser(marked->id)
                    + QStringLiteral("; it waits in the locked keyring until something needs it"));
            sessionRestoreTask_.reset();
            done.resolve(true);
            co_return;
        }
    }
    const AccountResult<AuthSession> restored = co_await client_->currentSession();
    if (!self)
        co_return;
    QCoro::Task<void> adopting = adoptRestoredSession(restored);
    co_await std::move(adopting);
    if (!self)
        co_return;
    sessionRestoreTask_.reset();
    done.resolve(true);
}

// Takes over the outcome of reading the stored session, at launch and after a waiting session was
// opened. A failed read is treated as signed out, whatever the error was.
QCoro::Task<void> AuthManager::adoptRestoredSession(AccountResult<AuthSession> restored)
{
    QPointer<AuthManager> self(this);
    const std::optional<QUuid> next = restored.ok() ? std::optional<QUuid>(restored.value().user.id) : std::nullopt;
    // The old account's work ends while its data scope is still current; only then may the scope
    // move. The coroutine can be suspended here for a while, hence the check that follows.
    QCoro::Task<void> ending = endAccountWork(next, restored.ok() ? AccountChange::otherAccount : AccountChange::sessionLost);
    co_await std::move(ending);
    if (!self)
        co_return;
    if (restored.ok()) {
        const AuthSession& session = restored.value();
        // Scope first, then session: slots of sessionChanged() then find the data of the account
        // they are told about.
        transitionAccountData(session.user.id);
        publishSession(session);
        setResolutionState(AuthSessionResolutionState::signedIn);
        // Sessions saved before the mark existed get one, so that a later launch on a locked
        // keyring knows whose it is.
        if (!savedSessionAccount())
            markSavedSession(session.user);
        logAuth(QStringLiteral("Session restored for user=") + loggedUser(session.user.id));
        // Last, because the refresh takes the current scope and user as its own, and an earlier
        // account switch would have cancelled it.
        schedulePostAuthenticationRefresh(QStringLiteral("session_restore"));
    } else {
        // Repeats what the account switch does, because that switch returns early when no account
        // was current. Credentials and usage figures are thus cleared in that case too.
        cancelPostAuthenticationRefresh();
        transitionAccountData(std::nullopt);
        publishSession(std::nullopt);
        proxy_.clearRuntimeCredentials(true);
        setUsageSummary(UsageSummary::empty());
        setResolutionState(AuthSessionResolutionState::signedOut);
        logAuth(QStringLiteral("No active session: ") + restored.error().description);
    }
}

QCoro::Task<void> AuthManager::openWaitingSession()
{
    if (!sessionWaitsForKeyring_)
        co_return;
    // Calls arriving while an opening is under way share its promise, so the keyring is asked once
    // for all of them.
    if (!waitingSessionOpen_) {
        SharedPromise<bool> done;
        waitingSessionOpen_ = done;
        startDetached(runOpenWaitingSession(done), QStringLiteral("AuthManager.openWaitingSession"));
    }
    const SharedPromise<bool> opening = *waitingSessionOpen_;
    co_await opening.wait();
}

QCoro::Task<void> AuthManager::runOpenWaitingSession(SharedPromise<bool> done)
{
    QPointer<AuthManager> self(this);
    // Unless the answer is that the window is still up, the stored session is read again and
    // adopted, even if that ends in a sign-out. The flag is checked before and after that read,
    // since the manager can change while it is suspended.
    const UserOpening opening = co_await client_->openStoredSessionForUser(kKeyringAnswerWait);
    if (!self)
        co_return;
    // Still up: nothing was decided, and the session keeps waiting for the next call that needs it.
    if (opening != UserOpening::waiting && sessionWaitsForKeyring_) {
        const AccountResult<AuthSession> restored = co_await client_->currentSession();
        if (!self)
            co_return;
        // A sign-in or a sign-out meanwhile decided who is signed in.
        if (sessionWaitsForKeyring_) {
            QCoro::Task<void> adopting = adoptRestoredSession(restored);
            co_await std::move(adopting);
            if (!self)
                co_return;
        }
    } else if (opening == UserOpening::waiting) {
        logAuth(QStringLiteral("The keyring's window is still up; the saved session keeps waiting for it"));
    }
    // Cleared before resolving, so a caller that wakes up and still has no session can start a new
    // attempt.
    waitingSessionOpen_.reset();
    done.resolve(true);
}

std::optional<AuthUser> AuthManager::savedSessionAccount() const
{
    const std::shared_ptr<UserDefaults> defaults = scope_.defaultsDomain().standard();
    const QJsonObject mark = defaults ? defaults->jsonValue(kSavedSessionAccountKey).value_or(QJsonValue()).toObject() : QJsonObject();
    // Missing defaults, a missing mark and an id that doesn't parse all end as a null UUID here,
    // and so count as no saved account.
    const QUuid id(mark.value(QStringLiteral("id")).toString());
    if (id.isNull())
        return std::nullopt;
    AuthUser user;
    user.id = id;
    const QString email = mark.value(QStringLiteral("email")).toString();
    if (!email.isEmpty())
        user.email = email;
    // Never the administrator role: a mark anybody can edit grants nothing.
    return user;
}

// Writes who the stored session belongs to, or removes that note when given nothing. It holds the
// id and, if known, the email, but no token, so it can be read while the keyring is locked.
void AuthManager::markSavedSession(const std::optional<AuthUser>& user)
{
    const std::shared_ptr<UserDefaults> defaults = scope_.defaultsDomain().standard();
    if (!defaults)
        return;
    if (!user) {
        defaults->remove(kSavedSessionAccountKey);
        return;
    }
    QJsonObject mark{{QStringLiteral("id"), user->id.toString(QUuid::WithoutBraces)}};
    if (user->email)
        mark.insert(QStringLiteral("email"), *user->email);
    defaults->setJson(kSavedSessionAccountKey, mark);
}

// --- The account-data switch and the refresh after authentication ------------------------------

QCoro::Task<void> AuthManager::endAccountWork(std::optional<QUuid> next, AccountChange change)
{
    // Lets the account's running work finish before a switch. Going from A to B or from A to
    // nobody waits for the handler; A to A, a start from nobody, or no handler set returns at
    // once.
    const std::optional<QUuid> current = scope_.current().accountID;
    if (!accountEnding_ || !current || current == next)
        co_return;
    // The copy keeps the handler, and whatever its coroutine captured, alive while this one is
    // suspended, even if the member is replaced meanwhile.
    const AccountEnding ending = accountEnding_;
    // Named first: GCC 12 destroys a temporary beside co_await twice (platform/Async.h).
    QCoro::Task<void> ended = ending(change);
    co_await std::move(ended);
}

void AuthManager::transitionAccountData(const std::optional<QUuid>& accountID)
{
    // The same account again changes nothing, so renewing a token keeps the usage figures, their
    // fetch time and the proxy's credentials.
    if (scope_.current().accountID == accountID)
        return;
    cancelPostAuthenticationRefresh();
    scope_.transition(accountID);
    setUsageSummary(UsageSummary::empty());
    // Without this, the throttle started by the previous account would hold back the new account's
    // first usage fetch.
    lastUsageSummaryFetchAt_.reset();
    proxy_.clearRuntimeCredentials(true);
}

void AuthManager::cancelPostAuthenticationRefresh()
{
    postAuthenticationRefresh_.cancel();
}

void AuthManager::schedulePostAuthenticationRefresh(const QString& source)
{
    cancelPostAuthenticationRefresh();
    if (!user_)
        return;
    // A cancelled token stays cancelled, so the new run needs a fresh one. It also records scope
    // and user as they are now, which lets it notice later that they changed.
    postAuthenticationRefresh_ = CancellationToken();
    startDetached(runPostAuthenticationRefresh(scope_.current(), user_->id, source, postAuthenticationRefresh_),
                  QStringLiteral("AuthManager.postAuth"));
}

QCoro::Task<void> AuthManager::runPostAuthenticationRefresh(AccountDataLease lease, QUuid userID, QString source,
                                                            CancellationToken cancel)
{
    QPointer<AuthManager> self(this);
    // Tests the guarded pointer first, because the conditions after it read members of the
    // manager. It is asked again after the awaits, when a sign-out or a switch may have happened.
    const auto stillOwn = [&] {
        return self && !cancel.isCancelled() && scope_.isCurrent(lease) && user_ && user_->id == userID;
    };
    if (!stillOwn())
        co_return;
    const SteadyTime start = scheduler_.clock().now();
    // Both start at once and run side by side.
    QCoro::Task<void> usage = refreshUsageSummary(true);
    QCoro::Task<void> device = refreshDeviceTokenAfterAuthentication(source);
    co_await std::move(usage);
    co_await std::move(device);
    if (!stillOwn())
        co_return;
    const qint64 elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(scheduler_.clock().now() - start).count();
    logAuth(QStringLiteral("Post-auth refresh finished source=%1 total_ms=%2").arg(source).arg(elapsed));
}

QCoro::Task<void> AuthManager::refreshDeviceTokenAfterAuthentication(QString source)
{
    QPointer<AuthManager> self(this);
    // May wait for the restore, open the keyring or renew the token. No token means there is
    // nothing to ask the proxy with, and the refresh ends quietly.
    const std::optional<QString> token = co_await ensureAccessToken();
    if (!self || !token)
        co_return;
    const ManagedResult<QString> issued = co_await proxy_.issueDeviceToken(*token);
    // A failure is only logged: the user stays signed in, and a cancelled call isn't worth a
    // warning.
    if (!self || issued.ok() || issued.error().kind == ManagedCallError::Kind::cancelled)
        co_return;
    logAuth(QStringLiteral("Non-fatal device-token refresh failed source=%1: %2").arg(source, issued.error().description()),
            LogLevel::Warning);
}

// --- Access token -------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> AuthManager::ensureAccessToken()
{
    using R = std::optional<QString>;
    // Returns a token fit for a request, or nothing. It settles the launch restore and a waiting
    // session first, then renews a token close to expiry; the checks after each await are needed
    // because sign-out or a switch can happen in between.
    QPointer<AuthManager> self(this);
    beginSavedSessionRestoreIfNeeded();
    if (sessionRestoreTask_) {
        const SharedPromise<bool> restore = *sessionRestoreTask_;
        co_await restore.wait();
        if (!self)
            co_return R();
    }
    // The tokens are needed now: the keyring is asked for a session that waited for it.
    if (sessionWaitsForKeyring_) {
        co_await openWaitingSession();
        if (!self)
            co_return R();
    }
    const AccountDataLease lease = scope_.current();
    // The session must belong to the account whose data is current. During a switch the two can
    // differ, and then no token is handed out.
    if (isSigningOut_ || !session_ || !lease.accountID || lease.accountID != session_->user.id)
        co_return R();
    // A copy, because the member may be replaced while the renewal is awaited, and the fallback at
    // the end needs the expiry of this very token.
    const AuthSession held = *session_;
    const QString token = held.accessToken.trimmed();
    if (token.isEmpty())
        co_return R();
    const double now = wallSeconds();
    if (!AuthAccessTokenRefreshPolicy::shouldRefresh(held.expiresAt, now))
        co_return R(token);
    if (!client_)
        co_return R();

    QUuid refreshID;
    SharedPromise<AccountResult<AuthSession>> refresh;
    // Callers that arrive during a renewal join it, so one refresh token isn't sent twice at the
    // same time.
    if (tokenRefreshTask_ && tokenRefreshID_) {
        refreshID = *tokenRefreshID_;
        refresh = *tokenRefreshTask_;
    } else {
        refreshID = QUuid::createUuid();
        tokenRefreshTask_ = refresh;
        tokenRefreshID_ = refreshID;
        tokenRefreshCancel_ = CancellationToken();
        // The lambda captures nothing and takes everything as parameters: those are copied into
        // the coroutine's frame, while captures would vanish with the temporary lambda at its
        // first suspension.
        [](SupabaseAuthClient* client, QString refreshToken, CancellationToken cancel,
           SharedPromise<AccountResult<AuthSession>> promise) -> QCoro::Task<void> {
            AccountResult<AuthSession> renewed = co_await client->refreshSession(refreshToken, cancel);
            promise.resolve(std::move(renewed));
        }(client_.get(), held.refreshToken, tokenRefreshCancel_, refresh);
    }
    const AccountResult<AuthSession> renewed = co_await refresh.wait();
    if (!self)
        co_return R();
    // The first waiter to wake clears the pair. Later ones find it empty, or find the id of a
    // newer renewal, and must leave that alone.
    if (tokenRefreshID_ == refreshID) {
        tokenRefreshTask_.reset();
        tokenRefreshID_.reset();
    }
    if (renewed.ok()) {
        // A result that arrives after a sign-out or an account switch is dropped; publishing it
        // would sign the old account back in.
        if (isSigningOut_ || !scope_.isCurrent(lease))
            co_return R();
        transitionAccountData(renewed.value().user.id);
        // Taken anew because the switch may have replaced the earlier lease. It guards against the
        // next line, whose signals can run slots that sign out or change the account.
        const AccountDataLease after = scope_.current();
        publishSession(renewed.value());
        if (isSigningOut_ || !scope_.isCurrent(after))
            co_return R();
        setResolutionState(AuthSessionResolutionState::signedIn);
        logAuth(QStringLiteral("Refreshed expiring access token for managed cloud"));
        co_return R(renewed.value().accessToken);
    }
    if (isSigningOut_ || !scope_.isCurrent(lease))
        co_return R();
    const bool stillValid = AuthAccessTokenRefreshPolicy::canReuseAfterRefreshFailure(held.expiresAt, now);
    logAuth(QStringLiteral("Access-token refresh failed; current token still valid=%1 error=%2")
                .arg(stillValid ? 1 : 0)
                .arg(renewed.error().description),
            LogLevel::Warning);
    // A failed renewal doesn't end the session. Renewal is tried ahead of expiry, so the old token
    // may still serve; otherwise the caller gets nothing and a later call tries again.
    co_return stillValid ? R(token) : R();
}

// --- Usage ----------------------------------------------------------------------------------------

QCoro::Task<void> AuthManager::refreshUsageSummary(bool force)
{
    QPointer<AuthManager> self(this);
    const AccountDataLease lease = scope_.current();
    if (isSigningOut_)
        co_return;
    // Scope and user must name the same account, and both empty counts as a match. In the middle
    // of a switch they differ, and the figures would land under the wrong account.
    if (lease.accountID != (user_ ? std::optional<QUuid>(user_->id) : std::nullopt))
        co_return;
    if (!isSignedIn()) {
        setUsageSummary(UsageSummary::empty());
        co_return;
    }
    // A view showing the usage needs no secret: a session waiting for the keyring is read only
    // for what needs it, and the refresh after that fetches the usage.
    if (!session_)
        co_return;
    const SteadyTime now = scheduler_.clock().now();
    if (!force && lastUsageSummaryFetchAt_
        && now - *lastUsageSummaryFetchAt_ < secondsToDuration(kUsageSummaryThrottleSeconds))
        co_return;
    // Noted before the request goes out, so calls arriving meanwhile are throttled too. A failed
    // fetch counts as well; the refresh after authentication passes force and ignores the limit.
    lastUsageSummaryFetchAt_ = now;
    if (!client_ || !user_) {
        setUsageSummary(UsageSummary::empty());
        co_return;
    }
    const auto rows = co_await client_->usageDaily(user_->id, session_->accessToken);
    // Rows that arrive after an account switch are dropped. On a failed fetch the figures shown so
    // far stay as they are.
    if (!self || !scope_.isCurrent(lease))
        co_return;
    if (!rows.ok()) {
        logAuth(QStringLiteral("Usage summary fetch failed: ") + rows.error().description, LogLevel::Warning);
        co_return;
    }
    setUsageSummary(UsageSummaries::summarize(rows.value(), scheduler_.clock().wallNow()));
}

// --- Social providers ---------------------------------------------------------------------------

QCoro::Task<void> AuthManager::refreshSocialProviderAvailability()
{
    QPointer<AuthManager> self(this);
    HttpRequest request;
    QUrl url = *projectURL_;
    QString path = url.path(QUrl::FullyEncoded);
    // Trailing slashes go first, so that a base path of "/base/" gives "/base/auth/v1/settings"
    // without a double slash. The path is read encoded and set back in strict mode, which keeps
    // existing percent escapes intact.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/auth/v1/settings"), QUrl::StrictMode);
    request.url = url;
    request.timeout = kProviderSettingsTimeout;
    request.setHeader("apikey", anonKey_->toUtf8());
    const Result<HttpResponse, HttpError> sent = co_await http_.send(request);
    if (!self)
        co_return;
    // Transport error, bad status and unreadable body all end in this one text and a log line. The
    // providers known before are kept, and no signal is sent.
    QString failureText;
    if (!sent.ok()) {
        failureText = sent.error().description();
    } else if (sent.value().status < 200 || sent.value().status > 299) {
        failureText = QStringLiteral("bad server response (HTTP %1)").arg(sent.value().status);
    } else {
        const QJsonObject body = QJsonDocument::fromJson(sent.value().body).object();
        const QJsonValue external = body.value(QStringLiteral("external"));
        const QJsonValue google = external.toObject().value(QStringLiteral("google"));
        const QJsonValue apple = external.toObject().value(QStringLiteral("apple"));
        // A missing or null flag means the provider is off, but another type, such as the text
        // "true", makes the whole answer unreadable. A body that isn't JSON also fails below,
        // since it has no "external" object.
        const auto isFlag = [](const QJsonValue& v) { return v.isBool() || v.isNull() || v.isUndefined(); };
        if (!external.isObject() || !isFlag(google) || !isFlag(apple)) {
            failureText = QStringLiteral("the settings answer could not be read");
        } else {
            QSet<SocialAuthProvider> providers;
            if (google.toBool())
                providers.insert(SocialAuthProvider::google);
            if (apple.toBool())
                providers.insert(SocialAuthProvider::apple);
            // Replaces the whole set: {"external":{"google":true}} leaves Google alone in it, even
            // if Apple was there before.
            availableSocialProviders_ = providers;
            Q_EMIT availableSocialProvidersChanged();
            co_return;
        }
    }
    logAuth(QStringLiteral("Could not refresh social provider availability: ") + failureText, LogLevel::Warning);
}

}  // namespace ploxen

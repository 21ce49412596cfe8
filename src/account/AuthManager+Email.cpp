// E-mail sign-in, sign-up, sign-out and the password-reset e-mail.

#include "account/AuthManager.h"

#include "account/SocialAuthURLRules.h"
#include "llm/ProxyClient.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"

#include <QPointer>

namespace ploxen {

namespace {

QString emailOpUser(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).left(8);
}

qint64 emailOpElapsedMs(const Clock& clock, SteadyTime start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count();
}

void logEmailOp(const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine("[AuthManager]", {}, level).text(text);
}

}  // namespace

QCoro::Task<void> AuthManager::waitForPendingAuthWork()
{
    // An e-mail link being handled, then the launch restore, finish first: the session published
    // here must not be overwritten by one of them finishing later.
    if (emailAuthCallbackTask_) {
        const SharedPromise<bool> pending = *emailAuthCallbackTask_;
        co_await pending.wait();
    }
    beginSavedSessionRestoreIfNeeded();
    if (sessionRestoreTask_) {
        const SharedPromise<bool> restore = *sessionRestoreTask_;
        co_await restore.wait();
    }
}

QCoro::Task<AuthManager::AccountResult<bool>> AuthManager::signIn(QString email, QString password)
{
    using R = AccountResult<bool>;
    QPointer<AuthManager> self(this);
    if (!client_)
        co_return R(failure(unavailable()));
    if (socialSignInWaitsForBrowser())
        replaceWaitingSocialOperation(std::nullopt);
    const QString address = normalizedEmail(email);
    setLoading(true);
    setErrorMessage(std::nullopt);
    co_await waitForPendingAuthWork();
    if (!self)
        co_return R(failure(AccountError::manager(-10, QStringLiteral("Authentication request was replaced."))));
    const SteadyTime start = scheduler_.clock().now();
    const auto signedIn = co_await client_->signInWithPassword(address, password);
    if (!self)
        co_return R(failure(AccountError::manager(-10, QStringLiteral("Authentication request was replaced."))));
    if (!signedIn.ok()) {
        setErrorMessage(signedIn.error().description);
        logEmailOp(QStringLiteral("Sign in failed: ") + signedIn.error().description, LogLevel::Warning);
        setLoading(false);
        co_return R(failure(signedIn.error()));
    }
    const AuthSession& session = signedIn.value();
    QCoro::Task<void> ending = endAccountWork(session.user.id, AccountChange::otherAccount);
    co_await std::move(ending);
    if (!self)
        co_return R(failure(AccountError::manager(-10, QStringLiteral("Authentication request was replaced."))));
    transitionAccountData(session.user.id);
    publishSession(session);
    setResolutionState(AuthSessionResolutionState::signedIn);
    logEmailOp(QStringLiteral("Sign in successful: user=%1 interactive_ms=%2")
                   .arg(emailOpUser(session.user.id))
                   .arg(emailOpElapsedMs(scheduler_.clock(), start)));
    schedulePostAuthenticationRefresh(QStringLiteral("email_sign_in"));
    setLoading(false);
    co_return R(true);
}

QCoro::Task<AuthManager::AccountResult<bool>> AuthManager::signUp(QString email, QString password)
{
    using R = AccountResult<bool>;
    QPointer<AuthManager> self(this);
    if (!client_)
        co_return R(failure(unavailable()));
    if (socialSignInWaitsForBrowser())
        replaceWaitingSocialOperation(std::nullopt);
    const QString address = normalizedEmail(email);
    setLoading(true);
    setErrorMessage(std::nullopt);
    co_await waitForPendingAuthWork();
    if (!self)
        co_return R(failure(AccountError::manager(-10, QStringLiteral("Authentication request was replaced."))));
    const SteadyTime start = scheduler_.clock().now();
    const QUrl redirectURL = *SocialAuthURLRules::socialAuthRedirectURL();
    const auto signedUp = co_await client_->signUp(address, password, redirectURL);
    if (!self)
        co_return R(failure(AccountError::manager(-10, QStringLiteral("Authentication request was replaced."))));
    if (!signedUp.ok()) {
        setErrorMessage(signedUp.error().description);
        logEmailOp(QStringLiteral("Sign up failed: ") + signedUp.error().description, LogLevel::Warning);
        setLoading(false);
        co_return R(failure(signedUp.error()));
    }
    const auto& session = signedUp.value().session;
    // The account signed in here goes either way: to the new one, or, while the new one waits for
    // its confirmation link, to none.
    const std::optional<QUuid> next = session ? std::optional<QUuid>(session->user.id) : std::nullopt;
    QCoro::Task<void> ending = endAccountWork(next, AccountChange::otherAccount);
    co_await std::move(ending);
    if (!self)
        co_return R(failure(AccountError::manager(-10, QStringLiteral("Authentication request was replaced."))));
    transitionAccountData(next);
    publishSession(session);
    setResolutionState(session ? AuthSessionResolutionState::signedIn : AuthSessionResolutionState::signedOut);
    const auto user = signedUp.value().user;
    logEmailOp(QStringLiteral("Sign up successful: user=%1 interactive_ms=%2")
                   .arg(user ? emailOpUser(user->id) : QStringLiteral("unknown"))
                   .arg(emailOpElapsedMs(scheduler_.clock(), start)));
    if (session)
        schedulePostAuthenticationRefresh(QStringLiteral("email_sign_up"));
    setLoading(false);
    co_return R(true);
}

QCoro::Task<AuthManager::AccountResult<bool>> AuthManager::signOut()
{
    using R = AccountResult<bool>;
    QPointer<AuthManager> self(this);
    if (!client_)
        co_return R(failure(unavailable()));
    if (emailAuthCallbackTask_) {
        const SharedPromise<bool> pending = *emailAuthCallbackTask_;
        co_await pending.wait();
        if (!self)
            co_return R(true);
    }
    setLoading(true);
    setErrorMessage(std::nullopt);
    // Before anything of the sign-out, while the account and its token still serve: a meeting
    // being recorded is stopped and saved under it, its last chunk transcribed.
    QCoro::Task<void> ending = endAccountWork(std::nullopt, AccountChange::signOut);
    co_await std::move(ending);
    if (!self)
        co_return R(true);
    isSigningOut_ = true;
    cancelPostAuthenticationRefresh();
    if (tokenRefreshTask_) {
        // No renewal may publish a session after the sign-out.
        tokenRefreshCancel_.cancel();
        const SharedPromise<AccountResult<AuthSession>> refresh = *tokenRefreshTask_;
        co_await refresh.wait();
        if (!self)
            co_return R(true);
        tokenRefreshTask_.reset();
        tokenRefreshID_.reset();
    }
    // Signing out everywhere needs the session's token: a session waiting for the keyring is
    // asked for now.
    if (sessionWaitsForKeyring_) {
        co_await openWaitingSession();
        if (!self)
            co_return R(true);
    }
    const std::optional<AuthSession> held = session_;
    if (held) {
        const ManagedResult<bool> revoked = co_await proxy_.revokeDeviceToken(held->accessToken);
        if (!self)
            co_return R(true);
        if (!revoked.ok())
            logEmailOp(QStringLiteral("Device-token revocation failed during sign-out: ") + revoked.error().description(),
                       LogLevel::Warning);
    }
    // The signed-out account's stored device token and cloud session go now, while its partition
    // is still current, whether or not the backend confirmed the revocation.
    proxy_.clearDeviceToken(true);
    std::optional<AccountError> failed;
    bool storedSessionDeleted = false;
    if (!held) {
        // The keyring kept the session closed (its window cancelled or still up): the service
        // cannot be told without its token, and the saved session is forgotten here.
        storedSessionDeleted = co_await client_->forgetStoredSession();
        if (!self)
            co_return R(true);
        logEmailOp(QStringLiteral("Signed out here only: the session's token stayed in the locked keyring"), LogLevel::Warning);
    }
    AccountResult<bool> signedOut(storedSessionDeleted);
    if (held) {
        // Named first: GCC 12 destroys a temporary beside co_await twice (platform/Async.h).
        const QString signOutToken = held->accessToken;
        signedOut = co_await client_->signOut(signOutToken);
        if (!self)
            co_return R(true);
        storedSessionDeleted = signedOut.ok() && signedOut.value();
    }
    if (!signedOut.ok()) {
        // Signed out here all the same: the stored session is forgotten, so nothing stays behind
        // on this computer; only sessions elsewhere may outlive the failure.
        storedSessionDeleted = co_await client_->forgetStoredSession();
        if (!self)
            co_return R(true);
        failed = AccountError::manager(-14, QStringLiteral("Signed out on this computer, but the account service could not be "
                                                           "reached, so other devices may stay signed in until their sessions expire."));
        logEmailOp(QStringLiteral("Sign out failed: ") + signedOut.error().description + QStringLiteral("; signed out locally"),
                   LogLevel::Warning);
    }
    transitionAccountData(std::nullopt);
    publishSession(std::nullopt);
    setResolutionState(AuthSessionResolutionState::signedOut);
    proxy_.clearDeviceToken(true);
    setUsageSummary(UsageSummary::empty());
    if (!storedSessionDeleted)
        logEmailOp(QStringLiteral("Signed out; the keyring could not delete the saved session yet, which is never restored"),
                   LogLevel::Warning);
    if (failed)
        setErrorMessage(failed->description + (storedSessionDeleted ? QString() : QLatin1Char(' ') + kStoredSessionLeftDetail));
    else if (!storedSessionDeleted)
        setErrorMessage(kStoredSessionLeftText);
    if (!failed)
        logEmailOp(QStringLiteral("Sign out successful"));
    setLoading(false);
    isSigningOut_ = false;
    if (failed)
        co_return R(failure(*failed));
    co_return R(true);
}

QCoro::Task<AuthManager::AccountResult<bool>> AuthManager::requestPasswordReset(QString email)
{
    using R = AccountResult<bool>;
    QPointer<AuthManager> self(this);
    if (!client_)
        co_return R(failure(unavailable()));
    const QString address = normalizedEmail(email);
    if (address.isEmpty()) {
        setErrorMessage(QStringLiteral("Please enter your email first."));
        co_return R(failure(AccountError::manager(-2, QStringLiteral("Email required"))));
    }
    setLoading(true);
    setErrorMessage(std::nullopt);
    const auto requested = co_await client_->resetPasswordForEmail(address, passwordResetURL_);
    if (!self)
        co_return R(true);
    if (!requested.ok()) {
        setErrorMessage(requested.error().description);
        logEmailOp(QStringLiteral("Password reset request failed: ") + requested.error().description, LogLevel::Warning);
        setLoading(false);
        co_return R(failure(requested.error()));
    }
    logEmailOp(QStringLiteral("Password reset email requested"));
    setLoading(false);
    co_return R(true);
}

}  // namespace ploxen

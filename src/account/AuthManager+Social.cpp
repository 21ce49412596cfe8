// Browser sign-in with Google or Apple, and the callback URLs that come back: the social callback
// of a waiting sign-in, and the e-mail links (sign-up confirmation) when none waits.

#include "account/AuthManager.h"

#include "account/SocialAuthURLRules.h"
#include "platform/Async.h"
#include "platform/BrowserLauncher.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/UrlQueryItems.h"
#include "records/AppNotifications.h"

#include <QPointer>

namespace ploxen {

namespace {

// Shortens an attempt's id to its first eight hex digits in upper case, enough to match up the log
// lines and marks of one attempt while the full id, which the callback URL carries, stays out of
// them.
QString operation8(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper().left(8);
}

void logSocial(const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine("[AuthManager]", {}, level).text(text);
}

// Maps a code of this flow to the error whose text signInWithSocialProvider shows the user. The
// errors are built with manager() because AccountError::is compares the domain as well as the
// code. A code without a case of its own keeps its number and gets the general text.
AccountError socialError(int code)
{
    switch (code) {
    case -3: return AccountError::manager(-3, QStringLiteral("Authentication window unavailable"));
    case -4: return AccountError::manager(-4, QStringLiteral("Authentication callback is not configured"));
    case -6: return AccountError::manager(-6, QStringLiteral("Could not open the authentication window"));
    case -7: return AccountError::manager(-7, QStringLiteral("Could not prepare the native authentication callback"));
    case -8: return AccountError::manager(-8, QStringLiteral("Authentication returned an invalid callback. Please try again."));
    case -9: return AccountError::manager(-9, QStringLiteral("A sign-in window is already open."));
    case -10: return AccountError::manager(-10, QStringLiteral("Authentication request was replaced."));
    case -11: return AccountError::manager(-11, QStringLiteral("Sign in cancelled."));
    case -12: return AccountError::manager(-12, QStringLiteral("Sign in timed out. Please return to Ploxen and try again."));
    case -13: return AccountError::manager(-13, QStringLiteral("Authentication returned an unsafe browser URL. Please try again."));
    default: return AccountError::manager(code, QStringLiteral("Sign-in failed."));
    }
}

// Gives the browser launch a failed result in the form of a task, without needing the manager: the
// launch lambda must return the same type as launchSocialAuthBrowser, which cannot be called once
// the manager is gone.
QCoro::Task<Result<QUrl, AccountError>> socialLaunchFailure(int code)
{
    co_return Result<QUrl, AccountError>(failure(socialError(code)));
}

}  // namespace

// Admits one attempt at a time; while one is registered, a second begin changes nothing and
// returns false. The id and the expected URL are set here together and cleared together in finish,
// so a registered id comes with a URL to compare callbacks with.
bool AuthManager::SocialAuthCallbackRoutingState::begin(const QUuid& operation, const QUrl& expected)
{
    if (operationID)
        return false;
    operationID = operation;
    expectedRedirectURL = expected;
    return true;
}

// Clears the registration only for the attempt that owns it. A late call for a replaced attempt
// returns false and leaves its successor's registration alone; callers take true as the sign that
// the completion is theirs to drop as well.
bool AuthManager::SocialAuthCallbackRoutingState::finish(const QUuid& operation)
{
    if (!owns(operation))
        return false;
    operationID.reset();
    expectedRedirectURL.reset();
    return true;
}

// --- Sign-in -------------------------------------------------------------------------------------

QCoro::Task<AuthManager::AccountResult<bool>> AuthManager::signInWithSocialProvider(SocialAuthProvider provider)
{
    using R = AccountResult<bool>;
    // Becomes null when the manager is destroyed. The manager can go away during any of the waits
    // below, so it is tested after each one before a member is touched.
    QPointer<AuthManager> self(this);
    if (!client_)
        co_return R(failure(unavailable()));
    // The attempt's identity travels in the callback URL: it comes from the secure random source.
    const QUuid operationID = secureRandomUuid();
    // A browser that never came back must not block the next click until the time limit; one
    // that came back is finishing, and that finish is not cut short.
    if (socialAuthOperation_ && !socialSignInWaitsForBrowser())
        co_return R(failure(socialError(-9)));
    // Read before the id is overwritten. Past the check above, an operation that is still set is
    // one waiting for its browser.
    const bool startsAgain = socialAuthOperation_.has_value();
    if (startsAgain)
        replaceWaitingSocialOperation(operationID);
    socialAuthOperation_ = operationID;
    socialAuthProvider_ = provider;
    socialAuthStartedAgain_ = startsAgain;
    setLoading(true);
    setErrorMessage(std::nullopt);
    const QString providerID = SocialAuthProviders::id(provider);
    bump(QStringLiteral("socialAuth"), QStringLiteral("operationStarted"),
         QStringLiteral("provider=%1 operation=%2").arg(providerID, operation8(operationID)));
    Q_EMIT socialSignInChanged();
    const SteadyTime start = scheduler_.clock().now();
    bringToFront();

    // This failure stands when no redirect URL can be built; otherwise the client's answer takes
    // its place.
    AccountResult<AuthSession> outcome{failure(socialError(-4))};
    if (const auto redirect = SocialAuthURLRules::socialAuthRedirectURL(operationID)) {
        const QUrl redirectURL = *redirect;
        // The client calls this with the authorize URL while its own sign-in is still running. The
        // weak pointer turns a manager destroyed by then into code -3 instead of a call on a dead
        // object.
        SupabaseAuthClient::BrowserLaunch launch = [self, operationID, redirectURL](QUrl authorizeURL) {
            if (!self)
                return socialLaunchFailure(-3);
            return self->launchSocialAuthBrowser(authorizeURL, operationID, redirectURL);
        };
        outcome = co_await client_->signInWithBrowser(providerID, redirectURL, launch);
        if (!self)
            co_return R(failure(socialError(-10)));
    }
    // Whether this attempt is still the current one is tested before and after the wait. The first
    // test keeps a replaced attempt from ending the present account's work; the second turns a
    // success into -10 when the attempt lost its place while that work was ending, so that it
    // cannot publish its session over a newer one.
    if (outcome.ok() && socialAuthOperation_ == operationID) {
        QCoro::Task<void> ending = endAccountWork(outcome.value().user.id, AccountChange::otherAccount);
        co_await std::move(ending);
        if (!self)
            co_return R(failure(socialError(-10)));
    }
    if (outcome.ok() && socialAuthOperation_ != operationID)
        outcome = AccountResult<AuthSession>(failure(socialError(-10)));
    if (outcome.ok()) {
        const AuthSession& session = outcome.value();
        // The same order as in e-mail sign-in: the account's data is switched first, then the
        // session is published, then the state is set, so that the signed-in state is announced
        // with both in place.
        transitionAccountData(session.user.id);
        publishSession(session);
        setResolutionState(AuthSessionResolutionState::signedIn);
        logSocial(QStringLiteral("Social sign in successful: %1 interactive_ms=%2")
                      .arg(SocialAuthProviders::displayName(provider))
                      .arg(std::chrono::duration_cast<std::chrono::milliseconds>(scheduler_.clock().now() - start).count()));
        schedulePostAuthenticationRefresh(QStringLiteral("social_") + providerID);
        finishSocialOperation(operationID);
        co_return R(true);
    }
    const AccountError error = outcome.error();
    // A replaced attempt stays silent, because the error message now belongs to the one that took
    // over. Its own caller still receives the error below.
    if (socialAuthOperation_ == operationID) {
        setErrorMessage(error.is(-11) ? QStringLiteral("Sign in cancelled.") : error.description);
        bump(QStringLiteral("socialAuth"), QStringLiteral("operationFailed"),
             QStringLiteral("provider=%1 code=%2").arg(providerID).arg(error.code));
        logSocial(QStringLiteral("Social sign in failed (%1): %2").arg(SocialAuthProviders::displayName(provider), error.description),
                  LogLevel::Warning);
    }
    finishSocialOperation(operationID);
    co_return R(failure(error));
}

// Gives up the shared state of an attempt, and does nothing if another has taken its place;
// otherwise the older attempt would switch off the loading state of the newer one. After an
// accepted callback or a timeout the registration is already released and finish returns false
// here; the inner block serves an attempt that ended while it was still registered.
void AuthManager::finishSocialOperation(const QUuid& operationID)
{
    if (socialAuthOperation_ != operationID)
        return;
    socialAuthOperation_.reset();
    socialAuthProvider_.reset();
    socialAuthStartedAgain_ = false;
    if (socialAuthCallbackRoutingState_.finish(operationID)) {
        socialAuthTimeout_.cancel();
        activeSocialAuthCallbackCompletion_.reset();
    }
    setLoading(false);
    Q_EMIT socialSignInChanged();
}

// Ends an attempt that still waits for its browser, in favour of a new social attempt or, with no
// replacement, of an e-mail sign-in. socialAuthOperation_ must hold a value, since it is read
// without a test; the callers check that first.
void AuthManager::replaceWaitingSocialOperation(const std::optional<QUuid>& replacement)
{
    const QUuid earlier = *socialAuthOperation_;
    // Copied because the member is dropped just below, while the completion is still needed for
    // the last step.
    const std::shared_ptr<SocialAuthCallbackCompletion> completion = activeSocialAuthCallbackCompletion_;
    // With the registration gone, a callback that the earlier browser page sends later no longer
    // matches and is ignored.
    if (socialAuthCallbackRoutingState_.finish(earlier)) {
        socialAuthTimeout_.cancel();
        activeSocialAuthCallbackCompletion_.reset();
    }
    // The replacement is the active one before the earlier sign-in learns that it ended, so that
    // the earlier one leaves the shared state alone.
    socialAuthOperation_ = replacement;
    if (replacement) {
        logSocial(QStringLiteral("Social sign in started again; the earlier one never came back from the browser"));
    } else {
        // Only needed without a replacement: signInWithSocialProvider sets the provider and the
        // started-again flag for its new attempt and emits the signal itself.
        socialAuthProvider_.reset();
        socialAuthStartedAgain_ = false;
        logSocial(QStringLiteral("Social sign in replaced by an e-mail sign-in; the earlier one never came back from the browser"));
        Q_EMIT socialSignInChanged();
    }
    bump(QStringLiteral("socialAuth"), QStringLiteral("operationReplaced"), QStringLiteral("operation=") + operation8(earlier));
    // Wakes the earlier sign-in with -10. Without a completion nobody waits on the browser, and
    // the earlier attempt meets the changed id at its own next check.
    if (completion)
        completion->resume(AccountResult<QUrl>(failure(socialError(-10))));
}

// Checks the authorize URL, registers the attempt, opens the browser and then waits on the
// completion's promise. That promise is resolved with the callback URL by
// handleSocialAuthCallbackURL, or with an error by a failed opening, the time limit, a
// replacement, or a cancelled or invalid callback.
QCoro::Task<AuthManager::AccountResult<QUrl>> AuthManager::launchSocialAuthBrowser(QUrl authorizeURL, QUuid operationID,
                                                                                   QUrl redirectURL)
{
    using R = AccountResult<QUrl>;
    if (socialAuthOperation_ != operationID)
        co_return R(failure(socialError(-10)));
    socialAuthTimeout_.cancel();
    // One browser flow at a time: a completion or registration that is still held belongs to
    // another flow and must not be overwritten.
    if (activeSocialAuthCallbackCompletion_ || socialAuthCallbackRoutingState_.operationID)
        co_return R(failure(socialError(-10)));
    const QUrl rewritten = SocialAuthURLRules::oauthAuthorizeURL(authorizeURL, redirectURL);
    // The checks run on the rewritten URL because that is the one the browser gets. Without a
    // project URL there is nothing to check against, which ends the same way.
    if (!projectURL_ || !SocialAuthURLRules::isAllowedSocialAuthAuthorizationURL(rewritten, *projectURL_))
        co_return R(failure(socialError(-13)));
    const auto redirectItem = UrlQueryItems::first(UrlQueryItems::of(rewritten), QStringLiteral("redirect_to"));
    // The URL must send the browser back to exactly this attempt's address. With another one, the
    // callback would lack the expected attempt value, routeCallback would call it stale, and the
    // sign-in would sit there until the time limit.
    if (!redirectItem || redirectItem->value != redirectURL.toString(QUrl::FullyEncoded))
        co_return R(failure(socialError(-7)));
    const QString host = rewritten.host().isEmpty() ? QStringLiteral("unknown") : rewritten.host();
    logSocial(QStringLiteral("Social auth request prepared host=%1 native_redirect=1").arg(host));
    bump(QStringLiteral("socialAuth"), QStringLiteral("browserLaunchPrepared"),
         QStringLiteral("host=%1 operation=%2").arg(host, operation8(operationID)));

    auto completion = std::make_shared<SocialAuthCallbackCompletion>();
    if (!socialAuthCallbackRoutingState_.operationID) {
        // Registered before the browser opens, so that a callback finds both the expected URL and
        // the completion however soon it arrives.
        socialAuthCallbackRoutingState_.begin(operationID, redirectURL);
        activeSocialAuthCallbackCompletion_ = completion;
        const bool opened = browser_.openInDefaultBrowser(rewritten);
        logSocial(QStringLiteral("Social auth browser open result: ") + (opened ? QStringLiteral("true") : QStringLiteral("false")));
        bump(QStringLiteral("socialAuth"), opened ? QStringLiteral("browserOpened") : QStringLiteral("browserOpenFailed"),
             QStringLiteral("operation=") + operation8(operationID));
        if (opened) {
            // A new token, because the member was cancelled above; a timer given the cancelled one
            // would return without ever ending the attempt.
            socialAuthTimeout_ = CancellationToken();
            startDetached(runSocialAuthTimeout(completion, operationID, socialAuthTimeout_), QStringLiteral("AuthManager.socialTimeout"));
            Q_EMIT socialSignInChanged();
        } else {
            // No callback can come, so the registration is released at once. The promise is
            // resolved before the wait below begins, which therefore has to deliver a result that
            // is already there.
            if (socialAuthCallbackRoutingState_.finish(operationID)) {
                socialAuthTimeout_.cancel();
                activeSocialAuthCallbackCompletion_.reset();
            }
            completion->resume(R(failure(socialError(-6))));
        }
    } else {
        completion->resume(R(failure(socialError(-10))));
    }
    // Whoever ends the flow drops the member before resuming, so the local `completion` is what
    // keeps the object alive during the wait. No member of the manager is used afterwards, so the
    // wait needs no check that the manager still exists.
    const SharedPromise<R> continuation = completion->continuation;
    R outcome = co_await continuation.wait();
    co_return outcome;
}

// Ends an attempt whose browser has not come back within kSocialAuthTimeout. It holds the
// completion weakly, so a running timer does not keep a finished attempt's completion alive.
QCoro::Task<void> AuthManager::runSocialAuthTimeout(std::weak_ptr<SocialAuthCallbackCompletion> completion, QUuid operationID,
                                                    CancellationToken cancel)
{
    QPointer<AuthManager> self(this);
    co_await sleepFor(scheduler_, std::chrono::duration_cast<Duration>(kSocialAuthTimeout), cancel);
    const auto held = completion.lock();
    // During the sleep the attempt may have finished, been replaced or received its callback, so
    // all of its marks must still be in place. The order matters: `self` is tested before the
    // members that are read through it.
    if (cancel.isCancelled() || !self || !held || socialAuthOperation_ != operationID
        || !socialAuthCallbackRoutingState_.owns(operationID) || activeSocialAuthCallbackCompletion_ != held)
        co_return;
    logSocial(QStringLiteral("Social auth timed out; completing browser flow"), LogLevel::Warning);
    bump(QStringLiteral("socialAuth"), QStringLiteral("browserTimedOut"), QStringLiteral("operation=") + operation8(operationID));
    // Released before the waiting sign-in is resumed, so a callback that arrives late is ignored.
    // socialAuthOperation_ stays set on purpose of the resumed sign-in: it must still find itself
    // current to show the -12 text, and it clears the operation itself.
    if (socialAuthCallbackRoutingState_.finish(operationID))
        activeSocialAuthCallbackCompletion_.reset();
    Q_EMIT socialSignInChanged();
    held->resume(AccountResult<QUrl>(failure(socialError(-12))));
}

// --- Callbacks -------------------------------------------------------------------------------------

AuthManager::SocialAuthCallbackRoute AuthManager::routeCallback(const QUrl& url, const QUrl& baseRedirectURL) const
{
    // The tests go from the address to whether an attempt waits, then to its attempt value, then
    // to the whole URL. The difference between the last results counts: a stale URL leaves the
    // waiting sign-in untouched, while an invalid one ends it, so only a URL with the right
    // attempt value can do so.
    if (!SocialAuthURLRules::isSocialAuthCallbackTargetURL(url, baseRedirectURL))
        return SocialAuthCallbackRoute::notCallback;
    if (!socialAuthCallbackRoutingState_.expectedRedirectURL)
        return SocialAuthCallbackRoute::orphan;
    const QList<UrlQueryItem> items = UrlQueryItems::of(url);
    QList<UrlQueryItem> attempts;
    for (const UrlQueryItem& item : items) {
        if (item.name == QLatin1String("attempt"))
            attempts.append(item);
    }
    // Exactly one attempt item is required. A URL with two is stale even if one of them matches,
    // as it does not say clearly which attempt it belongs to.
    if (!url.isValid() || items.isEmpty() || attempts.size() != 1)
        return SocialAuthCallbackRoute::stale;
    const auto expected = UrlQueryItems::first(UrlQueryItems::of(*socialAuthCallbackRoutingState_.expectedRedirectURL),
                                               QStringLiteral("attempt"));
    const std::optional<QString> expectedValue = expected ? expected->value : std::nullopt;
    if (attempts.first().value != expectedValue)
        return SocialAuthCallbackRoute::stale;
    return SocialAuthURLRules::isValidSocialAuthCallbackURL(url, *socialAuthCallbackRoutingState_.expectedRedirectURL)
        ? SocialAuthCallbackRoute::accepted
        : SocialAuthCallbackRoute::invalid;
}

// Returns whether the URL was addressed to sign-in, not whether it led to one: ignored and invalid
// callbacks also give true. A registered social attempt gets the URL first. With none registered,
// an attempt item marks a leftover of a social sign-in, and a URL without one is taken as an
// e-mail link.
bool AuthManager::handleAuthCallbackURL(const QUrl& url)
{
    const auto base = SocialAuthURLRules::socialAuthRedirectURL();
    if (!base || !SocialAuthURLRules::isSocialAuthCallbackTargetURL(url, *base))
        return false;
    if (socialAuthCallbackRoutingState_.operationID)
        return handleSocialAuthCallbackURL(url);
    if (UrlQueryItems::first(UrlQueryItems::of(url), QStringLiteral("attempt"))) {
        // A social sign-in that has already ended.
        bump(QStringLiteral("emailAuth"), QStringLiteral("staleCallbackIgnored"));
        return true;
    }
    if (SocialAuthURLRules::isValidSocialAuthCallbackURL(url, *base))
        handleEmailAuthCallbackURL(url);
    else
        bump(QStringLiteral("emailAuth"), QStringLiteral("invalidCallback"));
    return true;
}

bool AuthManager::handleSocialAuthCallbackURL(const QUrl& url)
{
    const auto base = SocialAuthURLRules::socialAuthRedirectURL();
    if (!base)
        return false;
    const SocialAuthCallbackRoute route = routeCallback(url, *base);
    switch (route) {
    case SocialAuthCallbackRoute::notCallback:
        return false;
    case SocialAuthCallbackRoute::orphan:
        bump(QStringLiteral("socialAuth"), QStringLiteral("orphanCallback"));
        return true;
    case SocialAuthCallbackRoute::stale:
        bump(QStringLiteral("socialAuth"), QStringLiteral("staleCallbackIgnored"),
             QStringLiteral("operation=") + (socialAuthCallbackRoutingState_.operationID
                                                 ? operation8(*socialAuthCallbackRoutingState_.operationID)
                                                 : QStringLiteral("none")));
        return true;
    // Both carry the waiting attempt's value, so both end it below, one with an error and the
    // other with the URL or a cancellation.
    case SocialAuthCallbackRoute::invalid:
    case SocialAuthCallbackRoute::accepted:
        break;
    }
    const auto operationID = socialAuthCallbackRoutingState_.operationID;
    const std::shared_ptr<SocialAuthCallbackCompletion> completion = activeSocialAuthCallbackCompletion_;
    // The registration, the completion and the current operation must all stand for one attempt;
    // if they do not, there is no sign-in to hand the URL to.
    if (!operationID || !completion || socialAuthOperation_ != operationID) {
        bump(QStringLiteral("socialAuth"), QStringLiteral("orphanCallback"));
        return true;
    }
    // Runs before each resume below, so the woken sign-in finds the registration already free, and
    // the same callback delivered twice is ignored the second time. The completion was copied
    // above because this drops the member.
    const auto release = [&] {
        if (socialAuthCallbackRoutingState_.finish(*operationID)) {
            socialAuthTimeout_.cancel();
            activeSocialAuthCallbackCompletion_.reset();
        }
        Q_EMIT socialSignInChanged();
    };
    if (route == SocialAuthCallbackRoute::invalid) {
        bump(QStringLiteral("socialAuth"), QStringLiteral("invalidCallback"),
             SocialAuthURLRules::callbackSummary(url, operation8(*operationID)));
        release();
        completion->resume(AccountResult<QUrl>(failure(socialError(-8))));
        return true;
    }
    // Tested after the route, so a cancellation counts only when it carries the waiting attempt's
    // value.
    if (SocialAuthURLRules::isSocialAuthCancellationCallbackURL(url)) {
        bump(QStringLiteral("socialAuth"), QStringLiteral("callbackCancelled"), QStringLiteral("operation=") + operation8(*operationID));
        release();
        completion->resume(AccountResult<QUrl>(failure(socialError(-11))));
        return true;
    }
    bump(QStringLiteral("socialAuth"), QStringLiteral("callbackAccepted"), QStringLiteral("operation=") + operation8(*operationID));
    release();
    bringToFront();
    // Hands over only the URL; the session comes from the client, whose signInWithBrowser was
    // waiting for it. socialAuthOperation_ stays set meanwhile, so another click during this
    // finish gets -9.
    completion->resume(AccountResult<QUrl>(url));
    return true;
}

// Starts handling an e-mail link in the background and returns. One link is handled at a time; a
// second one arriving meanwhile is dropped.
void AuthManager::handleEmailAuthCallbackURL(const QUrl& url)
{
    if (!client_) {
        unavailable();
        return;
    }
    if (emailAuthCallbackTask_) {
        bump(QStringLiteral("emailAuth"), QStringLiteral("duplicateCallbackIgnored"));
        return;
    }
    // Remembered so that a failed link can put the state back and let the saved session be
    // restored after all.
    const bool wasUnresolved = sessionResolutionState_ == AuthSessionResolutionState::unresolved;
    if (wasUnresolved)
        setResolutionState(AuthSessionResolutionState::restoring);
    setLoading(true);
    setErrorMessage(std::nullopt);
    SharedPromise<bool> done;
    // Set before the coroutine is called, because a QCoro task starts running at once and empties
    // this member when it finishes. Set afterwards, it could hold a finished task and block later
    // links. Sign-in, sign-up and sign-out wait on it.
    emailAuthCallbackTask_ = done;
    startDetached(runEmailAuthCallback(url, wasUnresolved, done), QStringLiteral("AuthManager.emailCallback"));
}

QCoro::Task<void> AuthManager::runEmailAuthCallback(QUrl url, bool wasUnresolved, SharedPromise<bool> done)
{
    QPointer<AuthManager> self(this);
    // A restore already under way finishes first, so that it cannot publish the older session over
    // the one from the link. The promise is copied because the member may change during the wait.
    if (sessionRestoreTask_) {
        const SharedPromise<bool> restore = *sessionRestoreTask_;
        co_await restore.wait();
        if (!self)
            co_return;
    }
    const auto session = co_await client_->sessionFromCallback(url);
    if (!self)
        co_return;
    if (session.ok()) {
        // The present account's work ends while that account is still the current one, before its
        // data and session are replaced.
        QCoro::Task<void> ending = endAccountWork(session.value().user.id, AccountChange::otherAccount);
        co_await std::move(ending);
        if (!self)
            co_return;
        transitionAccountData(session.value().user.id);
        publishSession(session.value());
        setResolutionState(AuthSessionResolutionState::signedIn);
        schedulePostAuthenticationRefresh(QStringLiteral("email_auth_callback"));
        bump(QStringLiteral("emailAuth"), QStringLiteral("callbackAccepted"));
        logSocial(QStringLiteral("Email auth callback accepted; session restored"));
        notifications_.post(QString(AppNotifications::tuskelAuthDidComplete));
    } else {
        setErrorMessage(QStringLiteral("Could not finish email sign-in. Please sign in with your email and password."));
        bump(QStringLiteral("emailAuth"), QStringLiteral("callbackFailed"));
        logSocial(QStringLiteral("Email auth callback failed"), LogLevel::Warning);
        // The state was moved to restoring only for this link. Without putting it back, a failed
        // link at launch would leave it there with no restore started from here.
        if (wasUnresolved) {
            setResolutionState(AuthSessionResolutionState::unresolved);
            beginSavedSessionRestoreIfNeeded();
        }
        notifications_.post(QString(AppNotifications::tuskelShowAccountAuth));
    }
    bringToFront();
    // Emptied before the promise is resolved, so whoever was waiting no longer finds a link in
    // progress and a new link can be accepted.
    emailAuthCallbackTask_.reset();
    setLoading(false);
    done.resolve(true);
}

}  // namespace ploxen

#pragma once

// The one account manager: the session and user of the signed-in account over the backend's
// authentication service, restored at launch, e-mail sign-in, sign-up, password reset, browser
// sign-in with Google or Apple returning through "tuskel://auth/callback", sign-out, access-token
// renewal (one at a time), the word-usage summary and the social providers the backend offers.
//
// Every change of account asks the account ending first (see `setAccountEnding`), then goes
// through one switch of the per-account data partition, which also drops the managed-cloud
// credentials held for the previous account; after each authentication the usage and the device
// token are refreshed in the background.
//
// Main thread only. E-mail addresses and tokens never reach the log: lines name the user by the
// first characters of its identifier.

#include "account/AccountSessionService.h"
#include "account/AccountTypes.h"
#include "account/SupabaseAuthClient.h"
#include "llm/ManagedCloudAccount.h"
#include "platform/CancellationToken.h"
#include "platform/Clock.h"
#include "platform/SharedPromise.h"
#include "settings/AccountDataScope.h"

#include <QObject>
#include <QSet>
#include <QUrl>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class BrowserLauncher;
class HttpClient;
class NotificationCenter;
class ProxyClient;
class RuntimeDiagnosticsService;
class Scheduler;
class SerialQueue;
class SupabaseAuthSessionStorage;

class AuthManager final : public QObject, public AccountSessionService, public ManagedCloudAccount {
    Q_OBJECT
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY sessionChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(QString userEmail READ userEmailText NOTIFY sessionChanged)
    Q_PROPERTY(QString sessionNotice READ sessionNotice NOTIFY sessionNoticeChanged)
public:
    // The texts users see.
    // Without a backend project nobody can sign in: what the account popover (in full) and the
    // dictation pill (in short) say then, both naming the file where it is set.
    static QString backendMissingHint(const QString& configFile);
    static QString backendMissingShortHint(const QString& configFile);
    // A session the secret store refused (at sign-in or at a renewal): this run stays signed in,
    // the next launch will not be.
    static const QString kSessionNotKeptText;
    // A sign-out whose saved session the keyring could not delete yet (it is never restored, and
    // deleted once the keyring can be used): what the sign-out view says, and its second part,
    // which follows the text of a sign-out the account service did not confirm.
    static const QString kStoredSessionLeftText;
    static const QString kStoredSessionLeftDetail;
    static constexpr auto kSocialAuthTimeout = std::chrono::seconds(180);
    // The defaults key of the mark that names the account whose session the keyring keeps: its
    // identifier and address, never a token.
    static const QString kSavedSessionAccountKey;  // "com.ploxen.account.savedSessionAccount"
    // How long a call that needs the tokens waits for the user's answer in the keyring's window.
    static constexpr auto kKeyringAnswerWait = std::chrono::seconds(60);
    static constexpr double kUsageSummaryThrottleSeconds = 8;

    struct Dependencies {
        std::optional<QUrl> projectURL;
        std::optional<QString> anonKey;
        QUrl passwordResetURL;
        AccountDataScope& scope;
        NotificationCenter& notifications;
        ProxyClient& proxy;
        HttpClient& http;
        Scheduler& scheduler;
        SerialQueue& storageQueue;
        // The session storage of the backend client; made over the live secret store when null.
        std::shared_ptr<SupabaseAuthSessionStorage> storage;
        BrowserLauncher& browser;
        RuntimeDiagnosticsService* diagnostics = nullptr;
        // Brings the application to the front (the window manager may refuse).
        std::function<void()> bringToFront;
    };

    explicit AuthManager(Dependencies dependencies);
    ~AuthManager() override;

    // The process's manager over the live configuration; registers itself as the managed cloud
    // client's account.
    static AuthManager& shared();
    static AuthManager* sharedIfInitialized();

    void setDiagnostics(RuntimeDiagnosticsService* diagnostics) { diagnostics_ = diagnostics; }
    void setBringToFront(std::function<void()> bringToFront) { bringToFront_ = std::move(bringToFront); }
    // Asked by every road that changes the signed-in account, while that account is still current
    // and before anything of the change is done: what must end under the account (a meeting being
    // recorded, saved with the account's own token) ends then. The change waits for it.
    using AccountEnding = std::function<QCoro::Task<void>(AccountChange change)>;
    void setAccountEnding(AccountEnding ending) { accountEnding_ = std::move(ending); }

    // --- State ---
    const std::optional<AuthSession>& session() const { return session_; }
    const std::optional<AuthUser>& user() const { return user_; }
    // Also while the saved session waits in the locked keyring (see `sessionWaitsForKeyring`).
    bool isSignedIn() const override { return user_.has_value() && (session_.has_value() || sessionWaitsForKeyring_); }
    // Signed in by the saved session, which sits in a keyring only the user can open: the launch
    // knows whose it is from a mark kept beside it (no secret), and reads it only when something
    // needs its tokens, so the keyring's window comes then, not at launch.
    bool sessionWaitsForKeyring() const override { return sessionWaitsForKeyring_; }
    // False while nobody is signed in; changes with `sessionChanged`.
    bool isAdminAccount() const { return isSignedIn() && user_->isAdmin; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    QString errorMessageText() const { return errorMessage_.value_or(QString()); }
    std::optional<QString> userEmail() const { return user_ ? user_->email : std::nullopt; }
    // While the signed-in session lives in memory only: kSessionNotKeptText; else empty.
    QString sessionNotice() const { return isSignedIn() && sessionNotKept_ ? kSessionNotKeptText : QString(); }
    QString userEmailText() const { return userEmail().value_or(QString()); }
    std::optional<QString> accessToken() const { return session_ ? std::optional<QString>(session_->accessToken) : std::nullopt; }
    const UsageSummary& usageSummary() const { return usageSummary_; }
    const QSet<SocialAuthProvider>& availableSocialProviders() const { return availableSocialProviders_; }
    AuthSessionResolutionState sessionResolutionState() const { return sessionResolutionState_; }
    bool isSessionRestoring() const { return isRestoring(sessionResolutionState_); }
    bool isAuthConfigured() const { return client_ != nullptr; }
    // The stored session always lives in the current versioned service.
    static QString authStorageMode() { return QStringLiteral("versioned_keychain"); }
    static QString authStorageMigrationState() { return QStringLiteral("done"); }

    // --- ManagedCloudAccount ---
    std::optional<QUuid> signedInUserID() const override { return user_ ? std::optional<QUuid>(user_->id) : std::nullopt; }
    std::optional<QString> currentAccessToken() const override { return accessToken(); }
    // A token valid for more than 90 seconds, renewed first when needed (one renewal shared by all
    // callers); none when none can be had for the current account.
    QCoro::Task<std::optional<QString>> ensureAccessToken() override;

    // --- Session restore ---
    void beginSavedSessionRestoreIfNeeded() override;
    // Starts the restore if needed and waits until it has finished.
    QCoro::Task<void> checkSession();

    // --- E-mail operations (each sets isLoading while it runs and errorMessage when it fails) ---
    // A sign-in or sign-up started while a browser sign-in waits for the browser replaces it: that
    // one ends as replaced, as when it is started over.
    template <typename T>
    using AccountResult = Result<T, AccountError>;
    QCoro::Task<AccountResult<bool>> signIn(QString email, QString password);
    QCoro::Task<AccountResult<bool>> signUp(QString email, QString password);
    // Signs out everywhere: the device token is revoked and the account's stored credentials are
    // deleted before the data partition switches. When the service cannot be reached the account is
    // still signed out here, and the failure says that other sessions may stay signed in. A saved
    // session the keyring cannot delete now ends all the same (never restored, deleted later), and
    // `errorMessage` says so.
    QCoro::Task<AccountResult<bool>> signOut();
    QCoro::Task<AccountResult<bool>> requestPasswordReset(QString email);

    // --- Browser sign-in ---
    // One browser sign-in at a time. A new one started while the last waits for the browser to
    // come back starts over: the waiting one ends as replaced (its late callback is ignored). One
    // whose provider has answered, its code being exchanged, refuses a new one.
    QCoro::Task<AccountResult<bool>> signInWithSocialProvider(SocialAuthProvider provider);
    // The provider of the browser sign-in that runs; none while none runs.
    std::optional<SocialAuthProvider> socialSignInProvider() const { return socialAuthOperation_ ? socialAuthProvider_ : std::nullopt; }
    // Whether it waits for the browser to come back (a new sign-in may start over it).
    bool socialSignInWaitsForBrowser() const
    {
        return socialAuthOperation_ && activeSocialAuthCallbackCompletion_ && socialAuthCallbackRoutingState_.owns(*socialAuthOperation_);
    }
    // Whether it started over one that had not come back from the browser.
    bool socialSignInStartedAgain() const { return socialAuthOperation_ && socialAuthStartedAgain_; }
    // Every URL opened with the application's schemes comes here first: true when it is addressed
    // to the sign-in callback (it is then consumed, even when ignored).
    bool handleAuthCallbackURL(const QUrl& url);
    bool handleSocialAuthCallbackURL(const QUrl& url);

    // --- Usage ---
    QCoro::Task<void> refreshUsageSummary(bool force = false);

    // Trimmed, lower case, the older Google Mail domain written as the current one.
    static QString normalizedEmail(const QString& email);

Q_SIGNALS:
    void sessionChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void usageSummaryChanged();
    void availableSocialProvidersChanged();
    void sessionResolutionStateChanged();
    void sessionNoticeChanged();
    // The browser sign-in started, waits for the browser, finishes its code or ended.
    void socialSignInChanged();
    // The secret store refused a session renewed or restored in the background (a sign-in the
    // user makes says so through `sessionNotice`); `text` says what that means for the user.
    void sessionNotKept(const QString& text);

private:
    friend class AuthManagerTestAccess;

    struct SocialAuthCallbackCompletion {
        bool isCompleted = false;
        SharedPromise<AccountResult<QUrl>> continuation;
        // True the first time only: the completion is resumed exactly once.
        bool claimCompletion()
        {
            if (isCompleted)
                return false;
            isCompleted = true;
            return true;
        }
        void resume(AccountResult<QUrl> outcome)
        {
            if (claimCompletion())
                continuation.resolve(std::move(outcome));
        }
    };

    struct SocialAuthCallbackRoutingState {
        std::optional<QUuid> operationID;
        std::optional<QUrl> expectedRedirectURL;
        bool begin(const QUuid& operation, const QUrl& expected);
        bool owns(const QUuid& operation) const { return operationID == operation; }
        bool finish(const QUuid& operation);
    };

    enum class SocialAuthCallbackRoute { notCallback, orphan, stale, invalid, accepted };
    SocialAuthCallbackRoute routeCallback(const QUrl& url, const QUrl& baseRedirectURL) const;

    QCoro::Task<void> runRestore(SharedPromise<bool> done);
    // What the restore does with the saved session's outcome (at launch, or once the keyring
    // opened for a session that waited).
    QCoro::Task<void> adoptRestoredSession(AccountResult<AuthSession> restored);
    // Reads the session that waits for the keyring: asks the user through the keyring's window,
    // one at a time for all callers. Still waiting afterwards when the window is still up.
    QCoro::Task<void> openWaitingSession();
    QCoro::Task<void> runOpenWaitingSession(SharedPromise<bool> done);
    std::optional<AuthUser> savedSessionAccount() const;
    void markSavedSession(const std::optional<AuthUser>& user);
    // Whether the secret store kept the session just stored; the notice and the signal follow.
    void noteSessionKept(bool kept);
    void transitionAccountData(const std::optional<QUuid>& accountID);
    // What every road to another account (`next`; none: signed out) awaits first: the account
    // ending, when a signed-in account really changes.
    QCoro::Task<void> endAccountWork(std::optional<QUuid> next, AccountChange change);
    void schedulePostAuthenticationRefresh(const QString& source);
    QCoro::Task<void> runPostAuthenticationRefresh(AccountDataLease lease, QUuid userID, QString source, CancellationToken cancel);
    QCoro::Task<void> refreshDeviceTokenAfterAuthentication(QString source);
    void cancelPostAuthenticationRefresh();
    QCoro::Task<void> refreshSocialProviderAvailability();

    QCoro::Task<AccountResult<QUrl>> launchSocialAuthBrowser(QUrl authorizeURL, QUuid operationID, QUrl redirectURL);
    QCoro::Task<void> runSocialAuthTimeout(std::weak_ptr<SocialAuthCallbackCompletion> completion, QUuid operationID,
                                           CancellationToken cancel);
    void finishSocialOperation(const QUuid& operationID);
    // Ends the sign-in that waits for the browser as replaced, for `replacement` to start over it,
    // or, without one, for an e-mail sign-in.
    void replaceWaitingSocialOperation(const std::optional<QUuid>& replacement);
    void handleEmailAuthCallbackURL(const QUrl& url);
    QCoro::Task<void> runEmailAuthCallback(QUrl url, bool wasUnresolved, SharedPromise<bool> done);
    QCoro::Task<void> waitForPendingAuthWork();

    void publishSession(const std::optional<AuthSession>& session);
    void setLoading(bool loading);
    void setErrorMessage(std::optional<QString> message);
    void setResolutionState(AuthSessionResolutionState state);
    void setUsageSummary(const UsageSummary& summary);
    void bump(const QString& event, const QString& reason, const std::optional<QString>& extra = std::nullopt);
    void bringToFront();
    double wallSeconds() const;
    AccountError unavailable();

    std::optional<QUrl> projectURL_;
    std::optional<QString> anonKey_;
    QUrl passwordResetURL_;
    AccountDataScope& scope_;
    NotificationCenter& notifications_;
    ProxyClient& proxy_;
    HttpClient& http_;
    Scheduler& scheduler_;
    BrowserLauncher& browser_;
    RuntimeDiagnosticsService* diagnostics_;
    std::function<void()> bringToFront_;
    AccountEnding accountEnding_;
    std::unique_ptr<SupabaseAuthClient> client_;

    std::optional<AuthSession> session_;
    std::optional<AuthUser> user_;
    bool isLoading_ = false;
    // The signed-in session is held in memory only: the secret store refused it.
    bool sessionNotKept_ = false;
    std::optional<QString> errorMessage_;
    UsageSummary usageSummary_;
    QSet<SocialAuthProvider> availableSocialProviders_{SocialAuthProvider::google};
    AuthSessionResolutionState sessionResolutionState_ = AuthSessionResolutionState::unresolved;

    std::optional<SteadyTime> lastUsageSummaryFetchAt_;
    std::optional<QUuid> socialAuthOperation_;
    std::optional<SocialAuthProvider> socialAuthProvider_;
    bool socialAuthStartedAgain_ = false;
    CancellationToken socialAuthTimeout_;
    bool socialAuthTimeoutArmed_ = false;
    std::shared_ptr<SocialAuthCallbackCompletion> activeSocialAuthCallbackCompletion_;
    SocialAuthCallbackRoutingState socialAuthCallbackRoutingState_;
    std::optional<SharedPromise<bool>> emailAuthCallbackTask_;
    CancellationToken postAuthenticationRefresh_;
    std::optional<SharedPromise<bool>> sessionRestoreTask_;
    bool sessionWaitsForKeyring_ = false;
    std::optional<SharedPromise<bool>> waitingSessionOpen_;
    std::optional<SharedPromise<AccountResult<AuthSession>>> tokenRefreshTask_;
    std::optional<QUuid> tokenRefreshID_;
    CancellationToken tokenRefreshCancel_;
    bool isSigningOut_ = false;
};

// A random UUID (version 4) from the system's secure random source.
QUuid secureRandomUuid();

}  // namespace ploxen

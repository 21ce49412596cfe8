/*
 * Holds the form's own state (typed fields, mode, result flags) and reads everything about the
 * account live from the AuthManager, whose change signals are passed on as accountChanged and
 * formChanged. User actions clear the old flags, start a detached coroutine on the manager, and
 * set a flag when it ends. Email and browser sign-ins meet in finishSignIn, which decides whether
 * the views close. As the model can be destroyed while an operation runs, each coroutine holds it
 * through a QPointer and tests it again after waiting. A counter tells a browser sign-in that has
 * been replaced to leave the flags alone.
 */
#include "ui/account/AccountPopoverModel.h"

#include "account/AuthManager.h"
#include "platform/Async.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "records/AppNotifications.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

namespace ploxen {

namespace {

// Failures go to the log in detail here, while the form itself shows only a flag and the manager's
// own error message.
void logPopover(const QString& text)
{
    LogLine("[AccountPopover]", {}, LogLevel::Warning).text(text);
}

}  // namespace

AccountPopoverModel::AccountPopoverModel(AuthManager& account, NotificationCenter& notifications, Options options, QObject* parent)
    : QObject(parent)
    , account_(account)
    , notifications_(notifications)
    , options_(std::move(options))
    , wasSignedIn_(account.isSignedIn())
{
    // One handler serves all six signals, since a getter can depend on several of them:
    // submitEnabled, for example, reads both the loading state and the browser sign-in.
    for (auto signal : {&AuthManager::sessionChanged, &AuthManager::isLoadingChanged, &AuthManager::errorMessageChanged,
                        &AuthManager::availableSocialProvidersChanged, &AuthManager::sessionNoticeChanged,
                        &AuthManager::socialSignInChanged}) {
        connect(&account_, signal, this, [this] {
            // The change is worked out before wasSignedIn_ is overwritten, so a sign-out that
            // raises several signals asks for the focus once: the first sees true then false, the
            // next sees false and false.
            const bool signedOutNow = wasSignedIn_ && !account_.isSignedIn();
            wasSignedIn_ = account_.isSignedIn();
            Q_EMIT accountChanged();
            // title, submitEnabled and forgotPasswordEnabled also depend on the account but notify
            // through formChanged, so without this they would go stale.
            Q_EMIT formChanged();
            // Signed out while it shows: the form that stands in the account's place starts at
            // its first field, as it opens, and a reader hears where the focus went. Told in the
            // same turn, before the focus the sign-out's button left finds a field by where it
            // stood (the password).
            if (signedOutNow)
                Q_EMIT focusEmailRequested();
        });
    }
}

AccountPopoverModel::~AccountPopoverModel() = default;

void AccountPopoverModel::setEmail(const QString& value)
{
    // Writing the same value again emits nothing, which ends the round trip when a bound field
    // writes back what it was just given.
    if (email_ == value)
        return;
    email_ = value;
    Q_EMIT formChanged();
}

void AccountPopoverModel::setPassword(const QString& value)
{
    if (password_ == value)
        return;
    password_ = value;
    Q_EMIT formChanged();
}

void AccountPopoverModel::setFocusedField(const QString& field)
{
    // Only "email" and "password" mean something to paste; any other value, the empty one
    // included, counts as no focused field.
    if (focusedField_ == field)
        return;
    focusedField_ = field;
    Q_EMIT formChanged();
}

bool AccountPopoverModel::isSignedIn() const { return account_.isSignedIn(); }
bool AccountPopoverModel::isLoading() const { return account_.isLoading(); }
QString AccountPopoverModel::errorMessage() const { return account_.errorMessageText(); }

QString AccountPopoverModel::accountEmail() const
{
    return account_.userEmail().value_or(QStringLiteral("Unknown"));
}

QString AccountPopoverModel::sessionNotice() const
{
    return account_.sessionNotice();
}

QStringList AccountPopoverModel::providers() const
{
    QStringList ids;
    // The fixed list sets the button order, Google before Apple, whatever order the manager keeps
    // its providers in.
    for (SocialAuthProvider provider : {SocialAuthProvider::google, SocialAuthProvider::apple}) {
        if (account_.availableSocialProviders().contains(provider))
            ids << SocialAuthProviders::id(provider);
    }
    return ids;
}

QString AccountPopoverModel::title() const
{
    // Being signed in outranks the mode, which keeps its last value behind the account view.
    if (isSignedIn())
        return QStringLiteral("Account");
    return isSignUp_ ? QStringLiteral("Create Account") : QStringLiteral("Sign In");
}

QString AccountPopoverModel::modeSwitchTitle() const
{
    return isSignUp_ ? QStringLiteral("Already have an account? Sign In") : QStringLiteral("Don't have an account? Sign Up");
}

QString AccountPopoverModel::successText() const
{
    return isSignUp_ ? QStringLiteral("Check your email to finish setup.") : QStringLiteral("Signed in!");
}

bool AccountPopoverModel::submitEnabled() const
{
    // A browser sign-in that waits for the browser does not hold the form up: the e-mail sign-in
    // replaces it.
    return !email_.isEmpty() && !password_.isEmpty() && (!isLoading() || account_.socialSignInWaitsForBrowser());
}

bool AccountPopoverModel::forgotPasswordEnabled() const
{
    // No password is needed here. Unlike submitEnabled, there is no exception for a browser
    // sign-in that still waits: anything loading holds the reset back.
    return !email_.trimmed().isEmpty() && !isLoading();
}

QString AccountPopoverModel::backendMissingHint() const
{
    return account_.isAuthConfigured() ? QString() : AuthManager::backendMissingHint(options_.backendConfigFile);
}

QString AccountPopoverModel::providerButtonTitle(const QString& providerID) const
{
    // An id that names no known provider yields an empty title instead of an error.
    const auto provider = SocialAuthProviders::fromRawValue(providerID);
    return provider ? SocialAuthProviders::buttonTitle(*provider) : QString();
}

QString AccountPopoverModel::providerTooltip(const QString& providerID) const
{
    const auto provider = SocialAuthProviders::fromRawValue(providerID);
    return provider ? QStringLiteral("Continue with ") + SocialAuthProviders::displayName(*provider) : QString();
}

void AccountPopoverModel::clearFlags()
{
    // Only the three result flags are reset. activeSocialProvider_ and suggestedProvider_ stay,
    // and callers that need them gone clear them themselves.
    showError_ = false;
    showSuccess_ = false;
    showResetSuccess_ = false;
    Q_EMIT flagsChanged();
}

void AccountPopoverModel::appear()
{
    if (options_.bringToFront)
        options_.bringToFront();
    QPointer<AccountPopoverModel> self(this);
    // The model is passed as a parameter, not captured: parameters are copied into the coroutine's
    // frame, while captures would die with the temporary lambda at the first suspension.
    startDetached([](QPointer<AccountPopoverModel> model) -> QCoro::Task<void> {
        if (!model)
            co_return;
        AuthManager* account = &model->account_;
        co_await account->checkSession();
        if (model)
            Q_EMIT model->accountChanged();
    }(self),
                  QStringLiteral("AccountPopover.checkSession"));
    applyLaunchIntent(options_.launchIntent);
    // This goes by the state known now, without waiting for the session check; a later change
    // reaches the view through the manager's signals.
    if (isSignedIn())
        setFocusedField(QString());
    else
        QTimer::singleShot(0, this, [this] { Q_EMIT focusEmailRequested(); });
}

void AccountPopoverModel::submit()
{
    clearFlags();
    // A browser sign-in of this popover that the e-mail one replaces ends without a word.
    if (account_.socialSignInWaitsForBrowser()) {
        // Makes the waiting browser sign-in outdated: if it started as attempt 1, the counter is
        // now 2, so when it ends it finds the mismatch and returns without touching the flags.
        ++socialAttempt_;
        activeSocialProvider_.clear();
        Q_EMIT flagsChanged();
    }
    startDetached([](QPointer<AccountPopoverModel> model) -> QCoro::Task<void> {
        if (!model)
            co_return;
        AuthManager* account = &model->account_;
        // The mode is copied before the wait, because the user can toggle it while the request
        // runs and the outcome must be judged by what was sent.
        const bool signUp = model->isSignUp_;
        // A placeholder only; both branches below overwrite it.
        Result<bool, AccountError> outcome{failure(AccountError{})};
        if (signUp)
            outcome = co_await account->signUp(model->email_, model->password_);
        else
            outcome = co_await account->signIn(model->email_, model->password_);
        if (!model)
            co_return;
        if (!outcome.ok()) {
            model->showError_ = true;
            Q_EMIT model->flagsChanged();
            logPopover(QStringLiteral("Auth failed: ") + outcome.error().description);
            co_return;
        }
        model->showSuccess_ = true;
        Q_EMIT model->flagsChanged();
        // A sign-up can succeed without a session, when the address must first be confirmed. Then
        // the form stays open with the email kept and only the password cleared. A sign-in, or a
        // sign-up that is signed in at once, empties both fields and finishes.
        if (!signUp || account->isSignedIn()) {
            model->setEmail(QString());
            model->setPassword(QString());
            model->finishSignIn();
        } else {
            model->setPassword(QString());
        }
    }(QPointer<AccountPopoverModel>(this)),
                  QStringLiteral("AccountPopover.submit"));
}

void AccountPopoverModel::finishSignIn()
{
    // A sign-in no keyring kept leaves the account's views open on what it says of that: the
    // notification that closes them all is not posted.
    if (!account_.sessionNotice().isEmpty())
        return;
    // The notification tells the other account views; closeRequested below concerns this one and
    // is emitted even when no session exists.
    if (account_.isSignedIn())
        notifications_.post(QString(AppNotifications::tuskelAuthDidComplete));
    Q_EMIT closeRequested();
}

bool AccountPopoverModel::providersEnabled() const
{
    return !isLoading() || account_.socialSignInWaitsForBrowser();
}

QString AccountPopoverModel::socialSignInStatus() const
{
    // The checks run from no browser sign-in, to one already answered, to one started again, to
    // one plainly waiting; each relies on those before it having failed.
    const std::optional<SocialAuthProvider> provider = account_.socialSignInProvider();
    if (!provider)
        return {};
    const QString name = SocialAuthProviders::displayName(*provider);
    if (!account_.socialSignInWaitsForBrowser())
        return QStringLiteral("Finishing the sign-in with %1…").arg(name);
    if (account_.socialSignInStartedAgain())
        return QStringLiteral("Started again; the earlier sign-in was cancelled. Finish signing in with %1 in your browser.").arg(name);
    // A single arg call fills both places marked %1, so the provider's name appears twice.
    return QStringLiteral("Finish signing in with %1 in your browser. If that page is gone, click %1 to start again.").arg(name);
}

void AccountPopoverModel::socialSignIn(const QString& providerID)
{
    startSocialSignIn(providerID);
}

// Shared by the button click and by a launch request that starts its provider at once. An unknown
// id does nothing.
void AccountPopoverModel::startSocialSignIn(const QString& providerID)
{
    const auto provider = SocialAuthProviders::fromRawValue(providerID);
    if (!provider)
        return;
    // One whose provider answered is finishing (the status says so): it is not started over.
    if (account_.socialSignInProvider() && !account_.socialSignInWaitsForBrowser())
        return;
    clearFlags();
    activeSocialProvider_ = providerID;
    suggestedProvider_.clear();
    // The coroutine keeps its own number. If a second click raises the counter from 3 to 4,
    // attempt 3 no longer matches and ends silently, while attempt 4 owns the flags.
    const quint64 attempt = ++socialAttempt_;
    Q_EMIT flagsChanged();
    startDetached([](QPointer<AccountPopoverModel> model, SocialAuthProvider chosen, quint64 attempt) -> QCoro::Task<void> {
        if (!model)
            co_return;
        AuthManager* account = &model->account_;
        const auto outcome = co_await account->signInWithSocialProvider(chosen);
        if (!model)
            co_return;
        // A later click started over this sign-in: the flags are that one's.
        if (attempt != model->socialAttempt_)
            co_return;
        // Replaced by a sign-in started elsewhere (another window's e-mail sign-in): nothing
        // failed here.
        if (!outcome.ok() && outcome.error().is(-10)) {
            model->activeSocialProvider_.clear();
            Q_EMIT model->flagsChanged();
            co_return;
        }
        // Refused while a sign-in from another window finishes: that one goes on, and the status
        // says so.
        if (!outcome.ok() && outcome.error().is(-9)) {
            // The mark moves from the clicked provider to the one really running, or is emptied if
            // that one has ended meanwhile.
            const std::optional<SocialAuthProvider> running = account->socialSignInProvider();
            model->activeSocialProvider_ = running ? SocialAuthProviders::id(*running) : QString();
            Q_EMIT model->flagsChanged();
            co_return;
        }
        if (outcome.ok()) {
            model->showSuccess_ = true;
            model->finishSignIn();
        } else {
            model->showError_ = true;
            logPopover(QStringLiteral("Social auth failed: ") + outcome.error().description);
        }
        model->activeSocialProvider_.clear();
        Q_EMIT model->flagsChanged();
    }(QPointer<AccountPopoverModel>(this), *provider, attempt),
                  QStringLiteral("AccountPopover.social"));
}

// Uses the email from the form and leaves both fields as typed. Success has its own flag, so the
// sign-in's success text does not appear for a reset.
void AccountPopoverModel::forgotPassword()
{
    clearFlags();
    startDetached([](QPointer<AccountPopoverModel> model) -> QCoro::Task<void> {
        if (!model)
            co_return;
        AuthManager* account = &model->account_;
        const auto outcome = co_await account->requestPasswordReset(model->email_);
        if (!model)
            co_return;
        if (outcome.ok()) {
            model->showResetSuccess_ = true;
        } else {
            model->showError_ = true;
            logPopover(QStringLiteral("Password reset failed: ") + outcome.error().description);
        }
        Q_EMIT model->flagsChanged();
    }(QPointer<AccountPopoverModel>(this)),
                  QStringLiteral("AccountPopover.reset"));
}

void AccountPopoverModel::toggleMode()
{
    // The typed email and password survive the switch. The flags do not, because successText
    // follows the mode and a shown success would change its meaning.
    isSignUp_ = !isSignUp_;
    clearFlags();
    Q_EMIT formChanged();
}

void AccountPopoverModel::signOut()
{
    // What the last sign-in left here ("Signed in!") is no longer true.
    clearFlags();
    // Only a sign-out that went through is announced. The focus request comes from the
    // constructor's handler, when the manager reports the change.
    startDetached([](QPointer<AccountPopoverModel> model) -> QCoro::Task<void> {
        if (!model)
            co_return;
        AuthManager* account = &model->account_;
        co_await account->signOut();  // a failure is the manager's to show
        // The form that comes back takes the keyboard at its first field: what happened is said.
        if (model && !account->isSignedIn())
            Q_EMIT model->announced(QStringLiteral("Signed out."));
    }(QPointer<AccountPopoverModel>(this)),
                  QStringLiteral("AccountPopover.signOut"));
}

bool AccountPopoverModel::paste(const QString& text)
{
    // Trimming serves this test only; the text is stored as it came. With no field focused and
    // both empty, a first paste fills the email and a second the password.
    if (text.trimmed().isEmpty())
        return false;
    if (focusedField_ == QLatin1String("email"))
        setEmail(text);
    else if (focusedField_ == QLatin1String("password"))
        setPassword(text);
    else if (email_.isEmpty())
        setEmail(text);
    else
        setPassword(text);
    return true;
}

bool AccountPopoverModel::pasteFromClipboard()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && paste(clipboard->text());
}

void AccountPopoverModel::applyLaunchIntent(const std::optional<AccountAuthLaunchIntent>& intent)
{
    if (!intent)
        return;
    if (lastConsumedLaunchIntentID_ == intent->id())
        return;
    // Tested before the id is recorded, so a request ignored while signed in is not used up and
    // can still apply after a sign-out.
    if (isSignedIn())
        return;
    lastConsumedLaunchIntentID_ = intent->id();
    clearFlags();
    isSignUp_ = intent->mode == AccountAuthLaunchIntent::Mode::signUp;
    Q_EMIT formChanged();
    // Raised here as well as in appear, since this method can be called on its own when the window
    // already shows.
    if (options_.bringToFront)
        options_.bringToFront();
    if (intent->provider) {
        const QString providerID = toString(*intent->provider);
        if (options_.startsLaunchProviderAtOnce) {
            startSocialSignIn(providerID);
        } else {
            // Offered, not started: the user clicks to open the browser.
            suggestedProvider_ = providerID;
            Q_EMIT flagsChanged();
        }
        return;
    }
    // Put off to the next turn of the event loop; with this model as context, the call is dropped
    // if the model is gone by then.
    QTimer::singleShot(0, this, [this] { Q_EMIT focusEmailRequested(); });
}

}  // namespace ploxen

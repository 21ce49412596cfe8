#pragma once

// The account popover's state and actions, for AccountPopoverContent.qml: the sign-in and sign-up form,
// the password reset, the browser sign-in buttons of the providers the backend offers, and, once
// signed in, the account and the sign-out. It holds no account logic: every operation goes to the
// account manager, whose state it mirrors.
//
// A sign-in that no keyring kept stays open after it succeeds, saying that it will not be
// remembered after quitting; any other closes the popover.
//
// A sign-in launch request chooses the mode; a provider it names is offered for the user to
// click (a web page must not be able to open a sign-in window unasked), except while the
// automation switch is on, when the harness stands in for the user.

#include "account/AccountAuthLaunchIntent.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ploxen {

class AuthManager;
class NotificationCenter;

class AccountPopoverModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY formChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY formChanged)
    Q_PROPERTY(QString focusedField READ focusedField WRITE setFocusedField NOTIFY formChanged)
    Q_PROPERTY(bool isSignUp READ isSignUp NOTIFY formChanged)
    Q_PROPERTY(bool showError READ showError NOTIFY flagsChanged)
    Q_PROPERTY(bool showSuccess READ showSuccess NOTIFY flagsChanged)
    Q_PROPERTY(bool showResetSuccess READ showResetSuccess NOTIFY flagsChanged)
    Q_PROPERTY(QString activeSocialProvider READ activeSocialProvider NOTIFY flagsChanged)
    Q_PROPERTY(QString suggestedProvider READ suggestedProvider NOTIFY flagsChanged)
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY accountChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY accountChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY accountChanged)
    Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY accountChanged)
    Q_PROPERTY(QString sessionNotice READ sessionNotice NOTIFY accountChanged)
    Q_PROPERTY(QStringList providers READ providers NOTIFY accountChanged)
    Q_PROPERTY(bool providersEnabled READ providersEnabled NOTIFY accountChanged)
    Q_PROPERTY(QString socialSignInStatus READ socialSignInStatus NOTIFY accountChanged)
    Q_PROPERTY(QString title READ title NOTIFY formChanged)
    Q_PROPERTY(QString submitTitle READ submitTitle NOTIFY formChanged)
    Q_PROPERTY(QString modeSwitchTitle READ modeSwitchTitle NOTIFY formChanged)
    Q_PROPERTY(QString successText READ successText NOTIFY formChanged)
    Q_PROPERTY(bool submitEnabled READ submitEnabled NOTIFY formChanged)
    Q_PROPERTY(bool forgotPasswordEnabled READ forgotPasswordEnabled NOTIFY formChanged)
    Q_PROPERTY(QString backendMissingHint READ backendMissingHint CONSTANT)
    Q_PROPERTY(bool showsAnchorTail READ showsAnchorTail CONSTANT)
    Q_PROPERTY(bool showsBrandLogo READ showsBrandLogo CONSTANT)
public:
    struct Options {
        bool showsAnchorTail = true;
        bool showsBrandLogo = false;
        std::optional<AccountAuthLaunchIntent> launchIntent;
        // The automation switch: a launch request's provider starts at once.
        bool startsLaunchProviderAtOnce = false;
        std::function<void()> bringToFront = [] {};
        // Where the backend is configured, named by the hint shown while none is.
        QString backendConfigFile;
    };

    AccountPopoverModel(AuthManager& account, NotificationCenter& notifications, Options options, QObject* parent = nullptr);
    ~AccountPopoverModel() override;

    QString email() const { return email_; }
    void setEmail(const QString& value);
    QString password() const { return password_; }
    void setPassword(const QString& value);
    QString focusedField() const { return focusedField_; }
    void setFocusedField(const QString& field);
    bool isSignUp() const { return isSignUp_; }
    bool showError() const { return showError_; }
    bool showSuccess() const { return showSuccess_; }
    bool showResetSuccess() const { return showResetSuccess_; }
    QString activeSocialProvider() const { return activeSocialProvider_; }
    QString suggestedProvider() const { return suggestedProvider_; }
    bool isSignedIn() const;
    bool isLoading() const;
    QString errorMessage() const;
    QString accountEmail() const;
    // Signed in for this run only (no keyring took the sign-in): says so; else empty.
    QString sessionNotice() const;
    QStringList providers() const;
    // The provider buttons take a click while nothing runs, and while a browser sign-in waits for
    // the browser: a click then starts over.
    bool providersEnabled() const;
    // What the running browser sign-in waits for, or that it is finishing; else empty.
    QString socialSignInStatus() const;
    QString title() const;
    QString submitTitle() const { return isSignUp_ ? QStringLiteral("Create Account") : QStringLiteral("Sign In"); }
    QString modeSwitchTitle() const;
    QString successText() const;
    // The form is filled and nothing holds it up: an e-mail sign-in replaces a browser sign-in
    // that waits for the browser, while one that is finishing (or another e-mail operation) holds
    // it up and the status says so.
    bool submitEnabled() const;
    bool forgotPasswordEnabled() const;
    // Empty while a backend is configured; otherwise that none is and where to set it.
    QString backendMissingHint() const;
    bool showsAnchorTail() const { return options_.showsAnchorTail; }
    bool showsBrandLogo() const { return options_.showsBrandLogo; }

    Q_INVOKABLE void appear();
    Q_INVOKABLE void submit();
    Q_INVOKABLE void socialSignIn(const QString& providerID);
    Q_INVOKABLE void forgotPassword();
    Q_INVOKABLE void toggleMode();
    Q_INVOKABLE void signOut();
    // Pasted text replaces a whole field: the focused one, else the e-mail while it is empty, else
    // the password. Text of white space only is not pasted.
    Q_INVOKABLE bool paste(const QString& text);
    // The same with the clipboard's text.
    Q_INVOKABLE bool pasteFromClipboard();
    // Button titles and tooltips of a provider ("google", "apple").
    Q_INVOKABLE QString providerButtonTitle(const QString& providerID) const;
    Q_INVOKABLE QString providerTooltip(const QString& providerID) const;

    // Applies a launch request once per request identity; ignored while signed in.
    void applyLaunchIntent(const std::optional<AccountAuthLaunchIntent>& intent);

Q_SIGNALS:
    // Words for a screen reader of what the user's action did (a sign-out that went through).
    void announced(const QString& words);
    void formChanged();
    void flagsChanged();
    void accountChanged();
    void closeRequested();
    void focusEmailRequested();

private:
    void clearFlags();
    // A sign-in succeeded: the account's views close, unless it was kept for this run only.
    void finishSignIn();
    void startSocialSignIn(const QString& providerID);

    AuthManager& account_;
    NotificationCenter& notifications_;
    Options options_;
    QString email_;
    QString password_;
    QString focusedField_;
    // Whether the account was signed in as this last heard from it.
    bool wasSignedIn_;
    bool isSignUp_ = false;
    bool showError_ = false;
    bool showSuccess_ = false;
    bool showResetSuccess_ = false;
    QString activeSocialProvider_;
    // Which click's sign-in the flags follow: one that was started over ends without a word.
    quint64 socialAttempt_ = 0;
    QString suggestedProvider_;
    std::optional<QString> lastConsumedLaunchIntentID_;
};

}  // namespace ploxen

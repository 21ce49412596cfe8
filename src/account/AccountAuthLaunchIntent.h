#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace ploxen {

// A request from a web page or the account popover to open sign-in or sign-up, optionally with a
// social provider: ploxen://auth[/start]?mode=signup&provider=apple.
struct AccountAuthLaunchIntent {
    enum class Mode { signIn, signUp };
    enum class Provider { google, apple };

    Mode mode = Mode::signIn;
    std::optional<Provider> provider;

    bool operator==(const AccountAuthLaunchIntent&) const = default;

    // "signin" or "signup", ":", then the provider's id or "none".
    QString id() const;
    // "mode" ("signin" or "signup") and, with a provider, "provider".
    QVariantMap userInfo() const;

    // Scheme "ploxen" and host "auth" in any case; the path, without its slashes and lowercased,
    // is empty or "start". "mode" defaults to sign-in and accepts signin, sign-in, login, signup,
    // sign-up and register; any other mode is no intent. An unknown provider is left out.
    static std::optional<AccountAuthLaunchIntent> parse(const QUrl& url);
};

QString toString(AccountAuthLaunchIntent::Mode mode);
QString toString(AccountAuthLaunchIntent::Provider provider);

}  // namespace ploxen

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
    // is empty or "start". The first "mode" item (name compared exactly) chooses the mode; a
    // missing item or one without a value is sign-in, an empty or unknown value is no intent. The
    // first "provider" item, trimmed and lowercased, names the provider; an unknown one is left
    // out.
    static std::optional<AccountAuthLaunchIntent> parse(const QUrl& url);

    // The mode a free word names, trimmed and lowercased: signin, sign-in, login; signup, sign-up,
    // register. None for any other word, the empty one included.
    static std::optional<Mode> modeFromQueryValue(const QString& word);
    static std::optional<Provider> providerFromValue(const QString& value);
    // Rebuilds a request from a notification's information: none at all is a plain sign-in; a
    // mode that is not a string counts as "signin"; an unknown mode word fails.
    static std::optional<AccountAuthLaunchIntent> fromUserInfo(const std::optional<QVariantMap>& userInfo);
};

QString toString(AccountAuthLaunchIntent::Mode mode);
QString toString(AccountAuthLaunchIntent::Provider provider);

}  // namespace ploxen

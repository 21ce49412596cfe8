#include "account/AccountAuthLaunchIntent.h"

#include <QUrlQuery>

namespace ploxen {

namespace {

// The first item named exactly `name`, trimmed and lowercased.
std::optional<QString> queryValue(const QUrl& url, const QString& name)
{
    const QUrlQuery query(url);
    for (const auto& [itemName, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (itemName == name)
            return value.trimmed().toLower();
    }
    return std::nullopt;
}

QString trimmedOfSlashes(QString path)
{
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

}  // namespace

QString toString(AccountAuthLaunchIntent::Mode mode)
{
    return mode == AccountAuthLaunchIntent::Mode::signUp ? QStringLiteral("signup") : QStringLiteral("signin");
}

QString toString(AccountAuthLaunchIntent::Provider provider)
{
    return provider == AccountAuthLaunchIntent::Provider::apple ? QStringLiteral("apple") : QStringLiteral("google");
}

QString AccountAuthLaunchIntent::id() const
{
    return toString(mode) + QLatin1Char(':') + (provider ? toString(*provider) : QStringLiteral("none"));
}

QVariantMap AccountAuthLaunchIntent::userInfo() const
{
    QVariantMap info{{QStringLiteral("mode"), toString(mode)}};
    if (provider)
        info.insert(QStringLiteral("provider"), toString(*provider));
    return info;
}

std::optional<AccountAuthLaunchIntent> AccountAuthLaunchIntent::parse(const QUrl& url)
{
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("ploxen") || url.host().toLower() != QLatin1String("auth"))
        return std::nullopt;
    const QString path = trimmedOfSlashes(url.path(QUrl::FullyDecoded)).toLower();
    if (!path.isEmpty() && path != QLatin1String("start"))
        return std::nullopt;

    AccountAuthLaunchIntent intent;
    const QString mode = queryValue(url, QStringLiteral("mode")).value_or(QStringLiteral("signin"));
    if (mode == QLatin1String("signin") || mode == QLatin1String("sign-in") || mode == QLatin1String("login"))
        intent.mode = Mode::signIn;
    else if (mode == QLatin1String("signup") || mode == QLatin1String("sign-up") || mode == QLatin1String("register"))
        intent.mode = Mode::signUp;
    else
        return std::nullopt;

    const QString provider = queryValue(url, QStringLiteral("provider")).value_or(QString());
    if (provider == QLatin1String("google"))
        intent.provider = Provider::google;
    else if (provider == QLatin1String("apple"))
        intent.provider = Provider::apple;
    return intent;
}

}  // namespace ploxen

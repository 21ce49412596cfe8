#include "account/AccountAuthLaunchIntent.h"

#include "platform/UrlQueryItems.h"

namespace ploxen {

namespace {

QString trimmedOfSlashes(QString path)
{
    // Removes any number of slashes: "//start/" becomes "start", and a path of nothing but slashes
    // ends up empty, which stops both loops.
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

}  // namespace

QString toString(AccountAuthLaunchIntent::Mode mode)
{
    // These words must stay among those modeFromQueryValue accepts, or fromUserInfo would refuse a
    // map that userInfo wrote.
    return mode == AccountAuthLaunchIntent::Mode::signUp ? QStringLiteral("signup") : QStringLiteral("signin");
}

QString toString(AccountAuthLaunchIntent::Provider provider)
{
    return provider == AccountAuthLaunchIntent::Provider::apple ? QStringLiteral("apple") : QStringLiteral("google");
}

QString AccountAuthLaunchIntent::id() const
{
    // Both fields go into the id, so two requests share an id exactly when they are equal:
    // "signup:apple" or "signin:none", for example.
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

    const QList<UrlQueryItem> items = UrlQueryItems::of(url);
    AccountAuthLaunchIntent intent;
    const auto modeItem = UrlQueryItems::first(items, QStringLiteral("mode"));
    const auto mode = modeFromQueryValue(modeItem && modeItem->value ? *modeItem->value : QStringLiteral("signin"));
    if (!mode)
        return std::nullopt;
    intent.mode = *mode;
    if (const auto providerItem = UrlQueryItems::first(items, QStringLiteral("provider")); providerItem && providerItem->value)
        intent.provider = providerFromValue(*providerItem->value);
    return intent;
}

std::optional<AccountAuthLaunchIntent::Mode> AccountAuthLaunchIntent::modeFromQueryValue(const QString& word)
{
    const QString mode = word.trimmed().toLower();
    if (mode == QLatin1String("signin") || mode == QLatin1String("sign-in") || mode == QLatin1String("login"))
        return Mode::signIn;
    if (mode == QLatin1String("signup") || mode == QLatin1String("sign-up") || mode == QLatin1String("register"))
        return Mode::signUp;
    return std::nullopt;
}

std::optional<AccountAuthLaunchIntent::Provider> AccountAuthLaunchIntent::providerFromValue(const QString& value)
{
    const QString provider = value.trimmed().toLower();
    if (provider == QLatin1String("google"))
        return Provider::google;
    if (provider == QLatin1String("apple"))
        return Provider::apple;
    return std::nullopt;
}

std::optional<AccountAuthLaunchIntent> AccountAuthLaunchIntent::fromUserInfo(const std::optional<QVariantMap>& userInfo)
{
    // The defaults (sign-in, no provider) are the answer when there is no map, and also what a map
    // without a "mode" key keeps.
    AccountAuthLaunchIntent intent;
    if (!userInfo)
        return intent;
    if (userInfo->contains(QStringLiteral("mode"))) {
        const QVariant value = userInfo->value(QStringLiteral("mode"));
        const auto mode = modeFromQueryValue(value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("signin"));
        if (!mode)
            return std::nullopt;
        intent.mode = *mode;
    }
    // A missing key gives an invalid QVariant, whose type is not QString, so an absent provider
    // and one of another type are both skipped here.
    const QVariant provider = userInfo->value(QStringLiteral("provider"));
    if (provider.typeId() == QMetaType::QString)
        intent.provider = providerFromValue(provider.toString());
    return intent;
}

}  // namespace ploxen

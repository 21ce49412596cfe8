/*
 * Builds the version texts shown to the user, reads version fields from an info map with
 * fallbacks, and serves bundled images from a process-wide cache. The displayed version comes from
 * constants, not from the map, so build macros do not alter it.
 */
#include "app/AppReleaseInfo.h"

#include <QHash>
#include <QMutex>

namespace ploxen {

namespace AppReleaseInfo {

namespace {

QString trimmedTextOr(const QVariantMap& info, const QString& key, const QString& fallback)
{
    // A missing key yields an invalid QVariant, which fails this type test as a number does: an
    // integer 42 gives the fallback, while the string " 42 " gives "42".
    const QVariant value = info.value(key);
    if (value.typeId() != QMetaType::QString)
        return fallback;
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? fallback : text;
}

}  // namespace

QString displayVersion()
{
    return marketingVersion + QStringLiteral(" (") + channelLabel + QLatin1Char(')');
}

QString settingsFooterText()
{
    return QStringLiteral("Version ") + displayVersion();
}

QString menuBarText()
{
    return settingsFooterText();
}

QVariantMap mainBundleInfo()
{
    QVariantMap info;
#ifdef PLOXEN_VERSION
    info.insert(QStringLiteral("CFBundleShortVersionString"), QStringLiteral(PLOXEN_VERSION));
#endif
#ifdef PLOXEN_BUILD_NUMBER
    info.insert(QStringLiteral("CFBundleVersion"), QStringLiteral(PLOXEN_BUILD_NUMBER));
#endif
    return info;
}

QString bundleVersion(const QVariantMap& info)
{
    return trimmedTextOr(info, QStringLiteral("CFBundleVersion"), QStringLiteral("1"));
}

QString currentVersionPayload(const QVariantMap& info)
{
    return trimmedTextOr(info, QStringLiteral("CFBundleShortVersionString"), marketingVersion);
}

QString signingContextSummary(const QString& bundlePath)
{
    Q_UNUSED(bundlePath);
    return QStringLiteral("unknown");
}

}  // namespace AppReleaseInfo

namespace AppImageResource {

QImage image(const QString& name)
{
    // Held through loading too, so simultaneous first requests for a name load it once.
    static QMutex mutex;
    static QHash<QString, QImage> loaded;
    QMutexLocker lock(&mutex);
    const auto found = loaded.constFind(name);
    if (found != loaded.constEnd())
        return *found;
    const QImage image(QStringLiteral(":/images/") + name + QStringLiteral(".png"));
    // A failed load is stored as a null image, so later requests do not retry it.
    loaded.insert(name, image);
    return image;
}

QUrl url(const QString& name)
{
    // Checking existence loads the image and leaves it cached.
    return image(name).isNull() ? QUrl() : QUrl(QStringLiteral("qrc:/images/") + name + QStringLiteral(".png"));
}

}  // namespace AppImageResource

}  // namespace ploxen

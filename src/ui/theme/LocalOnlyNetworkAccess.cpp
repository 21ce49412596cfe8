#include "ui/theme/LocalOnlyNetworkAccess.h"

#include "platform/Log.h"

#include <QNetworkRequest>

namespace ploxen {

bool LocalOnlyNetworkAccessManager::allows(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("qrc") || scheme == QLatin1String("file") || scheme == QLatin1String("data");
}

QNetworkReply* LocalOnlyNetworkAccessManager::createRequest(Operation operation, const QNetworkRequest& request,
                                                            QIODevice* outgoingData)
{
    if (allows(request.url()))
        return QNetworkAccessManager::createRequest(operation, request, outgoingData);
    // The scheme only: the rest of an outside address may carry whatever the text held.
    LogLine("[QML]", QStringLiteral("🛡️"), LogLevel::Warning)
        .text(QStringLiteral("Refused a view's request outside the application"))
        .kv(QStringLiteral("scheme"), request.url().scheme());
    // A request without an address fails inside the access manager, before any connection.
    return QNetworkAccessManager::createRequest(operation, QNetworkRequest(QUrl()), nullptr);
}

LocalOnlyNetworkAccessManagerFactory& LocalOnlyNetworkAccessManagerFactory::shared()
{
    static LocalOnlyNetworkAccessManagerFactory factory;
    return factory;
}

QNetworkAccessManager* LocalOnlyNetworkAccessManagerFactory::create(QObject* parent)
{
    return new LocalOnlyNetworkAccessManager(parent);
}

}  // namespace ploxen

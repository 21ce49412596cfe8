#include "platform/NetworkRepliesInFlight.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace ploxen {

void endRepliesInFlight(QNetworkAccessManager& network)
{
    QList<QPointer<QNetworkReply>> ended;
    for (QNetworkReply* reply : network.findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly)) {
        if (!reply->isFinished()) {
            ended.append(reply);
            reply->abort();
        }
    }
    // The finished signal's queued deliveries, to this reply alone; a reply a resumed task deleted
    // meanwhile has nothing left to deliver.
    for (const QPointer<QNetworkReply>& reply : ended) {
        if (reply)
            QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    }
}

}  // namespace ploxen

#include "platform/NetworkRepliesInFlight.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace ploxen {

void endRepliesInFlight(QNetworkAccessManager& network)
{
    QList<QPointer<QNetworkReply>> replies;
    for (QNetworkReply* reply : network.findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly)) {
        replies.append(reply);
        if (!reply->isFinished())
            reply->abort();
    }
    // The finished signal's queued deliveries, to each reply alone: those of the replies just
    // aborted, and those of replies that finished as the application quit, whose delivery still
    // waits in an event queue no loop will run again. A reply a resumed task deleted meanwhile, or
    // one whose end was heard long ago, has nothing left to deliver.
    for (const QPointer<QNetworkReply>& reply : replies) {
        if (reply)
            QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    }
}

}  // namespace ploxen

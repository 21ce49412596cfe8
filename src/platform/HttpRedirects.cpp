/*
 * Walks a redirect chain in one coroutine loop: `ask` sends each hop, and its finished reply
 * either goes back to the caller or names the next address, which must pass `mayAsk` and the hop
 * limit.
 */
#include "platform/HttpRedirects.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro6/qcoro/qcorosignal.h>

namespace ploxen::HttpRedirects {

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void LaterDeleter::operator()(QNetworkReply* reply) const
{
    if (reply)
        reply->deleteLater();
}

QCoro::Task<Result<Reply, Refusal>> follow(QUrl url, Hops hops)
{
    using R = Result<Reply, Refusal>;
    for (int redirects = 0;; ++redirects) {
        Reply reply(hops.ask ? hops.ask(url) : nullptr);
        if (!reply)
            co_return R(failure(Refusal{}));
        // A reply that has already finished won't emit the signal again, so awaiting it would
        // never resume.
        if (!reply->isFinished())
            co_await qCoro(reply.get(), &QNetworkReply::finished);

        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Without a status no HTTP answer came; that failure goes back as a reply, not a Refusal.
        if (!status.isValid() || !isRedirect(status.toInt()) || reply->error() != QNetworkReply::NoError)
            co_return R(std::move(reply));
        // The Location as sent: a relative one names an address on the host that answered.
        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (!location.isValid() || location.isEmpty())
            co_return R(failure(Refusal{Refusal::Kind::noTarget, status.toInt(), {}}));
        const QUrl target = url.resolved(location);
        // An unset `mayAsk` refuses every redirect.
        if (!hops.mayAsk || !hops.mayAsk(target))
            co_return R(failure(Refusal{Refusal::Kind::refusedTarget, status.toInt(), target}));
        // With a maximum of 2, passes 0 and 1 go on; a third redirect ends here, after three
        // requests.
        if (redirects >= hops.maximumRedirects)
            co_return R(failure(Refusal{Refusal::Kind::tooMany, status.toInt(), target}));
        url = target;
    }
}

}  // namespace ploxen::HttpRedirects

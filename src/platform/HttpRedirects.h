#pragma once

// Follows an HTTP answer's redirects one request at a time. Qt's network layer can follow them
// inside one reply, but that reply keeps the redirect's headers, and Qt 6.4 now and then delivers
// them a second time and joins the target's to them ("Content-Length: 0, 10", which reads as no
// length at all): whoever then reads a length, a range or a type reads the wrong one. Asked hop by
// hop, each reply holds one answer only.
//
// The caller sends every request itself (with the manual redirect policy, its own headers and its
// own handlers on the reply) and decides which targets may be asked. Main thread.

#include "platform/Result.h"

#include <QUrl>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QNetworkReply;

namespace ploxen::HttpRedirects {

// As many as Qt follows by itself.
constexpr int kMaximumRedirects = 50;

// 301, 302, 303, 307 and 308: the answers whose Location is asked next.
bool isRedirect(int status);

struct Refusal {
    enum class Kind {
        stopped,        // the caller sent no request for the next address (it was cancelled)
        refusedTarget,  // the caller may not ask the address a redirect named
        noTarget,       // a redirect without a Location that reads as an address: a bad answer
        tooMany,        // one redirect more than allowed
    };
    Kind kind = Kind::stopped;
    // The redirect's status; 0 when stopped.
    int status = 0;
    // The address a redirect named, resolved against the one it answered for.
    QUrl target;
};

// Deletes a reply on a later turn of the event loop, the way a reply is let go of inside its own
// signals.
struct LaterDeleter {
    void operator()(QNetworkReply* reply) const;
};
using Reply = std::unique_ptr<QNetworkReply, LaterDeleter>;

struct Hops {
    // Sends the request for `url` (a GET, with the manual redirect policy) and returns its reply;
    // null sends nothing more.
    std::function<QNetworkReply*(const QUrl& url)> ask;
    // Whether the target of a redirect may be asked.
    std::function<bool(const QUrl& target)> mayAsk;
    int maximumRedirects = kMaximumRedirects;
};

// Asks `url` and then each address a redirect names, until an answer that is no redirect; a
// redirect that ended in an error (an aborted reply) is handed back as it stands. The reply handed
// back is finished; each redirect's reply is deleted once its target was read.
QCoro::Task<Result<Reply, Refusal>> follow(QUrl url, Hops hops);

}  // namespace ploxen::HttpRedirects

#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <sys/types.h>

class QLocalSocket;
class QSocketNotifier;
class QTimer;

namespace ploxen {

class AppURLRouter;

// How application URLs (ploxen:, tuskel:) reach the running instance. The desktop opens such a URL
// by starting a new process with the URL as an argument; that process hands the URL over a local
// socket to the instance that already runs and exits. A launch without a URL (the user starting
// Ploxen again while it runs) tells the running instance that it was opened again, the same way.
// The socket lives in the user's runtime folder, is owner-only, and the server also checks that
// the peer runs as the same user.
//
// Wire form: one URL per line (UTF-8, "\n"), or the line "reopen"; the server answers each line
// with "ok\n" or "rejected\n".
namespace UrlIngress {

// At most this many bytes per URL: enough for a dictation text in a query.
inline constexpr qsizetype kMaximumUrlBytes = 64 * 1024;
// At most this many URLs per connection.
inline constexpr int kMaximumUrlsPerConnection = 16;
// At most this many connections at once; more are closed as soon as they are accepted.
inline constexpr int kMaximumConnections = 32;
// The line of a launch without a URL (never an application URL: it has no scheme).
inline constexpr char kReopenRequest[] = "reopen";

// The socket of this user in `runtimeFolder`.
QString serverPathIn(const QString& runtimeFolder);

// The URL `text` names when it is one of the application's URLs: a valid URL of scheme "ploxen"
// or "tuskel" (any case), no control characters, not longer than kMaximumUrlBytes.
std::optional<QUrl> applicationUrl(const QString& text);
// The application URLs among a launch's arguments, in order; everything else is not a URL for us.
QList<QUrl> urlArguments(const QStringList& arguments);

enum class HandOverResult {
    delivered,          // the running instance accepted every URL
    rejected,           // it answered, and refused at least one URL
    noRunningInstance,  // nobody listens on the socket
    failed,             // connected, but no complete, well-formed answer in time
};
QString toString(HandOverResult result);

// Sends `urls` to the instance listening at `serverPath` and waits up to `timeout` for its
// answers. Blocking; needs no event loop, so it can run before the application object exists.
HandOverResult handOver(const QString& serverPath, const QList<QUrl>& urls, std::chrono::milliseconds timeout);
// Tells the instance listening at `serverPath` that the user opened Ploxen again; as `handOver`.
HandOverResult handOverReopen(const QString& serverPath, std::chrono::milliseconds timeout);

}  // namespace UrlIngress

// The running instance's end: accepts URLs handed over by later launches and passes each valid
// one to `route` on the main thread, after answering the sender; a reopen goes to the reopen
// handler (refused while there is none). It keeps listening whatever its
// senders do: connections beyond kMaximumConnections are closed at once, and when accepting fails
// (no descriptors left) it logs that once and tries again shortly.
class UrlIngressServer : public QObject {
    Q_OBJECT
public:
    using Route = std::function<void(const QUrl&)>;

    // The system calls the server makes, replaceable in tests.
    struct Operations {
        // The user the peer of a connected socket runs as; none when the system does not say.
        std::function<std::optional<uid_t>(int descriptor)> peerUser;
        // Accepts one pending connection: its descriptor, or -1 with errno set.
        std::function<int(int listeningDescriptor)> accept;
        // How long to wait before accepting again after accepting failed.
        std::chrono::milliseconds acceptRetryDelay{250};

        static Operations live();
    };

    UrlIngressServer(QString serverPath, Route route, QObject* parent = nullptr);
    UrlIngressServer(QString serverPath, Route route, Operations operations, QObject* parent = nullptr);
    ~UrlIngressServer() override;

    // Starts listening; true when listening (also when it already was). A socket that still answers
    // belongs to another running instance (one started without the lock) and is left alone; a
    // leftover socket nobody answers on is replaced.
    bool listen();
    bool isListening() const;
    void setReopenHandler(std::function<void()> handler) { reopen_ = std::move(handler); }
    QString serverPath() const { return serverPath_; }

private:
    void acceptPending();
    void resumeAccepting();
    void serve(QLocalSocket* socket);
    void close();

    QString serverPath_;
    Route route_;
    std::function<void()> reopen_;
    Operations operations_;
    int listeningDescriptor_ = -1;
    std::optional<std::pair<dev_t, ino_t>> socketFile_;  // device and inode of the socket file made
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer* acceptRetry_ = nullptr;
    bool acceptFailing_ = false;  // logged once until an accept succeeds again
    int connections_ = 0;         // open connections
    int refusedOverCap_ = 0;      // closed for the cap since the count was last under it
};

namespace UrlIngress {

// The route that hands every accepted URL to `router`, for as long as the router exists: pass it
// as the server's route (and the process entry's routeURL hook).
UrlIngressServer::Route routeTo(AppURLRouter& router);

}  // namespace UrlIngress
}  // namespace ploxen

#include "app/UrlIngress.h"

#include "app/AppURLRouter.h"

#include "platform/Log.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace ploxen {

namespace {

const QByteArray kAccepted = QByteArrayLiteral("ok");
const QByteArray kRefused = QByteArrayLiteral("rejected");
// A sender that neither finishes nor closes its connection is dropped after this long.
constexpr int kConnectionLifetimeMs = 5000;

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// Only scheme, host and path: a query may carry text the user dictated.
void logUrl(LogLine& line, const QUrl& url)
{
    line.kv(QStringLiteral("scheme"), url.scheme()).kv(QStringLiteral("host"), url.host()).kv(QStringLiteral("path"), url.path());
}

}  // namespace

namespace UrlIngress {

QString serverPathIn(const QString& runtimeFolder)
{
    return runtimeFolder + QStringLiteral("/com.tuskel.app.url-ingress.") + QString::number(::getuid());
}

std::optional<QUrl> applicationUrl(const QString& text)
{
    if (text.isEmpty() || text.toUtf8().size() > kMaximumUrlBytes || hasControlCharacter(text))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("ploxen") && scheme != QLatin1String("tuskel"))
        return std::nullopt;
    return url;
}

QList<QUrl> urlArguments(const QStringList& arguments)
{
    QList<QUrl> urls;
    for (const QString& argument : arguments) {
        if (const auto url = applicationUrl(argument))
            urls << *url;
    }
    return urls;
}

QString toString(HandOverResult result)
{
    switch (result) {
    case HandOverResult::delivered:
        return QStringLiteral("delivered");
    case HandOverResult::rejected:
        return QStringLiteral("rejected");
    case HandOverResult::noRunningInstance:
        return QStringLiteral("noRunningInstance");
    case HandOverResult::failed:
        return QStringLiteral("failed");
    }
    return {};
}

UrlIngressServer::Route routeTo(AppURLRouter& router)
{
    return [alive = QPointer<AppURLRouter>(&router)](const QUrl& url) {
        if (alive)
            alive->handleIncomingURLEvent(url);
    };
}

HandOverResult handOver(const QString& serverPath, const QList<QUrl>& urls, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    socket.connectToServer(serverPath);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
        const auto error = socket.error();
        return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError
            ? HandOverResult::noRunningInstance
            : HandOverResult::failed;
    }
    QByteArray message;
    for (const QUrl& url : urls)
        message += url.toString(QUrl::FullyEncoded).toUtf8() + '\n';
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            return HandOverResult::failed;
    }
    // No honest answer is longer than one "rejected" line per URL.
    const qsizetype longestAnswer = urls.size() * (kRefused.size() + 1);
    QByteArray answers;
    while (answers.count('\n') < urls.size() && answers.size() <= longestAnswer) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        answers += socket.readAll();
    }
    // Only whole lines count, and only one "ok" or "rejected" line for every URL is an answer:
    // anything short of that, or anything else, means the URLs may not have arrived.
    QList<QByteArray> lines = answers.split('\n');
    lines.removeLast();
    if (lines.size() < urls.size())
        return HandOverResult::failed;
    bool refused = false;
    for (qsizetype i = 0; i < urls.size(); ++i) {
        if (lines[i] != kAccepted && lines[i] != kRefused)
            return HandOverResult::failed;
        refused = refused || lines[i] == kRefused;
    }
    return refused ? HandOverResult::rejected : HandOverResult::delivered;
}

}  // namespace UrlIngress

UrlIngressServer::Operations UrlIngressServer::Operations::live()
{
    Operations operations;
    operations.peerUser = [](int descriptor) -> std::optional<uid_t> {
        struct ucred credentials {};
        socklen_t length = sizeof credentials;
        if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
            return std::nullopt;
        return credentials.uid;
    };
    return operations;
}

UrlIngressServer::UrlIngressServer(QString serverPath, Route route, QObject* parent)
    : UrlIngressServer(std::move(serverPath), std::move(route), Operations::live(), parent)
{
}

UrlIngressServer::UrlIngressServer(QString serverPath, Route route, Operations operations, QObject* parent)
    : QObject(parent)
    , serverPath_(std::move(serverPath))
    , route_(std::move(route))
    , operations_(std::move(operations))
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &UrlIngressServer::acceptPending);
}

UrlIngressServer::~UrlIngressServer() = default;

bool UrlIngressServer::isListening() const
{
    return server_.isListening();
}

bool UrlIngressServer::listen()
{
    if (server_.isListening())
        return true;
    {
        QLocalSocket probe;
        probe.connectToServer(serverPath_);
        if (probe.waitForConnected(200)) {
            LogLine("[Tuskel]", QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Another instance already receives application URLs; not listening"))
                .kv(QStringLiteral("path"), serverPath_);
            return false;
        }
    }
    QLocalServer::removeServer(serverPath_);
    if (!server_.listen(serverPath_)) {
        LogLine("[Tuskel]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Could not listen for application URLs"))
            .kv(QStringLiteral("path"), serverPath_)
            .kv(QStringLiteral("error"), server_.errorString());
        return false;
    }
    LogLine("[Tuskel]", QStringLiteral("🔗")).text(QStringLiteral("Listening for application URLs")).kv(QStringLiteral("path"), serverPath_);
    return true;
}

void UrlIngressServer::acceptPending()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto peer = operations_.peerUser ? operations_.peerUser(static_cast<int>(socket->socketDescriptor())) : std::nullopt;
        if (!peer || *peer != ::getuid()) {
            LogLine("[Tuskel]", QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Refused an application URL connection from another user"))
                .kv(QStringLiteral("uid"), peer ? static_cast<qint64>(*peer) : qint64(-1));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void UrlIngressServer::serve(QLocalSocket* socket)
{
    QTimer::singleShot(kConnectionLifetimeMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    struct Progress {
        QByteArray buffer;
        int handled = 0;
        bool closing = false;  // nothing more is read once the connection is being closed
    };
    auto progress = std::make_shared<Progress>();
    const auto closeConnection = [socket, progress] {
        progress->closing = true;
        progress->buffer.clear();
        socket->disconnectFromServer();
    };
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, progress, closeConnection] {
        if (progress->closing) {
            socket->readAll();
            return;
        }
        progress->buffer += socket->readAll();
        QList<QUrl> accepted;
        qsizetype end;
        while (!progress->closing && (end = progress->buffer.indexOf('\n')) >= 0) {
            const QByteArray line = progress->buffer.left(end);
            progress->buffer.remove(0, end + 1);
            const auto url = UrlIngress::applicationUrl(QString::fromUtf8(line));
            if (url)
                accepted << *url;
            socket->write((url ? kAccepted : kRefused) + '\n');
            socket->flush();
            if (!url) {
                LogLine("[Tuskel]", QStringLiteral("⚠️"), LogLevel::Warning)
                    .text(QStringLiteral("Refused a handed-over text that is not an application URL"))
                    .kv(QStringLiteral("bytes"), static_cast<qint64>(line.size()));
            }
            if (++progress->handled >= UrlIngress::kMaximumUrlsPerConnection)
                closeConnection();
        }
        if (progress->buffer.size() > UrlIngress::kMaximumUrlBytes) {
            LogLine("[Tuskel]", QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Refused an over-long handed-over URL"))
                .kv(QStringLiteral("bytes"), static_cast<qint64>(progress->buffer.size()));
            socket->write(kRefused + '\n');
            socket->flush();
            closeConnection();
        }
        // Answer first, then route: routing may take its time, and the sender is waiting.
        QPointer<UrlIngressServer> alive(this);
        for (const QUrl& url : accepted) {
            if (!alive)
                return;
            {
                LogLine line("[Tuskel]", QStringLiteral("🔗"));
                line.text(QStringLiteral("Application URL handed over by another launch"));
                logUrl(line, url);
            }
            if (route_)
                route_(url);
        }
    });
}

}  // namespace ploxen

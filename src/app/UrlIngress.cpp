#include "app/UrlIngress.h"

#include "app/AppURLRouter.h"

#include "platform/FileRemoval.h"
#include "platform/Log.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ploxen {

namespace {

const QByteArray kAccepted = QByteArrayLiteral("ok");
const QByteArray kRefused = QByteArrayLiteral("rejected");
// A sender that neither finishes nor closes its connection is dropped after this long.
constexpr int kConnectionLifetimeMs = 5000;
// Connections waiting to be accepted; later ones are refused by the system.
constexpr int kListenBacklog = 64;
// Connections taken per wake-up, so that a flood cannot hold the main thread.
constexpr int kAcceptsPerWakeUp = 64;

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A listening socket at `path` that only this user can reach. It is bound in a fresh owner-only
// folder beside `path`, made owner-only there and only then moved into place, so that nobody else
// can connect to it at any moment. -1 with `error` set when that fails.
int listenOwnerOnly(const QString& path, QString* error)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath()) + "/.url-ingress-XXXXXX";
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (static_cast<size_t>(std::max(target.size(), folder.size() + 2)) >= sizeof address.sun_path) {
        *error = QStringLiteral("the socket path is too long");
        return -1;
    }
    if (!::mkdtemp(folder.data())) {
        *error = systemError(errno);
        return -1;
    }
    const QByteArray staging = folder + "/s";
    std::memcpy(address.sun_path, staging.constData(), static_cast<size_t>(staging.size()));
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const bool listening = descriptor >= 0 && ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::chmod(staging.constData(), 0600) == 0 && ::listen(descriptor, kListenBacklog) == 0
        && ::rename(staging.constData(), target.constData()) == 0;
    const int failure = errno;
    // The staging folder goes, with the socket when it was not moved into place.
    FileRemoval::remove(QFileInfo(path).absolutePath(), QFile::decodeName(folder));
    if (!listening) {
        if (descriptor >= 0)
            ::close(descriptor);
        *error = systemError(failure);
        return -1;
    }
    return descriptor;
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

namespace {

// Sends `lines` and waits for one answer to each.
HandOverResult sendLines(const QString& serverPath, const QList<QByteArray>& lines, std::chrono::milliseconds timeout)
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
    for (const QByteArray& line : lines)
        message += line + '\n';
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            return HandOverResult::failed;
    }
    // No honest answer is longer than one "rejected" line per line sent.
    const qsizetype longestAnswer = lines.size() * (kRefused.size() + 1);
    QByteArray answers;
    while (answers.count('\n') < lines.size() && answers.size() <= longestAnswer) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        answers += socket.readAll();
    }
    // Only whole lines count, and only one "ok" or "rejected" line for every line sent is an
    // answer: anything short of that, or anything else, means they may not have arrived.
    QList<QByteArray> answered = answers.split('\n');
    answered.removeLast();
    if (answered.size() < lines.size())
        return HandOverResult::failed;
    bool refused = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (answered[i] != kAccepted && answered[i] != kRefused)
            return HandOverResult::failed;
        refused = refused || answered[i] == kRefused;
    }
    return refused ? HandOverResult::rejected : HandOverResult::delivered;
}

}  // namespace

HandOverResult handOver(const QString& serverPath, const QList<QUrl>& urls, std::chrono::milliseconds timeout)
{
    QList<QByteArray> lines;
    for (const QUrl& url : urls)
        lines << url.toString(QUrl::FullyEncoded).toUtf8();
    return sendLines(serverPath, lines, timeout);
}

HandOverResult handOverReopen(const QString& serverPath, std::chrono::milliseconds timeout)
{
    return sendLines(serverPath, {QByteArray(kReopenRequest)}, timeout);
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
    operations.accept = [](int listeningDescriptor) {
        return ::accept4(listeningDescriptor, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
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
    , acceptRetry_(new QTimer(this))
{
    acceptRetry_->setSingleShot(true);
    connect(acceptRetry_, &QTimer::timeout, this, &UrlIngressServer::resumeAccepting);
}

void UrlIngressServer::resumeAccepting()
{
    if (notifier_)
        notifier_->setEnabled(true);
}

UrlIngressServer::~UrlIngressServer()
{
    close();
    // The connections go first: each reports its end to this object's count.
    qDeleteAll(findChildren<QLocalSocket*>(QString(), Qt::FindDirectChildrenOnly));
}

bool UrlIngressServer::isListening() const
{
    return listeningDescriptor_ >= 0;
}

bool UrlIngressServer::listen()
{
    if (isListening())
        return true;
    {
        QLocalSocket probe;
        probe.connectToServer(serverPath_);
        if (probe.waitForConnected(200)) {
            LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Another instance already receives application URLs; not listening"))
                .kv(QStringLiteral("path"), serverPath_);
            return false;
        }
    }
    FileRemoval::removeFile(QFileInfo(serverPath_).absolutePath(), serverPath_);
    QString error;
    listeningDescriptor_ = listenOwnerOnly(serverPath_, &error);
    if (listeningDescriptor_ < 0) {
        LogLine("[Ploxen]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Could not listen for application URLs"))
            .kv(QStringLiteral("path"), serverPath_)
            .kv(QStringLiteral("error"), error);
        return false;
    }
    struct stat named {};
    if (::lstat(QFile::encodeName(serverPath_).constData(), &named) == 0)
        socketFile_ = {named.st_dev, named.st_ino};
    notifier_ = std::make_unique<QSocketNotifier>(listeningDescriptor_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &UrlIngressServer::acceptPending);
    LogLine("[Ploxen]", QStringLiteral("🔗")).text(QStringLiteral("Listening for application URLs")).kv(QStringLiteral("path"), serverPath_);
    return true;
}

void UrlIngressServer::close()
{
    if (!isListening())
        return;
    notifier_.reset();
    acceptRetry_->stop();
    ::close(listeningDescriptor_);
    listeningDescriptor_ = -1;
    // The socket file goes with the server, unless another server's has taken its place.
    struct stat named {};
    const QByteArray path = QFile::encodeName(serverPath_);
    if (socketFile_ && ::lstat(path.constData(), &named) == 0 && *socketFile_ == std::pair(named.st_dev, named.st_ino))
        FileRemoval::removeFile(QFileInfo(serverPath_).absolutePath(), serverPath_);
    socketFile_.reset();
}

void UrlIngressServer::acceptPending()
{
    for (int taken = 0; taken < kAcceptsPerWakeUp && isListening(); ++taken) {
        const int descriptor = operations_.accept(listeningDescriptor_);
        if (descriptor < 0) {
            const int error = errno;
            if (error == EAGAIN || error == EWOULDBLOCK)
                return;
            // That one connection went away before it was taken.
            if (error == EINTR || error == ECONNABORTED || error == EPROTO)
                continue;
            // Out of descriptors or memory: the connection stays queued. Pause accepting for a
            // moment rather than failing again at once; the socket itself keeps listening.
            if (!acceptFailing_) {
                LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
                    .text(QStringLiteral("Could not accept an application URL connection; trying again"))
                    .kv(QStringLiteral("error"), systemError(error));
            }
            acceptFailing_ = true;
            notifier_->setEnabled(false);
            acceptRetry_->start(operations_.acceptRetryDelay);
            return;
        }
        if (acceptFailing_) {
            acceptFailing_ = false;
            LogLine("[Ploxen]", QStringLiteral("🔗")).text(QStringLiteral("Accepting application URL connections again"));
        }
        if (connections_ >= UrlIngress::kMaximumConnections) {
            ::close(descriptor);
            if (refusedOverCap_++ == 0) {
                LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
                    .text(QStringLiteral("Refusing application URL connections beyond the limit"))
                    .kv(QStringLiteral("limit"), UrlIngress::kMaximumConnections);
            }
            continue;
        }
        const auto peer = operations_.peerUser ? operations_.peerUser(descriptor) : std::nullopt;
        if (!peer || *peer != ::getuid()) {
            LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Refused an application URL connection from another user"))
                .kv(QStringLiteral("uid"), peer ? static_cast<qint64>(*peer) : qint64(-1));
            ::close(descriptor);
            continue;
        }
        auto* socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            ::close(descriptor);
            delete socket;
            continue;
        }
        serve(socket);
    }
}

void UrlIngressServer::serve(QLocalSocket* socket)
{
    ++connections_;
    connect(socket, &QObject::destroyed, this, [this] {
        if (--connections_ < UrlIngress::kMaximumConnections && refusedOverCap_ > 0) {
            LogLine("[Ploxen]", QStringLiteral("🔗"))
                .text(QStringLiteral("Accepting application URL connections again"))
                .kv(QStringLiteral("refused"), refusedOverCap_);
            refusedOverCap_ = 0;
        }
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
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
        int reopens = 0;
        qsizetype end;
        while (!progress->closing && (end = progress->buffer.indexOf('\n')) >= 0) {
            const QByteArray line = progress->buffer.left(end);
            progress->buffer.remove(0, end + 1);
            if (line == UrlIngress::kReopenRequest) {
                if (reopen_)
                    ++reopens;
                socket->write((reopen_ ? kAccepted : kRefused) + '\n');
                socket->flush();
                if (++progress->handled >= UrlIngress::kMaximumUrlsPerConnection)
                    closeConnection();
                continue;
            }
            const auto url = UrlIngress::applicationUrl(QString::fromUtf8(line));
            if (url)
                accepted << *url;
            socket->write((url ? kAccepted : kRefused) + '\n');
            socket->flush();
            if (!url) {
                LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
                    .text(QStringLiteral("Refused a handed-over text that is not an application URL"))
                    .kv(QStringLiteral("bytes"), static_cast<qint64>(line.size()));
            }
            if (++progress->handled >= UrlIngress::kMaximumUrlsPerConnection)
                closeConnection();
        }
        if (progress->buffer.size() > UrlIngress::kMaximumUrlBytes) {
            LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Refused an over-long handed-over URL"))
                .kv(QStringLiteral("bytes"), static_cast<qint64>(progress->buffer.size()));
            socket->write(kRefused + '\n');
            socket->flush();
            closeConnection();
        }
        // Answer first, then route: routing may take its time, and the sender is waiting.
        QPointer<UrlIngressServer> alive(this);
        for (int i = 0; i < reopens; ++i) {
            if (!alive)
                return;
            LogLine("[Ploxen]", QStringLiteral("🔗")).text(QStringLiteral("Opened again by another launch"));
            if (const std::function<void()> reopen = reopen_)
                reopen();
        }
        for (const QUrl& url : accepted) {
            if (!alive)
                return;
            {
                LogLine line("[Ploxen]", QStringLiteral("🔗"));
                line.text(QStringLiteral("Application URL handed over by another launch"));
                logUrl(line, url);
            }
            if (route_)
                route_(url);
        }
    });
}

}  // namespace ploxen

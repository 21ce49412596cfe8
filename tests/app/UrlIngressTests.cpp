/*
 * Checks how URLs from a new launch reach the instance already running: the sender writes them as
 * lines to a Unix socket, the server answers `ok` or `rejected` per line, and accepted ones go to
 * a router callback. The server lives on the test's event loop, so blocking hand-overs run on
 * another thread while waitUntil() turns the loop. Tests about exact bytes or many connections use
 * a QLocalSocket or a bare descriptor instead of the sender, and one puts a scripted server in
 * place of the real one. Two replace a system operation to bring about a foreign user or a
 * shortage of descriptors.
 */
#include "app/UrlIngress.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace ploxen;
using namespace std::chrono_literals;
using HandOverResult = UrlIngress::HandOverResult;

namespace {

// A private runtime folder with a server that records what it routes.
struct IngressFixture {
    // Does not listen yet: a test calls listen() itself, after setting up whatever it needs. The
    // router lambda holds `this`, so the fixture has to stay where it was made.
    explicit IngressFixture(UrlIngressServer::Operations operations = UrlIngressServer::Operations::live())
        : server(path, [this](const QUrl& url) { routed << url; }, std::move(operations))
    {
    }
    // The order of these members matters: `path` is made from `runtime`, and `server` takes `path`
    // and writes to `routed`. They are initialized from top to bottom and destroyed the other way,
    // so the server goes first.
    QTemporaryDir runtime;
    QString path = UrlIngress::serverPathIn(runtime.path());
    QList<QUrl> routed;
    UrlIngressServer server;
};

// A bare connection to `path`, as a flooding process holds it: -1 (errno set) when the system
// gives no descriptor or the connection fails.
int connectBareUrlIngressClient(const QString& path)
{
    // Non-blocking, because the server accepts on this same thread: a connect that waited for room
    // in the queue would wait for itself.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // close() may overwrite errno, and callers print it as the reason for the failure.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Whether the server has closed a bare connection (nothing unread is left before the end).
bool bareUrlIngressClientClosed(int fd)
{
    // recv gives 0 only at the end of the stream. An open, quiet connection gives -1 and one with
    // unread data gives 1, both of which read as not closed; MSG_PEEK leaves that byte for a later
    // read.
    char byte = 0;
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// Reads from a bare connection until `expected` bytes have come or the server closed it.
QByteArray readBareUrlIngressClient(int fd, qsizetype expected)
{
    QByteArray read;
    // The event loop turns between attempts, which lets the server answer. The result of the wait
    // is not looked at: after a timeout the caller gets what has come so far and its comparison
    // fails.
    test::waitUntil([&] {
        char chunk[256];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0)
            read.append(chunk, n);
        // With nothing to read yet recv gives -1, and the wait goes on. A chunk may hold more than
        // was asked for, so the result can be longer than `expected`.
        return n == 0 || read.size() >= expected;
    });
    return read;
}

// The sending side runs on its own thread, like the second process it stands for: it blocks,
// while the server answers from this thread's event loop.
HandOverResult handOverFromAnotherThread(const QString& path, const QList<QUrl>& urls)
{
    auto sent = std::async(std::launch::async, [path, urls] { return UrlIngress::handOver(path, urls, 3s); });
    // wait_for(0s) only asks whether the sender is done. Blocking on the future here would stop
    // the event loop that has to answer it.
    EXPECT_TRUE(test::waitUntil([&] { return sent.wait_for(0s) == std::future_status::ready; }));
    return sent.get();
}

TEST(UrlIngress, OnlyApplicationUrlsAmongArgumentsCount)
{
    // Three of the eight count. The scheme is matched whatever its case, and the URL with a line
    // break is dropped: on the socket, where a line is a URL, it would become two.
    const QStringList arguments = {
        QStringLiteral("ploxen://qa/recording/start"),
        QStringLiteral("--platform"),
        QStringLiteral("TUSKEL://auth/signin?provider=google"),
        QStringLiteral("https://example.com"),
        QStringLiteral("ploxen"),
        QStringLiteral("ploxen://qa/command?text=a\nb"),
        QStringLiteral("file:///etc/passwd"),
        QStringLiteral("ploxen://qa/dictation?text=hello%20world"),
    };
    const QList<QUrl> urls = UrlIngress::urlArguments(arguments);
    ASSERT_EQ(urls.size(), 3);
    EXPECT_EQ(urls[0].toString(), QStringLiteral("ploxen://qa/recording/start"));
    // QUrl stores schemes in lower case, so TUSKEL comes back as tuskel.
    EXPECT_EQ(urls[1].scheme(), QStringLiteral("tuskel"));
    EXPECT_EQ(urls[2].query(QUrl::FullyDecoded), QStringLiteral("text=hello world"));
    // The text alone is as long as the limit, so with the part before it the URL is too long.
    EXPECT_FALSE(UrlIngress::applicationUrl(QStringLiteral("ploxen://qa/command?text=") + QString(UrlIngress::kMaximumUrlBytes, u'a')));
    EXPECT_EQ(UrlIngress::serverPathIn(QStringLiteral("/run/user/7")),
              QStringLiteral("/run/user/7/com.tuskel.app.url-ingress.") + QString::number(::getuid()));
}

TEST(UrlIngress, HandedOverUrlsReachTheRouterInOrder)
{
    IngressFixture f;
    ASSERT_TRUE(f.runtime.isValid());
    ASSERT_TRUE(f.server.listen());
    // Owner-only socket: nobody else may even connect.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(f.path).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // 077 picks the permission bits of group and others: 0600 leaves 0, while 0660 would leave
    // 060.
    EXPECT_EQ(info.st_mode & 077, 0u);

    // The escaped space and the second parameter have to come through unchanged, since the routed
    // URLs are compared with these.
    const QList<QUrl> urls = {QUrl(QStringLiteral("ploxen://qa/dictation?text=hello%20there&targetpid=42")),
                              QUrl(QStringLiteral("tuskel://auth/signup"))};
    EXPECT_EQ(handOverFromAnotherThread(f.path, urls), HandOverResult::delivered);
    EXPECT_TRUE(test::waitUntil([&] { return f.routed.size() == 2; }));
    EXPECT_EQ(f.routed, urls);
}

TEST(UrlIngress, TextThatIsNotAnApplicationUrlIsRefusedAndNotRouted)
{
    IngressFixture f;
    ASSERT_TRUE(f.server.listen());
    test::LogCapture log;
    // The good URL goes first and is routed although the hand-over as a whole ends as rejected: a
    // refusal does not take back the lines before it.
    const QList<QUrl> urls = {QUrl(QStringLiteral("ploxen://qa/recording/stop")), QUrl(QStringLiteral("https://example.com/x"))};
    EXPECT_EQ(handOverFromAnotherThread(f.path, urls), HandOverResult::rejected);
    // One more turn of the loop, so that a wrongly routed second URL would show up before the
    // comparison.
    test::processEvents();
    EXPECT_EQ(f.routed, QList<QUrl>{urls[0]});
    EXPECT_EQ(log.count({QStringLiteral("Refused a handed-over text")}), 1);
}

// A launch without a URL says the user opened Ploxen again: the running instance answers it and
// hears it once, routing nothing; one with no ear for it refuses it.
TEST(UrlIngress, AReopenReachesItsHandlerAndIsRefusedWhereNobodyHearsIt)
{
    IngressFixture f;
    ASSERT_TRUE(f.server.listen());
    const auto reopenFromAnotherThread = [&f] {
        auto sent = std::async(std::launch::async, [path = f.path] { return UrlIngress::handOverReopen(path, 3s); });
        EXPECT_TRUE(test::waitUntil([&] { return sent.wait_for(0s) == std::future_status::ready; }));
        return sent.get();
    };
    // No handler is set yet, so the server refuses the reopen.
    EXPECT_EQ(reopenFromAnotherThread(), HandOverResult::rejected);
    int reopened = 0;
    f.server.setReopenHandler([&reopened] { ++reopened; });
    EXPECT_EQ(reopenFromAnotherThread(), HandOverResult::delivered);
    EXPECT_TRUE(test::waitUntil([&] { return reopened == 1; }));
    // The wait above ends at the first call; this turn lets a second one arrive, so the count of 1
    // below is final.
    test::processEvents();
    EXPECT_EQ(reopened, 1);
    EXPECT_TRUE(f.routed.isEmpty());
    // The folder exists but holds no socket, which is reported as no running instance and not as a
    // failure.
    QTemporaryDir nobody;
    EXPECT_EQ(UrlIngress::handOverReopen(UrlIngress::serverPathIn(nobody.path()), 1s), HandOverResult::noRunningInstance);
}

TEST(UrlIngress, OverLongLineIsRefusedAndTheConnectionClosed)
{
    IngressFixture f;
    ASSERT_TRUE(f.server.listen());
    test::LogCapture log;
    QLocalSocket sender;
    sender.connectToServer(f.path);
    ASSERT_TRUE(sender.waitForConnected(2000));
    // No line break follows, so the server has to refuse by length alone and cannot wait for the
    // end of the line.
    sender.write("ploxen://qa/command?text=" + QByteArray(UrlIngress::kMaximumUrlBytes + 16, 'a'));
    QByteArray answer;
    EXPECT_TRUE(test::waitUntil([&] {
        answer += sender.readAll();
        return sender.state() == QLocalSocket::UnconnectedState;
    }));
    // Bytes can arrive together with the disconnect, after the last read in the wait.
    answer += sender.readAll();
    EXPECT_EQ(answer, QByteArray("rejected\n"));
    EXPECT_TRUE(f.routed.isEmpty());
    EXPECT_EQ(log.count({QStringLiteral("over-long")}), 1);
}

TEST(UrlIngress, NobodyListeningIsToldApartFromARefusal)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // A launch can tell from this result that no instance is there; `rejected` and `failed` stand
    // for one that was reached.
    EXPECT_EQ(UrlIngress::handOver(UrlIngress::serverPathIn(runtime.path()), {QUrl(QStringLiteral("ploxen://qa/x"))}, 1s),
              HandOverResult::noRunningInstance);
}

TEST(UrlIngress, SecondServerLeavesTheRunningOnesSocketAlone)
{
    IngressFixture f;
    ASSERT_TRUE(f.server.listen());
    QList<QUrl> routedBySecond;
    UrlIngressServer second(f.path, [&](const QUrl& url) { routedBySecond << url; });
    // The first server is still listening at this path, so the second has to give up and leave the
    // socket file in place; the hand-over below proves that it still leads to the first.
    EXPECT_FALSE(second.listen());
    EXPECT_EQ(handOverFromAnotherThread(f.path, {QUrl(QStringLiteral("ploxen://qa/recording/toggle"))}), HandOverResult::delivered);
    EXPECT_TRUE(test::waitUntil([&] { return f.routed.size() == 1; }));
    EXPECT_TRUE(routedBySecond.isEmpty());
}

TEST(UrlIngress, LeftoverSocketOfAnEndedInstanceIsReplaced)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString path = UrlIngress::serverPathIn(runtime.path());
    // A socket file whose process is gone: bound, never listened on, descriptor closed.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    ASSERT_LT(static_cast<size_t>(encoded.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    // Closing a bound socket does not remove its file. This makes sure the leftover is there, as
    // the test would otherwise only show a server starting in an empty folder.
    ASSERT_TRUE(QFileInfo::exists(path));

    QList<QUrl> routed;
    UrlIngressServer server(path, [&](const QUrl& url) { routed << url; });
    // Unlike in the test before, nobody answers at this path, so the file may be replaced.
    ASSERT_TRUE(server.listen());
    EXPECT_EQ(handOverFromAnotherThread(path, {QUrl(QStringLiteral("ploxen://auth/signin"))}), HandOverResult::delivered);
    EXPECT_TRUE(test::waitUntil([&] { return routed.size() == 1; }));
}

TEST(UrlIngress, TheSeventeenthUrlOfAConnectionIsNeitherAnsweredNorRoutedAndTheConnectionCloses)
{
    QList<QByteArray> lines;
    // `<=` makes one line more than the cap. With a cap of 16, n=0 to n=15 are answered and routed
    // and n=16 is the one too many.
    for (int i = 0; i <= UrlIngress::kMaximumUrlsPerConnection; ++i)
        lines << "ploxen://qa/command?n=" + QByteArray::number(i) + '\n';
    // The cap counts per connection, so it has to hold however the lines are cut into writes.
    const struct {
        const char* name;
        bool oneWrite;
    } cases[] = {{"all in one write", true}, {"one write per URL", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IngressFixture f;
        ASSERT_TRUE(f.server.listen());
        QLocalSocket sender;
        sender.connectToServer(f.path);
        ASSERT_TRUE(sender.waitForConnected(2000));
        if (c.oneWrite) {
            sender.write(lines.join());
        } else {
            for (const QByteArray& line : lines) {
                sender.write(line);
                // Hands each line to the system by itself; otherwise the socket's buffer could
                // gather them into one write again.
                sender.flush();
            }
        }
        QByteArray answer;
        EXPECT_TRUE(test::waitUntil([&] {
            answer += sender.readAll();
            return sender.state() == QLocalSocket::UnconnectedState;
        }));
        answer += sender.readAll();
        test::processEvents();
        // Sixteen `ok` lines and nothing after them: the line past the cap gets no `rejected`
        // either, the connection just ends.
        EXPECT_EQ(answer, QByteArray("ok\n").repeated(UrlIngress::kMaximumUrlsPerConnection));
        ASSERT_EQ(f.routed.size(), UrlIngress::kMaximumUrlsPerConnection);
        EXPECT_EQ(f.routed.back(), QUrl(QString::fromLatin1(lines[UrlIngress::kMaximumUrlsPerConnection - 1].trimmed())));
    }
}

TEST(UrlIngress, AConnectionFromAnotherUserIsRefusedWithNothingRouted)
{
    // A peer whose user cannot be found out is treated like a stranger, not like the owner.
    const struct {
        const char* name;
        std::optional<uid_t> peer;
    } cases[] = {{"another user", ::getuid() + 1}, {"a user the system does not tell", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the real operations and replaces only the question of who is connecting; the
        // socket and the hand-over stay real.
        auto operations = UrlIngressServer::Operations::live();
        operations.peerUser = [peer = c.peer](int) { return peer; };
        IngressFixture f(operations);
        ASSERT_TRUE(f.server.listen());
        test::LogCapture log;
        // The sender gets no answer line at all, so it reports `failed` and not `rejected`.
        EXPECT_EQ(handOverFromAnotherThread(f.path, {QUrl(QStringLiteral("ploxen://qa/recording/start"))}),
                  HandOverResult::failed);
        test::processEvents();
        EXPECT_TRUE(f.routed.isEmpty());
        EXPECT_EQ(log.count({QStringLiteral("from another user")}), 1);
    }
}

TEST(UrlIngress, AnInstanceThatAnswersTooLittleOrGarbageHasNotTakenTheUrls)
{
    const QList<QUrl> urls = {QUrl(QStringLiteral("ploxen://qa/recording/start")), QUrl(QStringLiteral("tuskel://auth/signup"))};
    // A hand-over has a verdict only when there is one complete line per URL and each is exactly
    // `ok` or `rejected`. Thus "ok\nok" fails for its missing last line break, and a valid refusal
    // followed by garbage fails too.
    const struct {
        const char* name;
        QByteArray answer;
        HandOverResult result;
    } cases[] = {
        {"no answer", "", HandOverResult::failed},
        {"one line for two URLs", "ok\n", HandOverResult::failed},
        {"last line unfinished", "ok\nok", HandOverResult::failed},
        {"other words", "ok\nyes\n", HandOverResult::failed},
        {"garbage after a refusal", "rejected\n\x01\x02\n", HandOverResult::failed},
        {"carriage returns", "ok\r\nok\r\n", HandOverResult::failed},
        {"an endless line", QByteArray(256 * 1024, 'o'), HandOverResult::failed},
        {"a line per URL", "ok\nok\n", HandOverResult::delivered},
        {"one refused", "ok\nrejected\n", HandOverResult::rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir runtime;
        ASSERT_TRUE(runtime.isValid());
        const QString path = UrlIngress::serverPathIn(runtime.path());
        // A running instance that reads every URL, then answers as scripted and hangs up.
        QLocalServer instance;
        ASSERT_TRUE(instance.listen(path));
        QObject::connect(&instance, &QLocalServer::newConnection, &instance, [&instance, &c, count = urls.size()] {
            QLocalSocket* socket = instance.nextPendingConnection();
            // Shared with the handler below, which outlives this one: the URLs may come in several
            // reads and have to add up.
            auto received = std::make_shared<QByteArray>();
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, received, &c, count] {
                *received += socket->readAll();
                // Each URL ends with a line break, so two of them mean that both URLs are in.
                // Answering earlier could hang up on a sender still writing.
                if (received->count('\n') == count) {
                    socket->write(c.answer);
                    // Qt writes out pending data before it closes, so the scripted answer is not
                    // cut off, not even the 256 KiB one.
                    socket->disconnectFromServer();
                }
            });
        });
        EXPECT_EQ(handOverFromAnotherThread(path, urls), c.result) << qPrintable(UrlIngress::toString(c.result));
    }
}

TEST(UrlIngress, AFloodOfConnectionsIsRefusedPastTheCapAndLaterLaunchesAreStillAnswered)
{
    IngressFixture f;
    ASSERT_TRUE(f.server.listen());
    test::LogCapture log;
    constexpr int kBeyond = 5;
    std::vector<int> clients;
    // The loop does not turn here, so the connections queue up in order and the server takes them
    // only during the wait below.
    for (int i = 0; i < UrlIngress::kMaximumConnections + kBeyond; ++i) {
        const int fd = connectBareUrlIngressClient(f.path);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        clients.push_back(fd);
    }
    // Connections are taken in order: those past the cap are closed at once, the others held.
    EXPECT_TRUE(test::waitUntil([&] {
        return std::all_of(clients.end() - kBeyond, clients.end(), bareUrlIngressClientClosed);
    }));
    EXPECT_TRUE(std::none_of(clients.begin(), clients.end() - kBeyond, bareUrlIngressClientClosed));
    // Five refusals, one line in the log: a flood of connections must not become a flood of
    // messages.
    EXPECT_EQ(log.count({QStringLiteral("beyond the limit")}), 1);

    // A held connection is served as usual.
    const QByteArray url = "ploxen://qa/recording/toggle\n";
    // MSG_NOSIGNAL turns a connection closed by the server into an error here instead of a SIGPIPE
    // that would end the test program.
    ASSERT_EQ(::send(clients.front(), url.constData(), static_cast<size_t>(url.size()), MSG_NOSIGNAL), url.size());
    EXPECT_EQ(readBareUrlIngressClient(clients.front(), 3), QByteArray("ok\n"));

    for (const int fd : clients)
        ::close(fd);
    // Closing the clients makes room again. The server then says so once, with the number it had
    // refused in the meantime, kBeyond = 5.
    EXPECT_TRUE(test::waitUntil([&] { return log.count({QStringLiteral("again"), QStringLiteral("refused=5")}) == 1; }));
    EXPECT_TRUE(f.server.isListening());
    EXPECT_EQ(handOverFromAnotherThread(f.path, {QUrl(QStringLiteral("ploxen://auth/signin"))}), HandOverResult::delivered);
    // Two, because the held connection's toggle was routed before this sign-in.
    EXPECT_TRUE(test::waitUntil([&] { return f.routed.size() == 2; }));
}

TEST(UrlIngress, RunningOutOfDescriptorsPausesAcceptingButNeverEndsIt)
{
    // The real failure: the process has no descriptor left when the server accepts, so accept
    // fails (EMFILE) while launches wait to be taken. The process is out of them for each accept
    // call only, not while the server's own code runs: the sanitizers' checks need descriptors of
    // their own (UndefinedBehaviorSanitizer's type check makes a pipe the first time it meets a
    // type, and with none to be had reports live objects as having no type), and so do other
    // threads (an earlier test's word lists still loading). Accept calls are counted to see the
    // server try again.
    struct Shortage {
        bool on = true;
        int accepts = 0;
        int error = 0;  // of the last accept
    };
    // Shared between the test, which switches the shortage off and reads the counts, and the
    // accept operation, which is handed on to the server.
    auto shortage = std::make_shared<Shortage>();
    auto operations = UrlIngressServer::Operations::live();
    // The real accept is captured before the member is overwritten; calling operations.accept from
    // inside would not reach it any more.
    operations.accept = [shortage, accept = operations.accept](int listening) {
        ++shortage->accepts;
        rlimit saved {};
        // Duplicating from 0 yields the lowest free number. If 0 to 11 are open it is 12, and with
        // a limit of 12 the highest number allowed is 11, so accept finds none. With the shortage
        // off it stays -1 and the limit is left alone.
        const int lowestFree = shortage->on && ::getrlimit(RLIMIT_NOFILE, &saved) == 0 ? ::fcntl(listening, F_DUPFD_CLOEXEC, 0) : -1;
        if (lowestFree >= 0) {
            // The lowest free descriptor becomes the limit: the process holds every one it may have.
            rlimit none = saved;
            // Only the soft limit goes down. The hard limit stays as it was, so the process may
            // raise the soft one again afterwards.
            none.rlim_cur = static_cast<rlim_t>(lowestFree);
            ::setrlimit(RLIMIT_NOFILE, &none);
            ::close(lowestFree);
        }
        const int accepted = accept(listening);
        // Kept across the setrlimit call, which may change errno; the server has to see accept's
        // own reason when the wrapper returns.
        const int error = errno;
        if (lowestFree >= 0)
            ::setrlimit(RLIMIT_NOFILE, &saved);
        shortage->error = accepted < 0 ? error : 0;
        errno = error;
        return accepted;
    };
    // A short pause between attempts, so that the five the test waits for come quickly.
    operations.acceptRetryDelay = 1ms;
    IngressFixture f(operations);
    ASSERT_TRUE(f.server.listen());
    test::LogCapture log;

    // Launches connect meanwhile and wait; one has sent its URL.
    std::vector<int> clients;
    for (int i = 0; i < 3; ++i) {
        const int fd = connectBareUrlIngressClient(f.path);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        clients.push_back(fd);
    }
    const QByteArray url = "ploxen://qa/recording/start\n";
    ASSERT_EQ(::send(clients.front(), url.constData(), static_cast<size_t>(url.size()), MSG_NOSIGNAL), url.size());
    // A single failed accept would give a count of 1; reaching five shows that the server keeps
    // trying after each pause.
    EXPECT_TRUE(test::waitUntil([&] { return shortage->accepts >= 5; }));
    EXPECT_EQ(shortage->error, EMFILE) << std::strerror(shortage->error);
    EXPECT_TRUE(f.server.isListening());
    EXPECT_TRUE(f.routed.isEmpty());

    // Descriptors come back: the connections that waited are taken and answered.
    shortage->on = false;
    // This URL was sent before its connection was accepted. It waited in the socket and is
    // answered without the client doing anything more.
    EXPECT_EQ(readBareUrlIngressClient(clients.front(), 3), QByteArray("ok\n"));
    for (const int fd : clients)
        ::close(fd);
    EXPECT_TRUE(f.server.isListening());
    EXPECT_TRUE(QFileInfo::exists(f.path));
    EXPECT_EQ(handOverFromAnotherThread(f.path, {QUrl(QStringLiteral("ploxen://auth/signin"))}), HandOverResult::delivered);
    EXPECT_TRUE(test::waitUntil([&] { return f.routed.size() == 2; }));
    // The URL that waited through the shortage comes first, ahead of the later launch. value()
    // gives an empty URL where an index into an empty list would be out of range.
    EXPECT_EQ(f.routed.value(0), QUrl(QStringLiteral("ploxen://qa/recording/start")));
    // Logged once although at least five accepts failed, and once more when accepting works again.
    EXPECT_EQ(log.count({QStringLiteral("Could not accept")}), 1);
    EXPECT_EQ(log.count({QStringLiteral("Accepting application URL connections again")}), 1);
}

}  // namespace

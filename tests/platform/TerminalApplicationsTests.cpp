#include "platform/TerminalApplications.h"

#include <gtest/gtest.h>

#include "support/EventLoop.h"
#include "support/ProcessSignals.h"
#include "support/RealComponents.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace ploxen {
namespace {

// A child of this process whose input is a terminal of its own (as a terminal's shell has it),
// stopped and reaped when the test ends.
class ChildOnTerminal {
public:
    ChildOnTerminal()
    {
        if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
            return;
        child_ = ::fork();
        if (child_ == 0) {
            ::dup2(slave_, 0);
            ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~ChildOnTerminal()
    {
        if (child_ > 0) {
            test::signalProcess(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (slave_ >= 0)
            ::close(slave_);
        if (master_ >= 0)
            ::close(master_);
    }
    bool started() const { return child_ > 0; }
    // Sets the terminal's modes as the program reading it would.
    bool setModes(bool echo, bool lines)
    {
        termios modes{};
        if (::tcgetattr(slave_, &modes) != 0)
            return false;
        modes.c_lflag = echo ? (modes.c_lflag | ECHO) : (modes.c_lflag & ~tcflag_t(ECHO));
        modes.c_lflag = lines ? (modes.c_lflag | ICANON) : (modes.c_lflag & ~tcflag_t(ICANON));
        return ::tcsetattr(slave_, TCSANOW, &modes) == 0;
    }
    // Until the child runs the program with the terminal as its input.
    bool waitUntilReading() const
    {
        for (int i = 0; i < 200; ++i) {
            char target[64] = {};
            const QByteArray link = QByteArray("/proc/") + QByteArray::number(child_) + "/fd/0";
            if (::readlink(link.constData(), target, sizeof target - 1) > 0 && QByteArray(target).startsWith("/dev/pts/"))
                return true;
            ::usleep(10000);
        }
        return false;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    pid_t child_ = -1;
};

TEST(TerminalApplications, AProgramAskingForAPasswordIsSeenFromTheTerminalsProcess)
{
    ChildOnTerminal child;
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitUntilReading());
    struct Case {
        const char* name;
        bool echo;
        bool lines;
        bool secret;
    };
    const Case cases[] = {
        {"a shell's prompt", true, true, false},
        {"a password prompt (sudo, ssh, passwd)", false, true, true},
        {"a full-screen program (an editor, a pager)", false, false, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(child.setModes(c.echo, c.lines)) << c.name;
        EXPECT_EQ(terminalReadsSecret(::getpid()), c.secret) << c.name;
    }
    // No process at all.
    EXPECT_FALSE(terminalReadsSecret(0));
}

// A pseudo-terminal whose both sides this test holds, so that it can set the modes the program
// reading it would.
class TestTerminal {
public:
    TestTerminal()
    {
        winsize size{24, 80, 0, 0};
        ::openpty(&master, &slave, nullptr, nullptr, &size);
    }
    ~TestTerminal()
    {
        ::close(slave);
        ::close(master);
    }
    bool setModes(bool echo, bool lines) const
    {
        termios modes{};
        if (::tcgetattr(slave, &modes) != 0)
            return false;
        modes.c_lflag = echo ? (modes.c_lflag | ECHO) : (modes.c_lflag & ~tcflag_t(ECHO));
        modes.c_lflag = lines ? (modes.c_lflag | ICANON) : (modes.c_lflag & ~tcflag_t(ICANON));
        return ::tcsetattr(slave, TCSANOW, &modes) == 0;
    }

    int master = -1;
    int slave = -1;
};

QList<pid_t> childrenOf(pid_t parent)
{
    QList<pid_t> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent)
            children.append(pid_t(entry.toLongLong()));
    }
    return children;
}

// Whether `process` runs sleep: its descriptors are set up.
bool sleeps(pid_t process)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(process));
    return comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "sleep";
}

// In a child: a session of its own with `terminal` as its controlling terminal and its input.
void takeTerminal(int terminal)
{
    ::setsid();
    ::ioctl(terminal, TIOCSCTTY, 0);
    ::dup2(terminal, 0);
}

[[noreturn]] void sleepForTheTest()
{
    ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
    ::_exit(127);
}

// The processes a layer over a terminal of this test is made of, stopped (their children with
// them) and reaped when the test ends.
class Layer {
public:
    enum class Shape {
        // A program in the foreground of the outer terminal runs the inner one, as `script` does.
        foregroundProgram,
        // A server without a terminal of its own holds the outer terminal, which a client in its
        // foreground is attached to, and runs the inner one, as a multiplexer does.
        server,
    };

    Layer(Shape shape, const TestTerminal& outer, const TestTerminal& inner)
    {
        const auto startReader = [&inner] {
            if (::fork() == 0) {
                takeTerminal(inner.slave);
                sleepForTheTest();
            }
        };
        if (shape == Shape::foregroundProgram) {
            start([&] {
                takeTerminal(outer.slave);
                startReader();
                ::close(inner.slave);
                ::close(outer.master);
            });
            return;
        }
        start([&] {
            takeTerminal(outer.slave);
            ::close(inner.master);
        });
        start([&] {
            ::setsid();
            ::dup2(::open("/dev/null", O_RDONLY), 0);
            startReader();
            ::close(inner.slave);
            ::close(outer.master);
        });
    }
    ~Layer()
    {
        for (const pid_t process : processes_) {
            for (const pid_t child : childrenOf(process))
                test::signalProcess(child, SIGKILL);
            test::signalProcess(process, SIGKILL);
            ::waitpid(process, nullptr, 0);
        }
    }
    // Until every process of it, the reader of the inner terminal among them, is set up.
    bool waitUntilRunning() const
    {
        return test::waitUntil([&] {
            int running = 0;
            for (const pid_t process : processes_) {
                running += sleeps(process) ? 1 : 0;
                for (const pid_t child : childrenOf(process))
                    running += sleeps(child) ? 1 : 0;
            }
            return running == int(processes_.size()) + 1;
        }, std::chrono::milliseconds(10000));
    }

private:
    template <typename Prepare>
    void start(Prepare prepare)
    {
        const pid_t process = ::fork();
        if (process == 0) {
            prepare();
            sleepForTheTest();
        }
        processes_.push_back(process);
    }

    std::vector<pid_t> processes_;
};

// A password prompt behind a layer the user works through is seen: the layer sets the terminal
// it sits on raw, the prompt sets its own terminal to lines without echo.
TEST(TerminalApplications, APasswordPromptBehindALayerIsSeenAndNothingElseThere)
{
    struct Case {
        const char* name;
        Layer::Shape shape;
        bool echo;
        bool lines;
        bool secret;
    };
    const Case cases[] = {
        {"a password prompt under script", Layer::Shape::foregroundProgram, false, true, true},
        {"a shell's prompt under script", Layer::Shape::foregroundProgram, true, true, false},
        {"a full-screen program under script", Layer::Shape::foregroundProgram, false, false, false},
        {"a password prompt in a multiplexer's pane", Layer::Shape::server, false, true, true},
        {"a shell's prompt in a multiplexer's pane", Layer::Shape::server, true, true, false},
    };
    for (const Case& c : cases) {
        TestTerminal outer;
        TestTerminal inner;
        ASSERT_TRUE(outer.setModes(false, false)) << c.name;
        Layer layer(c.shape, outer, inner);
        ASSERT_TRUE(layer.waitUntilRunning()) << c.name;
        ASSERT_TRUE(inner.setModes(c.echo, c.lines)) << c.name;
        EXPECT_EQ(terminalReadsSecret(::getpid()), c.secret) << c.name;
    }
}

// tmux shows one of its panes in the terminal: a prompt counts only in the pane shown there, as
// tmux itself tells.
TEST(TerminalApplications, UnderTmuxOnlyThePaneTheTerminalShowsCounts)
{
    const QString tmux = QStandardPaths::findExecutable(QStringLiteral("tmux"));
    if (tmux.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << "tmux is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString socket = folder.filePath(QStringLiteral("tmux"));
    const auto ask = [&](QStringList arguments) {
        QProcess process;
        process.start(tmux, QStringList{QStringLiteral("-S"), socket, QStringLiteral("-f"), QStringLiteral("/dev/null")} + arguments);
        process.waitForFinished(10000);
        return process.exitCode() == 0 ? QString::fromUtf8(process.readAllStandardOutput()).trimmed() : QStringLiteral("failed");
    };
    // The first window asks for a password, the second is at a shell's line.
    ASSERT_NE(ask({QStringLiteral("new-session"), QStringLiteral("-d"), QStringLiteral("-s"), QStringLiteral("work"),
                   QStringLiteral("stty -echo; exec sleep 60")}),
              QStringLiteral("failed"));
    ASSERT_NE(ask({QStringLiteral("new-window"), QStringLiteral("-t"), QStringLiteral("work"), QStringLiteral("exec sleep 60")}),
              QStringLiteral("failed"));
    const auto stopServer = qScopeGuard([&] { ask({QStringLiteral("kill-server")}); });
    ASSERT_TRUE(test::waitUntil([&] {
        return ask({QStringLiteral("list-panes"), QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("work"),
                    QStringLiteral("-F"), QStringLiteral("#{pane_current_command}")})
               == QStringLiteral("sleep\nsleep");
    }));

    // Attached through a terminal this process runs, as a terminal's shell would start it.
    TestTerminal outer;
    const QByteArray program = tmux.toLocal8Bit();
    const QByteArray socketPath = socket.toLocal8Bit();
    const pid_t client = ::fork();
    if (client == 0) {
        takeTerminal(outer.slave);
        ::dup2(outer.slave, 1);
        ::dup2(outer.slave, 2);
        const char* environment[] = {"TERM=xterm", nullptr};
        ::execle(program.constData(), "tmux", "-S", socketPath.constData(), "attach", "-t", "work", static_cast<char*>(nullptr),
                 environment);
        ::_exit(127);
    }
    const auto stopClient = qScopeGuard([&] {
        test::signalProcess(client, SIGKILL);
        ::waitpid(client, nullptr, 0);
    });
    // The terminal's output is read, so the client never blocks writing to it.
    std::atomic<bool> reading{true};
    std::thread drain([&] {
        char buffer[4096];
        while (reading.load()) {
            pollfd ready{outer.master, POLLIN, 0};
            if (::poll(&ready, 1, 50) > 0 && ::read(outer.master, buffer, sizeof buffer) <= 0)
                break;
        }
    });
    const auto stopDraining = qScopeGuard([&] {
        reading = false;
        drain.join();
    });
    ASSERT_TRUE(test::waitUntil([&] {
        return ask({QStringLiteral("list-clients"), QStringLiteral("-F"), QStringLiteral("#{client_pid}")}) == QString::number(client);
    }));

    for (const auto& [window, secret] : {std::pair{"work:0", true}, std::pair{"work:1", false}, std::pair{"work:0", true}}) {
        ASSERT_NE(ask({QStringLiteral("select-window"), QStringLiteral("-t"), QString::fromLatin1(window)}), QStringLiteral("failed"));
        EXPECT_EQ(terminalReadsSecret(::getpid()), secret) << window;
    }
}

}  // namespace
}  // namespace ploxen

#include "platform/TerminalApplications.h"

#include <gtest/gtest.h>

#include <csignal>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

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
            ::kill(child_, SIGKILL);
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

}  // namespace
}  // namespace ploxen

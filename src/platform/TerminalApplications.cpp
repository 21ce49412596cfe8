#include "platform/TerminalApplications.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace ploxen {

namespace {

// What /proc/<pid>/stat says of one process.
struct ProcessStatus {
    qint64 pid = 0;
    qint64 parent = 0;
    qint64 group = 0;
    quint64 terminal = 0;  // the controlling terminal's device number; 0 for none
    qint64 foregroundGroup = -1;
    QByteArray name;
};

std::optional<ProcessStatus> statusOf(const QString& process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // "pid (command) state ppid pgrp session tty_nr tpgid ...": the command may hold spaces and
    // parentheses.
    const qsizetype open = line.indexOf('(');
    const qsizetype end = line.lastIndexOf(')');
    if (open < 0 || end < open)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(end + 2).split(' ');
    if (fields.size() < 6)
        return std::nullopt;
    bool ok[5] = {};
    ProcessStatus status;
    status.pid = line.left(open).trimmed().toLongLong(&ok[0]);
    status.parent = fields[1].toLongLong(&ok[1]);
    status.group = fields[2].toLongLong(&ok[2]);
    status.terminal = fields[4].toULongLong(&ok[3]);
    status.foregroundGroup = fields[5].toLongLong(&ok[4]);
    status.name = line.mid(open + 1, end - open - 1);
    for (const bool read : ok) {
        if (!read)
            return std::nullopt;
    }
    return status;
}

QList<ProcessStatus> allProcesses()
{
    QList<ProcessStatus> processes;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        if (std::optional<ProcessStatus> status = statusOf(entry))
            processes.append(std::move(*status));
    }
    return processes;
}

bool isPseudoTerminal(const QString& path) { return path.startsWith(QLatin1String("/dev/pts/")) && path != QLatin1String("/dev/pts/ptmx"); }

// The pseudo-terminals a process holds open: the terminal sides (slaves), the terminals whose
// other side (the master) it holds and so runs, and its sockets' inodes.
struct HeldTerminals {
    QSet<QString> terminals;
    QSet<QString> runs;
    QSet<QByteArray> sockets;
};

HeldTerminals heldBy(qint64 process)
{
    HeldTerminals held;
    const QString folder = QStringLiteral("/proc/%1/fd").arg(process);
    const QStringList descriptors = QDir(folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& descriptor : descriptors) {
        const QString target = QFile::symLinkTarget(folder + QLatin1Char('/') + descriptor);
        if (isPseudoTerminal(target)) {
            held.terminals.insert(target);
        } else if (target == QLatin1String("/dev/ptmx") || target == QLatin1String("/dev/pts/ptmx")) {
            // The master's terminal side is named in its descriptor's information.
            QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(process).arg(descriptor));
            if (!info.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& line : info.readAll().split('\n')) {
                if (line.startsWith("tty-index:")) {
                    bool ok = false;
                    const int index = line.mid(10).trimmed().toInt(&ok);
                    if (ok)
                        held.runs.insert(QStringLiteral("/dev/pts/%1").arg(index));
                }
            }
        } else {
            // readlink gives "socket:[inode]"; Qt hands the bare text back as a path.
            const QString name = QFileInfo(target).fileName();
            if (name.startsWith(QLatin1String("socket:[")) && name.endsWith(QLatin1Char(']')))
                held.sockets.insert(name.mid(8, name.size() - 9).toLatin1());
        }
    }
    return held;
}

QString inputTerminalOf(qint64 process)
{
    const QString input = QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/0").arg(process));
    return isPseudoTerminal(input) ? input : QString();
}

bool deviceReadsSecret(const QString& device)
{
    const int fd = ::open(device.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios modes{};
    const bool read = ::tcgetattr(fd, &modes) == 0;
    ::close(fd);
    return read && !(modes.c_lflag & ECHO) && (modes.c_lflag & ICANON);
}

std::optional<quint64> deviceNumberOf(const QString& device)
{
    struct stat status {};
    if (::stat(device.toLocal8Bit().constData(), &status) != 0)
        return std::nullopt;
    return quint64(status.st_rdev);
}

bool isTmux(const ProcessStatus& process) { return process.name.startsWith("tmux"); }

// The path of the socket a tmux server listens on, from the sockets it holds.
std::optional<QString> socketPathOf(const HeldTerminals& server)
{
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "Num RefCount Protocol Flags Type St Inode Path"
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 8 && server.sockets.contains(fields[6]) && fields[7].startsWith('/'))
            return QString::fromLocal8Bit(fields[7]);
    }
    return std::nullopt;
}

// The pane a tmux client shows, by its server's word: the client's own program is asked, so the
// two speak one protocol version. None when the server does not answer in time.
std::optional<QString> tmuxPaneShownBy(qint64 client, const QString& socketPath)
{
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(client));
    if (program.isEmpty())
        return std::nullopt;
    QProcess tmux;
    tmux.setStandardErrorFile(QProcess::nullDevice());
    tmux.start(program, {QStringLiteral("-S"), socketPath, QStringLiteral("list-clients"), QStringLiteral("-F"),
                         QStringLiteral("#{client_pid} #{pane_tty}")});
    if (!tmux.waitForFinished(1000)) {
        tmux.kill();
        tmux.waitForFinished(1000);
        return std::nullopt;
    }
    if (tmux.exitStatus() != QProcess::NormalExit || tmux.exitCode() != 0)
        return std::nullopt;
    for (const QByteArray& line : tmux.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() == 2 && fields[0].toLongLong() == client && isPseudoTerminal(QString::fromLocal8Bit(fields[1])))
            return QString::fromLocal8Bit(fields[1]);
    }
    return std::nullopt;
}

// One look at the processes of the machine, to walk from a terminal to the terminals beneath it.
class TerminalChain {
public:
    explicit TerminalChain(qint64 terminalProcess) : terminalProcess_(terminalProcess), processes_(allProcesses())
    {
        for (const ProcessStatus& process : processes_) {
            if (process.terminal != 0)
                parentsOfTerminalUsers_.insert(process.parent);
        }
    }

    // The terminals of the terminal's shells.
    QSet<QString> outermost() const
    {
        QSet<QString> devices;
        for (const ProcessStatus& process : processes_) {
            if (process.parent != terminalProcess_)
                continue;
            if (const QString device = inputTerminalOf(process.pid); !device.isEmpty())
                devices.insert(device);
        }
        return devices;
    }

    // The terminals run by the layers over `device`: a program in its foreground that holds it
    // and runs terminals of its own (`script`), or a server without a terminal of its own that
    // holds it (a multiplexer that took it over).
    QSet<QString> beneath(const QString& device)
    {
        QSet<QString> inner;
        const std::optional<quint64> number = deviceNumberOf(device);
        if (!number)
            return inner;
        qint64 foreground = -1;
        for (const ProcessStatus& process : processes_) {
            if (process.terminal == *number && process.foregroundGroup > 0) {
                foreground = process.foregroundGroup;
                break;
            }
        }
        for (const ProcessStatus& process : processes_) {
            // A server's panes run as its children, each on a terminal of its own: a process
            // without children on terminals runs none (and its descriptors are not read).
            const bool layer = process.group == foreground || (process.terminal == 0 && parentsOfTerminalUsers_.contains(process.pid));
            if (process.pid == terminalProcess_ || !layer)
                continue;
            const HeldTerminals& held = heldOf(process.pid);
            if (!held.terminals.contains(device) || held.runs.isEmpty())
                continue;
            QSet<QString> runs = held.runs;
            runs.remove(device);
            if (process.terminal == 0 && isTmux(process)) {
                if (const std::optional<QString> shown = tmuxPaneShown(device, foreground, held))
                    runs = {*shown};
            }
            inner.unite(runs);
        }
        return inner;
    }

private:
    const HeldTerminals& heldOf(qint64 process)
    {
        auto found = held_.find(process);
        if (found == held_.end())
            found = held_.insert(process, heldBy(process));
        return *found;
    }

    // The pane that the tmux client in the foreground of `device` shows.
    std::optional<QString> tmuxPaneShown(const QString& device, qint64 foreground, const HeldTerminals& server)
    {
        const std::optional<QString> socket = socketPathOf(server);
        if (!socket)
            return std::nullopt;
        for (const ProcessStatus& process : processes_) {
            if (process.group == foreground && isTmux(process) && heldOf(process.pid).terminals.contains(device))
                return tmuxPaneShownBy(process.pid, *socket);
        }
        return std::nullopt;
    }

    qint64 terminalProcess_;
    QList<ProcessStatus> processes_;
    QSet<qint64> parentsOfTerminalUsers_;
    QHash<qint64, HeldTerminals> held_;
};

}  // namespace

bool terminalReadsSecret(qint64 terminalProcess)
{
    if (terminalProcess < 1)
        return false;
    TerminalChain chain(terminalProcess);
    QSet<QString> seen;
    QList<QString> waiting = chain.outermost().values();
    // The layers set the terminals they sit on raw, so every terminal on the way is looked at:
    // the one a prompt reads is the one it set.
    while (!waiting.isEmpty()) {
        const QString device = waiting.takeFirst();
        if (seen.contains(device))
            continue;
        seen.insert(device);
        if (deviceReadsSecret(device))
            return true;
        waiting.append(chain.beneath(device).values());
    }
    return false;
}

TerminalKind terminalKind(const std::optional<QString>& applicationId)
{
    // Desktop-file ids and window classes, lower-cased.
    static const QSet<QString> kClipboardKeyTerminals{
        QStringLiteral("org.gnome.terminal"), QStringLiteral("gnome-terminal"), QStringLiteral("gnome-terminal-server"),
        QStringLiteral("org.gnome.console"), QStringLiteral("kgx"), QStringLiteral("org.kde.konsole"),
        QStringLiteral("konsole"), QStringLiteral("xfce4-terminal"), QStringLiteral("org.xfce.terminal"),
        QStringLiteral("com.gexperts.tilix"), QStringLiteral("tilix"), QStringLiteral("terminator"),
        QStringLiteral("alacritty"), QStringLiteral("kitty"), QStringLiteral("lxterminal"),
        QStringLiteral("mate-terminal"), QStringLiteral("qterminal"), QStringLiteral("sakura"),
        QStringLiteral("terminology"), QStringLiteral("org.wezfurlong.wezterm"), QStringLiteral("foot"),
        QStringLiteral("footclient"), QStringLiteral("st-256color"), QStringLiteral("tilda"), QStringLiteral("guake"),
        QStringLiteral("deepin-terminal"), QStringLiteral("io.elementary.terminal"), QStringLiteral("termite"),
        QStringLiteral("cool-retro-term"), QStringLiteral("blackbox"), QStringLiteral("com.raggesilver.blackbox"),
    };
    static const QSet<QString> kPrimarySelectionTerminals{
        QStringLiteral("xterm"), QStringLiteral("uxterm"), QStringLiteral("urxvt"), QStringLiteral("rxvt"),
        QStringLiteral("rxvt-unicode"), QStringLiteral("eterm"), QStringLiteral("aterm"),
    };
    if (!applicationId)
        return TerminalKind::none;
    const QString id = applicationId->trimmed().toLower();
    if (kPrimarySelectionTerminals.contains(id))
        return TerminalKind::primarySelection;
    if (kClipboardKeyTerminals.contains(id))
        return TerminalKind::clipboardKeys;
    return TerminalKind::none;
}

}  // namespace ploxen

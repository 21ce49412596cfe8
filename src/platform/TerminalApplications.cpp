#include "platform/TerminalApplications.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace ploxen {

namespace {

// The parent process id of `process`, from /proc/<pid>/stat; none when it cannot be read.
std::optional<qint64> parentOf(const QString& process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // "pid (command) state ppid ...": the command may hold spaces and parentheses.
    const qsizetype end = line.lastIndexOf(')');
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(end + 2).split(' ');
    bool ok = false;
    const qint64 parent = fields.size() > 1 ? fields[1].toLongLong(&ok) : 0;
    return ok ? std::optional(parent) : std::nullopt;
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

}  // namespace

bool terminalReadsSecret(qint64 terminalProcess)
{
    if (terminalProcess < 1)
        return false;
    QSet<QString> devices;
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& process : processes) {
        bool numeric = false;
        process.toLongLong(&numeric);
        if (!numeric || parentOf(process) != terminalProcess)
            continue;
        const QString input = QFileInfo(QStringLiteral("/proc/%1/fd/0").arg(process)).symLinkTarget();
        if (input.startsWith(QLatin1String("/dev/pts/")))
            devices.insert(input);
    }
    for (const QString& device : devices) {
        if (deviceReadsSecret(device))
            return true;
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

#include "app/LaunchAtLoginHelper.h"

#include "platform/AppPaths.h"
#include "platform/FileRemoval.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace ploxen {

namespace {

QString defaultAutostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString defaultExecutable()
{
    // An AppImage runs from a temporary mount; the image itself is what must start at login.
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    if (!appImage.isEmpty())
        return appImage;
    return QCoreApplication::applicationFilePath();
}

// The value of `key` in the "[Desktop Entry]" group, if present.
std::optional<QString> entryValue(const QByteArray& content, const QByteArray& key)
{
    bool inMainGroup = false;
    for (QByteArray line : content.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0 || line.left(eq).trimmed() != key)
            continue;
        return QString::fromUtf8(line.mid(eq + 1).trimmed());
    }
    return std::nullopt;
}

}  // namespace

LaunchAtLoginHelper::LaunchAtLoginHelper(QString autostartFolder, QString executable, QString desktopId)
    : folder_(autostartFolder.isEmpty() ? defaultAutostartFolder() : std::move(autostartFolder))
    , executable_(std::move(executable))
    , desktopId_(std::move(desktopId))
{
}

LaunchAtLoginHelper& LaunchAtLoginHelper::shared()
{
    static LaunchAtLoginHelper helper;
    return helper;
}

QString LaunchAtLoginHelper::entryPath() const
{
    return folder_ + QLatin1Char('/') + desktopId_ + QStringLiteral(".desktop");
}

QString LaunchAtLoginHelper::quotedExecArgument(const QString& path)
{
    if (path.isEmpty())
        return {};
    for (QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {};
    }
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    bool needsQuotes = false;
    for (QChar c : path)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString arg;
    if (needsQuotes) {
        arg += QLatin1Char('"');
        for (QChar c : path) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                arg += QLatin1Char('\\');
            arg += c;
        }
        arg += QLatin1Char('"');
    } else {
        arg = path;
    }
    // Field codes start with '%'; a literal one is doubled. Then the string-level escape of the
    // file format doubles every backslash.
    arg.replace(QLatin1Char('%'), QStringLiteral("%%"));
    arg.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return arg;
}

QByteArray LaunchAtLoginHelper::desktopEntry(const QString& executable)
{
    QByteArray out;
    out += "[Desktop Entry]\n";
    out += "Type=Application\n";
    out += "Name=Ploxen\n";
    out += "Exec=" + quotedExecArgument(executable).toUtf8() + "\n";
    out += "Terminal=false\n";
    out += "X-GNOME-Autostart-enabled=true\n";
    return out;
}

bool LaunchAtLoginHelper::isEnabled() const
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.read(64 * 1024);
    if (entryValue(content, "Hidden").value_or(QString()).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return false;
    if (entryValue(content, "X-GNOME-Autostart-enabled").value_or(QString()).compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return entryValue(content, "Exec").has_value();
}

bool LaunchAtLoginHelper::setEnabled(bool enabled)
{
    return change(enabled).ok();
}

Result<void, QString> LaunchAtLoginHelper::change(bool enabled)
{
    const QString verb = enabled ? QStringLiteral("register") : QStringLiteral("unregister");
    auto fail = [&](const QString& error) -> Result<void, QString> {
        LogLine("[LaunchAtLogin]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Failed to ") + verb + QStringLiteral(": ") + error);
        return failure(error);
    };
    const QString path = entryPath();
    if (enabled) {
        const QString executable = executable_.isEmpty() ? defaultExecutable() : executable_;
        if (quotedExecArgument(executable).isEmpty())
            return fail(QStringLiteral("the program path cannot be written into a desktop entry"));
        // The autostart folder is shared with other programs: create it like the desktop does,
        // and only the entry itself owner-only.
        if (!QDir().mkpath(folder_))
            return fail(QStringLiteral("cannot create ") + folder_);
        const Result<void, QString> written = AppPaths::writeFileAtomically(path, desktopEntry(executable));
        if (!written)
            return fail(written.error());
        LogLine("[LaunchAtLogin]", QStringLiteral("✅")).text(QStringLiteral("Registered for launch at login"));
        return {};
    }
    // Already absent is the state asked for.
    if (QFileInfo(path).isSymLink() || QFileInfo::exists(path)) {
        if (const auto removed = FileRemoval::removeFile(folder_, path); !removed)
            return fail(removed.error());
    }
    LogLine("[LaunchAtLogin]", QStringLiteral("✅")).text(QStringLiteral("Unregistered from launch at login"));
    return {};
}

}  // namespace ploxen

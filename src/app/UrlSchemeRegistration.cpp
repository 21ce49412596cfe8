#include "app/UrlSchemeRegistration.h"

#include "app/LaunchAtLoginHelper.h"
#include "platform/AppPaths.h"
#include "platform/Log.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>

namespace ploxen {

namespace {

constexpr int kSchemeHandlerIconSize = 48;
const QByteArray kMimeappsDefaultsGroup = "[Default Applications]";
// These files are the desktop's, read by every program that opens a URL.
constexpr QFileDevice::Permissions kSchemeHandlerFileMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

QString schemeHandlerProgram()
{
    // An AppImage runs from a temporary mount; the image itself is what the desktop must start.
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    return appImage.isEmpty() ? QCoreApplication::applicationFilePath() : appImage;
}

std::optional<QByteArray> registeredContentOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The tray's mark centred on a square canvas, as an icon theme wants it.
QByteArray schemeHandlerIconPng()
{
    const QImage mark(QStringLiteral(":/icons/ploxen-menubar-icon.png"));
    if (mark.isNull())
        return {};
    QImage square(kSchemeHandlerIconSize, kSchemeHandlerIconSize, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    const QImage fitted = mark.scaled(kSchemeHandlerIconSize, kSchemeHandlerIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&square);
    painter.drawImage((kSchemeHandlerIconSize - fitted.width()) / 2, (kSchemeHandlerIconSize - fitted.height()) / 2, fitted);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    square.save(&buffer, "PNG");
    return bytes;
}

// Writes `content` unless the file already holds it.
Result<void, QString> writeRegistrationIfChanged(const QString& path, const QByteArray& content)
{
    if (registeredContentOf(path) == content)
        return {};
    return AppPaths::writeFileAtomically(path, content, kSchemeHandlerFileMode);
}

QByteArray schemeHandlerKey(const QString& scheme)
{
    return "x-scheme-handler/" + scheme.toUtf8();
}

}  // namespace

const QString UrlSchemeRegistration::kDesktopId = QStringLiteral("ploxen.desktop");
const QStringList UrlSchemeRegistration::kSchemes{QStringLiteral("ploxen"), QStringLiteral("tuskel")};

UrlSchemeRegistration::Folders UrlSchemeRegistration::userFolders()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return Folders{data + QStringLiteral("/applications"), data + QStringLiteral("/icons"), config + QStringLiteral("/mimeapps.list")};
}

UrlSchemeRegistration::UrlSchemeRegistration(Folders folders, QString executable)
    : folders_(std::move(folders))
    , executable_(std::move(executable))
{
}

QString UrlSchemeRegistration::entryPath() const
{
    return folders_.applications + QLatin1Char('/') + kDesktopId;
}

QString UrlSchemeRegistration::iconPath() const
{
    return folders_.icons + QStringLiteral("/hicolor/%1x%1/apps/ploxen.png").arg(kSchemeHandlerIconSize);
}

QByteArray UrlSchemeRegistration::desktopEntry(const QString& executable)
{
    const QString program = LaunchAtLoginHelper::quotedExecArgument(executable);
    if (program.isEmpty())
        return {};
    QByteArray mimeTypes;
    for (const QString& scheme : kSchemes)
        mimeTypes += schemeHandlerKey(scheme) + ';';
    QByteArray out;
    out += "[Desktop Entry]\n";
    out += "Type=Application\n";
    out += "Name=Ploxen\n";
    out += "Exec=" + program.toUtf8() + " %u\n";
    out += "Icon=ploxen\n";
    out += "Terminal=false\n";
    out += "Categories=Utility;\n";
    out += "MimeType=" + mimeTypes + "\n";
    return out;
}

QByteArray UrlSchemeRegistration::withDefaultHandlers(const QByteArray& current)
{
    QList<QByteArray> lines = current.split('\n');
    // A file ending in a line break splits into a last empty piece, which stays last.
    const bool endsWithBreak = current.isEmpty() || current.endsWith('\n');
    if (endsWithBreak)
        lines.removeLast();
    qsizetype group = -1;
    for (qsizetype i = 0; i < lines.size() && group < 0; ++i) {
        if (lines[i].trimmed() == kMimeappsDefaultsGroup)
            group = i;
    }
    if (group < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QByteArray();
        lines << kMimeappsDefaultsGroup;
        group = lines.size() - 1;
    }
    // The group runs to the next group's header; new lines go after its last line that says
    // something, so the blank lines between groups stay where they were.
    qsizetype end = group + 1;
    while (end < lines.size() && !lines[end].trimmed().startsWith('['))
        ++end;
    qsizetype insertAt = group + 1;
    QList<QByteArray> handled;
    for (qsizetype i = group + 1; i < end; ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        insertAt = i + 1;
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            handled << line.left(eq).trimmed();
    }
    QList<QByteArray> added;
    for (const QString& scheme : kSchemes) {
        if (!handled.contains(schemeHandlerKey(scheme)))
            added << schemeHandlerKey(scheme) + '=' + kDesktopId.toUtf8();
    }
    if (added.isEmpty())
        return current;
    for (qsizetype i = 0; i < added.size(); ++i)
        lines.insert(insertAt + i, added[i]);
    QByteArray out = lines.join('\n');
    out += '\n';
    return out;
}

Result<void, QString> UrlSchemeRegistration::install() const
{
    const QByteArray entry = desktopEntry(executable_.isEmpty() ? schemeHandlerProgram() : executable_);
    if (entry.isEmpty())
        return failure(QStringLiteral("the program path cannot be written into a desktop entry"));
    if (auto written = writeRegistrationIfChanged(entryPath(), entry); !written)
        return failure(written.error());
    const QByteArray icon = schemeHandlerIconPng();
    if (!icon.isEmpty()) {
        if (auto written = writeRegistrationIfChanged(iconPath(), icon); !written)
            return failure(written.error());
    }
    // A mimeapps.list that cannot be read is not replaced: the user's own handlers are in it.
    const bool exists = QFile::exists(folders_.mimeappsList);
    const std::optional<QByteArray> current = registeredContentOf(folders_.mimeappsList);
    if (exists && !current)
        return failure(QStringLiteral("cannot read ") + folders_.mimeappsList);
    const QByteArray registered = withDefaultHandlers(current.value_or(QByteArray()));
    if (registered != current.value_or(QByteArray())) {
        if (auto written = AppPaths::writeFileAtomically(folders_.mimeappsList, registered, kSchemeHandlerFileMode); !written)
            return failure(written.error());
        LogLine("[Ploxen]", QStringLiteral("🔗"))
            .text(QStringLiteral("Registered as the handler of the application's URLs"))
            .kv(QStringLiteral("entry"), entryPath());
    }
    return {};
}

}  // namespace ploxen

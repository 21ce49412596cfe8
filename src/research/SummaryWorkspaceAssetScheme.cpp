/*
 * Serves a web view's resource requests from one folder on disk. A request first becomes a cleaned
 * file path, which is dropped if it lies outside the folder; the file is then read whole and
 * paired with a MIME type picked from its extension. Failures come back as numbered errors in the
 * returned variant, and the only state is the folder path, so requests do not affect each other.
 */
#include "research/SummaryWorkspaceAssetScheme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ploxen {

SummaryWorkspaceURLSchemeHandler::SummaryWorkspaceURLSchemeHandler(QString resourcesDirectory)
    : resourcesDirectory_(std::move(resourcesDirectory))
{
}

std::optional<QString> SummaryWorkspaceURLSchemeHandler::localFileURL(const QUrl& request) const
{
    // The web engine hands over "%2F" and "%2E" still encoded, so the containment test must see the
    // decoded path: "..%2F..%2Fetc%2Fpasswd" is two steps up once decoded.
    QString path = QUrl::fromPercentEncoding(request.path(QUrl::FullyEncoded).toUtf8());
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString root = QDir::cleanPath(resourcesDirectory_);
    const QString candidate =
        QDir::cleanPath(path.isEmpty() ? root + QStringLiteral("/summary-workspace.html") : root + QLatin1Char('/') + path);
    // The trailing slash makes the test compare whole folder names. With root "/app/web", the path
    // "../web2/a.js" cleans to "/app/web2/a.js", which starts with "/app/web" but not with
    // "/app/web/".
    const QString rootPrefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (candidate != root && !candidate.startsWith(rootPrefix))
        return std::nullopt;
    return candidate;
}

std::variant<SummaryWorkspaceAsset, SummaryWorkspaceAssetError> SummaryWorkspaceURLSchemeHandler::serve(const QUrl& request) const
{
    const std::optional<QString> file = localFileURL(request);
    if (!file)
        return SummaryWorkspaceAssetError{2, QStringLiteral("Blocked invalid summary workspace asset path.")};
    const QFileInfo info(*file);
    if (!info.exists())
        return SummaryWorkspaceAssetError{3, QStringLiteral("Missing summary workspace asset: ") + info.fileName()};
    QFile handle(*file);
    // A folder passes the existence test above, so a request such as "a/..", which resolves to the
    // root itself, ends here with code 4.
    if (info.isDir() || !handle.open(QIODevice::ReadOnly))
        return SummaryWorkspaceAssetError{4, QStringLiteral("Summary workspace asset could not be read: ") + info.fileName()};
    return SummaryWorkspaceAsset{mimeTypeFor(*file), handle.readAll()};
}

QByteArray SummaryWorkspaceURLSchemeHandler::mimeTypeFor(const QString& filePath)
{
    // Only the part after the last dot counts, in lower case: "Logo.min.SVG" gives "svg".
    const QString extension = QFileInfo(filePath).suffix().toLower();
    if (extension == QLatin1String("html"))
        return "text/html";
    if (extension == QLatin1String("css"))
        return "text/css";
    if (extension == QLatin1String("js") || extension == QLatin1String("mjs"))
        return "text/javascript";
    if (extension == QLatin1String("json"))
        return "application/json";
    if (extension == QLatin1String("svg"))
        return "image/svg+xml";
    if (extension == QLatin1String("png"))
        return "image/png";
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return "image/jpeg";
    return "application/octet-stream";
}

}  // namespace ploxen

#include "agent/TuskelAgentWorkspace.h"

#include "platform/FileOps.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QUuid>

#include <algorithm>

namespace ploxen {

namespace {

const QString kOutsideWorkspace = QStringLiteral("The path is outside Tuskel's allowed workspace: ");

QString workspaceModifiedAt(const QDateTime& modified)
{
    const QDateTime utc = modified.toUTC();
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

}  // namespace

TuskelAgentWorkspace::TuskelAgentWorkspace(QString home, const QString& applicationDataFolder) : home_(std::move(home))
{
    const QString workspace = applicationDataFolder + QStringLiteral("/AgentWorkspace");
    QDir().mkpath(workspace);
    QDir().mkpath(workspace + QStringLiteral("/Receipts"));
    workspaceRoot_ = QFileInfo(workspace).canonicalFilePath();
    const auto add = [](QStringList& roots, const QString& path) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty() && !roots.contains(canonical))
            roots.append(canonical);
    };
    add(readRoots_, home_);
    add(readRoots_, workspace);
    add(writeRoots_, workspace);
    for (const char* folder : {"Desktop", "Documents", "Downloads"}) {
        add(readRoots_, home_ + QLatin1Char('/') + QLatin1String(folder));
        add(writeRoots_, home_ + QLatin1Char('/') + QLatin1String(folder));
    }
}

std::optional<QString> TuskelAgentWorkspace::directoryAlias(const QString& path) const
{
    const QString lower = path.toLower();
    for (const char* folder : {"Downloads", "Desktop", "Documents"}) {
        const QString word = QString::fromLatin1(folder).toLower();
        if (lower == word || lower == QStringLiteral("~/") + word)
            return home_ + QLatin1Char('/') + QLatin1String(folder);
    }
    return std::nullopt;
}

Result<TuskelAgentWorkspace::ResolvedPath, QString> TuskelAgentWorkspace::resolvePath(const QString& path, Access access) const
{
    const QString trimmed = path.trimmed();
    QString candidate;
    if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed.toLower() == QLatin1String("workspace"))
        candidate = workspaceRoot_;
    else if (const std::optional<QString> alias = directoryAlias(trimmed))
        candidate = *alias;
    else if (trimmed.startsWith(QLatin1String("~/")))
        candidate = home_ + trimmed.mid(1);
    else if (trimmed.startsWith(QLatin1Char('/')))
        candidate = trimmed;
    else
        candidate = workspaceRoot_ + QLatin1Char('/') + trimmed;
    const QString standardized = QDir::cleanPath(candidate);
    const auto outside = [&standardized] { return failure(kOutsideWorkspace + standardized); };

    // Resolve the links of what exists; what is missing below it is what a write creates.
    QString existing = standardized;
    QStringList missing;
    while (!QFileInfo::exists(existing) && !QFileInfo(existing).isSymLink()) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return outside();
        missing.prepend(existing.mid(slash + 1));
        existing = existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty() || missing.contains(QStringLiteral("..")))
        return outside();
    const QString resolved = missing.isEmpty() ? canonical : canonical + QLatin1Char('/') + missing.join(QLatin1Char('/'));

    // The innermost root holding it; no hidden name below that root.
    const QStringList& roots = access == Access::read ? readRoots_ : writeRoots_;
    QString root;
    for (const QString& r : roots) {
        if ((resolved == r || resolved.startsWith(r + QLatin1Char('/'))) && r.size() > root.size())
            root = r;
    }
    if (root.isEmpty())
        return outside();
    for (const QString& name : resolved.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (name.startsWith(QLatin1Char('.')))
            return outside();
    }
    return ResolvedPath{standardized, resolved};
}

QString TuskelAgentWorkspace::availableDestination(const QString& path)
{
    if (!FileOps::exists(path))
        return path;
    const QFileInfo info(path);
    const QString base = info.completeBaseName();
    const QString extension = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString folder = info.path() + QLatin1Char('/');
    for (int n = 2; n <= 999; ++n) {
        const QString candidate = folder + base + QLatin1Char(' ') + QString::number(n) + extension;
        if (!FileOps::exists(candidate))
            return candidate;
    }
    return folder + base + QLatin1Char(' ') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(6) + extension;
}

Result<QJsonObject, QString> TuskelAgentWorkspace::listFiles(const std::optional<QString>& path, bool recursive) const
{
    const auto folder = resolvePath(path.value_or(QString()), Access::read);
    if (!folder)
        return failure(folder.error());
    if (!QFileInfo(folder.value().resolved).isDir())
        return failure(QStringLiteral("This path is not a folder: ") + folder.value().standardized);

    // Hidden names are neither listed nor entered, and links to folders are not followed. The cut
    // comes first, in the file system's order, so a walk never goes past its 500th entry.
    QList<QFileInfo> entries;
    QDirIterator it(folder.value().resolved, QDir::AllEntries | QDir::NoDotAndDotDot,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (entries.size() < kMaxListedItems && it.hasNext()) {
        it.next();
        if (it.fileName() != QLatin1String(".DS_Store"))
            entries.append(it.fileInfo());
    }
    const bool truncated = entries.size() == kMaxListedItems;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(),
                     [&collator](const QFileInfo& a, const QFileInfo& b) { return collator.compare(a.fileName(), b.fileName()) < 0; });

    QJsonArray items;
    int files = 0;
    int folders = 0;
    qint64 totalBytes = 0;
    for (const QFileInfo& info : entries) {
        const bool isDirectory = info.isDir();
        QJsonObject item{{QStringLiteral("name"), info.fileName()},
                         {QStringLiteral("path"), info.filePath()},
                         {QStringLiteral("kind"), isDirectory ? QStringLiteral("directory") : QStringLiteral("file")},
                         {QStringLiteral("isDirectory"), isDirectory},
                         {QStringLiteral("isPackage"), false}};
        const QDateTime modified = info.lastModified();
        if (modified.isValid())
            item.insert(QStringLiteral("modifiedAt"), workspaceModifiedAt(modified));
        if (isDirectory) {
            ++folders;
        } else {
            ++files;
            totalBytes += info.size();
            item.insert(QStringLiteral("sizeBytes"), static_cast<double>(info.size()));
        }
        items.append(item);
    }
    return QJsonObject{{QStringLiteral("directory"), folder.value().resolved},
                       {QStringLiteral("workspaceRoot"), workspaceRoot_},
                       {QStringLiteral("readScope"), QStringLiteral("mac")},
                       {QStringLiteral("recursive"), recursive},
                       {QStringLiteral("truncated"), truncated},
                       {QStringLiteral("maxItems"), kMaxListedItems},
                       {QStringLiteral("items"), items},
                       {QStringLiteral("summary"), QJsonObject{{QStringLiteral("fileCount"), files},
                                                               {QStringLiteral("folderCount"), folders},
                                                               {QStringLiteral("totalSizeBytes"), static_cast<double>(totalBytes)}}}};
}

Result<QJsonObject, QString> TuskelAgentWorkspace::createFolder(const QString& path) const
{
    const auto folder = resolvePath(path, Access::write);
    if (!folder)
        return failure(folder.error());
    const QFileInfo existing(folder.value().resolved);
    if ((existing.exists() && !existing.isDir()) || !QDir().mkpath(folder.value().resolved))
        return failure(QStringLiteral("Could not create the folder: ") + folder.value().standardized);
    return QJsonObject{{QStringLiteral("success"), true},
                       {QStringLiteral("path"), folder.value().resolved},
                       {QStringLiteral("workspaceRoot"), workspaceRoot_}};
}

Result<QJsonObject, QString> TuskelAgentWorkspace::moveItem(const QString& source, const QString& destination) const
{
    const auto from = resolvePath(source, Access::write);
    if (!from)
        return failure(from.error());
    // A root itself never moves.
    if (!FileOps::exists(from.value().resolved) || writeRoots_.contains(from.value().resolved))
        return failure(QStringLiteral("The source item does not exist: ") + from.value().standardized);
    const auto to = resolvePath(destination, Access::write);
    if (!to)
        return failure(to.error());
    if (!QFileInfo(QFileInfo(to.value().resolved).path()).isDir())
        return failure(QStringLiteral("The destination folder does not exist: ") + QFileInfo(to.value().standardized).path());

    const QString target = availableDestination(to.value().resolved);
    if (const auto moved = FileOps::move(from.value().resolved, target); !moved)
        return failure(moved.error());
    return QJsonObject{{QStringLiteral("success"), true},
                       {QStringLiteral("sourcePath"), from.value().resolved},
                       {QStringLiteral("destinationPath"), target},
                       {QStringLiteral("renamedToAvoidConflict"), target != to.value().resolved}};
}

}  // namespace ploxen

#include "agent/AgentLoopbackRoutes.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace ploxen {

namespace {

constexpr int kLoopbackMaxListedItems = 500;

QString loopbackOutsideWorkspace(const QString& path) { return QStringLiteral("The path is outside Tuskel's allowed workspace: ") + path; }

QString loopbackCanonicalRoot(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical;
}

// Moves without ever replacing what is at `to`.
bool loopbackMoveWithoutReplacing(const QString& from, const QString& to, QString* error)
{
    if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0)
        return true;
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// "name.ext", then "name 2.ext", "name 3.ext", ... until one is free.
QString loopbackFreeName(const QString& wanted)
{
    const QFileInfo info(wanted);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = info.path() + QLatin1Char('/') + base + QLatin1Char(' ') + QString::number(n) + suffix;
        if (!QFileInfo(candidate).exists() && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

}  // namespace

AgentLoopbackFileScope AgentLoopbackFileScope::standard(const QString& home, const QString& applicationDataFolder)
{
    AgentLoopbackFileScope scope;
    const QString workspace = applicationDataFolder + QStringLiteral("/AgentWorkspace");
    QDir().mkpath(workspace);
    scope.workspaceRoot = loopbackCanonicalRoot(workspace);
    const auto add = [](QStringList& roots, const QString& path) {
        const QString canonical = loopbackCanonicalRoot(path);
        if (!canonical.isEmpty() && !roots.contains(canonical))
            roots.append(canonical);
    };
    add(scope.readRoots, home);
    add(scope.readRoots, workspace);
    add(scope.writeRoots, workspace);
    for (const char* folder : {"Desktop", "Documents", "Downloads"}) {
        add(scope.readRoots, home + QLatin1Char('/') + QLatin1String(folder));
        add(scope.writeRoots, home + QLatin1Char('/') + QLatin1String(folder));
    }
    return scope;
}

Result<QString, QString> AgentLoopbackFileScope::resolve(const QString& path, Access access, const QString& home) const
{
    QString absolute = path;
    if (absolute == QLatin1String("~") || absolute.startsWith(QLatin1String("~/")))
        absolute = home + absolute.mid(1);
    else if (!QDir::isAbsolutePath(absolute))
        absolute = workspaceRoot + QLatin1Char('/') + absolute;
    absolute = QDir::cleanPath(absolute);

    // Resolve the links of the part that exists; what is missing below it is what a write creates.
    QString existing = absolute;
    QStringList missing;
    while (!QFileInfo::exists(existing) && !QFileInfo(existing).isSymLink()) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return failure(loopbackOutsideWorkspace(path));
        missing.prepend(existing.mid(slash + 1));
        existing = existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return failure(loopbackOutsideWorkspace(path));
    const QString resolved = missing.isEmpty() ? canonical : canonical + QLatin1Char('/') + missing.join(QLatin1Char('/'));

    // The innermost root holding it; no hidden name below that root.
    const QStringList& roots = access == Access::read ? readRoots : writeRoots;
    QString root;
    for (const QString& candidate : roots) {
        if ((resolved == candidate || resolved.startsWith(candidate + QLatin1Char('/'))) && candidate.size() > root.size())
            root = candidate;
    }
    if (root.isEmpty())
        return failure(loopbackOutsideWorkspace(path));
    for (const QString& part : resolved.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part.startsWith(QLatin1Char('.')))
            return failure(loopbackOutsideWorkspace(path));
    }
    return resolved;
}

AgentLoopbackResponse AgentLoopbackRoutes::filesList(const AgentLoopbackRequest& request) const
{
    const QString dir = request.query.value(QStringLiteral("dir"), scope_.workspaceRoot);
    const bool recursive = request.query.value(QStringLiteral("recursive")) == QLatin1String("true");
    const auto resolved = scope_.resolve(dir, AgentLoopbackFileScope::Access::read, home_);
    if (!resolved)
        return AgentLoopbackResponse::error(400, resolved.error());
    if (!QFileInfo(resolved.value()).isDir())
        return AgentLoopbackResponse::error(400, QStringLiteral("This path is not a folder: ") + dir);

    QJsonArray items;
    bool truncated = false;
    int files = 0;
    int folders = 0;
    qint64 totalBytes = 0;
    // Hidden names are neither listed nor entered, and links to folders are not followed.
    QDirIterator it(resolved.value(), QDir::AllEntries | QDir::NoDotAndDotDot,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        it.next();
        if (items.size() >= kLoopbackMaxListedItems) {
            truncated = true;
            break;
        }
        const QFileInfo info = it.fileInfo();
        const bool isDirectory = info.isDir();
        QJsonObject item{{QStringLiteral("name"), info.fileName()},
                         {QStringLiteral("path"), info.filePath()},
                         {QStringLiteral("kind"), isDirectory ? QStringLiteral("folder") : QStringLiteral("file")},
                         {QStringLiteral("isDirectory"), isDirectory},
                         {QStringLiteral("isPackage"), false},
                         {QStringLiteral("modifiedAt"), internetDate(Date::fromDateTime(info.lastModified()))}};
        if (isDirectory) {
            ++folders;
        } else {
            ++files;
            totalBytes += info.size();
            item.insert(QStringLiteral("sizeBytes"), static_cast<double>(info.size()));
        }
        items.append(item);
    }
    return {200,
            {{QStringLiteral("directory"), resolved.value()},
             {QStringLiteral("workspaceRoot"), scope_.workspaceRoot},
             {QStringLiteral("readScope"), QStringLiteral("mac")},
             {QStringLiteral("recursive"), recursive},
             {QStringLiteral("truncated"), truncated},
             {QStringLiteral("maxItems"), kLoopbackMaxListedItems},
             {QStringLiteral("items"), items},
             {QStringLiteral("summary"), QJsonObject{{QStringLiteral("fileCount"), files},
                                                     {QStringLiteral("folderCount"), folders},
                                                     {QStringLiteral("totalSizeBytes"), static_cast<double>(totalBytes)}}}}};
}

QCoro::Task<AgentLoopbackResponse> AgentLoopbackRoutes::filesSearch(AgentLoopbackRequest request) const
{
    const QString q = request.query.value(QStringLiteral("q")).trimmed();
    if (q.isEmpty())
        co_return AgentLoopbackResponse::error(400, QStringLiteral("Missing 'q' parameter"));
    const auto unavailablePayload = [&q](const QString& message) {
        return AgentLoopbackResponse{502,
                                     {{QStringLiteral("status"), QStringLiteral("unavailable")},
                                      {QStringLiteral("message"), message},
                                      {QStringLiteral("query"), q},
                                      {QStringLiteral("searchedRoots"), QJsonArray()},
                                      {QStringLiteral("items"), QJsonArray()},
                                      {QStringLiteral("supportsContentSearch"), false}}};
    };
    if (!ops_.runFileSearch) {
        unavailable(QStringLiteral("The agent runtime's file search"));
        co_return unavailablePayload(QStringLiteral("Tuskel file search could not complete: the agent runtime is not connected."));
    }
    const auto result = co_await ops_.runFileSearch(q);
    if (!result)
        co_return unavailablePayload(QStringLiteral("Tuskel file search could not complete: ") + result.error());
    if (auto payload = legacyFileSearchPayload(result.value(), q))
        co_return AgentLoopbackResponse{200, *payload};
    co_return unavailablePayload(QStringLiteral("Tuskel file search returned no readable result."));
}

std::optional<QJsonObject> AgentLoopbackRoutes::legacyFileSearchPayload(const QList<AgentStep>& steps, const QString& fallbackQuery)
{
    static const QStringList kFileTools{
        QStringLiteral("find_files"),      QStringLiteral("open-dozuve-find-files"),      QStringLiteral("open_dozuve_find_files"),
        QStringLiteral("list_directory"),  QStringLiteral("open-dozuve-list-directory"),  QStringLiteral("open_dozuve_list_directory"),
        QStringLiteral("list-directory"),
    };
    for (const AgentStep& step : steps) {
        if (step.kind != AgentStepKind::toolResult)
            continue;
        const QString name = step.toolName.value_or(QString()).toLower();
        if (std::none_of(kFileTools.cbegin(), kFileTools.cend(), [&name](const QString& tool) { return name.contains(tool); }))
            continue;
        if (auto payload = legacyFileSearchPayload(step.toolResultContent, fallbackQuery))
            return payload;
    }
    return std::nullopt;
}

std::optional<QJsonObject> AgentLoopbackRoutes::legacyFileSearchPayload(const std::optional<QString>& toolResult,
                                                                        const QString& fallbackQuery)
{
    if (!toolResult)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(toolResult->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto objectArray = [&object](const QString& key) -> std::optional<QJsonArray> {
        const QJsonValue value = object.value(key);
        if (!value.isArray())
            return std::nullopt;
        const QJsonArray array = value.toArray();
        if (std::any_of(array.cbegin(), array.cend(), [](const QJsonValue& entry) { return !entry.isObject(); }))
            return std::nullopt;
        return array;
    };
    const QJsonArray entries = objectArray(QStringLiteral("matches")).value_or(objectArray(QStringLiteral("entries")).value_or(QJsonArray()));
    const QString root = object.value(QStringLiteral("path")).toString().trimmed();
    QString query = object.value(QStringLiteral("query")).isString() ? object.value(QStringLiteral("query")).toString() : fallbackQuery;
    query = query.trimmed();
    if (query.isEmpty())
        query = fallbackQuery;
    QJsonArray items;
    for (const QJsonValue& entry : entries) {
        if (auto item = legacyFileSearchItem(entry.toObject(), root))
            items.append(*item);
    }
    const qsizetype count = items.size();
    const QString message = count == 0 ? QStringLiteral("No matching file found.")
                                        : QStringLiteral("I found %1 matching %2.").arg(count).arg(count == 1 ? QStringLiteral("item")
                                                                                                              : QStringLiteral("items"));
    return QJsonObject{{QStringLiteral("status"), count > 0 ? QStringLiteral("success") : QStringLiteral("no_matches")},
                       {QStringLiteral("message"), message},
                       {QStringLiteral("query"), query},
                       {QStringLiteral("searchedRoots"), root.isEmpty() ? QJsonArray() : QJsonArray{root}},
                       {QStringLiteral("items"), items},
                       {QStringLiteral("supportsContentSearch"), false},
                       {QStringLiteral("runtime"), QStringLiteral("open-dozuve")}};
}

std::optional<QJsonObject> AgentLoopbackRoutes::legacyFileSearchItem(const QJsonObject& entry, const QString& fallbackRoot)
{
    const QString path = entry.value(QStringLiteral("path")).toString().trimmed();
    if (path.isEmpty())
        return std::nullopt;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString lastComponent = path.mid(slash + 1);
    QString name = lastComponent;
    if (entry.value(QStringLiteral("name")).isString())
        name = entry.value(QStringLiteral("name")).toString();
    else if (entry.value(QStringLiteral("displayName")).isString())
        name = entry.value(QStringLiteral("displayName")).toString();
    const QString kind = (entry.value(QStringLiteral("kind")).isString() ? entry.value(QStringLiteral("kind"))
                                                                          : entry.value(QStringLiteral("type")))
                             .toString()
                             .toLower();
    // The disk is asked only when the entry does not say.
    const bool isDirectory =
        kind.contains(QLatin1String("folder")) || kind.contains(QLatin1String("directory")) || QFileInfo(path).isDir();
    const QString parent = slash > 0 ? path.left(slash) : slash == 0 ? QStringLiteral("/") : QString();
    const qsizetype dot = lastComponent.lastIndexOf(QLatin1Char('.'));
    const QString extension = isDirectory || dot < 0 ? QString() : lastComponent.mid(dot + 1);
    QJsonObject item{{QStringLiteral("path"), path},
                     {QStringLiteral("displayName"), name},
                     {QStringLiteral("matchedRoot"), fallbackRoot.isEmpty() ? parent : fallbackRoot},
                     {QStringLiteral("fileType"), isDirectory ? QStringLiteral("Folder") : extension.isEmpty() ? QStringLiteral("File") : extension.toUpper()},
                     {QStringLiteral("fileExtension"), extension},
                     {QStringLiteral("isDirectory"), isDirectory}};
    if (entry.value(QStringLiteral("modifiedAt")).isString())
        item.insert(QStringLiteral("modifiedAt"), entry.value(QStringLiteral("modifiedAt")));
    else if (entry.value(QStringLiteral("modified")).isString())
        item.insert(QStringLiteral("modifiedAt"), entry.value(QStringLiteral("modified")));
    return item;
}

AgentLoopbackResponse AgentLoopbackRoutes::filesCreateFolder(const AgentLoopbackRequest& request) const
{
    const std::optional<QString> path = request.bodyText(QStringLiteral("path"));
    if (!path)
        return AgentLoopbackResponse::error(400, QStringLiteral("Missing 'path' field"));
    if (auto refused = confirmationMissing(request, createFolderTools()))
        return *refused;
    const auto resolved = scope_.resolve(*path, AgentLoopbackFileScope::Access::write, home_);
    if (!resolved)
        return AgentLoopbackResponse::error(400, resolved.error());
    const QFileInfo existing(resolved.value());
    if ((existing.exists() && !existing.isDir()) || !QDir().mkpath(resolved.value()))
        return AgentLoopbackResponse::error(400, QStringLiteral("Could not create the folder: ") + *path);
    return {201,
            {{QStringLiteral("success"), true},
             {QStringLiteral("path"), resolved.value()},
             {QStringLiteral("workspaceRoot"), scope_.workspaceRoot}}};
}

AgentLoopbackResponse AgentLoopbackRoutes::filesMove(const AgentLoopbackRequest& request) const
{
    const std::optional<QString> source = request.bodyText(QStringLiteral("sourcePath"));
    if (!source)
        return AgentLoopbackResponse::error(400, QStringLiteral("Missing 'sourcePath' field"));
    const std::optional<QString> destination = request.bodyText(QStringLiteral("destinationPath"));
    if (!destination)
        return AgentLoopbackResponse::error(400, QStringLiteral("Missing 'destinationPath' field"));
    if (auto refused = confirmationMissing(request, moveTools()))
        return *refused;

    const auto from = scope_.resolve(*source, AgentLoopbackFileScope::Access::write, home_);
    if (!from)
        return AgentLoopbackResponse::error(400, from.error());
    if (!QFileInfo::exists(from.value()) || scope_.writeRoots.contains(from.value()))
        return AgentLoopbackResponse::error(400, QStringLiteral("The source item does not exist: ") + *source);
    const auto to = scope_.resolve(*destination, AgentLoopbackFileScope::Access::write, home_);
    if (!to)
        return AgentLoopbackResponse::error(400, to.error());
    if (!QFileInfo(QFileInfo(to.value()).path()).isDir())
        return AgentLoopbackResponse::error(400, QStringLiteral("The destination folder does not exist: ") + *destination);

    QString target = to.value();
    const bool taken = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
    if (taken)
        target = loopbackFreeName(target);
    QString error;
    if (!loopbackMoveWithoutReplacing(from.value(), target, &error))
        return AgentLoopbackResponse::error(400, QStringLiteral("Could not move ") + *source + QStringLiteral(": ") + error);
    return {200,
            {{QStringLiteral("success"), true},
             {QStringLiteral("sourcePath"), from.value()},
             {QStringLiteral("destinationPath"), target},
             {QStringLiteral("renamedToAvoidConflict"), taken}}};
}

}  // namespace ploxen

/*
 * Keeps the agent's file operations inside a few permitted folders and answers each with a JSON
 * object or a refusal sentence. Listing, creating and moving start at resolvePath, which turns
 * loose text into an absolute path, follows its links and matches the result against the roots for
 * reading or writing. Listing merges Qt's walk with one over raw directory entries, so names that
 * are not UTF-8 appear too. A move is planned first and carried out second, with its own route for
 * those raw names. The members are set at construction, while the roots are worked out again on
 * each call.
 */
#include "agent/TuskelAgentWorkspace.h"

#include "platform/FileOps.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QStringDecoder>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

namespace ploxen {

namespace {

const QString kOutsideWorkspace = QStringLiteral("The path is outside Ploxen's allowed workspace: ");
const QString kFolderMissing = QStringLiteral("The folder does not exist: ");

// The conversion to UTC has to come before formatting, because the Z in the pattern is a fixed
// letter and not a computed zone. Fractions of a second are dropped.
QString workspaceModifiedAt(const QDateTime& modified)
{
    const QDateTime utc = modified.toUTC();
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

bool isUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence that breaks off at the end count as an error instead of being
    // held back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works lazily: the bytes are decoded when the result becomes a QString, so
    // hasError means nothing until this otherwise unused variable is made.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// The length of the UTF-8 sequence at `at`, or 0 when the byte there starts none.
qsizetype utf8SequenceAt(const QByteArray& bytes, qsizetype at)
{
    const uchar lead = uchar(bytes[at]);
    // The top bits of the lead byte give the length: 0xC3 is 110xxxxx and yields 2, while a
    // continuation byte such as 0xA9 (10xxxxxx) fits no pattern and yields 0.
    const qsizetype length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || at + length > bytes.size())
        return 0;
    // The lead byte only promises a length; decoding the slice also rejects wrong continuation
    // bytes, overlong forms and encoded surrogates.
    return isUtf8(bytes.mid(at, length)) ? length : 0;
}

// A name the file system holds in bytes that are not UTF-8, in a form that reads and still names
// it exactly: the UTF-8 runs as they read, each stray byte as "\xHH".
QString readableName(const QByteArray& raw)
{
    // Example: the bytes of "caf", 0xE9, ".txt" give "caf" first. 0xE9 announces three bytes, but
    // the two after it are "." and "t", so it is stray and becomes \xE9. The walk then goes on one
    // byte later, and ".txt" is kept as it reads.
    QString out;
    for (qsizetype i = 0; i < raw.size();) {
        if (const qsizetype length = utf8SequenceAt(raw, i)) {
            out += QString::fromUtf8(raw.mid(i, length));
            i += length;
            continue;
        }
        out += QStringLiteral("\\x") + QString::number(uchar(raw[i]), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        ++i;
    }
    return out;
}

// The bytes a readable name stands for: each "\xHH" the byte, the rest as UTF-8.
QByteArray rawName(const QString& readable)
{
    const auto isHex = [](QChar c) { return c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')); };
    QByteArray out;
    for (qsizetype i = 0; i < readable.size();) {
        // The length test comes first so that the two hex digits are never read past the end. A
        // backslash without x and two hex digits behind it is ordinary text.
        if (i + 4 <= readable.size() && readable.mid(i, 2) == QLatin1String("\\x") && isHex(readable[i + 2]) && isHex(readable[i + 3])) {
            out += char(readable.mid(i + 2, 2).toUInt(nullptr, 16));
            i += 4;
            continue;
        }
        // A character outside the basic plane takes two QChars and must be converted as a pair;
        // half a pair has no UTF-8 form and would lose the character.
        const qsizetype length = readable[i].isHighSurrogate() && i + 1 < readable.size() ? 2 : 1;
        out += readable.mid(i, length).toUtf8();
        i += length;
    }
    return out;
}

// What a listing shows of one entry.
struct ListedEntry {
    QString name;
    QString path;
    bool isDirectory = false;
    qint64 size = 0;
    QDateTime modified;
};

// The visible entries of `folder` whose names are not UTF-8, which Qt's listing leaves out: they
// show under their readable form (links followed for what they are, as Qt's listing does).
QList<ListedEntry> entriesWithRawNames(const QString& folder)
{
    QList<ListedEntry> found;
    const QByteArray native = QFile::encodeName(folder);
    // A folder that cannot be opened yields an empty list, not an error, so the listing goes on
    // with what Qt finds.
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return found;
    while (const dirent* entry = ::readdir(dir)) {
        // Copies the name, since the buffer behind d_name may be overwritten by the next readdir.
        // Names that are valid UTF-8 are skipped below because Qt's walk supplies them, and would
        // otherwise be listed twice.
        const QByteArray name(entry->d_name);
        if (name.startsWith('.') || isUtf8(name))
            continue;
        struct stat info {};
        // stat gets the original bytes, as the readable form does not exist on disk. It follows
        // links, so a link counts as its target; broken links, sockets, pipes and devices are left
        // out.
        if (::stat((native + '/' + name).constData(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)))
            continue;
        ListedEntry listed;
        listed.name = readableName(name);
        // This path carries the readable last name, so it cannot be opened as it stands; planMove
        // recognises it by its \x and has it turned back into bytes.
        listed.path = folder + QLatin1Char('/') + listed.name;
        listed.isDirectory = S_ISDIR(info.st_mode);
        listed.size = S_ISREG(info.st_mode) ? qint64(info.st_size) : 0;
        listed.modified = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec, Qt::UTC);
        found.append(listed);
    }
    ::closedir(dir);
    return found;
}

}  // namespace

TuskelAgentWorkspace::TuskelAgentWorkspace(QString home, const QString& applicationDataFolder) : home_(std::move(home))
{
    const QString workspace = applicationDataFolder + QStringLiteral("/AgentWorkspace");
    QDir().mkpath(workspace);
    QDir().mkpath(workspace + QStringLiteral("/Receipts"));
    // Canonical, so that it compares equal with the link-free roots; it is empty if the folder
    // could not be made. The path as asked for is kept beside it, because the root lists look the
    // folder up again on each call.
    workspaceRoot_ = QFileInfo(workspace).canonicalFilePath();
    workspaceFolder_ = workspace;
}

namespace {

void addRoot(QStringList& roots, const QString& path)
{
    // canonicalFilePath is empty for a path that does not exist, which is how absent folders drop
    // out. The duplicate test matters when two folders are links to the same place.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty() && !roots.contains(canonical))
        roots.append(canonical);
}

}  // namespace

QStringList TuskelAgentWorkspace::readRoots() const
{
    QStringList roots;
    // Without a home folder even the workspace is no root; going on would also turn the names
    // below into top-level paths such as /Desktop.
    if (home_.isEmpty())
        return roots;
    addRoot(roots, home_);
    addRoot(roots, workspaceFolder_);
    // These usually lie in the home folder already, but one may be a link elsewhere. If Documents
    // leads to /data/docs, its resolved files are outside the home folder and need this root of
    // their own.
    for (const char* folder : {"Desktop", "Documents", "Downloads"})
        addRoot(roots, home_ + QLatin1Char('/') + QLatin1String(folder));
    return roots;
}

QStringList TuskelAgentWorkspace::writeRoots() const
{
    QStringList roots;
    if (home_.isEmpty())
        return roots;
    // The home folder itself is left out on purpose of this list: a file directly in it can be
    // read but not written or moved.
    addRoot(roots, workspaceFolder_);
    for (const char* folder : {"Desktop", "Documents", "Downloads"})
        addRoot(roots, home_ + QLatin1Char('/') + QLatin1String(folder));
    return roots;
}

std::optional<QString> TuskelAgentWorkspace::directoryAlias(const QString& path) const
{
    // The whole text must match: "Downloads" and "~/downloads" are the home folder's Downloads,
    // but "downloads/a.txt" is no alias and resolvePath places it below the workspace.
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
    // Removes "." and ".." from the text before links are looked at, so "~/Documents/../x" is
    // judged as x in the home folder.
    const QString standardized = QDir::cleanPath(candidate);
    const auto outside = [&standardized] { return failure(kOutsideWorkspace + standardized); };

    // Resolve the links of what exists; what is missing below it is what a write creates.
    QString existing = standardized;
    QStringList missing;
    // Climbs until something exists, collecting the names passed. With only the workspace there,
    // "a/b.txt" leaves missing as a, b.txt and existing as the workspace. A link whose target is
    // gone also stops the climb; taking it for a missing name would let a write pass through it
    // unresolved.
    while (!QFileInfo::exists(existing) && !QFileInfo(existing).isSymLink()) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        // Reached when not even the top-level folder exists, or when the path is empty because
        // there is no workspace root.
        if (slash <= 0)
            return outside();
        missing.prepend(existing.mid(slash + 1));
        existing = existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    // The canonical path is empty for a link that leads nowhere, so such a path is refused here.
    if (canonical.isEmpty() || missing.contains(QStringLiteral("..")))
        return outside();
    const QString resolved = missing.isEmpty() ? canonical : canonical + QLatin1Char('/') + missing.join(QLatin1Char('/'));

    // The innermost root holding it; no hidden name below that root.
    const QStringList roots = access == Access::read ? readRoots() : writeRoots();
    QString root;
    for (const QString& r : roots) {
        // The added slash keeps /home/u/Documents2 from counting as inside /home/u/Documents. The
        // longest match wins because roots nest: a workspace at
        // /home/u/.local/share/app/AgentWorkspace must be judged from its own root, or .local
        // would make the whole of it hidden.
        if ((resolved == r || resolved.startsWith(r + QLatin1Char('/'))) && r.size() > root.size())
            root = r;
    }
    if (root.isEmpty()) {
        // One of the user's own folders that is not there (now): missing, not forbidden.
        for (const char* folder : {"Desktop", "Documents", "Downloads"}) {
            const QString named = QDir::cleanPath(home_) + QLatin1Char('/') + QLatin1String(folder);
            // Compares the path before link resolution, since a folder that is absent has no
            // resolved form and so no root to match.
            if ((standardized == named || standardized.startsWith(named + QLatin1Char('/'))) && !QFileInfo(named).isDir())
                return failure(kFolderMissing + named);
        }
        return outside();
    }
    // Looks only at the part below the root, missing names included, so a write can neither enter
    // nor create a hidden item.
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
    // Only the last suffix counts as the extension: a taken "report.pdf" becomes "report 2.pdf",
    // and "a.tar.gz" becomes "a.tar 2.gz".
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
    // No path at all is treated like an empty one and lists the workspace.
    const auto folder = resolvePath(path.value_or(QString()), Access::read);
    if (!folder)
        return failure(folder.error());
    if (!QFileInfo(folder.value().resolved).isDir())
        return failure(QStringLiteral("This path is not a folder: ") + folder.value().standardized);

    // Hidden names are neither listed nor entered, and links to folders are not followed. The cut
    // comes first, in the file system's order, so a walk never goes past its 500th entry. Names
    // that are not UTF-8 are added for each folder walked, under their readable form.
    QList<ListedEntry> entries;
    const auto addRawNames = [&entries](const QString& walked) {
        for (const ListedEntry& entry : entriesWithRawNames(walked)) {
            if (entries.size() < kMaxListedItems)
                entries.append(entry);
        }
    };
    // The starting folder's raw names go in before Qt's walk and count towards the limit; each
    // subfolder's are added when the walk reaches it.
    addRawNames(folder.value().resolved);
    QDirIterator it(folder.value().resolved, QDir::AllEntries | QDir::NoDotAndDotDot,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (entries.size() < kMaxListedItems && it.hasNext()) {
        it.next();
        if (it.fileName() == QLatin1String(".DS_Store"))
            continue;
        const QFileInfo info = it.fileInfo();
        entries.append({info.fileName(), info.filePath(), info.isDir(), info.isDir() ? 0 : info.size(), info.lastModified()});
        // Linked folders are skipped to match the iterator, which lists them but does not enter
        // them.
        if (recursive && info.isDir() && !info.isSymLink())
            addRawNames(info.filePath());
    }
    const bool truncated = entries.size() == kMaxListedItems;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Runs after the cut, so it orders the chosen entries and does not decide which are chosen.
    // Names that compare equal keep the order in which they were found.
    std::stable_sort(entries.begin(), entries.end(),
                     [&collator](const ListedEntry& a, const ListedEntry& b) { return collator.compare(a.name, b.name) < 0; });

    QJsonArray items;
    int files = 0;
    int folders = 0;
    qint64 totalBytes = 0;
    for (const ListedEntry& entry : entries) {
        const bool isDirectory = entry.isDirectory;
        QJsonObject item{{QStringLiteral("name"), entry.name},
                         {QStringLiteral("path"), entry.path},
                         {QStringLiteral("kind"), isDirectory ? QStringLiteral("directory") : QStringLiteral("file")},
                         {QStringLiteral("isDirectory"), isDirectory},
                         {QStringLiteral("isPackage"), false}};
        if (entry.modified.isValid())
            item.insert(QStringLiteral("modifiedAt"), workspaceModifiedAt(entry.modified));
        // Folders carry no sizeBytes. The counts and the total cover just the entries listed, so
        // they are partial when the list was cut.
        if (isDirectory) {
            ++folders;
        } else {
            ++files;
            totalBytes += entry.size;
            item.insert(QStringLiteral("sizeBytes"), static_cast<double>(entry.size));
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
    // mkpath creates missing parents as well and reports success for a folder already there; the
    // test before it refuses a path taken by a file.
    if ((existing.exists() && !existing.isDir()) || !QDir().mkpath(folder.value().resolved))
        return failure(QStringLiteral("Could not create the folder: ") + folder.value().standardized);
    return QJsonObject{{QStringLiteral("success"), true},
                       {QStringLiteral("path"), folder.value().resolved},
                       {QStringLiteral("workspaceRoot"), workspaceRoot_}};
}

Result<QJsonObject, QString> TuskelAgentWorkspace::moveItem(const QString& source, const QString& destination) const
{
    const auto planned = planMove(source, destination);
    if (!planned)
        return failure(planned.error());
    return moveItem(planned.value());
}

Result<TuskelAgentWorkspace::PlannedMove, QString> TuskelAgentWorkspace::planMove(const QString& source, const QString& destination) const
{
    // The source needs write access too, because a move removes it from where it stands.
    const auto from = resolvePath(source, Access::write);
    if (!from)
        return failure(from.error());
    PlannedMove move;
    move.from = from.value();
    move.destination = destination;
    // An item listed under the readable form of a name that is not UTF-8 moves by its bytes.
    if (!FileOps::exists(from.value().resolved) && from.value().resolved.contains(QLatin1String("\\x"))) {
        move.rawName = true;
        return move;
    }
    // A root itself never moves.
    if (!FileOps::exists(from.value().resolved) || writeRoots().contains(from.value().resolved))
        return failure(QStringLiteral("The source item does not exist: ") + from.value().standardized);
    const auto to = resolvePath(destination, Access::write);
    if (!to)
        return failure(to.error());
    // Missing parent folders are not created by a move, so the destination's folder has to exist
    // already.
    if (!QFileInfo(QFileInfo(to.value().resolved).path()).isDir())
        return failure(QStringLiteral("The destination folder does not exist: ") + QFileInfo(to.value().standardized).path());
    move.target = availableDestination(to.value().resolved);
    // If b.txt is taken, target becomes "b 2.txt" and renamed is true, which the answer reports as
    // renamedToAvoidConflict.
    move.renamed = move.target != to.value().resolved;
    return move;
}

Result<QJsonObject, QString> TuskelAgentWorkspace::moveItem(const PlannedMove& move) const
{
    // The paths in the plan are not judged again here, so a plan has to come from planMove.
    if (move.rawName)
        return moveRawNamedItem(move.from, move.destination);
    if (const auto moved = FileOps::move(move.from.resolved, move.target); !moved)
        return failure(moved.error());
    return QJsonObject{{QStringLiteral("success"), true},
                       {QStringLiteral("sourcePath"), move.from.resolved},
                       {QStringLiteral("destinationPath"), move.target},
                       {QStringLiteral("renamedToAvoidConflict"), move.renamed}};
}

Result<QJsonObject, QString> TuskelAgentWorkspace::moveRawNamedItem(const ResolvedPath& from, const QString& destination) const
{
    const auto bytesOf = [](const QString& path) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // Only the last name is turned back into bytes; the folder part is encoded as ordinary
        // text. The destination goes through the same step, so a \xE9 in its name becomes the byte
        // 0xE9 again.
        return QFile::encodeName(path.left(slash + 1)) + rawName(path.mid(slash + 1));
    };
    const QByteArray source = bytesOf(from.resolved);
    struct stat info {};
    // lstat looks at the entry itself, so a link is found even when its target is gone.
    if (::lstat(source.constData(), &info) != 0)
        return failure(QStringLiteral("The source item does not exist: ") + from.standardized);
    const auto to = resolvePath(destination, Access::write);
    if (!to)
        return failure(to.error());
    if (!QFileInfo(QFileInfo(to.value().resolved).path()).isDir())
        return failure(QStringLiteral("The destination folder does not exist: ") + QFileInfo(to.value().standardized).path());
    // The kernel refuses to replace what stands at the target.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, bytesOf(to.value().resolved).constData(), RENAME_NOREPLACE) != 0)
        return failure(QStringLiteral("Could not move the item: ") + QString::fromLocal8Bit(::strerror(errno)));
    return QJsonObject{{QStringLiteral("success"), true},
                       {QStringLiteral("sourcePath"), from.resolved},
                       {QStringLiteral("destinationPath"), to.value().resolved},
                       {QStringLiteral("renamedToAvoidConflict"), false}};
}

}  // namespace ploxen

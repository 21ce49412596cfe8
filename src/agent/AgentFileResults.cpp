/*
 * Turns the steps and final answer of an agent run into result items for files and folders that
 * exist on disk. extractFileResults drives the work: a find-files output that asked for paths only
 * can settle it early; otherwise structured tool outputs are decoded first, then paths written in
 * result texts and the answer are added, and last bare file names are tried against the folders
 * collected on the way. Local sets of seen paths, excluded paths and known folders carry state
 * between these stages, so their order matters. fileResultItems makes the final existence check.
 * filterFileResults is a separate step that narrows ready cards to an operation's target folder.
 */
#include "agent/AgentFileResults.h"

#include "platform/Regex.h"
#include "text/Diacritics.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace ploxen {

namespace AgentResultPaths {

// Handles just "~" and "~/…"; a form such as "~name/x" comes back unchanged.
QString withHomeExpanded(const QString& path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    // mid(1) keeps the slash, so "~/a.txt" becomes the home path followed by "/a.txt".
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

namespace {

QString withoutTrailingSlashes(QString path)
{
    // The size test keeps a lone "/" from being trimmed to nothing.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

}  // namespace

QString lastComponent(const QString& path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    // Without a slash, lastIndexOf gives -1 and mid(0) returns the whole text. "/a/b/" gives "b",
    // and "/" gives an empty name.
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

QString parentPath(const QString& path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    // An item directly under the root has its slash at index 0, where left(0) would lose the root:
    // "/a" must give "/", while "/a/b/" gives "/a".
    return slash == 0 ? QStringLiteral("/") : trimmed.left(slash);
}

QString fileNameExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot index of -1 means no dot and 0 means a hidden name, and both give no extension.
    // ".profile" gives nothing, "a.tar.gz" gives "gz".
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

// Compares the parents as text, so both paths must be spelled the same way. "/a/x.txt" to
// "/a/y.txt" is a rename; "/a/x.txt" to "/b/x.txt" is not, and neither is a move onto the same
// name.
bool renamesInPlace(const QString& from, const QString& to)
{
    const QString name = lastComponent(from);
    return !name.isEmpty() && !lastComponent(to).isEmpty() && name != lastComponent(to) && parentPath(from) == parentPath(to);
}

}  // namespace AgentResultPaths

namespace {

// Linux homes and mounts sit beside the macOS-style roots, so the paths a run names here count.
const QString kAbsolutePathPattern = QStringLiteral(
    "(?:~|/(?:Users|home|media|mnt|tmp|var|Volumes|Applications|Library|System))/[^\\s\\n\\r\\t\\\"\\'`,;:>\\]})]*");

// JSON keys whose string value directoryHints tries as a folder.
constexpr std::array<const char*, 8> kDirectoryKeys{"directory",        "path",   "root",       "targetPath",
                                                    "target_root_path", "folder", "sourcePath", "destinationPath"};

// Case-sensitive, so callers lower the text first and the needles must be written in lower case.
bool containsAnyOf(const QString& text, std::initializer_list<const char*> needles)
{
    return std::any_of(needles.begin(), needles.end(), [&text](const char* needle) { return text.contains(QLatin1String(needle)); });
}

// A local file search counts as a find-files tool too, so extractFileResults offers its output to
// both decoders, and pathOnlyFindFileResultPaths reads it as well.
bool isFindFilesTool(const QString& lowerName)
{
    return containsAnyOf(lowerName, {"find_files", "find-files", "open-dozuve-find-files", "local_file_search"});
}
bool isLocalSearchTool(const QString& lowerName) { return lowerName.contains(QLatin1String("local_file_search")); }
bool isDirectoryListingTool(const QString& lowerName)
{
    return containsAnyOf(lowerName, {"list_directory", "list-directory", "open-dozuve-list-directory", "filesystem_list_directory"});
}

using AgentResultPaths::fileNameExtension;
using AgentResultPaths::lastComponent;
using AgentResultPaths::parentPath;
using AgentResultPaths::withHomeExpanded;

// Avoids a double slash when the folder is "/". An empty folder would yield "/name" at the file
// system root, so callers must keep empty folders out.
QString joinedPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Absent content, broken JSON and a top-level value other than an object all come back as no
// object, so decoders need one test for the three.
std::optional<QJsonObject> jsonObject(const std::optional<QString>& content)
{
    if (!content)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(content->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// One element that is not an object rejects the whole array. An empty array is accepted and
// returned as such, which differs from no array.
std::optional<QJsonArray> arrayOfObjects(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& element : array)
        if (!element.isObject())
            return std::nullopt;
    return array;
}

// True for an empty array as well; a caller that needs at least one string must test for that
// itself.
bool isArrayOfStrings(const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(), [](const QJsonValue& element) { return element.isString(); });
}

// The first key holding a string wins, even if that string is empty; the second is read when the
// first is missing or of another type.
std::optional<QString> firstString(const QJsonObject& object, const char* first, const char* second)
{
    for (const char* key : {first, second})
        if (const QJsonValue value = object.value(QLatin1String(key)); value.isString())
            return value.toString();
    return std::nullopt;
}

bool namesFolder(const QString& kindText)
{
    return kindText.contains(QLatin1String("folder")) || kindText.contains(QLatin1String("directory"));
}

// What the run reads of a local file search's answer, decoded as strictly as the answer is
// written: a missing or mistyped field means it was not such an answer.
struct LocalSearchAnswer {
    std::optional<QString> executablePath;
    QList<AgentFoundFile> items;
};

// All or nothing: a single malformed item discards the whole answer, so extractFileResults takes
// neither its items nor its executable path.
std::optional<LocalSearchAnswer> decodeLocalSearchAnswer(const std::optional<QString>& content)
{
    if (!content || content->trimmed().isEmpty())
        return std::nullopt;
    const std::optional<QJsonObject> object = jsonObject(content);
    if (!object)
        return std::nullopt;
    // The statuses that report no result are valid answers too; they still need an "items" array,
    // which may be empty.
    static const QStringList kStatuses{QStringLiteral("success"), QStringLiteral("no_matches"),
                                       QStringLiteral("unsupported_content_search"), QStringLiteral("unavailable")};
    // Optional fields may be missing or null, but a value of another type still rejects the
    // answer.
    const auto isStringOrAbsent = [](const QJsonValue& value) { return value.isUndefined() || value.isNull() || value.isString(); };
    if (!kStatuses.contains(object->value(QLatin1String("status")).toString()) || !object->value(QLatin1String("message")).isString()
        || !object->value(QLatin1String("query")).isString() || !isArrayOfStrings(object->value(QLatin1String("searchedRoots")))
        || !object->value(QLatin1String("supportsContentSearch")).isBool()
        || !isStringOrAbsent(object->value(QLatin1String("executablePath"))))
        return std::nullopt;
    const std::optional<QJsonArray> items = arrayOfObjects(object->value(QLatin1String("items")));
    if (!items)
        return std::nullopt;
    LocalSearchAnswer answer;
    for (const QJsonValue& element : *items) {
        const QJsonObject item = element.toObject();
        for (const char* key : {"path", "displayName", "matchedRoot", "fileType", "fileExtension"})
            if (!item.value(QLatin1String(key)).isString())
                return std::nullopt;
        if (!item.value(QLatin1String("isDirectory")).isBool() || !isStringOrAbsent(item.value(QLatin1String("modifiedAt"))))
            return std::nullopt;
        answer.items.append({item.value(QLatin1String("path")).toString(), item.value(QLatin1String("isDirectory")).toBool()});
    }
    if (const QJsonValue path = object->value(QLatin1String("executablePath")); path.isString())
        answer.executablePath = path.toString();
    return answer;
}

// The disk look-ups one extraction may still make.
class LookupBudget {
public:
    // Returns false once the allowance is used up, and the caller must then skip its look-up. With
    // 200 allowed, the 200th call succeeds and the 201st fails.
    bool spend()
    {
        if (left_ <= 0)
            return false;
        --left_;
        return true;
    }

private:
    // The allowance belongs to one instance: directoryHints and extractFileResults each hold their
    // own, so one does not use up the other's.
    int left_ = AgentResultParser::kMaxFileResultCandidates;
};

// QFileInfo follows symbolic links, so a link to a folder counts as a folder and a dangling link
// as missing.
bool isExistingFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isDir();
}

}  // namespace

bool AgentResultParser::isRenameStep(const AgentStep& step)
{
    if (!step.toolName || !step.toolName->contains(QLatin1String("move"), Qt::CaseInsensitive))
        return false;
    // Arguments are read before the result, and the first text that names both paths decides. Text
    // that is not a JSON object yields empty paths and is passed over.
    for (const std::optional<QString>& text : {step.toolArguments, step.toolResultContent}) {
        const QJsonObject object = QJsonDocument::fromJson(text.value_or(QString()).toUtf8()).object();
        const QString from = object.value(QStringLiteral("sourcePath")).toString().trimmed();
        const QString to = object.value(QStringLiteral("destinationPath")).toString().trimmed();
        if (!from.isEmpty() && !to.isEmpty())
            return AgentResultPaths::renamesInPlace(from, to);
    }
    return false;
}

QStringList AgentResultParser::extractPaths(const QString& text)
{
    static const Regex kPath(kAbsolutePathPattern);
    if (!kPath.isValid())
        return {};
    QString unescaped = text;
    // JSON may write a slash as "\/". Left so, "\/home\/a" would not match the pattern, which
    // needs a plain "/home/".
    unescaped.replace(QLatin1String("\\/"), QLatin1String("/"));
    QStringList paths;
    for (const RegexMatch& match : kPath.allMatches(unescaped)) {
        QString path = withHomeExpanded(match.captured());
        // Drops sentence punctuation caught at the end of a match: "/tmp/logs..." becomes
        // "/tmp/logs". The loop removes a run of such characters, not just one.
        while (!path.isEmpty() && QStringLiteral(".,)]").contains(path.back()))
            path.chop(1);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

// Lenient, unlike the local search decoder: missing fields fall back to defaults and an item
// without a path is skipped. Content that is not a JSON object gives no value, while an object
// without items gives an empty list.
std::optional<AgentFoundFiles> AgentResultParser::decodeFindFilesResult(const std::optional<QString>& content)
{
    const std::optional<QJsonObject> object = jsonObject(content);
    if (!object)
        return std::nullopt;
    AgentFoundFiles found;
    found.root = firstString(*object, "path", "root").value_or(QString()).trimmed();
    const QString query = withoutDiacritics(object->value(QLatin1String("query")).toString().toLower());
    const QString kind = object->value(QLatin1String("kind")).toString().toLower();
    const QJsonValue extensions = object->value(QLatin1String("extensions"));
    // An empty extension list says nothing about wanting files, hence the second test.
    const bool hasExtensions = isArrayOfStrings(extensions) && !extensions.toArray().isEmpty();

    // Matches "md" or ".md" standing as a word of its own, so "all md notes" counts and "cmd" does
    // not.
    static const Regex kMarkdownWord(QStringLiteral("(?i)(?:^|\\s)\\.?md(?:\\s|$)"));
    // The wish for files is read from the kind, the extensions or words in the query. The leading
    // space in " files" keeps "profiles" from counting.
    const bool filesWanted = kind == QLatin1String("file") || hasExtensions || containsAnyOf(query, {" file", " files", "datei", "dateien"})
                             || kMarkdownWord.matches(query) || query.contains(QLatin1String("markdown"));
    const bool foldersWanted = kind == QLatin1String("folder") || containsAnyOf(query, {"folder", "folders", "ordner"});

    // "entries" is a fallback for when "matches" is missing or holds something other than objects.
    // An empty "matches" is a valid answer and stops the fallback.
    std::optional<QJsonArray> items = arrayOfObjects(object->value(QLatin1String("matches")));
    if (!items)
        items = arrayOfObjects(object->value(QLatin1String("entries")));
    for (const QJsonValue& element : items.value_or(QJsonArray())) {
        const QJsonObject item = element.toObject();
        const QString path = firstString(item, "path", "url").value_or(QString()).trimmed();
        if (path.isEmpty())
            continue;
        const QJsonValue directoryFlag = item.value(QLatin1String("isDirectory"));
        // A boolean flag outranks the kind or type text. With neither present, the item is taken
        // as a file.
        const bool isDirectory = directoryFlag.isBool() ? directoryFlag.toBool()
                                                        : namesFolder(firstString(item, "kind", "type").value_or(QString()).toLower());
        if ((filesWanted && isDirectory) || (foldersWanted && !isDirectory))
            continue;
        found.items.append({path, isDirectory});
    }
    return found;
}

// A listing without its own folder path is rejected, because callers use that path as the root.
// Missing entries still give a listing with its root and no items.
std::optional<AgentFoundFiles> AgentResultParser::decodeDirectoryListing(const std::optional<QString>& content)
{
    const std::optional<QJsonObject> object = jsonObject(content);
    if (!object)
        return std::nullopt;
    AgentFoundFiles listing;
    listing.root = object->value(QLatin1String("path")).toString().trimmed();
    if (listing.root.isEmpty())
        return std::nullopt;
    for (const QJsonValue& element : arrayOfObjects(object->value(QLatin1String("entries"))).value_or(QJsonArray())) {
        const QJsonObject entry = element.toObject();
        const QString path = entry.value(QLatin1String("path")).toString().trimmed();
        if (path.isEmpty())
            continue;
        // Either field may mark a folder, so "type" still counts when "kind" holds some other
        // text.
        listing.items.append({path, namesFolder(entry.value(QLatin1String("kind")).toString().toLower())
                                        || namesFolder(entry.value(QLatin1String("type")).toString().toLower())});
    }
    return listing;
}

bool AgentResultParser::isDirectoryListingToolName(const QString& toolName)
{
    return isDirectoryListingTool(toolName.toLower());
}

// An empty list means paths only were asked for but none was found; no value means they were not
// asked for. extractFileResults falls through to its full search in both cases.
std::optional<QStringList> AgentResultParser::pathOnlyFindFileResultPaths(const QList<AgentStep>& steps, const QString& finalText)
{
    bool pathOnly = false;
    std::optional<QString> firstPath;
    for (const AgentStep& step : steps) {
        if (step.kind != AgentStepKind::toolResult || !isFindFilesTool(step.toolName.value_or(QString()).toLower()))
            continue;
        const std::optional<QJsonObject> object = jsonObject(step.toolResultContent);
        if (!object)
            continue;
        // Once one output has asked for paths only, later outputs cannot take that back.
        if (!pathOnly)
            pathOnly = object->value(QLatin1String("pathOnly")).toBool(false);
        // The first item may come from a different find-files step than the one that asked for
        // paths only.
        if (!firstPath)
            if (const std::optional<AgentFoundFiles> found = decodeFindFilesResult(step.toolResultContent); found && !found->items.isEmpty())
                firstPath = found->items.first().path;
    }
    if (!pathOnly)
        return std::nullopt;
    if (const QStringList answerPaths = extractPaths(finalText); !answerPaths.isEmpty())
        return answerPaths;
    return firstPath ? QStringList{*firstPath} : QStringList();
}

// Collects folders in which bare file names may be found. Entries can be empty or name a folder
// that does not exist, so the caller drops empties and checks the joined file path on disk.
QSet<QString> AgentResultParser::directoryHints(const QList<AgentStep>& steps, const QString& finalText)
{
    QSet<QString> hints;
    LookupBudget budget;
    for (const AgentStep& step : steps) {
        for (const std::optional<QString>& text : {step.toolArguments, step.toolResultContent}) {
            if (!text)
                continue;
            for (const char* key : kDirectoryKeys) {
                // Searches the raw text rather than parsed JSON, so a key is found at any depth
                // and in text that is not wholly JSON. Just the first match of a key in a text is
                // used.
                const Regex keyValue(QLatin1Char('"') + QLatin1String(key) + QStringLiteral("\"\\s*:\\s*\"([^\"]+)\""));
                if (const std::optional<RegexMatch> match = keyValue.firstMatch(*text)) {
                    const QString value = withHomeExpanded(match->captured(1));
                    // The budget is spent before the disk is touched, so a value that turns out
                    // not to be a folder costs a look-up as well.
                    if (budget.spend() && isExistingFolder(value))
                        hints.insert(value);
                }
            }
            for (const QString& path : extractPaths(*text)) {
                if (!budget.spend())
                    break;
                // A path that is not an existing folder contributes its parent: "/home/a/x.txt"
                // gives "/home/a". That parent is not checked itself.
                hints.insert(isExistingFolder(path) ? path : parentPath(path));
            }
        }
    }
    const QString lowerAnswer = finalText.toLower();
    // A mention in the answer is enough, in any letter case, and costs no look-up.
    for (const char* folder : {"Downloads", "Desktop", "Documents"})
        if (lowerAnswer.contains(QString::fromLatin1(folder).toLower()))
            hints.insert(joinedPath(QDir::homePath(), QLatin1String(folder)));
    return hints;
}

// Takes at most one name per line, after removing a list marker, "[FILE]" and backquotes: "-
// `plan.pdf`" gives "plan.pdf".
QStringList AgentResultParser::bareFileNames(const QString& text)
{
    static const Regex kListMarker(QStringLiteral("^\\s*(?:[-*•]|\\d+[.)])\\s*"));
    static const QRegularExpression kLineBreak(QStringLiteral("\\r\\n|\\n|\\r"));
    QStringList names;
    for (const QString& rawLine : text.split(kLineBreak)) {
        QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        line = kListMarker.replace(line, QString());
        line.remove(QLatin1String("[FILE]"), Qt::CaseInsensitive).remove(QLatin1Char('`'));
        line = line.trimmed();
        // Lines with a slash are left to extractPaths, which reads whole paths.
        if (line.contains(QLatin1Char('/')) || line.contains(QLatin1Char('\\')))
            continue;
        const QString extension = fileNameExtension(line);
        // A loose test: "Version 1.2" passes with the extension "2". extractFileResults weeds out
        // such false names by requiring the file to exist in a known folder.
        if (!extension.isEmpty() && extension.size() <= 10 && line.size() <= 180)
            names.append(line);
    }
    return names;
}

// Tool texts come before the answer, and that order decides which spelling survives: names are
// compared case-folded, so "Plan.pdf" followed by "plan.pdf" yields just "Plan.pdf".
QStringList AgentResultParser::referencedFileNames(const QList<AgentStep>& steps, const QString& finalText)
{
    QStringList texts;
    for (const AgentStep& step : steps)
        for (const std::optional<QString>& text : {step.toolResultContent, step.toolArguments})
            if (text)
                texts.append(*text);
    texts.append(finalText);
    QStringList names;
    QSet<QString> seen;
    for (const QString& text : texts)
        for (const QString& rawName : bareFileNames(text)) {
            const QString name = rawName.trimmed();
            if (!name.isEmpty() && !seen.contains(name.toCaseFolded())) {
                seen.insert(name.toCaseFolded());
                names.append(name);
            }
        }
    return names;
}

QList<AgentResultItem> AgentResultParser::fileResultItems(const QStringList& paths)
{
    QList<AgentResultItem> items;
    QSet<QString> handled;
    for (const QString& path : paths) {
        if (handled.contains(path))
            continue;
        handled.insert(path);
        // Counts distinct paths, missing ones included, since each costs a look-up. The 201st
        // distinct path ends the loop before it reaches the disk.
        if (handled.size() > kMaxFileResultCandidates)
            break;
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        AgentResultItem item;
        item.kind = AgentResultItem::Kind::fileResult;
        item.name = lastComponent(path);
        item.path = path;
        item.size = info.size();
        // The modification time stays unset when the file system gives no valid one.
        if (const QDateTime modified = info.lastModified(); modified.isValid())
            item.modified = modified;
        items.append(item);
    }
    return items;
}

QList<AgentResultItem> AgentResultParser::extractFileResults(const QList<AgentStep>& steps, const QString& finalText)
{
    // An empty path-only list falls through, so the other sources still get their chance.
    if (const std::optional<QStringList> pathOnly = pathOnlyFindFileResultPaths(steps, finalText); pathOnly && !pathOnly->isEmpty())
        return fileResultItems(*pathOnly);

    QStringList results;
    QSet<QString> seen;
    QSet<QString> excluded;
    QSet<QString> knownFolders;
    // Adds decoded items in order and remembers where they lie, for the search by bare name. It
    // does not consult the excluded paths; those hold back paths found in text or by name.
    const auto addFound = [&](const QList<AgentFoundFile>& found) {
        for (const AgentFoundFile& file : found) {
            if (seen.contains(file.path))
                continue;
            seen.insert(file.path);
            results.append(file.path);
            knownFolders.insert(file.isDirectory ? file.path : parentPath(file.path));
        }
    };

    for (const AgentStep& step : steps) {
        if (step.kind != AgentStepKind::toolResult)
            continue;
        const QString tool = step.toolName.value_or(QString()).toLower();
        if (isLocalSearchTool(tool))
            if (const std::optional<LocalSearchAnswer> answer = decodeLocalSearchAnswer(step.toolResultContent)) {
                // The search program's own path appears in its output text, where the path scan
                // below would otherwise take it for a result.
                if (answer->executablePath && !answer->executablePath->isEmpty())
                    excluded.insert(*answer->executablePath);
                addFound(answer->items);
            }
        if (isFindFilesTool(tool))
            if (const std::optional<AgentFoundFiles> found = decodeFindFilesResult(step.toolResultContent)) {
                // The search root is where the search began, not a find, yet bare names may well
                // lie in it.
                if (!found->root.isEmpty()) {
                    excluded.insert(found->root);
                    knownFolders.insert(found->root);
                }
                addFound(found->items);
            }
        if (isDirectoryListingTool(tool))
            if (const std::optional<AgentFoundFiles> listing = decodeDirectoryListing(step.toolResultContent)) {
                // The folder listed is where the results are, not one of them: named in the
                // output, it would show as its own sub-folder and count as one more item.
                excluded.insert(listing->root);
                knownFolders.insert(listing->root);
                addFound(listing->items);
            }
    }

    knownFolders.unite(directoryHints(steps, finalText));

    // Shared by the path scan and the name search below. If 50 named paths are looked up, 150
    // look-ups remain; with 30 known folders, five names found nowhere use them up.
    LookupBudget budget;
    const auto addNamedPaths = [&](const QString& text) {
        for (const QString& path : extractPaths(text)) {
            // Tested before spending, so paths already listed or excluded cost no look-up.
            if (seen.contains(path) || excluded.contains(path))
                continue;
            if (!budget.spend())
                return;
            seen.insert(path);
            results.append(path);
            knownFolders.insert(isExistingFolder(path) ? path : parentPath(path));
        }
    };
    // Runs after the loop over structured outputs has finished, so a root that a later step
    // excludes is already known when the text of an earlier step is scanned.
    for (const AgentStep& step : steps)
        if (step.kind == AgentStepKind::toolResult && step.toolResultContent)
            addNamedPaths(*step.toolResultContent);
    addNamedPaths(finalText);

    // A name that some seen path already ends in is not searched for again, whatever its letter
    // case.
    QSet<QString> knownNames;
    for (const QString& path : std::as_const(seen))
        knownNames.insert(lastComponent(path).toLower());
    QStringList folders(knownFolders.begin(), knownFolders.end());
    // Empty folders come from paths without a parent; joined with a name they would point at the
    // file system root.
    folders.removeAll(QString());
    // The set has no fixed order. Sorting makes the same folder win on each run when a name exists
    // in several: "/home/a" is tried before "/home/b".
    std::sort(folders.begin(), folders.end());
    for (const QString& name : referencedFileNames(steps, finalText)) {
        if (knownNames.contains(name.toLower()))
            continue;
        for (const QString& folder : std::as_const(folders)) {
            // Leaves just the folder loop; the names that follow fail at their first spend, so no
            // more look-ups are made here.
            if (!budget.spend())
                break;
            const QString candidate = joinedPath(folder, name);
            if (!QFileInfo::exists(candidate))
                continue;
            if (!seen.contains(candidate) && !excluded.contains(candidate)) {
                seen.insert(candidate);
                results.append(candidate);
            }
            // The first folder holding the name settles it, even when that file was already listed
            // or is excluded.
            break;
        }
    }
    return fileResultItems(results);
}

// Relative paths are made absolute against the current working directory, and "." and ".." are
// resolved as text: "/a/b/../c" becomes "/a/c". Symbolic links are not followed. Blank input gives
// no value.
std::optional<QString> AgentResultParser::normalizedPath(const QString& path)
{
    const QString expanded = withHomeExpanded(path);
    if (expanded.trimmed().isEmpty())
        return std::nullopt;
    return QDir::cleanPath(QFileInfo(expanded).absoluteFilePath());
}

// Both sides go through normalizedPath before they are compared, so differences in spelling such
// as "~" or ".." do not matter. Kept results retain their order and their original path text.
QList<AssistantAgentFileResultPayload> AgentResultParser::filterFileResults(const QList<AssistantAgentFileResultPayload>& results,
                                                                          const std::optional<AssistantFileOperationContext>& fileOperation)
{
    if (!fileOperation || !fileOperation->targetRootPath || fileOperation->targetRootPath->trimmed().isEmpty())
        return results;
    const std::optional<QString> root = normalizedPath(fileOperation->targetRootPath->trimmed());
    if (!root)
        return results;
    // A root of "/" already ends in the separator.
    const QString inside = root->endsWith(QLatin1Char('/')) ? *root : *root + QLatin1Char('/');
    QList<AssistantAgentFileResultPayload> kept;
    for (const AssistantAgentFileResultPayload& result : results) {
        const QString expanded = withHomeExpanded(result.path);
        if (expanded.trimmed().isEmpty())
            continue;
        // The blank test above guarantees a value here, so it can be read without a further check.
        const QString path = *normalizedPath(expanded);
        // The root itself counts as inside. Comparing with the separator attached keeps siblings
        // out: for the root "/a/b", "/a/b/c" stays and "/a/bc" goes.
        if (path == *root || path.startsWith(inside))
            kept.append(result);
    }
    return kept;
}

}  // namespace ploxen

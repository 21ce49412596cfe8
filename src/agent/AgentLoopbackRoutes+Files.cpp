/*
 * Serves the file requests: listing, searching, matching names, reading a document, and making a
 * folder, moving an item and undoing a change. Reads go through the workspace, which decides which
 * paths are allowed, and slow work runs on another thread. The three changing routes first take
 * the confirmation of the user's card, then find the task store, and keep a record there that
 * `filesUndoable` and `filesUndo` later work from. Folder making and undo are handed to the native
 * dispatcher, while a move is carried out by the workspace and recorded here. Because the undo
 * routes depend on these records, a change that skips the store cannot be taken back through them.
 */
#include "agent/AgentLoopbackRoutes.h"

#include "agent/AgentFileResults.h"
#include "agent/AssistantResponseFormatter.h"
#include "agent/FilesNamedInWords.h"
#include "agent/LocalFileSearch.h"
#include "agent/NativeToolDispatcher.h"
#include "agent/TuskelFileContent.h"
#include "agent/UndoneChange.h"
#include "platform/PdfText.h"

#include <qcoro6/qcoro/qcorofuture.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrent>

#include <algorithm>

namespace ploxen {

AgentLoopbackResponse AgentLoopbackRoutes::filesList(const AgentLoopbackRequest& request) const
{
    // Keeps "no `dir` given" apart from "`dir` given but empty", which reach the workspace as
    // different values.
    const std::optional<QString> dir =
        request.query.contains(QStringLiteral("dir")) ? std::optional(request.query.value(QStringLiteral("dir"))) : std::nullopt;
    // Only the exact text "true" turns this on; "1", "True" or a missing value list a single
    // level.
    const bool recursive = request.query.value(QStringLiteral("recursive")) == QLatin1String("true");
    const auto listed = workspace_.listFiles(dir, recursive);
    if (!listed)
        return AgentLoopbackResponse::error(400, listed.error());
    return {200, listed.value()};
}

// Separates a search that ran from one that could not: the first is a 200, even with no matches,
// and the second a 502. The request is held by value, as the search is awaited.
QCoro::Task<AgentLoopbackResponse> AgentLoopbackRoutes::filesSearch(AgentLoopbackRequest request) const
{
    const QString q = request.query.value(QStringLiteral("q")).trimmed();
    if (q.isEmpty())
        co_return AgentLoopbackResponse::error(400, QStringLiteral("Missing 'q' parameter"));
    // Has the same main keys as a search result, with empty lists, so a caller can read both
    // alike. It refers to `q`, which lives in the coroutine's frame.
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
        co_return unavailablePayload(QStringLiteral("Ploxen file search could not complete: the agent runtime is not connected."));
    }
    const auto result = co_await ops_.runFileSearch(q);
    if (!result)
        co_return unavailablePayload(QStringLiteral("Ploxen file search could not complete: ") + result.error());
    if (auto payload = legacyFileSearchPayload(result.value(), q)) {
        // A search that could not run is no answer that nothing matched.
        if (payload->value(QStringLiteral("status")) == QLatin1String("unavailable"))
            co_return unavailablePayload(QStringLiteral("Ploxen file search could not complete: ")
                                         + payload->value(QStringLiteral("message")).toString());
        co_return AgentLoopbackResponse{200, *payload};
    }
    // The steps held no file tool result that could be read. That says nothing about the files, so
    // it is reported as a failure and not as "no matches".
    co_return unavailablePayload(QStringLiteral("Ploxen file search returned no readable result."));
}

namespace {

// The names under `key`: a list of texts, each the name of one item (not empty, no folder in it).
std::optional<QStringList> itemNames(const QJsonObject& body, const QString& key)
{
    // A missing key is not an array and is refused, while an empty array is accepted and gives an
    // empty list. Callers must therefore send both lists, even when one has nothing in it.
    const QJsonValue value = body.value(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList names;
    for (const QJsonValue& entry : value.toArray()) {
        const QString name = entry.toString();
        // One bad entry refuses the whole list rather than being dropped, since an answer drawn
        // from part of the names could look complete.
        if (!entry.isString() || name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
            return std::nullopt;
        names.append(name);
    }
    return names;
}

}  // namespace

// Works from its arguments alone and touches no member, which is what allows `filesMatch` to run
// it on another thread. It looks at no folder itself: the names to choose from come with the
// request.
AgentLoopbackResponse AgentLoopbackRoutes::filesMatchAnswer(const QString& home, const QJsonObject& body)
{
    const QString query = body.value(QStringLiteral("query")).toString().trimmed();
    if (query.isEmpty())
        return AgentLoopbackResponse::error(400, QStringLiteral("Missing 'query' field"));
    const std::optional<QStringList> files = itemNames(body, QStringLiteral("files"));
    const std::optional<QStringList> folders = itemNames(body, QStringLiteral("folders"));
    if (!files || !folders)
        return AgentLoopbackResponse::error(400, QStringLiteral("'files' and 'folders' must be lists of names"));
    // Read as the application's own search reads it, and answered from these names as that search
    // answers from what it walked.
    const LocalFileSearchService::ParsedQuery parsed = LocalFileSearchService(home).parseQuery(query);
    const QStringList words = LocalFileSearchService::nameWords(parsed);
    // Sorted so that the same query gives the kinds in the same order, whatever order the hints
    // are held in.
    QStringList kinds(parsed.extensionHints.cbegin(), parsed.extensionHints.cend());
    kinds.sort();
    QStringList found;
    // Without a search token nothing is looked for and `found` stays empty. Otherwise one of the
    // two lists is searched: the folders if the query asks for directories only, and the files if
    // not.
    if (parsed.searchToken && !parsed.searchToken->isEmpty())
        found = LocalFileSearchService::answering(parsed, parsed.directoriesOnly ? *folders : *files);
    // Tells the caller that it has to ask which one is meant. If the words fit both "report.pdf"
    // and "report.docx" and the query does not ask for several, `tied` is true; with a single name
    // found it is false.
    const bool tied = !words.isEmpty() && found.size() > 1 && !FilesNamedInWords::asksForSeveral(query, words, found);
    // Both lists are sent on success; the kind that was not searched is empty.
    return {200, {{QStringLiteral("words"), QJsonArray::fromStringList(words)},
                  {QStringLiteral("kinds"), QJsonArray::fromStringList(kinds)},
                  {QStringLiteral("files"), QJsonArray::fromStringList(parsed.directoriesOnly ? QStringList() : found)},
                  {QStringLiteral("folders"), QJsonArray::fromStringList(parsed.directoriesOnly ? found : QStringList())},
                  {QStringLiteral("tied"), tied}}};
}

// Hands the worker copies of the home path and the body, so it reads neither this object nor the
// request while the coroutine waits.
QCoro::Task<AgentLoopbackResponse> AgentLoopbackRoutes::filesMatch(AgentLoopbackRequest request) const
{
    // Off the main thread: a walk hands over thousands of names.
    QFuture<AgentLoopbackResponse> matching =
        QtConcurrent::run([home = home_, body = request.body] { return filesMatchAnswer(home, body); });
    co_return co_await matching;
}

// Goes through the steps in order and returns the first file tool result that can be read. A
// result that cannot be read does not end the search; a later step may still have one.
std::optional<QJsonObject> AgentLoopbackRoutes::legacyFileSearchPayload(const QList<AgentStep>& steps, const QString& fallbackQuery)
{
    // Looked for anywhere inside the lower-cased tool name, so a name with a prefix matches as
    // well: "Files.Find_Files" becomes "files.find_files", which contains "find_files".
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

// Turns the text of a tool result into the search answer. Nothing is returned if the text is
// missing or is not a JSON object. Otherwise there is a payload whose status is "success",
// "no_matches" or "unavailable".
std::optional<QJsonObject> AgentLoopbackRoutes::legacyFileSearchPayload(const std::optional<QString>& toolResult,
                                                                        const QString& fallbackQuery)
{
    if (!toolResult)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(toolResult->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    // Only an explicit false under `success` counts as a failed search. An object without that key
    // is read as a search that ran.
    const QJsonObject object = document.object();
    // The tool said that its search failed: never read as a search that found nothing.
    if (object.value(QStringLiteral("success")) == QJsonValue(false)) {
        const QString said = object.value(QStringLiteral("error")).toString().trimmed();
        return QJsonObject{{QStringLiteral("status"), QStringLiteral("unavailable")},
                           {QStringLiteral("message"), said.isEmpty() ? QStringLiteral("Local file search is unavailable.") : said},
                           {QStringLiteral("query"), fallbackQuery},
                           {QStringLiteral("searchedRoots"), QJsonArray()},
                           {QStringLiteral("items"), QJsonArray()},
                           {QStringLiteral("supportsContentSearch"), false},
                           {QStringLiteral("runtime"), QStringLiteral("open-dozuve")}};
    }
    // A list with even one entry that is no object is treated as missing, so the loop below can
    // turn entries into objects without checking them again.
    const auto objectArray = [&object](const QString& key) -> std::optional<QJsonArray> {
        const QJsonValue value = object.value(key);
        if (!value.isArray())
            return std::nullopt;
        const QJsonArray array = value.toArray();
        if (std::any_of(array.cbegin(), array.cend(), [](const QJsonValue& entry) { return !entry.isObject(); }))
            return std::nullopt;
        return array;
    };
    // `entries` is used only if `matches` is missing or malformed. A `matches` list that is empty
    // is a valid answer and wins over a filled `entries`.
    const QJsonArray entries = objectArray(QStringLiteral("matches")).value_or(objectArray(QStringLiteral("entries")).value_or(QJsonArray()));
    const QString root = object.value(QStringLiteral("path")).toString().trimmed();
    QString query = object.value(QStringLiteral("query")).isString() ? object.value(QStringLiteral("query")).toString() : fallbackQuery;
    // A query from the tool that is blank after trimming gives way to the one that was asked.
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

// Brings entries with differing keys into one form. The path is the one thing that must be there;
// the rest is taken from the entry, worked out from the path or left out.
std::optional<QJsonObject> AgentLoopbackRoutes::legacyFileSearchItem(const QJsonObject& entry, const QString& fallbackRoot)
{
    const QString path = entry.value(QStringLiteral("path")).toString().trimmed();
    if (path.isEmpty())
        return std::nullopt;
    // With "/home/u/a.tar.gz" the last slash is at 7, so the last component is "a.tar.gz". Without
    // a slash the index is -1, and `mid(0)` takes the whole path as the name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString lastComponent = path.mid(slash + 1);
    QString name = lastComponent;
    // The entry's own name goes before the one taken from the path, and `name` before
    // `displayName`. The extension below still comes from the path, so a display name does not
    // change the file type.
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
    // "/home/u/a.txt" has the parent "/home/u". "/a.txt" has its slash at 0, where `left(0)` would
    // be empty, so the root is named outright. A path without a slash has no parent.
    const QString parent = slash > 0 ? path.left(slash) : slash == 0 ? QStringLiteral("/") : QString();
    const qsizetype dot = lastComponent.lastIndexOf(QLatin1Char('.'));
    // What follows the last dot: "a.tar.gz" gives "gz" and the type "GZ". A folder gets no
    // extension even with a dot in its name, and a file without a dot gets the type "File".
    const QString extension = isDirectory || dot < 0 ? QString() : lastComponent.mid(dot + 1);
    QJsonObject item{{QStringLiteral("path"), path},
                     {QStringLiteral("displayName"), name},
                     {QStringLiteral("matchedRoot"), fallbackRoot.isEmpty() ? parent : fallbackRoot},
                     {QStringLiteral("fileType"), isDirectory ? QStringLiteral("Folder") : extension.isEmpty() ? QStringLiteral("File") : extension.toUpper()},
                     {QStringLiteral("fileExtension"), extension},
                     {QStringLiteral("isDirectory"), isDirectory}};
    // Copied as text, without parsing, and left out if neither key holds a text. The answer uses
    // the one key `modifiedAt` for both spellings.
    if (entry.value(QStringLiteral("modifiedAt")).isString())
        item.insert(QStringLiteral("modifiedAt"), entry.value(QStringLiteral("modifiedAt")));
    else if (entry.value(QStringLiteral("modified")).isString())
        item.insert(QStringLiteral("modifiedAt"), entry.value(QStringLiteral("modified")));
    return item;
}

namespace {

// What a read of a document found: its text, or the sentence that says why there is none.
struct DocumentRead {
    // If this is set, `refusal` is empty; if not, `refusal` holds a whole sentence for the user.
    // `kind` does not tell the two apart, because a PDF without readable text still has the kind
    // "pdf".
    std::optional<QString> text;
    QString kind;
    QString refusal;
};

// Reads five bytes. A file that cannot be opened, or is shorter than that, does not count as a
// PDF.
bool startsAsPdf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
}

// Off the main thread: a PDF of many pages takes a while to read.
DocumentRead readDocument(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // Either sign is enough, so "Report.PDF" and a PDF without the ending both go to the PDF
    // reader. A file that ends in "pdf" but holds something else is not tried as text; it gets the
    // refusal below, whose wording covers that case.
    if (QFileInfo(path).suffix().toLower() == QLatin1String("pdf") || startsAsPdf(path)) {
        std::optional<QString> text = PdfText::read(path, TuskelFileContent::kReadLimit);
        if (!text)
            return {std::nullopt, QStringLiteral("pdf"),
                    QStringLiteral("%1 has no text Ploxen can read: it may be a scan, locked, or not a PDF after all.").arg(name)};
        return {std::move(text), QStringLiteral("pdf"), {}};
    }
    // Text that passes the test but then cannot be read falls through to the same refusal as a
    // file that is no text.
    if (TuskelFileContent::isReadableText(path)) {
        if (std::optional<QString> text = TuskelFileContent::read(path))
            return {std::move(text), QStringLiteral("text"), {}};
    }
    return {std::nullopt, QString(), QStringLiteral("%1 is not a text file or a PDF, so Ploxen cannot read it.").arg(name)};
}

}  // namespace

// A path that is missing, not allowed or not a file is the caller's mistake and gets a 400. A file
// that was reached but has no readable text is a 200 with `readable` false, so callers must check
// that key before they use `content`.
QCoro::Task<AgentLoopbackResponse> AgentLoopbackRoutes::filesRead(AgentLoopbackRequest request) const
{
    const std::optional<QString> path = request.bodyText(QStringLiteral("path"));
    if (!path)
        co_return AgentLoopbackResponse::error(400, QStringLiteral("Missing 'path' field"));
    // Only what the agent may read: the workspace's read roots, links resolved, no hidden names.
    const auto resolved = workspace_.resolvePath(*path, TuskelAgentWorkspace::Access::read);
    if (!resolved)
        co_return AgentLoopbackResponse::error(400, resolved.error());
    // From here on the resolved path is used for the check, the read and the answer, so the three
    // concern the same file. The error shows the standardized form instead.
    const QString file = resolved.value().resolved;
    if (!QFileInfo(file).isFile())
        co_return AgentLoopbackResponse::error(400, QStringLiteral("That path is not a file: ") + resolved.value().standardized);
    // The path is captured by copy and `readDocument` uses no member, so the worker shares nothing
    // with this object.
    QFuture<DocumentRead> reading = QtConcurrent::run([file] { return readDocument(file); });
    const DocumentRead read = co_await reading;
    // A read that ran and found no text is answered, as the image reader answers one: what the
    // file is, and why nothing of it can be read.
    if (!read.text)
        co_return AgentLoopbackResponse{200, {{QStringLiteral("path"), file},
                                              {QStringLiteral("readable"), false},
                                              {QStringLiteral("reason"), read.refusal}}};
    // `size` is the file's length in bytes on the disk, not the length of `content`; for a PDF the
    // two have little to do with each other.
    co_return AgentLoopbackResponse{200, {{QStringLiteral("path"), file},
                                          {QStringLiteral("readable"), true},
                                          {QStringLiteral("kind"), read.kind},
                                          {QStringLiteral("size"), static_cast<double>(QFileInfo(file).size())},
                                          {QStringLiteral("content"), *read.text}}};
}

namespace {

// The native file tools, in the user's home and nothing else: the routes make and undo changes,
// and open, search or ask nothing.
NativeToolDispatcher::Environment fileToolsAt(const QString& home)
{
    // Only the home is filled in; the other members keep their defaults, so the dispatcher gets
    // nothing else from these routes.
    NativeToolDispatcher::Environment tools;
    tools.home = home;
    return tools;
}

// The user's click on the card was the question: the tool asks nothing again.
NativeToolDispatcher::ConfirmationHandler alreadyConfirmed()
{
    // Ignores the question and answers yes, so it must be passed only after the card's
    // confirmation has been taken, as `filesCreateFolder` and `filesUndo` do.
    return [](QString) -> QCoro::Task<bool> { co_return true; };
}

}  // namespace

// Takes the confirmation first, then looks for the store and resolves the path. Since a
// confirmation serves once, a request that fails at a later step needs a new card.
QCoro::Task<AgentLoopbackResponse> AgentLoopbackRoutes::filesCreateFolder(AgentLoopbackRequest request) const
{
    const std::optional<QString> path = request.bodyText(QStringLiteral("path"));
    if (!path)
        co_return AgentLoopbackResponse::error(400, QStringLiteral("Missing 'path' field"));
    // Only the folder the user's card named is made, and only once.
    const QJsonValue id = request.body.value(QStringLiteral("confirmedActionId"));
    // Compared with the path as the request wrote it, before it is resolved. An id that is no
    // string counts as a missing one.
    if (!userRequests_.takeConfirmedTarget(id.isString() ? std::optional<QString>(id.toString()) : std::nullopt, createFolderTools(),
                                           *path))
        co_return confirmationRefusal();
    // A missing callback and a callback that returns null are handled alike. The shared pointer
    // stays in the coroutine's frame and keeps the store alive while the dispatcher works on it.
    const std::shared_ptr<TaskStateStore> store = ops_.taskStates ? ops_.taskStates() : nullptr;
    if (!store)
        co_return unavailable(QStringLiteral("The file tools"));
    const auto folder = workspace_.resolvePath(*path, TuskelAgentWorkspace::Access::write);
    if (!folder)
        co_return AgentLoopbackResponse::error(400, folder.error());
    // The tool wants the new name and its folder apart: "/home/u/Docs/Bills" becomes the entity
    // "Bills" and the target root "/home/u/Docs".
    const QFileInfo target(folder.value().resolved);
    // The native tool makes it (one folder, in a folder that is there), checks it and keeps it for
    // undo; the card was the question, so it asks nothing again.
    AgentVoiceControlPlan plan;
    plan.intent = QStringLiteral("manageFiles");
    plan.operation = QStringLiteral("create_folder");
    plan.entities = {target.fileName()};
    plan.targetRoots = {target.path()};
    // The dispatcher, the request's words and the handler are kept as named locals, so they last
    // until the awaited call has ended.
    const NativeToolDispatcher tools(fileToolsAt(home_));
    const QString asked = QStringLiteral("create the folder ") + target.fileName();
    const NativeToolDispatcher::ConfirmationHandler confirmed = alreadyConfirmed();
    // The record keeps the card it carries out.
    const std::optional<QString> card = id.isString() ? std::optional<QString>(id.toString()) : std::nullopt;
    const NativeToolDispatcher::Dispatched made = co_await tools.dispatch(asked, plan, *store, nullptr, confirmed, card);
    // Any state other than done means that the folder was not made as asked, and the tool's own
    // sentence becomes the error.
    if (made.task.lifecycle != TaskLifecycle::done)
        co_return AgentLoopbackResponse::error(400, made.response);
    // Gives the path that the tool recorded, or the planned one if it recorded none.
    co_return AgentLoopbackResponse{201, {{QStringLiteral("success"), true},
                                          {QStringLiteral("path"), made.task.resolvedPaths.value(0, target.filePath())},
                                          {QStringLiteral("workspaceRoot"), workspace_.workspaceRoot()},
                                          {QStringLiteral("message"), made.response}}};
}

// The order matters: the confirmation, the plan, the record, the move and then the finished
// record. The plan is checked before anything is recorded, and the record is kept before anything
// on the disk changes.
QCoro::Task<AgentLoopbackResponse> AgentLoopbackRoutes::filesMove(AgentLoopbackRequest request) const
{
    const std::optional<QString> source = request.bodyText(QStringLiteral("sourcePath"));
    if (!source)
        co_return AgentLoopbackResponse::error(400, QStringLiteral("Missing 'sourcePath' field"));
    const std::optional<QString> destination = request.bodyText(QStringLiteral("destinationPath"));
    if (!destination)
        co_return AgentLoopbackResponse::error(400, QStringLiteral("Missing 'destinationPath' field"));
    // Only the move the user's card showed runs, and only once.
    const QJsonValue id = request.body.value(QStringLiteral("confirmedActionId"));
    const std::optional<QString> cardActionId = id.isString() ? std::optional<QString>(id.toString()) : std::nullopt;
    // Both ends must match the card, as they were written in the request; a confirmed source with
    // another destination is refused.
    if (!userRequests_.takeConfirmedMove(cardActionId, moveTools(), *source, *destination))
        co_return confirmationRefusal();
    const auto planned = workspace_.planMove(*source, *destination);
    if (!planned)
        co_return AgentLoopbackResponse::error(400, planned.error());
    // Kept as the native tools keep a move, so that "undo that" puts it back: before the move, with
    // the card it carries out, so that a move the application dies in the middle of is read back.
    const std::shared_ptr<TaskStateStore> store = ops_.taskStates ? ops_.taskStates() : nullptr;
    // A move within its folder gives the item a new name: it is kept and told as a rename, from
    // the record made before it on.
    const bool renames = AgentResultPaths::renamesInPlace(planned.value().from.resolved, planned.value().target);
    // The wording and the tool name are set from the plan for now, and the tool name is set again
    // after the move from the paths it reports.
    TaskState state = TaskState::make((renames ? QStringLiteral("rename ") : QStringLiteral("move ")) + *source);
    state.resolvedToolName = renames ? QStringLiteral("rename_file") : QStringLiteral("move_files");
    state.cardActionId = cardActionId;
    // Without a store, or with `rawName` set in the plan, no record is made beforehand and
    // `plannedChange` stays empty. The failure branch further down tests it for that reason.
    if (store && !planned.value().rawName) {
        // Set before the record is kept, so that a record left behind by an interrupted move shows
        // that the move was under way.
        state.advance(TaskLifecycle::acting);
        state.plannedChange = TaskPlannedChange::items(TaskPlannedChange::Kind::move, {planned.value().from.resolved}, {planned.value().target});
        // No planned change could be made from the two paths, so the route stops here, before a
        // record is kept or the item is touched.
        if (!state.plannedChange)
            co_return AgentLoopbackResponse::error(400, QStringLiteral("The source item does not exist: ") + planned.value().from.standardized);
        QCoro::Task<bool> keeping = store->keepBeforeActing(state);
        const QString unrecorded = renames ? QStringLiteral("The rename could not be recorded, so nothing was renamed.")
                                           : QStringLiteral("The move could not be recorded, so nothing was moved.");
        // The move depends on the record: if it could not be kept, the route ends here and the
        // item stays where it was.
        if (!co_await std::move(keeping))
            co_return AgentLoopbackResponse::error(500, unrecorded);
    }
    const auto moved = workspace_.moveItem(planned.value());
    if (!moved) {
        // Only a move recorded beforehand has an entry to close. It is marked as failed, so it
        // does not stay behind as one still under way.
        if (store && state.plannedChange) {
            state.errorMessage = moved.error();
            state.advance(TaskLifecycle::failed);
            store->save(state);
        }
        co_return AgentLoopbackResponse::error(400, moved.error());
    }
    QJsonObject answer = moved.value();
    // Without a store the item has been moved all the same, and the workspace's own answer goes
    // out unchanged, with no undo record behind it.
    if (store) {
        // Taken from what the workspace reports and not from the plan, so that the sentence and
        // the undo record name the places the item really left and reached.
        const QString from = moved.value().value(QStringLiteral("sourcePath")).toString();
        const QString to = moved.value().value(QStringLiteral("destinationPath")).toString();
        const bool renamed = AgentResultPaths::renamesInPlace(from, to);
        const QString tool = renamed ? QStringLiteral("rename_file") : QStringLiteral("move_files");
        state.resolvedToolName = tool;
        state.resolvedPaths = {to};
        state.successCount = 1;
        // "/home/u/a.txt" to "/home/u/b.txt" gives "Renamed a.txt to b.txt."; to
        // "/home/u/Docs/a.txt" it gives "Moved a.txt to Docs."
        state.voiceResponse = renamed ? QStringLiteral("Renamed %1 to %2.").arg(QFileInfo(from).fileName(), QFileInfo(to).fileName())
                                      : QStringLiteral("Moved %1 to %2.").arg(QFileInfo(to).fileName(), QFileInfo(QFileInfo(to).absolutePath()).fileName());
        // Must come before `save`, or the stored record would say that the move is done without
        // saying how to take it back.
        state.recordUndoAction(tool, {from}, {to});
        state.advance(TaskLifecycle::done);
        store->save(state);
        // The application's own sentence: the item and where it went, not both whole paths.
        answer.insert(QStringLiteral("message"), *state.voiceResponse);
    }
    co_return AgentLoopbackResponse{200, answer};
}

namespace {

// `filesUndoable` sends the id in this form and `filesUndo` compares it letter by letter, so both
// have to use this one function. The same id in lower case or in braces would not match.
QString undoTaskText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// What an undo record puts back: each item from where it is now to where it was.
QJsonArray undoMoves(const TaskUndoAction& undo)
{
    // Source and target change places: an item moved from A to B gives `sourcePath` B and
    // `destinationPath` A. The lists are paired by position, and the loop ends with the shorter
    // one.
    QJsonArray moves;
    for (qsizetype i = 0; i < undo.sourcePaths.size() && i < undo.targetPaths.size(); ++i)
        moves.append(QJsonObject{{QStringLiteral("sourcePath"), undo.targetPaths.at(i)},
                                 {QStringLiteral("destinationPath"), undo.sourcePaths.at(i)}});
    return moves;
}

}  // namespace

// Changes nothing. It describes what an undo would do, so that a card can show it, and gives the
// `taskId` that `filesUndo` expects back.
AgentLoopbackResponse AgentLoopbackRoutes::filesUndoable() const
{
    const std::shared_ptr<TaskStateStore> store = ops_.taskStates ? ops_.taskStates() : nullptr;
    if (!store)
        return unavailable(QStringLiteral("The file tools"));
    // The change the request names ("undo the copy of the tax bill"), or else the newest, as
    // "undo that" means it: one that cannot be undone, or none of the kind and the file named,
    // is said so in the application's own words, and never passed over for another.
    const UndoneChange::Found found = UndoneChange::of(userRequests_.latestQuestion(), *store);
    // A 404 means that there is no change at all to speak of. A change that exists but cannot be
    // undone, or a named one that was not found, gets a 409 with the reason instead.
    if (!found.change && !found.named && !store->newestChange())
        return AgentLoopbackResponse::error(404, QStringLiteral("No undoable file action found."));
    if (!found.change)
        return {409, {{QStringLiteral("error"), AssistantResponseFormatter::failed(found.reason)}, {QStringLiteral("cannotUndo"), true}}};
    const std::optional<TaskState>& last = found.change;
    // Relies on `UndoneChange::of` returning a change only if it has an undo action; the optional
    // is not tested here.
    const TaskUndoAction& undo = *last->undoAction;
    // Undoing a copy removes the copies and moves nothing, so `moves` is empty then and the
    // targets are listed under `removesCopies`. For other changes it is the other way round.
    // Folders made along the way are listed in both cases.
    return {200, {{QStringLiteral("taskId"), undoTaskText(last->id)},
                  {QStringLiteral("toolName"), undo.toolName},
                  {QStringLiteral("moves"), undo.removesCopies() ? QJsonArray() : undoMoves(undo)},
                  {QStringLiteral("removesCopies"), QJsonArray::fromStringList(undo.removesCopies() ? undo.targetPaths : QStringList())},
                  {QStringLiteral("removesFolders"), QJsonArray::fromStringList(undo.createdFolders)}}};
}

// Takes the confirmation, makes sure that the change is still the one shown, and lets the
// dispatcher undo it. What was restored or removed is then told from the record as it stood before
// the undo.
QCoro::Task<AgentLoopbackResponse> AgentLoopbackRoutes::filesUndo(AgentLoopbackRequest request) const
{
    const std::optional<QString> taskId = request.bodyText(QStringLiteral("taskId"));
    if (!taskId)
        co_return AgentLoopbackResponse::error(400, QStringLiteral("Missing 'taskId' field"));
    // Only the undo the user's card showed runs, and only while it is still the change the
    // request is about: the one its words name, or else the newest change.
    const QJsonValue id = request.body.value(QStringLiteral("confirmedActionId"));
    if (!userRequests_.takeConfirmedTarget(id.isString() ? std::optional<QString>(id.toString()) : std::nullopt, undoTools(), *taskId))
        co_return confirmationRefusal();
    const std::shared_ptr<TaskStateStore> store = ops_.taskStates ? ops_.taskStates() : nullptr;
    if (!store)
        co_return unavailable(QStringLiteral("The file tools"));
    // Looked up again, because another change may have been made while the card was open. If the
    // ids differ, nothing is undone; the confirmation has been taken by then, so a new card is
    // needed.
    const std::optional<TaskState> last = UndoneChange::of(userRequests_.latestQuestion(), *store).change;
    if (!last || undoTaskText(last->id) != *taskId)
        co_return AgentLoopbackResponse::error(409, QStringLiteral("Another file change came after the one shown; nothing was undone."));
    AgentVoiceControlPlan plan;
    plan.intent = QStringLiteral("manageFiles");
    plan.operation = QStringLiteral("undo_last_action");
    // The record the card showed is the one taken back.
    plan.entities = {*taskId};
    const NativeToolDispatcher tools(fileToolsAt(home_));
    const QString asked = QStringLiteral("undo that");
    const NativeToolDispatcher::ConfirmationHandler confirmed = alreadyConfirmed();
    const std::optional<QString> card = id.isString() ? std::optional<QString>(id.toString()) : std::nullopt;
    // The dispatcher gets a fixed sentence, and the id in the plan's entities says which change is
    // meant. The card's id goes along as it does when a folder is made.
    const NativeToolDispatcher::Dispatched undone = co_await tools.dispatch(asked, plan, *store, nullptr, confirmed, card);
    if (undone.task.lifecycle != TaskLifecycle::done)
        co_return AgentLoopbackResponse::error(400, undone.response);
    // Checked on the disk after the undo, as a folder may have stayed behind: if two were made and
    // one is still there, only the other is reported as removed.
    QStringList removed;
    for (const QString& folder : last->undoAction->createdFolders)
        if (!QFileInfo::exists(folder))
            removed.append(folder);
    // `last` is this coroutine's own value, so its lists still describe the change even though the
    // undo has been through the store since.
    const bool copies = last->undoAction->removesCopies();
    co_return AgentLoopbackResponse{200, {{QStringLiteral("success"), true},
                                          {QStringLiteral("message"), undone.response},
                                          {QStringLiteral("restored"), copies ? QJsonArray() : undoMoves(*last->undoAction)},
                                          {QStringLiteral("removedCopies"),
                                           QJsonArray::fromStringList(copies ? last->undoAction->targetPaths : QStringList())},
                                          {QStringLiteral("removedFolders"), QJsonArray::fromStringList(removed)}}};
}

}  // namespace ploxen

// The native tools that find files (listing a named folder, or the local file search), open the
// best match, and sort a folder's files into typed sub-folders.

#include "agent/NativeToolDispatcher.h"

#include "agent/AssistantActionRouter.h"
#include "agent/AssistantResponseFormatter.h"
#include "agent/FileCommandTable.h"
#include "agent/FilesNamedInWords.h"
#include "agent/LocalFileSearch.h"
#include "agent/NativeToolSteps.h"
#include "agent/TuskelFolderResolver.h"
#include "platform/FileOps.h"
#include "platform/InstalledApplications.h"

#include <qcoro6/qcoro/qcorofuture.h>

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QtConcurrent/QtConcurrent>

#include <array>

namespace ploxen {

namespace {

namespace Say = AssistantResponseFormatter;
using namespace NativeToolSteps;

QString searchQueryOf(const AgentVoiceControlPlan& plan)
{
    if (plan.fileSearchQuery)
        return *plan.fileSearchQuery;
    if (!plan.nameHints.isEmpty())
        return plan.nameHints.first();
    return plan.userGoal;
}

QCoro::Task<LocalFileSearchResponse> searchOffTheMainThread(const LocalFileSearchService* service, QString query, int limit)
{
    if (!service) {
        LocalFileSearchResponse response;
        response.status = LocalFileSearchStatus::unavailable;
        response.message = QStringLiteral("The bundled local file search helper is missing.");
        response.query = query;
        co_return response;
    }
    // The walk may take a while: never on the main thread. Named before it is awaited (GCC 12
    // and a capturing temporary under co_await).
    QFuture<LocalFileSearchResponse> searching =
        QtConcurrent::run([service, query, limit] { return service->search(query, limit); });
    co_return co_await searching;
}

QString organizeCategory(const QString& fileName)
{
    static const std::array<std::pair<const char*, const char*>, 9> kCategories{{
        {"Images", "png jpg jpeg heic gif tiff webp"},
        {"PDFs", "pdf"},
        {"Documents", "doc docx txt rtf md markdown"},
        {"Spreadsheets", "xls xlsx csv numbers"},
        {"Presentations", "ppt pptx key"},
        {"Archives", "zip rar 7z tar gz"},
        {"Audio", "mp3 wav m4a aac"},
        {"Video", "mp4 mov avi mkv"},
        {"Code", "swift js ts tsx py rb go rs json yaml yml"},
    }};
    const QString extension = TuskelFolderResolver::pathExtension(fileName).toLower();
    if (!extension.isEmpty())
        for (const auto& [folder, extensions] : kCategories)
            if (QString::fromLatin1(extensions).split(QLatin1Char(' ')).contains(extension))
                return QString::fromLatin1(folder);
    return QStringLiteral("Other");
}

// The first free name for `name` in `folder` at the moment of the call: "scan.png", then
// "scan 2.png", …
QString freeNameIn(const QString& folder, const QString& name, const QStringList& taken = {})
{
    const QString extension = TuskelFolderResolver::pathExtension(name);
    const QString base = TuskelFolderResolver::withoutPathExtension(name);
    QString candidate = folder + QLatin1Char('/') + name;
    for (int n = 2; FileOps::exists(candidate) || taken.contains(candidate); ++n)
        candidate = folder + QLatin1Char('/') + base + QLatin1Char(' ') + QString::number(n)
                    + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
    return candidate;
}

// The search sentence with what was found after it, so that the answer names the files.
QString searchAnswer(const QStringList& paths, const QString& query, const QString& home, bool inFolder)
{
    QString sentence = Say::searchResult(int(paths.size()), query);
    if (paths.isEmpty())
        return sentence;
    sentence.chop(1);
    return sentence + QStringLiteral(": ") + foundFiles(paths, home, inFolder) + QLatin1Char('.');
}

}  // namespace

QCoro::Task<std::optional<QStringList>> NativeToolDispatcher::filesNamedWithoutAFolder(const TaskState& state) const
{
    if (!state.resolvedPaths.isEmpty() || !environment_.fileSearch)
        co_return std::nullopt;
    const TuskelFolderResolver::SpokenTransfer said = FileCommandTable::transfer(state.utterance);
    if (said.source || TuskelFolderResolver::spokenFileNames(said.subject).isEmpty())
        co_return std::nullopt;
    QCoro::Task<QStringList> finding = filesNamedInHome(said.subject);
    co_return co_await std::move(finding);
}

QCoro::Task<QStringList> NativeToolDispatcher::filesNamedInHome(QString subject) const
{
    const QStringList words = FilesNamedInWords::namingWords(subject);
    QStringList found;
    bool searched = false;
    if (environment_.fileSearch) {
        // The query a find of the same words asks, in the whole home folder.
        const QString query = QStringLiteral("Find ") + subject + QStringLiteral(" in ~/");
        const LocalFileSearchResponse response = co_await searchOffTheMainThread(environment_.fileSearch, query, 50);
        searched = response.status == LocalFileSearchStatus::success || response.status == LocalFileSearchStatus::noMatches;
        for (const LocalFileSearchItem& item : response.items)
            if (!item.isDirectory)
                found.append(item.path);
    }
    if (!searched)
        for (const QString& root : TuskelFolderResolver::standardRoots(environment_.home))
            found.append(TuskelFolderResolver::listFiles(root, {}));
    co_return FilesNamedInWords::best(found, words);
}

QCoro::Task<QString> NativeToolDispatcher::handleFileSearch(const AgentVoiceControlPlan& plan, TaskState& state,
                                                            TrustStateDelegate* delegate) const
{
    const QString tool = QStringLiteral("find_files");
    tell(delegate, TrustStateLanguage::searching);
    state.advance(TaskLifecycle::searching);
    const std::optional<QString> sourceName = TuskelFolderResolver::extractSourceName(state.utterance);
    if (const std::optional<QString> folder =
            sourceName ? TuskelFolderResolver::resolve(*sourceName, std::nullopt, environment_.home) : std::nullopt) {
        const QStringList extensions = TuskelFolderResolver::inferFileExtensions(state.utterance);
        // A file named in the words is looked for there as everywhere: "where's my tax return in
        // Downloads" lists the tax return, not the whole folder.
        const QStringList names = plan.fileSearchQuery ? FilesNamedInWords::namingWords(*plan.fileSearchQuery) : QStringList();
        const QStringList kinds = plan.fileSearchQuery ? FilesNamedInWords::kindWords(*plan.fileSearchQuery) : QStringList();
        const QStringList files =
            FilesNamedInWords::bestOfKind(TuskelFolderResolver::listFiles(*folder, {}), names, kinds, [&extensions](const QString& path) {
                return extensions.isEmpty() || extensions.contains(TuskelFolderResolver::pathExtension(path).toLower());
            });
        state.resolvedPaths = files;
        state.successCount = int(files.size());
        if (!verifyStep(state, delegate, verifier(), ToolVerificationMethod::resolvedPathsExist, files, {}, int(files.size())))
            co_return refuse(state, delegate, tool, QStringLiteral("found files could not be verified."),
                             QStringLiteral("found files could not be verified."));
        state.advance(TaskLifecycle::done);
        tell(delegate, TrustStateLanguage::done);
        const QString kind = !names.isEmpty() ? names.join(u' ') : extensions.isEmpty() ? QStringLiteral("file") : extensions.first();
        co_return searchAnswer(files, kind + QStringLiteral(" in ") + fileName(*folder), environment_.home, true);
    }
    const QString query = searchQueryOf(plan);
    // The sentence repeats what the user looked for, not the search's own form of it ("Find tax
    // return in ~/").
    const QString asked = AssistantActionRouter::fileSearchHint(query).value_or(query);
    const LocalFileSearchResponse response = co_await searchOffTheMainThread(environment_.fileSearch, query, 12);
    switch (response.status) {
    case LocalFileSearchStatus::unsupportedContentSearch:
    case LocalFileSearchStatus::unavailable:
        co_return refuse(state, delegate, tool, response.message, response.message);
    case LocalFileSearchStatus::success: {
        QStringList paths;
        for (const LocalFileSearchItem& item : response.items)
            paths.append(item.path);
        state.resolvedPaths = paths;
        state.successCount = int(paths.size());
        if (!verifyStep(state, delegate, verifier(), ToolVerificationMethod::resolvedPathsExist, paths, {}, int(paths.size())))
            co_return refuse(state, delegate, tool, QStringLiteral("search results could not be verified."),
                             QStringLiteral("search results could not be verified."));
        state.advance(TaskLifecycle::done);
        tell(delegate, TrustStateLanguage::done);
        co_return searchAnswer(paths, asked, environment_.home, false);
    }
    case LocalFileSearchStatus::noMatches:
        break;
    }
    if (!verifyStep(state, delegate, verifier(), ToolVerificationMethod::resolvedPathsExist, {}, {}, 0))
        co_return refuse(state, delegate, tool, QStringLiteral("zero-result search verification failed."),
                         QStringLiteral("zero-result search verification failed."));
    state.advance(TaskLifecycle::done);
    tell(delegate, TrustStateLanguage::done);
    co_return Say::searchResult(0, asked);
}

QCoro::Task<QString> NativeToolDispatcher::handleFindAndOpen(const AgentVoiceControlPlan& plan, TaskState& state,
                                                             TrustStateDelegate* delegate, const ConfirmationHandler& confirm) const
{
    const QString tool = QStringLiteral("open_file");
    tell(delegate, TrustStateLanguage::searching);
    state.advance(TaskLifecycle::searching);
    const QString query = searchQueryOf(plan);
    // The files the words name best, all of them: two that answer alike are the user's to choose
    // between, never opened on a guess. Words of a kind alone ("open my latest pdf") open the top.
    const bool named = environment_.fileSearch && !environment_.fileSearch->parseQuery(query.trimmed()).filenameTokens.isEmpty();
    const int limit = named ? 12 : 1;
    const LocalFileSearchResponse response = co_await searchOffTheMainThread(environment_.fileSearch, query, limit);
    if (response.status == LocalFileSearchStatus::success && named && response.items.size() > 1) {
        QStringList paths;
        for (const LocalFileSearchItem& item : response.items)
            paths.append(item.path);
        co_return refuse(state, delegate, tool, QStringLiteral("Several files answer to \"%1\".").arg(query),
                         severalNamedSentence(paths, environment_.home, QStringLiteral("open"), QStringLiteral("opened")));
    }
    if (response.status != LocalFileSearchStatus::success || response.items.isEmpty()) {
        state.advance(TaskLifecycle::failed);
        state.errorMessage = QStringLiteral("No file found for \"%1\".").arg(query);
        tell(delegate, TrustStateLanguage::error);
        co_return Say::searchResult(0, query);
    }
    const LocalFileSearchItem& top = response.items.first();
    state.resolvedPaths = {top.path};
    // The best match of a search is a guess: a program or script is never opened, and a plan the
    // model made asks first.
    if (!mayOpenFile(top.path))
        co_return refuse(state, delegate, tool, QStringLiteral("Programs and scripts are not opened: %1").arg(top.path),
                         QStringLiteral("programs and scripts are not opened."));
    if (!co_await confirmModelOpen(plan, state, QStringLiteral("Open %1?").arg(top.displayName), confirm))
        co_return Say::cancelled();
    tell(delegate, TrustStateLanguage::acting);
    state.advance(TaskLifecycle::acting);
    const bool accepted = environment_.applications && environment_.applications->openWithDefaultApplication(top.path).ok();
    if (!verifyStep(state, delegate, verifier(), ToolVerificationMethod::openRequestAccepted, {top.path}, {}, std::nullopt, accepted))
        co_return refuse(state, delegate, tool, QStringLiteral("open request could not be verified."),
                         QStringLiteral("open request could not be verified."));
    succeed(state, delegate);
    co_return Say::fileOpen(top.displayName);
}

QCoro::Task<QString> NativeToolDispatcher::handleOrganizeDesktop(const AgentVoiceControlPlan& plan, TaskState& state,
                                                                 TaskStateStore& store, TrustStateDelegate* delegate,
                                                                 const ConfirmationHandler& confirm) const
{
    const QString tool = QStringLiteral("organize_folder");
    const QString& home = environment_.home;
    QString target;
    if (!plan.targetRoots.isEmpty())
        target = expandedHome(plan.targetRoots.first(), home);
    else if (!plan.paths.isEmpty())
        target = expandedHome(plan.paths.first(), home);
    else if (const std::optional<QString> named = TuskelFolderResolver::extractSourceName(state.utterance);
             named && TuskelFolderResolver::resolve(*named, std::nullopt, home))
        target = *TuskelFolderResolver::resolve(*named, std::nullopt, home);
    else if (const QString lower = state.utterance.toLower(); lower.contains(QLatin1String("download")))
        target = home + QStringLiteral("/Downloads");
    else if (lower.contains(QLatin1String("document")))
        target = home + QStringLiteral("/Documents");
    else
        target = home + QStringLiteral("/Desktop");
    target = QDir::cleanPath(target);
    if (!QFileInfo(target).isDir())
        co_return refuse(state, delegate, tool, QStringLiteral("Folder not found: ") + target, QStringLiteral("folder not found."));
    // Only a folder a native tool may change; a hidden one or one outside the home is not.
    if (!accessiblePath(target))
        co_return refuse(state, delegate, tool, QStringLiteral("The folder %1 is outside accessible folders.").arg(target),
                         QStringLiteral("folder not accessible."));
    QDir folder(target);
    if (!folder.isReadable())
        co_return refuse(state, delegate, tool, QStringLiteral("Could not read folder: ") + target,
                         QStringLiteral("folder could not be read."));
    QStringList files;
    for (const QFileInfo& child : folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        if (!child.isDir())
            files.append(child.absoluteFilePath());
    if (files.isEmpty())
        co_return refuse(state, delegate, tool, QStringLiteral("No files to organize."), QStringLiteral("no files found to organize."));
    // Where each file goes: the folder the words send its kind to ("put the pdfs with the other
    // documents": the Documents folder), else the sub-folder of its kind. A folder named but not
    // found becomes a sub-folder of that name.
    struct Sent {
        QStringList extensions;
        QString folder;
    };
    QList<Sent> sent;
    for (const TuskelFolderResolver::KindDestination& kind : TuskelFolderResolver::kindDestinations(state.utterance)) {
        std::optional<QString> folder = TuskelFolderResolver::resolve(kind.destination, std::nullopt, home);
        const QString spoken = TuskelFolderResolver::spokenFolderName(kind.destination);
        if (!folder && !spoken.contains(QLatin1Char('/')) && !spoken.startsWith(QLatin1Char('.')))
            folder = target + QLatin1Char('/') + spoken;
        if (folder && accessiblePath(QFileInfo(*folder).absolutePath()))
            sent.append(Sent{kind.extensions, QDir::cleanPath(*folder)});
    }
    const auto folderFor = [&](const QString& file) {
        const QString extension = TuskelFolderResolver::pathExtension(fileName(file)).toLower();
        for (const Sent& kind : sent)
            if (kind.extensions.contains(extension))
                return kind.folder;
        return target + QLatin1Char('/') + organizeCategory(fileName(file));
    };
    // A kind sent to the folder being organised stays where it is.
    files.erase(std::remove_if(files.begin(), files.end(), [&](const QString& file) { return folderFor(file) == target; }), files.end());
    if (files.isEmpty())
        co_return refuse(state, delegate, tool, QStringLiteral("No files to organize."), QStringLiteral("no files found to organize."));
    // The question names what goes where: "Organize 5 files in Downloads? Move a.pdf and b.pdf to
    // Documents, c.png to Downloads/Images and notes.txt to Downloads/Documents."
    QStringList folders;
    QMap<QString, QStringList> byFolder;
    for (const QString& file : files) {
        const QString folder = folderFor(file);
        if (!byFolder.contains(folder))
            folders.append(folder);
        byFolder[folder].append(fileName(file));
    }
    QStringList moves;
    for (const QString& folder : folders) {
        const QStringList names = byFolder.value(folder);
        const QString shown = names.size() <= 3 ? joinedNames(names)
                                                : names.mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(names.size() - 3);
        moves.append(shown + QStringLiteral(" to ") + folderLabel(folder, home));
    }
    const QString prompt = QStringLiteral("Organize %1 %2 in %3? Move %4.")
                               .arg(files.size())
                               .arg(files.size() == 1 ? QStringLiteral("file") : QStringLiteral("files"), fileName(target),
                                    joinedNames(moves));
    if (!co_await confirmIfAsked(state, tool, prompt, QStringLiteral("Organize this folder?"), confirm))
        co_return Say::cancelled();
    tell(delegate, TrustStateLanguage::acting);
    // Each destination is picked now, once the user said yes: two files that would share a name
    // get distinct ones, and a move onto an item that appeared meanwhile fails rather than
    // replace it. The plan is kept before anything moves; the folders this makes are remembered,
    // so that undo can take them away again.
    QStringList destinations;
    QStringList toMake;
    for (const QString& source : files) {
        const QString folder = folderFor(source);
        destinations.append(freeNameIn(folder, fileName(source), destinations));
        if (!QFileInfo::exists(folder) && !toMake.contains(folder))
            toMake.append(folder);
    }
    {
        std::optional<TaskPlannedChange> change = TaskPlannedChange::items(TaskPlannedChange::Kind::move, files, destinations);
        if (change)
            change->folders = toMake;
        QString refusal;
        QCoro::Task<bool> keeping = keepPlannedChange(state, store, delegate, tool, change, refusal);
        if (!co_await std::move(keeping))
            co_return refusal;
    }
    QStringList movedFrom;
    QStringList movedTo;
    QStringList made;
    int moveFailures = 0;
    for (qsizetype index = 0; index < files.size(); ++index) {
        const QString& source = files.at(index);
        const QString destinationFolder = folderFor(source);
        if (!QFileInfo::exists(destinationFolder)) {
            if (!QDir().mkpath(destinationFolder)) {
                ++moveFailures;
                continue;
            }
            made.append(destinationFolder);
        }
        // Right before the move: the folder must still be ours (no link out of the home put there).
        if (!accessiblePath(destinationFolder)) {
            ++moveFailures;
            continue;
        }
        const QString& destination = destinations.at(index);
        if (FileOps::move(source, destination)) {
            movedFrom.append(source);
            movedTo.append(destination);
        } else {
            ++moveFailures;
        }
    }
    tell(delegate, TrustStateLanguage::verifying);
    state.advance(TaskLifecycle::verifying);
    QStringList verifiedFrom;
    QStringList verifiedTo;
    for (qsizetype i = 0; i < movedFrom.size(); ++i) {
        ToolVerificationRequest request;
        request.method = ToolVerificationMethod::organizedFilesVerified;
        request.sourcePaths = {movedFrom.at(i)};
        request.targetPaths = {movedTo.at(i)};
        request.expectedCount = 1;
        if (verifier().verify(request).passed) {
            verifiedFrom.append(movedFrom.at(i));
            verifiedTo.append(movedTo.at(i));
        }
    }
    const int failures = moveFailures + int(movedFrom.size() - verifiedFrom.size());
    const int verified = int(verifiedFrom.size());
    state.resolvedPaths = verifiedTo;
    state.successCount = verified;
    state.failCount = failures;
    state.recordVerification(ToolVerificationMethod::organizedFilesVerified,
                             {failures == 0, failures == 0 ? QStringLiteral("Verified %1 organized paths.").arg(verified)
                                                           : QStringLiteral("Verified %1, failed %2.").arg(verified).arg(failures)});
    // The moves that were made can be put back with undo, also after a partial run.
    if (verified > 0)
        state.recordUndoAction(tool, verifiedFrom, verifiedTo, QDateTime::currentDateTimeUtc(), made);
    if (failures == 0) {
        state.advance(TaskLifecycle::done);
        co_return QStringLiteral("Organized %1 %2.").arg(verified).arg(verified == 1 ? QStringLiteral("file") : QStringLiteral("files"));
    }
    state.advance(TaskLifecycle::failed);
    state.errorMessage = QStringLiteral("Organized %1, failed %2.").arg(verified).arg(failures);
    co_return Say::failed(QStringLiteral("organized %1, failed %2.").arg(verified).arg(failures));
}

}  // namespace ploxen

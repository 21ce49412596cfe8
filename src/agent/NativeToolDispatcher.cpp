/*
 * Turns a spoken or typed command, already parsed into a plan, into one file, note, shortcut or
 * open action and returns the sentence to answer with. The operation word is looked up in a table,
 * and dispatch runs the matching handler as a coroutine on one shared task record. A handler that
 * changes files works in a fixed order: settle the paths, check that they lie in accessible
 * folders, ask the user, keep the planned change, act, verify, and record an undo action. Slow
 * moves and copies run on a worker thread, which gets copies of the paths. Undo reads those
 * records back and checks each item against its stamp before it touches anything. A refusal at
 * some step ends the handler with its sentence, and dispatch saves the record in that case too.
 */
#include "agent/NativeToolDispatcher.h"

#include "agent/AssistantResponseFormatter.h"
#include "agent/FileCommandTable.h"
#include "agent/FilesNamedInWords.h"
#include "agent/NativeToolSteps.h"
#include "agent/ToolRegistry.h"
#include "agent/TuskelFileContent.h"
#include "agent/TuskelFolderResolver.h"
#include "agent/UndoneChange.h"
#include "platform/BrowserLauncher.h"
#include "platform/FileOps.h"
#include "platform/InstalledApplications.h"
#include "platform/FileSelection.h"
#include "platform/Log.h"

#include <qcoro6/qcoro/qcorofuture.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrent>

#include <array>

namespace ploxen {

namespace {

namespace Say = AssistantResponseFormatter;
using namespace NativeToolSteps;

// Picks the function that dispatch runs. It is finer than the tool name: copy and copyToFolder
// share the tool "copy_file", and findAndOpen and openApp share "open_file". The value none marks
// words that have no native handler, which dispatch answers with a failure sentence.
enum class NativeHandler { fileSearch, findAndOpen, openFolder, openApp, openURL, move, rename, undo, organize, reminder, note,
                           shortcut, summarizeToFile, copy, copyToFolder, createFolder, edit, research, none };

// The tool name goes into the task record and decides the risk level; the handler decides which
// code runs. The two are separate because one tool can be served by several handlers.
struct NativeOperation {
    QString toolName;
    NativeHandler handler;
};

// Expects the operation in lower case, as dispatch passes it, because the comparison is exact.
// "batch_move_files" gives the tool "move_files" with the move handler; "copy_to_folder" does not
// match the "copy" row, since whole words are compared and not parts of them.
NativeOperation nativeOperation(const QString& operation)
{
    // Per row: the accepted words, separated by single spaces, then the tool name for the record,
    // then the handler. A word must stand in one row only, as the first matching row wins. The
    // array size is written out, so a new row needs the 19 raised too. "transform_file" is known
    // by name yet has no handler here, so it ends in the same failure as an unknown word.
    static const std::array<std::tuple<const char*, const char*, NativeHandler>, 19> kRows{{
        {"find find_files", "find_files", NativeHandler::fileSearch},
        {"find_open open_file", "open_file", NativeHandler::findAndOpen},
        {"reveal open_folder", "open_folder", NativeHandler::openFolder},
        {"open activate", "open_file", NativeHandler::openApp},
        {"open_url", "open_url", NativeHandler::openURL},
        {"move move_files batch_move_files", "move_files", NativeHandler::move},
        {"rename rename_file", "rename_file", NativeHandler::rename},
        {"undo undo_last_action undo_file_operation", "undo_last_action", NativeHandler::undo},
        {"organize organize_folder", "organize_folder", NativeHandler::organize},
        {"create_reminder", "create_reminder", NativeHandler::reminder},
        {"create_note", "create_note", NativeHandler::note},
        {"run_shortcut", "run_shortcut", NativeHandler::shortcut},
        {"summarize_to_file", "summarize_to_file", NativeHandler::summarizeToFile},
        {"transform_file", "summarize_to_file", NativeHandler::none},
        {"copy copy_file duplicate", "copy_file", NativeHandler::copy},
        {"copy_to_folder", "copy_file", NativeHandler::copyToFolder},
        {"create_folder", "create_folder", NativeHandler::createFolder},
        {"edit edit_file", "edit_file", NativeHandler::edit},
        {"research research_to_file", "research_to_file", NativeHandler::research},
    }};
    for (const auto& [words, tool, handler] : kRows)
        if (QString::fromLatin1(words).split(QLatin1Char(' ')).contains(operation))
            return {QString::fromLatin1(tool), handler};
    // An unknown or empty operation keeps its own text as the tool name, so the record still shows
    // what was asked for.
    return {operation, NativeHandler::none};
}

// The files a confirmation is about, by name: "a.pdf", "a.pdf and b.pdf", "3 files (a.pdf,
// b.pdf and c.pdf)", "7 files (a.pdf, b.pdf, c.pdf and 4 more)".
QString namedFiles(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names.append(QFileInfo(path).fileName());
    if (names.size() == 1)
        return names.first();
    if (names.size() == 2)
        return names.first() + QStringLiteral(" and ") + names.last();
    // At most three names are spelled out. With 3 names, shown is 3, rest is " and c.pdf" and
    // listed holds the first 2. With 7 names, listed holds the first 3 and rest is " and 4 more".
    const qsizetype shown = std::min<qsizetype>(names.size(), 3);
    const QString rest = names.size() > shown ? QStringLiteral(" and %1 more").arg(names.size() - shown)
                                              : QStringLiteral(" and ") + names.at(shown - 1);
    const QStringList listed = names.mid(0, names.size() > shown ? shown : shown - 1);
    // The count goes in first and can only add digits. Both texts then go in with one call, which
    // replaces them in a single pass, so a file name that itself holds "%3" is left as it is.
    return QStringLiteral("%1 files (%2%3)").arg(names.size()).arg(listed.join(QStringLiteral(", ")), rest);
}

}  // namespace

// The environment carries the home folder and the replaceable services. Parts that are not set are
// dealt with where they are used: without a browser or application list an open request counts as
// not accepted, and without a start function QProcess starts the shortcut's program.
NativeToolDispatcher::NativeToolDispatcher(Environment environment) : environment_(std::move(environment)) {}

// A clock given in the environment takes the place of the system clock, so that time can be fixed
// from outside.
QDateTime NativeToolDispatcher::now() const
{
    return environment_.now ? environment_.now() : QDateTime::currentDateTime();
}

// Returns a reference, so a verifier given in the environment has to live as long as this
// dispatcher is used. Without one, the shared instance does the checking.
const Verifier& NativeToolDispatcher::verifier() const
{
    return environment_.verifier ? *environment_.verifier : NativeToolVerifier::shared();
}

namespace {

// The canonical form of `path` when it lies in `home` (canonically) outside every hidden folder;
// any thread.
std::optional<QString> accessibleIn(const QString& homePath, const QString& path)
{
    // The canonical form of home is empty when the folder does not exist. That case and a home of
    // "/" are turned down, because with "/" as the boundary the containment test below would let
    // the whole file system through.
    const QString home = QFileInfo(homePath).canonicalFilePath();
    if (home.isEmpty() || home == QLatin1String("/"))
        return std::nullopt;
    // Containment is tested on the path with its links resolved, so a link inside home that leads
    // outside is judged by where it leads. Callers should go on with the returned path and not
    // with the one they passed in.
    const std::optional<QString> canonical = FileOps::canonicalPath(QDir::cleanPath(path));
    if (!canonical || !FileOps::isWithin(home, *canonical))
        return std::nullopt;
    // Hidden folders hold the desktop's and the programs' own settings (autostart, keys, this
    // application's task records): no spoken command moves anything there or out of there.
    const QString below = canonical->mid(home.size());
    for (const QString& part : below.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part.startsWith(QLatin1Char('.')))
            return std::nullopt;
    // Home containment also keeps out the shared temporary folder, where another user could have
    // made the destination first.
    return canonical;
}

}  // namespace

// The rule itself sits in a free function that takes home as an argument, so the worker thread of
// a move can apply the same rule without touching this object.
std::optional<QString> NativeToolDispatcher::accessiblePath(const QString& path) const
{
    return accessibleIn(environment_.home, path);
}

// A quick test that something could serve as the item. It checks neither that the item still
// exists nor that its folder is accessible; selectedItem does that.
bool NativeToolDispatcher::hasSelectedItem(const TaskState& state) const
{
    // A copy the file manager did not answer for counts: the tool then says why it has no file.
    return !state.resolvedPaths.isEmpty() || (environment_.selection && environment_.selection->hasSelection(state.utterance));
}

// Settles the one item that a single-item tool works on. The file manager's selection comes first,
// then the paths already in the record. With namedInWords the selection is not read at all, so an
// unrelated selected file cannot take the place of the one the user named. On nullopt, refusal
// holds the sentence to answer with.
std::optional<QString> NativeToolDispatcher::selectedItem(TaskState& state, TrustStateDelegate* delegate, const QString& tool,
                                                          QString& refusal, bool namedInWords) const
{
    const FileSelection::Reading picked =
        environment_.selection && !namedInWords ? environment_.selection->read(state.utterance) : FileSelection::Reading{};
    QStringList selected = picked.paths;
    if (selected.isEmpty())
        selected = state.resolvedPaths;
    // An unanswered file manager matters only when the record has no path to fall back on. It gets
    // its own sentence, because "nothing is selected" would be wrong for a user who did copy
    // files.
    if (selected.isEmpty() && picked.unanswered) {
        refusal = refuse(state, delegate, tool, QStringLiteral("The files copied in the file manager could not be read in time."),
                         QStringLiteral("the files copied in the file manager could not be read in time."));
        return std::nullopt;
    }
    if (selected.isEmpty()) {
        refusal = refuse(state, delegate, tool, QStringLiteral("No file or folder is selected."),
                         QStringLiteral("no file or folder is selected."));
        return std::nullopt;
    }
    // Single-item tools take the first of several paths, and the record is cut down to it, so that
    // what is saved matches what was acted on.
    const QString item = selected.first();
    state.resolvedPaths = {item};
    if (!FileOps::exists(item)) {
        refusal = refuse(state, delegate, tool, QStringLiteral("The selected item no longer exists."),
                         QStringLiteral("the selected item no longer exists."));
        return std::nullopt;
    }
    // The item's folder must be one a native tool may change (the item itself may be a link).
    if (!accessiblePath(QFileInfo(item).absolutePath())) {
        refusal = refuse(state, delegate, tool, QStringLiteral("The selected item is outside accessible folders."),
                         QStringLiteral("the item is not accessible."));
        return std::nullopt;
    }
    return item;
}

// Arguments are taken by value because a coroutine can be suspended long after the caller's own
// variables are gone. The handlers get references to the copies kept in this frame, which live
// until the awaited handler has finished. The dispatcher itself must also outlive the task, since
// the handlers read its environment after they resume.
QCoro::Task<NativeToolDispatcher::Dispatched> NativeToolDispatcher::dispatch(QString utterance, AgentVoiceControlPlan plan,
                                                                             TaskStateStore& store,
                                                                             std::shared_ptr<TrustStateDelegate> delegate,
                                                                             ConfirmationHandler confirm,
                                                                             std::optional<QString> cardActionId) const
{
    TaskState state = TaskState::make(utterance);
    state.cardActionId = std::move(cardActionId);
    state.voicePlan = plan;
    state.advance(TaskLifecycle::planning);
    // Lower case is what the operation table holds. A plan without an operation becomes an empty
    // string, which matches no row and ends in the none case.
    const QString operation = plan.operation.value_or(QString()).toLower();
    const NativeOperation resolved = nativeOperation(operation);
    state.resolvedToolName = resolved.toolName;
    // The risk level is set before a handler runs, since the record is what the confirmation steps
    // are given to work with.
    state.riskLevel = ToolRegistry::shared().riskLevel(resolved.toolName);
    // The raw pointer stays valid over the waits below because the shared pointer it comes from is
    // held in this coroutine's frame.
    TrustStateDelegate* trust = delegate.get();
    // The single-item tools fall back on the record's paths when nothing is selected: the paths
    // the plan names.
    if (resolved.handler == NativeHandler::rename || resolved.handler == NativeHandler::copy
        || resolved.handler == NativeHandler::edit || resolved.handler == NativeHandler::summarizeToFile)
        for (const QString& path : plan.paths)
            state.resolvedPaths.append(QDir::cleanPath(expandedHome(path, environment_.home)));

    QString response;
    // The switch has no default, so a compiler that checks enum switches can point out a new
    // handler that was not wired in here.
    switch (resolved.handler) {
    case NativeHandler::move:
        response = co_await handleFileMove(plan, state, store, trust, confirm);
        break;
    case NativeHandler::rename:
        response = co_await handleRename(state, store, trust, confirm);
        break;
    case NativeHandler::copy:
        response = co_await handleCopyFile(state, store, trust, confirm);
        break;
    case NativeHandler::copyToFolder:
        response = co_await handleCopyToFolder(plan, state, store, trust, confirm);
        break;
    case NativeHandler::createFolder:
        response = co_await handleCreateFolder(plan, state, store, trust, confirm);
        break;
    case NativeHandler::undo:
        response = co_await handleUndo(state, store, trust, confirm);
        break;
    case NativeHandler::note:
        response = co_await handleCreateNote(plan, state, confirm);
        break;
    case NativeHandler::shortcut:
        response = co_await handleRunShortcut(plan, state, confirm);
        break;
    case NativeHandler::openURL:
        response = co_await handleOpenURL(plan, state, confirm);
        break;
    case NativeHandler::openFolder:
        response = co_await handleOpenFolder(plan, state, confirm);
        break;
    case NativeHandler::openApp:
        response = co_await handleOpenApp(plan, state, trust, confirm);
        break;
    case NativeHandler::none:
        // The record gets the operation as it was asked for, while the user hears a plain sentence
        // without the internal word.
        state.advance(TaskLifecycle::failed);
        state.errorMessage = QStringLiteral("Operation \"%1\" is not a native tool.").arg(operation);
        response = Say::failed(QStringLiteral("not supported without Pro Mode."));
        break;
    case NativeHandler::reminder:
        response = co_await handleCreateReminder(plan, state, confirm);
        break;
    case NativeHandler::summarizeToFile:
        response = co_await handleSummarizeToFile(state, trust, confirm);
        break;
    case NativeHandler::research:
        response = co_await handleResearchToFile(state, trust, confirm);
        break;
    case NativeHandler::edit:
        response = co_await handleEditFile(state, trust, confirm);
        break;
    case NativeHandler::fileSearch:
        response = co_await handleFileSearch(plan, state, trust);
        break;
    case NativeHandler::findAndOpen:
        response = co_await handleFindAndOpen(plan, state, trust, confirm);
        break;
    case NativeHandler::organize:
        response = co_await handleOrganizeDesktop(plan, state, store, trust, confirm);
        break;
    }
    // The handlers return their sentence and leave the saving to this place, so a refused or
    // cancelled request is kept as well. The saved copy is taken after the handler's last change
    // to the record and equals the one returned.
    state.voiceResponse = response;
    store.save(state);
    co_return Dispatched{response, state};
}

// Works out both halves of a move or copy from the words: it fills state.resolvedPaths with the
// files and returns the destination folder. The files are settled first, so a user who named
// neither is asked about the files. On nullopt, refusal holds the sentence and the record is
// marked failed. The destination is not yet checked for access; both callers do that.
std::optional<QString> NativeToolDispatcher::transferDestination(const AgentVoiceControlPlan& plan, TaskState& state,
                                                                 TaskStateStore& store, bool copying,
                                                                 const std::optional<QStringList>& namedInHome, QString& refusal) const
{
    const QString done = copying ? QStringLiteral("copied") : QStringLiteral("moved");
    const QString verb = copying ? QStringLiteral("copy") : QStringLiteral("move");
    // Lets a branch set the sentence and leave in one statement. The state and error message are
    // set by the branch itself before it calls this.
    const auto refused = [&](QString sentence) -> std::optional<QString> {
        refusal = std::move(sentence);
        return std::nullopt;
    };
    const QString& home = environment_.home;
    const TuskelFolderResolver::SpokenTransfer said = FileCommandTable::transfer(state.utterance);
    // The file kind is read from the part of the sentence about the files when there is one, so
    // that a word in the destination's name is not taken for a kind. With no such part the whole
    // sentence has to serve.
    const QStringList extensions = TuskelFolderResolver::inferFileExtensions(said.subject.isEmpty() ? state.utterance : said.subject);
    // The files the words name ("the invoice pdf", "packing-list.txt", "Anna's CV"): only those
    // go, read as a find reads them; a name that holds the kind's word too ("the holiday photo
    // list") is named by all the words, whatever its type.
    const QStringList names = TuskelFolderResolver::spokenFileNames(said.subject);
    const QStringList kinds = FilesNamedInWords::kindWords(said.subject);
    // An empty extension list means that no kind was named, and then every file fits. The path's
    // extension is put in lower case first, so "SCAN.PDF" counts as "pdf".
    const auto isOfTheKind = [&extensions](const QString& path) {
        return extensions.isEmpty() || extensions.contains(TuskelFolderResolver::pathExtension(path).toLower());
    };
    // Filters by type alone, for the files remembered from an earlier search, where the words give
    // no name to match.
    const auto ofTheKind = [&isOfTheKind](const QStringList& paths) {
        QStringList kept;
        for (const QString& path : paths)
            if (isOfTheKind(path))
                kept.append(path);
        return kept;
    };
    // Used on all three kinds of listing below, so the same words pick files by the same rule
    // wherever the listing came from.
    const auto named = [&](const QStringList& paths) { return FilesNamedInWords::bestOfKind(paths, names, kinds, isOfTheKind); };
    // Say what was looked for and where, in the user's words.
    const auto lookedFor = [&]() {
        const QString kind = TuskelFolderResolver::fileKindLabel(said.subject.isEmpty() ? state.utterance : said.subject);
        if (names.size() == 1 && !TuskelFolderResolver::pathExtension(names.first()).isEmpty())
            return names.first();
        return names.isEmpty() ? kind : QStringLiteral("%1 named \"%2\"").arg(kind, names.join(u' '));
    };
    // Words for one file that several answer as well as each other: the user says which.
    const auto oneOfSeveral = [&]() -> bool {
        if (names.isEmpty() || state.resolvedPaths.size() < 2
            || FilesNamedInWords::asksForSeveral(said.subject, names, state.resolvedPaths))
            return false;
        state.advance(TaskLifecycle::failed);
        state.errorMessage = QStringLiteral("Several files answer to \"%1\".").arg(names.join(u' '));
        refusal = severalNamedSentence(state.resolvedPaths, home, verb, done);
        return true;
    };
    // There are four cases: a source folder that resolves, a source folder that does not, a file
    // name without a folder, and neither of them. A named source folder that cannot be found ends
    // the request; looking elsewhere could pick up files the user did not mean.
    if (state.resolvedPaths.isEmpty()) {
        const std::optional<QString> sourceFolder =
            said.source ? TuskelFolderResolver::resolve(*said.source, std::nullopt, home) : std::nullopt;
        if (sourceFolder) {
            // The folder is listed without an extension filter and then narrowed by names and kind
            // together, because a file whose name holds the kind's word may be of another type.
            state.resolvedPaths = named(TuskelFolderResolver::listFiles(*sourceFolder, {}));
            if (state.resolvedPaths.isEmpty()) {
                state.advance(TaskLifecycle::failed);
                state.errorMessage = QStringLiteral("No %1 in %2.").arg(lookedFor(), fileName(*sourceFolder));
                return refused(QStringLiteral("No %1 in %2.").arg(lookedFor(), fileName(*sourceFolder)));
            }
        } else if (said.source) {
            state.advance(TaskLifecycle::failed);
            state.errorMessage = QStringLiteral("Couldn't find a folder named %1.").arg(*said.source);
            return refused(QStringLiteral("I couldn't find a folder named %1, so nothing was %2.").arg(*said.source, done));
        } else if (!names.isEmpty()) {
            // A file named without its folder is looked for where a find looks for it, never
            // taken from an earlier request.
            if (namedInHome) {
                state.resolvedPaths = named(*namedInHome);
            } else {
                QStringList listed;
                for (const QString& root : TuskelFolderResolver::standardRoots(home))
                    listed.append(TuskelFolderResolver::listFiles(root, {}));
                state.resolvedPaths = named(listed);
            }
            if (state.resolvedPaths.isEmpty() && namedInHome) {
                state.advance(TaskLifecycle::failed);
                state.errorMessage = QStringLiteral("No %1 in the home folder or the folders in it.").arg(lookedFor());
                return refused(QStringLiteral("I couldn't find %1 in your files, so nothing was %2.").arg(lookedFor(), done));
            }
            if (state.resolvedPaths.isEmpty()) {
                state.advance(TaskLifecycle::failed);
                state.errorMessage = QStringLiteral("No %1 in Desktop, Documents, Downloads or the home folder.").arg(lookedFor());
                return refused(
                    QStringLiteral("I couldn't find %1 in Desktop, Documents, Downloads or your home folder, so nothing was %2.")
                        .arg(lookedFor(), done));
            }
        } else if (const QStringList last = store.lastResolvedPaths(); !last.isEmpty()) {
            // "move them to Archive" after a search: the files just found, of the kind named.
            state.resolvedPaths = ofTheKind(last);
        }
    }
    // Reached with no files when the words named none and the earlier search left nothing, or
    // nothing of the kind asked for. The user is asked for a folder and nothing is guessed.
    if (state.resolvedPaths.isEmpty()) {
        state.advance(TaskLifecycle::failed);
        state.errorMessage = QStringLiteral("No files to %1.").arg(verb);
        return refused(QStringLiteral("Which files should I %1? Name the folder they are in, for example \"the PDFs in Downloads\".").arg(verb));
    }
    // A destination in the user's words wins over the plan. If those words name a folder that
    // cannot be found, the plan's folder is not used in its place, since the files would then land
    // somewhere the user did not say.
    const std::optional<QString> destinationName = said.destination;
    std::optional<QString> destination;
    if (destinationName) {
        destination = TuskelFolderResolver::resolve(*destinationName, std::nullopt, home);
    } else {
        // The plan's target folders come before its paths. "~/Archive" becomes home plus
        // "/Archive": mid(1) drops the tilde and keeps the slash. A name such as "~other" is left
        // alone, because it does not stand for this home.
        QString named = !plan.targetRoots.isEmpty() ? plan.targetRoots.first() : !plan.paths.isEmpty() ? plan.paths.first() : QString();
        if (named == QLatin1String("~") || named.startsWith(QLatin1String("~/")))
            named = home + named.mid(1);
        if (!named.isEmpty())
            destination = named;
    }
    // Two failures with different remedies: with no destination named the user is asked for one,
    // and with a name that did not resolve the user is told which name it was.
    if (!destination) {
        state.advance(TaskLifecycle::failed);
        if (!destinationName) {
            state.errorMessage = QStringLiteral("No destination folder was named.");
            return refused(QStringLiteral("Where should I %1 them? Name a folder, for example \"to Documents\".").arg(verb));
        }
        state.errorMessage = QStringLiteral("Couldn't find a folder named %1.").arg(*destinationName);
        return refused(QStringLiteral("I couldn't find a folder named %1, so nothing was %2.").arg(*destinationName, done));
    }
    // A file found by its name that already lies in the destination stays out of the question.
    if (!names.isEmpty() && !said.source) {
        const QString into = QDir::cleanPath(*destination);
        QStringList elsewhere;
        for (const QString& path : std::as_const(state.resolvedPaths))
            if (QDir::cleanPath(QFileInfo(path).absolutePath()) != into)
                elsewhere.append(path);
        if (elsewhere.isEmpty()) {
            state.advance(TaskLifecycle::failed);
            state.errorMessage = QStringLiteral("The %1 is already in %2.").arg(lookedFor(), fileName(into));
            return refused(QStringLiteral("That is already in %1, so nothing was %2.").arg(fileName(into), done));
        }
        state.resolvedPaths = elsewhere;
    }
    // Must come after the filter above. If two files match "invoice" and one already lies in the
    // destination, a single file is left and the user need not be asked which one was meant.
    if (oneOfSeveral())
        return std::nullopt;
    return destination;
}

QCoro::Task<QString> NativeToolDispatcher::handleFileMove(const AgentVoiceControlPlan& plan, TaskState& state,
                                                          TaskStateStore& store, TrustStateDelegate* delegate,
                                                          const ConfirmationHandler& confirm) const
{
    // The search through home has to be awaited, while transferDestination is an ordinary
    // function. It is therefore done first and its result handed in.
    const std::optional<QStringList> named = co_await filesNamedWithoutAFolder(state);
    QString refusal;
    const std::optional<QString> destination = transferDestination(plan, state, store, false, named, refusal);
    if (!destination)
        co_return refusal;
    co_return co_await executeMove(state, *destination, store, delegate, confirm);
}

// Carries out a move whose files and destination are settled. It expects the files in
// state.resolvedPaths and tests access for both ends itself, so a caller may pass a raw
// destination path.
QCoro::Task<QString> NativeToolDispatcher::executeMove(TaskState& state, QString destination, TaskStateStore& store,
                                                       TrustStateDelegate* delegate, const ConfirmationHandler& confirm) const
{
    const QString tool = QStringLiteral("move_files");
    if (state.resolvedPaths.isEmpty()) {
        state.advance(TaskLifecycle::failed);
        state.errorMessage = QStringLiteral("No files to move.");
        co_return Say::failed(QStringLiteral("no files found."));
    }
    QStringList sources;
    // Paths dropped here are not forgotten: they are added to the failure count at the end, so a
    // move that left files out is not reported as complete.
    int missing = 0;
    for (const QString& path : state.resolvedPaths) {
        // A source outside the accessible folders counts as not found: it is not ours to move.
        if (FileOps::exists(path) && accessiblePath(QFileInfo(path).absolutePath()))
            sources.append(QDir::cleanPath(path));
        else
            ++missing;
    }
    // From here on the canonical folder is used, in the question as well as in the move, so the
    // user is asked about the folder that the files really go to.
    const std::optional<QString> target = accessiblePath(destination);
    if (!target) {
        state.advance(TaskLifecycle::failed);
        state.errorMessage = QStringLiteral("Destination is outside accessible folders.");
        co_return Say::failed(QStringLiteral("destination not accessible."));
    }
    state.advance(TaskLifecycle::searching);
    // The question is put after the access tests, so it names just the files that would be moved
    // and not the ones counted as missing.
    const QString prompt = QStringLiteral("Move %1 to %2?").arg(namedFiles(sources), fileName(*target));
    if (!co_await askUser(state, prompt, confirm))
        co_return Say::cancelled();
    tell(delegate, TrustStateLanguage::acting);
    const QString folder = *target;
    {
        // The intended target paths are worked out by the same rule as in the worker below: the
        // folder plus the source's file name. The two have to stay the same, or the kept plan
        // would not describe what happens. If the plan cannot be kept, the move ends here with no
        // file touched.
        QStringList planned;
        for (const QString& source : sources)
            planned.append(folder + QLatin1Char('/') + QFileInfo(source).fileName());
        const std::optional<TaskPlannedChange> change = TaskPlannedChange::items(TaskPlannedChange::Kind::move, sources, planned);
        QString refusal;
        QCoro::Task<bool> keeping = keepPlannedChange(state, store, delegate, tool, change, refusal);
        if (!co_await std::move(keeping))
            co_return refusal;
    }
    // What the worker hands back. Failures are only counted, while successes keep both paths,
    // because each pair is verified on its own afterwards.
    struct MoveRun {
        QList<QPair<QString, QString>> moved;
        int failed = 0;
        bool destinationChanged = false;  // it no longer was the confirmed folder
    };
    // Off the main thread: a move to another file system copies, which may take a while.
    // Named before it is awaited: GCC 12 destroys a capturing closure twice when it is a
    // temporary of a full-expression with co_await.
    QFuture<MoveRun> moving = QtConcurrent::run([sources, folder, home = environment_.home] {
        MoveRun result;
        // The user may take a while to answer, and the folder may change meanwhile (a link to
        // elsewhere put in its place or in a parent's): right before each move it must still be
        // the folder asked about, with links resolved, and each source's folder still ours.
        const auto stillConfirmed = [&home, &folder] { return accessibleIn(home, folder) == folder; };
        // Tested before mkpath, so no folder is made through a path that has changed. All the
        // files then count as failed.
        if (!stillConfirmed()) {
            result.failed = int(sources.size());
            result.destinationChanged = true;
            return result;
        }
        QDir().mkpath(folder);
        for (const QString& source : sources) {
            if (!stillConfirmed() || !accessibleIn(home, QFileInfo(source).absolutePath())) {
                // The flag tells the two causes apart. A source whose own folder is no longer
                // accessible fails by itself and does not mark the destination as changed.
                result.destinationChanged = result.destinationChanged || !stillConfirmed();
                ++result.failed;
                continue;
            }
            const QString to = folder + QLatin1Char('/') + QFileInfo(source).fileName();
            if (FileOps::move(source, to))
                result.moved.append({source, to});
            else
                ++result.failed;
        }
        return result;
    });
    const MoveRun run = co_await moving;
    tell(delegate, TrustStateLanguage::verifying);
    state.advance(TaskLifecycle::verifying);
    QStringList verifiedSources;
    QStringList verifiedTargets;
    // One request per pair, with an expected count of 1, so a pair that fails its check does not
    // take the good ones down with it. The successful move call alone is not taken as proof.
    for (const auto& [from, to] : run.moved) {
        ToolVerificationRequest request;
        request.method = ToolVerificationMethod::sourceDestinationPairVerified;
        request.sourcePaths = {from};
        request.targetPaths = {to};
        request.expectedCount = 1;
        if (verifier().verify(request).passed) {
            verifiedSources.append(from);
            verifiedTargets.append(to);
        }
    }
    state.successCount = int(verifiedSources.size());
    // Adds up three kinds of failure. With 5 paths of which 1 is missing, 1 fails to move and 1 of
    // the 3 moved is not verified, this gives (3 - 2) + 1 + 1 = 3 failures beside 2 successes,
    // which makes up the 5 again.
    state.failCount = int(run.moved.size() - verifiedSources.size()) + run.failed + missing;
    const QString summary = state.failCount > 0
                                ? QStringLiteral("Verified %1, failed %2.").arg(state.successCount).arg(state.failCount)
                                : QStringLiteral("Verified %1 moved paths.").arg(state.successCount);
    state.recordVerification(ToolVerificationMethod::sourceDestinationPairVerified, {state.failCount == 0, summary});
    if (run.destinationChanged)
        state.errorMessage = QStringLiteral("Destination is outside accessible folders.");
    // An undo action is recorded for a move in which nothing failed. Sources and targets are
    // appended together above, so equal positions belong to the same file, which handleUndo relies
    // on.
    if (state.failCount == 0)
        state.recordUndoAction(tool, verifiedSources, verifiedTargets);
    // What moved where, once, in the words a copy is told with; the counts where some did not.
    const QString sentence = state.failCount == 0 && !verifiedTargets.isEmpty()
                                 ? QStringLiteral("Moved %1 to %2.").arg(namedFiles(verifiedTargets), fileName(folder))
                                 : Say::fileMove(int(state.resolvedPaths.size()), state.successCount, state.failCount);
    state.voiceResponse = sentence;
    // A partial success counts as failed in the record, although the files that did move stay
    // where they are; the sentence gives the numbers.
    state.advance(state.failCount > 0 ? TaskLifecycle::failed : TaskLifecycle::done);
    co_return sentence;
}

// Renames one item within the checks of selectedItem. The new name and the item come from the same
// reading of the sentence, so that a table reading is not mixed with the fallback reading.
QCoro::Task<QString> NativeToolDispatcher::handleRename(TaskState& state, TaskStateStore& store, TrustStateDelegate* delegate,
                                                        const ConfirmationHandler& confirm) const
{
    const QString tool = QStringLiteral("rename_file");
    // As the files' table reads it in either language ("benenne den Mietvertrag in Mietvertrag alt
    // um"), else the words after the last "to".
    const std::optional<FileCommandTable::Command> said = FileCommandTable::read(state.utterance);
    const bool readByTheTable = said && said->meaning == FileCommandTable::rename;
    const std::optional<QString> newName =
        readByTheTable ? std::optional<QString>(said->destination) : TuskelFolderResolver::extractDestinationName(state.utterance);
    if (!newName || newName->trimmed().isEmpty())
        co_return refuse(state, delegate, tool, QStringLiteral("No new name was provided."), QStringLiteral("no new name was given."));
    // An item the words name ("rename the boat papers to …") is found as a find finds it, and
    // is the one renamed; without such words, the selected one.
    const QString subject = readByTheTable ? said->files : TuskelFolderResolver::renamedSubject(state.utterance);
    // Searching by words happens when the plan gave no path and the words hold a usable file name.
    // A sentence such as "rename this to budget" may give no such name, and then the selection is
    // used.
    const bool named = state.resolvedPaths.isEmpty() && !TuskelFolderResolver::spokenFileNames(subject).isEmpty();
    if (named) {
        QCoro::Task<QStringList> finding = filesNamedInHome(subject);
        const QStringList found = co_await std::move(finding);
        if (found.isEmpty())
            co_return refuse(state, delegate, tool, QStringLiteral("No file named \"%1\" was found.").arg(subject.trimmed()),
                             QStringLiteral("I couldn't find %1 in your files, so nothing was renamed.").arg(subject.trimmed()));
        // A rename has exactly one target name, so several matches cannot be worked through in
        // turn; the user is asked to be more exact.
        if (found.size() > 1)
            co_return refuse(state, delegate, tool, QStringLiteral("Several files answer to \"%1\".").arg(subject.trimmed()),
                             severalNamedSentence(found, environment_.home, QStringLiteral("rename"), QStringLiteral("renamed")));
        state.resolvedPaths = found;
    }
    QString refusal;
    // The named flag keeps the file manager's selection out of it, because the record now holds
    // the file that the words led to.
    const std::optional<QString> item = selectedItem(state, delegate, tool, refusal, named);
    if (!item)
        co_return refusal;
    const std::optional<QString> target = TuskelFolderResolver::renameDestination(*item, *newName);
    // A leading dot would hide the file from the user and put it among the names that accessibleIn
    // keeps away from.
    if (!target || QFileInfo(*target).fileName().startsWith(QLatin1Char('.')))
        co_return refuse(state, delegate, tool, QStringLiteral("Invalid new name."), QStringLiteral("the new name is invalid."));
    // This comes before the test for an existing target. The item itself occupies the unchanged
    // name, so the other order would wrongly say that a file with that name already exists.
    if (*target == *item)
        co_return refuse(state, delegate, tool, QStringLiteral("The new name matches the current name."),
                         QStringLiteral("the name is unchanged."));
    if (FileOps::exists(*target))
        co_return refuse(state, delegate, tool, QStringLiteral("A file named %1 already exists.").arg(fileName(*target)),
                         QStringLiteral("a file with that name already exists."));
    const QString prompt = QStringLiteral("Rename %1 to %2?").arg(fileName(*item), fileName(*target));
    if (!co_await confirmIfAsked(state, tool, prompt, QStringLiteral("Rename this item?"), confirm))
        co_return Say::cancelled();
    tell(delegate, TrustStateLanguage::acting);
    // Named before it is awaited: GCC 12 cannot keep a braced list in a full-expression with co_await.
    const std::optional<TaskPlannedChange> renaming =
        TaskPlannedChange::items(TaskPlannedChange::Kind::move, QStringList{*item}, QStringList{*target});
    QCoro::Task<bool> keeping = keepPlannedChange(state, store, delegate, tool, renaming, refusal);
    if (!co_await std::move(keeping))
        co_return refusal;
    // A rename is a move from the old path to the new one, and its plan and undo record use the
    // same form, so the undo of moves covers it without code of its own.
    if (const auto renamed = FileOps::move(*item, *target); !renamed)
        co_return refuse(state, delegate, tool, QStringLiteral("Rename failed: ") + renamed.error(),
                         QStringLiteral("the rename could not be completed."));
    if (!verifyStep(state, delegate, verifier(), ToolVerificationMethod::sourceDestinationPairVerified, {*item}, {*target}, 1))
        co_return refuse(state, delegate, tool, QStringLiteral("Rename could not be verified."),
                         QStringLiteral("the rename could not be verified."));
    // The old path no longer exists, so the record points at the new one before it is saved.
    state.resolvedPaths = {*target};
    state.recordUndoAction(tool, {*item}, {*target});
    succeed(state, delegate);
    co_return Say::fileRenamed(fileName(*target));
}

// Makes one copy of the item under a free-standing name taken from copyDestination. The target is
// fixed before the question is asked, and the plan, the copy, the check and the undo record all
// use that same path.
QCoro::Task<QString> NativeToolDispatcher::handleCopyFile(TaskState& state, TaskStateStore& store, TrustStateDelegate* delegate,
                                                          const ConfirmationHandler& confirm) const
{
    const QString tool = QStringLiteral("copy_file");
    QString refusal;
    const std::optional<QString> item = selectedItem(state, delegate, tool, refusal);
    if (!item)
        co_return refusal;
    const QString target = TuskelFileContent::copyDestination(*item);
    const QString prompt = QStringLiteral("Make a copy of %1?").arg(fileName(*item));
    // A folder can be large: copying one always asks first, whatever the risk rules say of files.
    if (QFileInfo(*item).isDir() && !QFileInfo(*item).isSymLink()) {
        if (!co_await askUser(state, prompt, confirm))
            co_return Say::cancelled();
    } else if (!co_await confirmIfAsked(state, tool, prompt, QStringLiteral("Make a copy?"), confirm)) {
        co_return Say::cancelled();
    }
    tell(delegate, TrustStateLanguage::acting);
    // Named before it is awaited: GCC 12 cannot keep a braced list in a full-expression with co_await.
    const std::optional<TaskPlannedChange> copy =
        TaskPlannedChange::items(TaskPlannedChange::Kind::copy, QStringList{*item}, QStringList{target});
    QCoro::Task<bool> keeping = keepPlannedChange(state, store, delegate, tool, copy, refusal);
    if (!co_await std::move(keeping))
        co_return refusal;
    // The worker needs its own strings: it runs on another thread while this coroutine is
    // suspended.
    const QString source = *item;
    // Off the main thread and within the copy limits, so a large folder neither freezes the
    // application nor fills the disk.
    QFuture<Result<void, QString>> copying = QtConcurrent::run([source, target] { return FileOps::copy(source, target); });
    const Result<void, QString> copied = co_await copying;
    if (!copied)
        co_return refuse(state, delegate, tool, QStringLiteral("Copy failed: ") + copied.error(),
                         QStringLiteral("the copy could not be completed."));
    if (!verifyStep(state, delegate, verifier(), ToolVerificationMethod::copiedFileExists, {}, {target}, 1))
        co_return refuse(state, delegate, tool, QStringLiteral("The copy could not be verified."),
                         QStringLiteral("the copy could not be verified."));
    state.resolvedPaths = {target};
    // Original and copy are stored as a pair. The undo compares the two before it takes the copy
    // away, so the original is needed although it was not changed.
    state.recordUndoAction(tool, {source}, {target});
    succeed(state, delegate);
    co_return Say::fileCopied(fileName(target));
}

// Shares the reading of the words with handleFileMove; the true argument selects the words "copy"
// and "copied" in the sentences. Unlike a move, it can succeed in part and still be undone.
QCoro::Task<QString> NativeToolDispatcher::handleCopyToFolder(const AgentVoiceControlPlan& plan, TaskState& state,
                                                              TaskStateStore& store, TrustStateDelegate* delegate,
                                                              const ConfirmationHandler& confirm) const
{
    const std::optional<QStringList> named = co_await filesNamedWithoutAFolder(state);
    QString refusal;
    const std::optional<QString> destination = transferDestination(plan, state, store, true, named, refusal);
    if (!destination)
        co_return refusal;
    QStringList sources;
    for (const QString& path : state.resolvedPaths)
        if (FileOps::exists(path) && accessiblePath(QFileInfo(path).absolutePath()))
            sources.append(QDir::cleanPath(path));
    const std::optional<QString> target = accessiblePath(*destination);
    // Either problem ends the request, and the destination is reported first when both apply. The
    // error message is for the record, while the returned sentence says plainly that nothing was
    // copied.
    if (!target || sources.isEmpty()) {
        state.advance(TaskLifecycle::failed);
        state.errorMessage = target ? QStringLiteral("No files to copy.") : QStringLiteral("Destination is outside accessible folders.");
        co_return target ? QStringLiteral("Those files are not in a folder I may copy from, so nothing was copied.")
                         : QStringLiteral("I can't copy into %1, so nothing was copied.").arg(fileName(*destination));
    }
    state.advance(TaskLifecycle::searching);
    // Several files at once always ask first, whatever the risk rules say of one copy.
    if (!co_await askUser(state, QStringLiteral("Copy %1 to %2?").arg(namedFiles(sources), fileName(*target)), confirm))
        co_return Say::cancelled();
    tell(delegate, TrustStateLanguage::acting);
    const QString folder = *target;
    {
        QStringList planned;
        for (const QString& source : sources)
            planned.append(folder + QLatin1Char('/') + QFileInfo(source).fileName());
        const std::optional<TaskPlannedChange> change = TaskPlannedChange::items(TaskPlannedChange::Kind::copy, sources, planned);
        QString refusal;
        QCoro::Task<bool> keeping = keepPlannedChange(state, store, delegate, QStringLiteral("copy_file"), change, refusal);
        if (!co_await std::move(keeping))
            co_return refusal;
    }
    // Off the main thread; a copy never replaces what is already there.
    QFuture<QList<QPair<QString, QString>>> copying = QtConcurrent::run([sources, folder] {
        QList<QPair<QString, QString>> copied;
        // A file that cannot be copied is left out of the list and the loop goes on, so one name
        // already taken in the folder does not stop the others.
        for (const QString& source : sources) {
            const QString to = folder + QLatin1Char('/') + QFileInfo(source).fileName();
            if (FileOps::copy(source, to))
                copied.append({source, to});
        }
        return copied;
    });
    const QList<QPair<QString, QString>> made = co_await copying;
    QStringList originals;
    QStringList copied;
    for (const auto& [from, to] : made) {
        originals.append(from);
        copied.append(to);
    }
    // The copies are checked as one group, in contrast to a move, so the success count is either
    // the number of copies made or 0. With 4 sources, 3 copied and the check passed, there are 3
    // successes and 1 failure; with the check failed, there are 0 and 4.
    const bool verified =
        verifyStep(state, delegate, verifier(), ToolVerificationMethod::copiedFileExists, {}, copied, int(copied.size()));
    state.resolvedPaths = copied;
    state.successCount = verified ? int(copied.size()) : 0;
    // Its undo takes the copies away again, while they still are the copies.
    if (verified && !copied.isEmpty())
        state.recordUndoAction(QStringLiteral("copy_file"), originals, copied);
    state.failCount = int(sources.size()) - state.successCount;
    state.advance(state.failCount > 0 ? TaskLifecycle::failed : TaskLifecycle::done);
    tell(delegate, state.failCount > 0 ? TrustStateLanguage::error : TrustStateLanguage::done);
    if (state.failCount == 0)
        co_return QStringLiteral("Copied %1 to %2.").arg(namedFiles(copied), fileName(folder));
    state.errorMessage = QStringLiteral("%1 of %2 files were not copied.").arg(state.failCount).arg(sources.size());
    // The two numbers are filled in before the folder name, so a percent sign in that name cannot
    // be taken for a later placeholder.
    co_return QStringLiteral("Copied %1 of %2 files to %3; the others are already there or could not be copied.")
        .arg(state.successCount)
        .arg(sources.size())
        .arg(fileName(folder));
}

// Makes a single folder from a name in the plan's entities and a parent in its target folders. The
// parent has to exist already; this handler makes no chain of folders.
QCoro::Task<QString> NativeToolDispatcher::handleCreateFolder(const AgentVoiceControlPlan& plan, TaskState& state,
                                                              TaskStateStore& store, TrustStateDelegate* delegate,
                                                              const ConfirmationHandler& confirm) const
{
    const QString tool = QStringLiteral("create_folder");
    const QString& home = environment_.home;
    // Trimmed before the tests below, so a name of blanks counts as no name, and a blank in front
    // cannot hide a leading dot.
    const QString name = plan.entities.isEmpty() ? QString() : plan.entities.first().trimmed();
    if (name.isEmpty()) {
        state.advance(TaskLifecycle::failed);
        state.errorMessage = QStringLiteral("No folder name was given.");
        tell(delegate, TrustStateLanguage::error);
        co_return plan.clarification.value_or(QStringLiteral("What should the new folder be called?"));
    }
    // One folder of that name, visible, inside the parent: no path, no dot folder, no control text.
    const bool plainName = !name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.'))
                           && std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
    if (!plainName)
        co_return refuse(state, delegate, tool, QStringLiteral("Invalid folder name: %1").arg(name),
                         QStringLiteral("the folder name is not one a folder can have."));
    // Where it goes: the folder the words name, the Desktop when they name none.
    const QString said = plan.targetRoots.isEmpty() ? QStringLiteral("~/Desktop") : plan.targetRoots.first();
    std::optional<QString> parent;
    // Text written as a path must name an existing folder as it stands. Other text, such as
    // "Documents", is a spoken name and goes through the folder resolver.
    if (said == QLatin1String("~") || said.startsWith(QLatin1String("~/")) || said.startsWith(QLatin1Char('/')))
        parent = QFileInfo(expandedHome(said, home)).isDir() ? std::optional<QString>(QDir::cleanPath(expandedHome(said, home)))
                                                              : std::nullopt;
    else
        parent = TuskelFolderResolver::resolve(said, std::nullopt, home);
    if (!parent)
        co_return refuse(state, delegate, tool, QStringLiteral("Couldn't find a folder named %1.").arg(said),
                         QStringLiteral("couldn't find a folder named %1.").arg(TuskelFolderResolver::spokenFolderName(said)));
    // The canonical parent is used from here on. It is also what the later check compares with,
    // after the user has answered.
    const std::optional<QString> inside = accessiblePath(*parent);
    if (!inside)
        co_return refuse(state, delegate, tool, QStringLiteral("The folder %1 is outside accessible folders.").arg(*parent),
                         QStringLiteral("that folder is not one I may change."));
    const QString where = folderLabel(*inside, home);
    const QString target = *inside + QLatin1Char('/') + name;
    if (FileOps::exists(target))
        co_return refuse(state, delegate, tool, QStringLiteral("%1 already exists.").arg(target),
                         QStringLiteral("%1 already has something named %2.").arg(where, name));
    if (!co_await confirmIfAsked(state, tool, QStringLiteral("Create the folder \"%1\" in %2?").arg(name, where),
                                 QStringLiteral("Create this folder?"), confirm))
        co_return Say::cancelled();
    tell(delegate, TrustStateLanguage::acting);
    {
        // A new folder has no source and target pairs, so the plan is filled in by hand and lists
        // just the folder.
        TaskPlannedChange made;
        made.kind = TaskPlannedChange::Kind::createFolder;
        made.folders = {target};
        QString refusal;
        QCoro::Task<bool> keeping = keepPlannedChange(state, store, delegate, tool, made, refusal);
        if (!co_await std::move(keeping))
            co_return refusal;
    }
    // The user may take a while to answer: the parent must still be the folder asked about, and
    // nothing may have taken the name meanwhile (mkdir never replaces).
    if (accessiblePath(*inside) != inside || !QDir(*inside).mkdir(name))
        co_return refuse(state, delegate, tool, QStringLiteral("The folder %1 could not be made.").arg(target),
                         QStringLiteral("the folder could not be made."));
    // The verification method is about an output file, so the test for a folder is added to it.
    // Without that, a plain file at this path could pass.
    if (!verifyStep(state, delegate, verifier(), ToolVerificationMethod::outputFileExists, {}, {target}, 1) || !QFileInfo(target).isDir())
        co_return refuse(state, delegate, tool, QStringLiteral("The new folder could not be verified."),
                         QStringLiteral("the new folder could not be verified."));
    state.resolvedPaths = {target};
    // The path lists stay empty and only the created folder is recorded. handleUndo sees from the
    // empty sources that there is nothing to move back and that the folder itself is what the undo
    // is about.
    state.recordUndoAction(tool, {}, {}, QDateTime::currentDateTimeUtc(), {target});
    succeed(state, delegate);
    co_return QStringLiteral("Created the folder %1 in %2.").arg(name, where);
}

// Decides whether a path may be handed to the desktop's default application. Folders pass. A
// missing path, something that is not a regular file, and a file with the executable bit are
// refused before name and content are looked at.
bool NativeToolDispatcher::mayOpenFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    if (!info.isFile() || info.isExecutable())
        return false;
    static const QStringList kRunnableExtensions{QStringLiteral("desktop"), QStringLiteral("sh"),   QStringLiteral("bash"),
                                                 QStringLiteral("zsh"),     QStringLiteral("py"),   QStringLiteral("pl"),
                                                 QStringLiteral("rb"),      QStringLiteral("jar"),  QStringLiteral("appimage"),
                                                 QStringLiteral("run"),     QStringLiteral("bin"),  QStringLiteral("command"),
                                                 QStringLiteral("deb"),     QStringLiteral("exe"),  QStringLiteral("msi")};
    // The extension is compared in lower case, so "setup.SH" is caught as well. This catches
    // scripts whose executable bit is not set but which a default application might run.
    if (kRunnableExtensions.contains(TuskelFolderResolver::pathExtension(info.fileName()).toLower()))
        return false;
    // By content too: a script or program under another name.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent);
    for (const char* runnable : {"application/x-executable", "application/x-sharedlib", "application/x-shellscript",
                                 "application/x-desktop", "text/x-python", "text/x-script.python", "application/x-perl",
                                 "application/x-ruby", "application/x-pie-executable"})
        if (type.inherits(QString::fromLatin1(runnable)))
            return false;
    return true;
}

// The id must not be usable as a path. A slash fails the pattern, as does an empty text, and
// "a..b" passes the pattern but fails the second test. "org.example.viewer.desktop" passes both.
bool NativeToolDispatcher::isSafeApplicationID(const QString& id)
{
    static const QRegularExpression kApplicationID(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return kApplicationID.match(id).hasMatch() && !id.contains(QLatin1String(".."));
}

// Writes a small Markdown file with the title as its heading. The title is the plan's first
// entity, or the user's goal when there is none. There is no delegate here, so the shared steps
// are given a null pointer.
QCoro::Task<QString> NativeToolDispatcher::handleCreateNote(const AgentVoiceControlPlan& plan, TaskState& state,
                                                            const ConfirmationHandler& confirm) const
{
    const QString tool = QStringLiteral("create_note");
    const QString title = !plan.entities.isEmpty() ? plan.entities.first() : plan.userGoal;
    if (!co_await confirmIfAsked(state, tool, QStringLiteral("Create note: \"%1\"?").arg(title), QStringLiteral("Create note?"), confirm))
        co_return Say::cancelled();
    state.advance(TaskLifecycle::acting);
    // Only the file name is changed; the heading and the spoken answer keep the title as it was
    // said. "Plan 3/4" is saved as "Plan 3-4", because the slash would otherwise name a subfolder.
    QString base = title;
    base.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
    base = base.trimmed();
    // A blank title would leave just the extension and so a hidden file. The first 8 characters of
    // a random id make a name that can be seen and told apart.
    if (base.isEmpty())
        base = QStringLiteral("Note ") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    // Notes go to the folder under the application's name; one a former version made stays in use,
    // so a user's notes never split over two folders.
    const QString formerFolder = environment_.home + QStringLiteral("/Documents/Tuskel Notes");
    const QString folder = QFileInfo(formerFolder).isDir() ? formerFolder : environment_.home + QStringLiteral("/Documents/Ploxen Notes");
    // A note never takes the place of another: a name in use gets the next free number.
    QString path = folder + QLatin1Char('/') + base + QStringLiteral(".md");
    // Counting starts at 2, as the plain name is the first: "Plan.md", then "Plan 2.md", then
    // "Plan 3.md".
    for (int n = 2; FileOps::exists(path); ++n)
        path = folder + QLatin1Char('/') + base + QLatin1Char(' ') + QString::number(n) + QStringLiteral(".md");
    const QString created = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const QByteArray content = (QStringLiteral("# ") + title + QStringLiteral("\n\n_Created by Ploxen on ") + created + QStringLiteral("._\n")).toUtf8();
    // The folder may not exist before the first note, so it is made here, after the user has
    // agreed.
    if (!QDir().mkpath(folder))
        co_return refuse(state, nullptr, tool, QStringLiteral("Failed to create note: the folder %1 cannot be made").arg(folder),
                         QStringLiteral("could not save the note."));
    if (const auto written = FileOps::writeNewFile(path, content); !written)
        co_return refuse(state, nullptr, tool, QStringLiteral("Failed to create note: ") + written.error(),
                         QStringLiteral("could not save the note."));
    if (!verifyStep(state, nullptr, verifier(), ToolVerificationMethod::noteFileExists, {}, {path}, 1))
        co_return refuse(state, nullptr, tool, QStringLiteral("Note file was not created."), QStringLiteral("the note was not saved."));
    state.resolvedPaths = {path};
    succeed(state, nullptr);
    co_return Say::noteCreated(title);
}

// Looks up the command first and asks afterwards, so the user is not asked to confirm a shortcut
// that is not set up. The answer tells about the launch and not about how the program ended.
QCoro::Task<QString> NativeToolDispatcher::handleRunShortcut(const AgentVoiceControlPlan& plan, TaskState& state,
                                                             const ConfirmationHandler& confirm) const
{
    const QString tool = QStringLiteral("run_shortcut");
    const QString name = !plan.entities.isEmpty() ? plan.entities.first() : !plan.apps.isEmpty() ? plan.apps.first() : QString();
    if (name.isEmpty())
        co_return refuse(state, nullptr, tool, QStringLiteral("No Shortcut name in voice plan."), QStringLiteral("no Shortcut name found."));
    // The desktop has no Shortcuts of its own: a Shortcut is a command the user named in
    // shortcuts.json. Found by its exact name, run as its argument list, never through a shell.
    std::optional<std::pair<QString, QStringList>> command;
    QFile file(environment_.shortcutsFile);
    if (!environment_.shortcutsFile.isEmpty() && file.open(QIODevice::ReadOnly)) {
        // A file that is not valid JSON, or whose top level is not an array, gives an empty array
        // here and ends in the same refusal as an unknown name.
        for (const QJsonValue& entry : QJsonDocument::fromJson(file.readAll()).array()) {
            const QJsonObject object = entry.toObject();
            if (object.value(QStringLiteral("name")).toString() != name)
                continue;
            const QString program = object.value(QStringLiteral("program")).toString();
            QStringList arguments;
            // The program must be an absolute path, so the search path has no say in what is
            // started. The arguments must be an array of strings; a missing array or a number in
            // it spoils the entry, because toString would quietly turn the number into an empty
            // argument.
            bool wellFormed = QDir::isAbsolutePath(program) && object.value(QStringLiteral("arguments")).isArray();
            for (const QJsonValue& argument : object.value(QStringLiteral("arguments")).toArray()) {
                wellFormed = wellFormed && argument.isString();
                arguments.append(argument.toString());
            }
            if (wellFormed)
                command.emplace(program, arguments);
            // The first entry with the name decides, even when it is malformed. A later entry of
            // the same name is not tried.
            break;
        }
    }
    if (!command)
        co_return refuse(state, nullptr, tool, QStringLiteral("No Shortcut named \"%1\" is set up in shortcuts.json.").arg(name),
                         QStringLiteral("could not launch Shortcut."));
    if (!co_await confirmIfAsked(state, tool, QStringLiteral("Run Shortcut: \"%1\"?").arg(name), QStringLiteral("Run Shortcut?"), confirm))
        co_return Say::cancelled();
    state.advance(TaskLifecycle::acting);
    // Either way the result says that the program was started. startDetached does not wait for it,
    // so a program that fails later still counts as launched.
    const bool started = environment_.startProgram ? environment_.startProgram(command->first, command->second)
                                                   : QProcess::startDetached(command->first, command->second);
    if (!verifyStep(state, nullptr, verifier(), ToolVerificationMethod::shortcutLaunchRequested, {}, {}, std::nullopt, started))
        co_return refuse(state, nullptr, tool, QStringLiteral("Shortcut launch request could not be verified."),
                         QStringLiteral("could not launch Shortcut."));
    succeed(state, nullptr);
    co_return Say::shortcutLaunched();
}

// Takes the address from the plan's paths, or else from its entities. Scheme and host are tested
// before the user is asked, so a refused address does not lead to a question.
QCoro::Task<QString> NativeToolDispatcher::handleOpenURL(const AgentVoiceControlPlan& plan, TaskState& state,
                                                         const ConfirmationHandler& confirm) const
{
    const QString tool = QStringLiteral("open_url");
    const QString candidate = (!plan.paths.isEmpty() ? plan.paths.first() : !plan.entities.isEmpty() ? plan.entities.first() : QString()).trimmed();
    // Strict mode turns down malformed text where the default mode would repair it. The address
    // opened is then the one that was given. A bare host name without a scheme is refused too, as
    // no scheme is guessed for it.
    const QUrl url(candidate, QUrl::StrictMode);
    if (candidate.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        co_return refuse(state, nullptr, tool, QStringLiteral("No valid URL in voice plan."), QStringLiteral("no URL found."));
    // Only web and mail addresses: any other scheme hands the address to whatever program claims
    // it (files, this application's own links, other programs' commands).
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    // A web address needs a host, so "http:" followed by a bare path is refused. A mail address
    // has no host and is let through by its scheme.
    if (!(web && !url.host().isEmpty()) && scheme != QLatin1String("mailto"))
        co_return refuse(state, nullptr, tool, QStringLiteral("Only web and mail addresses are opened."),
                         QStringLiteral("only web and mail addresses are opened."));
    // The question names the host, which says where the user will end up without a long path
    // around it. A mail address has none and is shown in full.
    const QString shown = url.host().isEmpty() ? candidate : url.host();
    if (!co_await confirmModelOpen(plan, state, QStringLiteral("Open %1?").arg(shown), confirm))
        co_return Say::cancelled();
    // Without a browser service nothing is opened and accepted stays false, which the step below
    // turns into a refusal.
    const bool accepted = environment_.browser && environment_.browser->openInDefaultBrowser(url);
    if (!verifyStep(state, nullptr, verifier(), ToolVerificationMethod::urlLaunchRequested, {}, {}, std::nullopt, accepted))
        co_return refuse(state, nullptr, tool, QStringLiteral("URL open request could not be verified."),
                         QStringLiteral("URL open request could not be verified."));
    succeed(state, nullptr);
    co_return Say::fileOpen(shown);
}

QCoro::Task<QString> NativeToolDispatcher::handleOpenFolder(const AgentVoiceControlPlan& plan, TaskState& state,
                                                            const ConfirmationHandler& confirm) const
{
    const QString tool = QStringLiteral("open_folder");
    // Falls back on the home folder when the plan names no path and no target folder.
    const QString candidate =
        !plan.paths.isEmpty() ? plan.paths.first() : !plan.targetRoots.isEmpty() ? plan.targetRoots.first() : QStringLiteral("~");
    // Cleaning also drops a trailing slash. Without that, the file name of "~/Music/" would be
    // empty, and the question and answer would lack the folder's name.
    const QString path = QDir::cleanPath(expandedHome(candidate, environment_.home));
    const QString name = QFileInfo(path).fileName();
    bool accepted = false;
    // Only a folder: a file named here would be opened, and a program run.
    if (QFileInfo(path).isDir()) {
        if (!co_await confirmModelOpen(plan, state, QStringLiteral("Open the folder %1?").arg(name), confirm))
            co_return Say::cancelled();
        accepted = environment_.applications && environment_.applications->openWithDefaultApplication(path).ok();
    }
    // A path that is not a folder comes here with accepted still false and without a question
    // having been asked, so both failures give the same answer.
    if (!verifyStep(state, nullptr, verifier(), ToolVerificationMethod::openRequestAccepted, {path}, {}, std::nullopt, accepted))
        co_return refuse(state, nullptr, tool, QStringLiteral("Folder open request could not be verified."),
                         QStringLiteral("open request could not be verified."));
    succeed(state, nullptr);
    co_return Say::fileOpen(name);
}

// Serves two kinds of request: a path in the plan is opened with its default application, and
// otherwise the first named application is launched. An empty openedPath after both branches means
// that nothing was found to open.
QCoro::Task<QString> NativeToolDispatcher::handleOpenApp(const AgentVoiceControlPlan& plan, TaskState& state,
                                                         TrustStateDelegate* delegate, const ConfirmationHandler& confirm) const
{
    tell(delegate, TrustStateLanguage::acting);
    QString shown;
    QString openedPath;
    QString errorText;
    bool accepted = false;
    InstalledApplications* applications = environment_.applications;
    if (!plan.paths.isEmpty()) {
        openedPath = QDir::cleanPath(expandedHome(plan.paths.first(), environment_.home));
        shown = QFileInfo(openedPath).fileName();
        errorText = QStringLiteral("Open request could not be verified.");
        // Tested before the question, so the user cannot be asked to agree to a file that is
        // refused anyway.
        if (!mayOpenFile(openedPath))
            co_return refuse(state, delegate, QStringLiteral("open_file"), QStringLiteral("Programs and scripts are not opened: %1").arg(openedPath),
                             QStringLiteral("programs and scripts are not opened."));
        if (!co_await confirmModelOpen(plan, state, QStringLiteral("Open %1?").arg(shown), confirm))
            co_return Say::cancelled();
        accepted = applications && applications->openWithDefaultApplication(openedPath).ok();
    } else if (!plan.apps.isEmpty() && applications) {
        const QString spoken = plan.apps.first().trimmed();
        std::optional<InstalledApplication> app;
        // A desktop-entry id only in its safe form: a "../" in it would reach an entry anywhere.
        const QString asID = spoken.endsWith(QLatin1String(".desktop")) ? spoken : spoken + QStringLiteral(".desktop");
        // Text with a dot may be a desktop-entry id, such as "org.example.viewer", which gets
        // ".desktop" added. Plain words such as "text editor" skip this and are searched for by
        // name.
        if (spoken.contains(QLatin1Char('.')) && isSafeApplicationID(asID))
            app = applications->application(asID);
        // Also reached when an id was tried and not found. The first search result is taken.
        if (!app && !spoken.isEmpty()) {
            const std::vector<InstalledApplication> found = applications->search(spoken);
            if (!found.empty())
                app = found.front();
        }
        // The id is tested again because it may have come from the search and not from the text
        // checked above. An id that fails leaves openedPath empty, which ends as an application
        // that was not found.
        if (app && isSafeApplicationID(app->id)) {
            shown = plan.apps.first();
            openedPath = app->path;
            errorText = QStringLiteral("App open request could not be verified.");
            // The question shows the name of the application that was found and not the spoken
            // words, so a wrong match can be seen before it starts.
            if (!co_await confirmModelOpen(plan, state, QStringLiteral("Open %1?").arg(app->name), confirm))
                co_return Say::cancelled();
            accepted = applications->launch(app->id).ok();
        }
    }
    // Also covers a missing application list, because the second branch is skipped without one.
    if (openedPath.isEmpty())
        co_return refuse(state, delegate, QStringLiteral("open"), QStringLiteral("App not found."), QStringLiteral("app not found."));
    if (!verifyStep(state, delegate, verifier(), ToolVerificationMethod::openRequestAccepted, {openedPath}, {}, std::nullopt,
                    accepted))
        co_return refuse(state, delegate, QStringLiteral("open_file"), errorText, QStringLiteral("open request could not be verified."));
    succeed(state, delegate);
    co_return Say::fileOpen(shown);
}

// Takes back a move, rename, organize or new folder; copies go to undoCopies. In a record,
// sourcePaths is where items were before the action and targetPaths where they were put, so
// undoing moves from target to source. All items are checked before the first is moved, so a
// problem found by the checks leaves the whole set in place.
QCoro::Task<QString> NativeToolDispatcher::handleUndo(TaskState& state, TaskStateStore& store, TrustStateDelegate* delegate,
                                                      const ConfirmationHandler& confirm) const
{
    const QString tool = QStringLiteral("undo_last_action");
    // The change the words name ("undo the copy of the tax bill", "put the boat papers back"),
    // else the newest: "undo that" is about the newest change, and one that cannot be undone is
    // said so, never passed over for an older one the user did not mean. A chat card names its
    // change by the record's id, and its click takes back that one.
    UndoneChange::Found found;
    // Text that is not an id gives a null QUuid, so ordinary entities fall through to the reading
    // of the words. A card whose change was already undone is refused and not replaced by another
    // change.
    if (const QUuid card = state.voicePlan && state.voicePlan->entities.size() == 1 ? QUuid(state.voicePlan->entities.first()) : QUuid();
        !card.isNull()) {
        found.named = true;
        if (const std::optional<TaskState> shown = store.withId(card); shown && shown->hasUnconsumedUndoAction())
            found.change = shown;
        else
            co_return refuse(state, delegate, tool, QStringLiteral("The change shown cannot be undone: ") + card.toString(QUuid::WithoutBraces),
                             QStringLiteral("that change cannot be undone any more, so nothing was undone."));
    } else {
        found = UndoneChange::of(state.utterance, store);
    }
    if (!found.change)
        co_return refuse(state, delegate, tool, found.message, found.reason);
    // A copy of the record is kept in the coroutine's frame, so the undo reference below stays
    // valid while the coroutine is suspended and while the store changes.
    const std::optional<TaskState> prior = found.change;
    const TaskUndoAction& undo = *prior->undoAction;
    // A copy is undone by removing a file and not by moving one back, so it needs other checks and
    // a question of its own.
    if (undo.removesCopies())
        co_return co_await undoCopies(state, store, delegate, *prior, confirm, found.named);
    for (qsizetype i = 0; i < undo.sourcePaths.size(); ++i) {
        const QString& now = undo.targetPaths.at(i);
        const QString& before = undo.sourcePaths.at(i);
        // The record is a file anyone may edit: both ends must lie where a native move may go.
        if (!accessiblePath(QFileInfo(now).absolutePath()) || !accessiblePath(QFileInfo(before).absolutePath()))
            co_return refuse(state, delegate, tool, QStringLiteral("Undo path is outside accessible folders: %1").arg(before),
                             QStringLiteral("undo path is not accessible."));
        if (!FileOps::exists(now))
            co_return refuse(state, delegate, tool, QStringLiteral("Undo target is missing: ") + now,
                             QStringLiteral("undo target is missing."));
        // Only the item the tool put there goes back: not another put in its place, nor a link.
        if (undo.targetStamps.size() != undo.targetPaths.size())
            co_return refuse(state, delegate, tool, QStringLiteral("Undo target cannot be checked: ") + now,
                             QStringLiteral("undo target cannot be checked."));
        if (TaskUndoItemStamp::of(now) != undo.targetStamps.at(i))
            co_return refuse(state, delegate, tool, QStringLiteral("Undo target changed since the file action: ") + now,
                             QStringLiteral("undo target changed since the file action."));
        if (FileOps::exists(before))
            co_return refuse(state, delegate, tool, QStringLiteral("Original path is occupied: ") + before,
                             QStringLiteral("original path is occupied."));
        // The undo does not make the old folder again; it is turned down when that folder is gone.
        const QString folder = QFileInfo(before).absolutePath();
        if (!QFileInfo(folder).isDir())
            co_return refuse(state, delegate, tool, QStringLiteral("Original folder is missing: ") + folder,
                             QStringLiteral("original folder is missing."));
    }
    // A folder the action made is taken away only while it is still that folder (no link put in
    // its place) and empty; an undo that only made a folder does nothing when it no longer is.
    const auto removable = [this](const QString& folder) {
        const QFileInfo info(folder);
        return info.isDir() && !info.isSymLink() && accessiblePath(info.absolutePath())
               && QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    // The case of an action that only made a folder. A folder that no longer exists passes this
    // test and leads to the "already gone" sentence at the end.
    if (undo.sourcePaths.isEmpty()) {
        for (const QString& folder : undo.createdFolders)
            if (QFileInfo::exists(folder) && !removable(folder))
                co_return refuse(state, delegate, tool, QStringLiteral("The folder %1 is no longer empty.").arg(folder),
                                 QStringLiteral("the folder %1 is no longer empty, so it stays.").arg(fileName(folder)));
    }
    tell(delegate, TrustStateLanguage::acting);
    {
        // Each item from where it is now back to where it was, stamped as the record found it
        // (just checked above); the folders it would take away are those there now.
        TaskPlannedChange back;
        back.kind = TaskPlannedChange::Kind::undo;
        back.fromPaths = undo.targetPaths;
        back.toPaths = undo.sourcePaths;
        back.fromStamps = undo.targetStamps;
        for (const QString& folder : undo.createdFolders)
            if (removable(folder))
                back.folders.append(folder);
        back.undoes = prior->id;
        QString refusal;
        QCoro::Task<bool> keeping = keepPlannedChange(state, store, delegate, tool, back, refusal);
        if (!co_await std::move(keeping))
            co_return refusal;
    }
    for (qsizetype i = 0; i < undo.sourcePaths.size(); ++i)
        if (const auto moved = FileOps::move(undo.targetPaths.at(i), undo.sourcePaths.at(i)); !moved)
            co_return refuse(state, delegate, tool, QStringLiteral("Undo failed: ") + moved.error(),
                             QStringLiteral("undo could not be completed."));
    // Skipped when there was nothing to move back, since there are no pairs to check. The lists
    // are swapped against the original action: its targets are now the sources.
    if (!undo.sourcePaths.isEmpty()
        && !verifyStep(state, delegate, verifier(), ToolVerificationMethod::sourceDestinationPairVerified, undo.targetPaths,
                       undo.sourcePaths, int(undo.sourcePaths.size())))
        co_return refuse(state, delegate, tool, QStringLiteral("Undo could not be verified."),
                         QStringLiteral("undo could not be verified."));
    QStringList removed;
    QStringList kept;
    // Runs from the last folder to the first, so a folder inside another one is removed before its
    // parent if it was recorded after it. With "A" and then "A/B" recorded, "A/B" goes first and
    // leaves "A" empty. Prepending puts the names back into the recorded order for the sentence.
    for (auto folder = undo.createdFolders.crbegin(); folder != undo.createdFolders.crend(); ++folder) {
        if (!QFileInfo::exists(*folder))
            continue;
        if (removable(*folder) && QDir().rmdir(*folder))
            removed.prepend(fileName(*folder));
        else
            kept.prepend(fileName(*folder));
    }
    state.resolvedPaths = undo.sourcePaths;
    // Items and folders are not added up. Four files moved back and one folder removed count as 4;
    // an undo that just removed one folder counts as 1.
    state.successCount = std::max(int(undo.sourcePaths.size()), int(removed.size()));
    // Marked after the moves and their check, so an undo that was refused earlier can be asked for
    // again.
    store.markUndoConsumed(prior->id);
    state.advance(TaskLifecycle::done);
    tell(delegate, TrustStateLanguage::done);
    // The sentence is put together from the parts that apply: items moved back, folders removed,
    // folders kept. A blank goes between two parts and not in front of the first.
    QString sentence = undo.sourcePaths.isEmpty() ? QString() : Say::undoCompleted(int(undo.sourcePaths.size()));
    if (!removed.isEmpty())
        sentence += (sentence.isEmpty() ? QString() : QStringLiteral(" "))
                    + (removed.size() == 1 ? QStringLiteral("Removed the folder %1.") : QStringLiteral("Removed the folders %1."))
                          .arg(joinedNames(removed));
    if (!kept.isEmpty())
        sentence += (sentence.isEmpty() ? QString() : QStringLiteral(" "))
                    + (kept.size() == 1 ? QStringLiteral("Kept the folder %1: it holds other files.")
                                        : QStringLiteral("Kept the folders %1: they hold other files."))
                          .arg(joinedNames(kept));
    // Nothing was moved, removed or kept, so the folders of the record were already gone. This is
    // a plain answer and not a failure, and the record is used up by then.
    if (sentence.isEmpty()) {
        QStringList gone;
        for (const QString& folder : undo.createdFolders)
            gone.append(fileName(folder));
        co_return QStringLiteral("Nothing to undo: %1 is already gone.").arg(joinedNames(gone));
    }
    co_return sentence;
}

// Removes the copies of one earlier action and leaves the originals alone. The record is taken by
// value, so the reference to its undo action holds through the waits for the user's answer. The
// named flag says whether the change was picked by its words or card, which decides what is
// checked again afterwards.
QCoro::Task<QString> NativeToolDispatcher::undoCopies(TaskState& state, TaskStateStore& store, TrustStateDelegate* delegate,
                                                      TaskState prior, const ConfirmationHandler& confirm, bool named) const
{
    const QString tool = QStringLiteral("undo_last_action");
    const TaskUndoAction& undo = *prior.undoAction;
    // Every copy must still be the one made (the same file, unchanged) and still a copy of its
    // original, which is still there: only then is any taken away.
    for (qsizetype i = 0; i < undo.targetPaths.size(); ++i) {
        const QString& copy = undo.targetPaths.at(i);
        const QString& original = undo.sourcePaths.at(i);
        if (!accessiblePath(QFileInfo(copy).absolutePath()))
            co_return refuse(state, delegate, tool, QStringLiteral("Undo path is outside accessible folders: %1").arg(copy),
                             QStringLiteral("undo path is not accessible."));
        if (!FileOps::exists(copy))
            co_return refuse(state, delegate, tool, QStringLiteral("Undo target is missing: ") + copy,
                             QStringLiteral("the copy %1 is no longer there.").arg(fileName(copy)));
        // The size comparison stands first because the rest is not evaluated when it is true,
        // which keeps the stamp index in range. After that the copy's stamp, the original's
        // existence and the equality of the two are tested in turn.
        if (undo.targetStamps.size() != undo.targetPaths.size() || TaskUndoItemStamp::of(copy) != undo.targetStamps.at(i)
            || !FileOps::exists(original) || !FileOps::isCopy(original, copy))
            co_return refuse(state, delegate, tool, QStringLiteral("Undo target changed since the file action: ") + copy,
                             QStringLiteral("the copy %1 is no longer the same as its original, so it stays.").arg(fileName(copy)));
    }
    // Taking a copy away removes a file: it waits for the user's yes, as every removal does.
    if (!co_await askUser(state, removeCopiesQuestion(undo.targetPaths), confirm))
        co_return Say::cancelled();
    // The user may take a while: what is undone is still the newest change, or, named, still
    // not undone.
    if (named) {
        if (const std::optional<TaskState> still = store.withId(prior.id); !still || !still->hasUnconsumedUndoAction())
            co_return refuse(state, delegate, tool, QStringLiteral("The copy asked about was undone meanwhile."),
                             QStringLiteral("that copy was taken away meanwhile, so nothing was undone."));
    } else if (const std::optional<TaskState> newest = store.newestChange(); !newest || newest->id != prior.id) {
        co_return refuse(state, delegate, tool, QStringLiteral("Another file change came after the one asked about."),
                         QStringLiteral("another file change came after the one asked about, so nothing was undone."));
    }
    tell(delegate, TrustStateLanguage::acting);
    {
        TaskPlannedChange back;
        back.kind = TaskPlannedChange::Kind::undo;
        // The copies are listed as removals and not as moves, and nothing is put back anywhere.
        back.removes = undo.targetPaths;
        back.undoes = prior.id;
        QString refusal;
        QCoro::Task<bool> keeping = keepPlannedChange(state, store, delegate, tool, back, refusal);
        if (!co_await std::move(keeping))
            co_return refusal;
    }
    // The original is passed along with the copy, since the removal is meant for a copy of that
    // very file.
    for (qsizetype i = 0; i < undo.targetPaths.size(); ++i)
        if (const auto removed = FileOps::removeCopy(undo.sourcePaths.at(i), undo.targetPaths.at(i)); !removed)
            co_return refuse(state, delegate, tool, QStringLiteral("Undo failed: ") + removed.error(),
                             QStringLiteral("undo could not be completed."));
    state.advance(TaskLifecycle::verifying);
    // Success here means that the paths are absent, the reverse of the other checks, so it is
    // tested directly and the result is recorded by hand.
    const bool gone = std::none_of(undo.targetPaths.cbegin(), undo.targetPaths.cend(), [](const QString& copy) { return FileOps::exists(copy); });
    state.recordVerification(ToolVerificationMethod::resolvedPathsExist,
                             {gone, gone ? QStringLiteral("The copies are gone.") : QStringLiteral("A copy is still there.")});
    if (!gone)
        co_return refuse(state, delegate, tool, QStringLiteral("Undo could not be verified."), QStringLiteral("undo could not be verified."));
    // The copies no longer exist, so the record points at the originals that are still there.
    state.resolvedPaths = undo.sourcePaths;
    state.successCount = int(undo.targetPaths.size());
    store.markUndoConsumed(prior.id);
    state.advance(TaskLifecycle::done);
    tell(delegate, TrustStateLanguage::done);
    co_return removedCopiesSentence(undo.targetPaths);
}

}  // namespace ploxen

#include "agent/UndoneChange.h"

#include "agent/FilesNamedInWords.h"
#include "agent/TuskelFolderResolver.h"

#include <QFileInfo>
#include <QSet>

namespace ploxen::UndoneChange {

namespace {

// The file's words as the answer quotes them: a German article or "von" that leads them ("der
// Rechnung", "vom Mietvertrag") is the sentence's, not the file's.
QString quoted(const QString& words)
{
    static const QSet<QString> leading{QStringLiteral("der"), QStringLiteral("des"), QStringLiteral("dem"), QStringLiteral("den"),
                                       QStringLiteral("die"), QStringLiteral("das"), QStringLiteral("von"), QStringLiteral("vom")};
    QStringList said = words.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    while (said.size() > 1 && leading.contains(said.first().toLower()))
        said.removeFirst();
    return said.join(QLatin1Char(' '));
}

QString changeNamed(const Named& asked)
{
    QString kind = QStringLiteral("a change");
    if (asked.kind == FileCommandTable::move)
        kind = QStringLiteral("a move");
    else if (asked.kind == FileCommandTable::copy)
        kind = QStringLiteral("a copy");
    else if (asked.kind == FileCommandTable::rename)
        kind = QStringLiteral("a rename");
    if (asked.words.isEmpty())
        return kind;
    return QStringLiteral("%1 of \"%2\"").arg(kind, quoted(asked.words));
}

QStringList pathsOf(const TaskState& change)
{
    if (change.undoAction)
        return change.undoAction->targetPaths + change.undoAction->sourcePaths + change.undoAction->createdFolders;
    return change.resolvedPaths;
}

QString idText(const TaskState& change)
{
    return change.id.toString(QUuid::WithoutBraces).toUpper();
}

}  // namespace

std::optional<FileCommandTable::Meaning> kindOf(const TaskState& change)
{
    const QString tool = change.undoAction ? change.undoAction->toolName : change.resolvedToolName.value_or(QString());
    if (tool == QLatin1String("move_files") || tool == QLatin1String("organize_folder"))
        return FileCommandTable::move;
    if (tool == QLatin1String("copy_file"))
        return FileCommandTable::copy;
    if (tool == QLatin1String("rename_file"))
        return FileCommandTable::rename;
    return std::nullopt;
}

Named named(const QString& said)
{
    Named asked;
    if (const std::optional<FileCommandTable::Command> command = FileCommandTable::read(said);
        command && command->meaning == FileCommandTable::undo) {
        asked.kind = command->undone;
        asked.words = command->files;
    } else {
        // The English shapes the table does not hold ("undo moving the lease", "put the boat
        // papers back where they were").
        asked.words = TuskelFolderResolver::undoneSubject(said);
    }
    // "that", "it", "das": no file's words.
    if (FilesNamedInWords::namingWords(asked.words).isEmpty())
        asked.words.clear();
    return asked;
}

Found of(const QString& said, const TaskStateStore& store)
{
    const Named asked = named(said);
    if (!asked.names()) {
        // "undo that" is about the newest change: one that cannot be undone is said so, never
        // passed over for an older one the user did not mean.
        const std::optional<TaskState> newest = store.newestChange();
        if (!newest)
            return {std::nullopt, QStringLiteral("No undoable file action found."), QStringLiteral("no undoable file action found.")};
        if (!newest->hasUnconsumedUndoAction())
            return {std::nullopt, QStringLiteral("The newest change cannot be undone: ") + idText(*newest), cannotUndoSentence(*newest)};
        return {newest, {}, {}};
    }
    const QStringList words = FilesNamedInWords::namingWords(asked.words);
    for (const TaskState& change : store.all()) {
        if (!change.madeAChange() || change.undoConsumedAt)
            continue;
        if (asked.kind && kindOf(change) != *asked.kind)
            continue;
        if (!words.isEmpty() && FilesNamedInWords::best(pathsOf(change), words).isEmpty())
            continue;
        if (!change.hasUnconsumedUndoAction()) {
            QString told = change.voiceResponse.value_or(change.utterance).simplified();
            while (told.endsWith(QLatin1Char('.')))
                told.chop(1);
            return {std::nullopt, QStringLiteral("The change named cannot be undone: ") + idText(change),
                    QStringLiteral("nothing was undone: %1 (%2) can no longer be undone.").arg(changeNamed(asked), told), true};
        }
        return {change, {}, {}, true};
    }
    QString reason = QStringLiteral("I couldn't find %1 to undo, so nothing was undone.").arg(changeNamed(asked));
    // What the newest change was about, so that the user sees what there is to undo.
    if (const std::optional<TaskState> newest = store.newestChange()) {
        QStringList names;
        for (const QString& path : newest->undoAction ? newest->undoAction->targetPaths : newest->resolvedPaths)
            names.append(QFileInfo(path).fileName());
        if (!names.isEmpty())
            reason += QStringLiteral(" The last change was to %1.").arg(names.join(QStringLiteral(", ")));
    }
    return {std::nullopt, QStringLiteral("No change of \"%1\" to undo.").arg(changeNamed(asked)), reason, true};
}

}  // namespace ploxen::UndoneChange

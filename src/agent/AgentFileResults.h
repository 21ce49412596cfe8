#pragma once

// The files and folders an agent run found, gathered from its tools' structured outputs, the
// absolute paths in its tool texts and answer, and bare file names resolved against the folders
// the run touched; made into file cards. Stateless; reads the file system, never changes it.

#include "agent/AgentDisplayResult.h"
#include "agent/AssistantAgentFileFrames.h"
#include "agent/AssistantFileOperationContext.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

struct AgentFoundFile {
    QString path;
    bool isDirectory = false;

    friend bool operator==(const AgentFoundFile&, const AgentFoundFile&) = default;
};

struct AgentFoundFiles {
    QString root;  // find-files: the search root (may be empty); listing: the listed folder
    QList<AgentFoundFile> items;

    friend bool operator==(const AgentFoundFiles&, const AgentFoundFiles&) = default;
};

// Path text as the result readers see it: never resolved on disk.
namespace AgentResultPaths {
QString withHomeExpanded(const QString& path);  // a leading "~" as the home folder
QString lastComponent(const QString& path);     // trailing slashes ignored
QString parentPath(const QString& path);        // empty when the path has no folder
// The text after the last dot of the name; none for a hidden name's leading dot or a final dot.
QString fileNameExtension(const QString& name);
// A move from `from` to `to` that stays in its folder gives the item a new name: a rename.
bool renamesInPlace(const QString& from, const QString& to);
}  // namespace AgentResultPaths

namespace AgentResultParser {

// At most this many paths are looked up on disk per run, so an answer naming thousands of paths
// (or a slow mount) cannot hold up the caller.
inline constexpr int kMaxFileResultCandidates = 200;

// The file cards of a run, in the order found, each an existing file or folder, none twice.
QList<AgentResultItem> extractFileResults(const QList<AgentStep>& steps, const QString& finalText);
// When a find-files output asked for paths only: the answer's paths, else the first item found,
// else none. Absent when no find-files output asked for it.
std::optional<QStringList> pathOnlyFindFileResultPaths(const QList<AgentStep>& steps, const QString& finalText);
std::optional<AgentFoundFiles> decodeFindFilesResult(const std::optional<QString>& content);
std::optional<AgentFoundFiles> decodeDirectoryListing(const std::optional<QString>& content);
// A tool of the directory-listing family ("list_directory" and its kin), any case.
bool isDirectoryListingToolName(const QString& toolName);
// A step of a move tool whose arguments or result name a move within one folder: a rename, and
// told as one wherever the step is shown.
bool isRenameStep(const AgentStep& step);
// Absolute paths (and "~/…") in `text`, in order, duplicates kept.
QStringList extractPaths(const QString& text);
QSet<QString> directoryHints(const QList<AgentStep>& steps, const QString& finalText);
QStringList bareFileNames(const QString& text);
QStringList referencedFileNames(const QList<AgentStep>& steps, const QString& finalText);
QList<AgentResultItem> fileResultItems(const QStringList& paths);
std::optional<QString> normalizedPath(const QString& path);
// The results inside the operation's target folder; all of them when it names none.
QList<AssistantAgentFileResultPayload> filterFileResults(const QList<AssistantAgentFileResultPayload>& results,
                                                         const std::optional<AssistantFileOperationContext>& fileOperation);

}  // namespace AgentResultParser

}  // namespace ploxen

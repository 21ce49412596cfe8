#pragma once

// The agent workspace: the three file operations the agent runtime asks of the application
// through the loopback API (list a folder, create a folder, move or rename an item). Paths may be
// written loosely: empty, ".", or "workspace" is the workspace folder; "desktop", "documents" and
// "downloads" (alone or after "~/") are those home folders; "~/..." is below the home folder;
// "/..." is absolute; anything else is below the workspace. Reads stay in the home folder and the
// workspace, writes in the workspace, Desktop, Documents and Downloads; every path is judged with
// its links resolved and with no hidden name below its root. Each answer is the JSON object the
// loopback API sends back unchanged; a refusal is a sentence followed by the path concerned (a
// path in a Desktop, Documents or Downloads folder that is not there is refused as missing, not as
// outside).
// The roots are found anew at every use: a Downloads or Documents folder made after the
// application started is written in as one that was there before. Holds nothing that changes
// after creation, so any thread may call it.

#include "platform/Result.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

class TuskelAgentWorkspace {
public:
    enum class Access { read, write };
    static constexpr int kMaxListedItems = 500;

    // The workspace is "AgentWorkspace" in `applicationDataFolder`; it and its "Receipts" folder
    // are created here (a failure leaves the workspace out of the roots). Roots that do not exist
    // at the time of a use are left out of it.
    TuskelAgentWorkspace(QString home, const QString& applicationDataFolder);
    // No roots: every path is refused.
    TuskelAgentWorkspace() = default;

    const QString& home() const { return home_; }
    const QString& workspaceRoot() const { return workspaceRoot_; }
    QString receiptsRoot() const { return workspaceRoot_ + QStringLiteral("/Receipts"); }
    // The roots as they are now, link-free.
    QStringList readRoots() const;
    QStringList writeRoots() const;

    struct ResolvedPath {
        // The path as written, made absolute, "." and ".." removed, links left alone: what a
        // refusal names.
        QString standardized;
        // Its link-free form; a missing tail is kept (it is what a write creates).
        QString resolved;
    };
    Result<ResolvedPath, QString> resolvePath(const QString& path, Access access) const;
    // One of the home folders the four folder words name (compared whole, any case); none else.
    std::optional<QString> directoryAlias(const QString& path) const;
    // `path` when nothing stands there, else the first free "name N.ext" for N from 2 to 999
    // beside it, else "name XXXXXX.ext" with six characters of a new UUID.
    static QString availableDestination(const QString& path);

    // {"directory","workspaceRoot","readScope","recursive","truncated","maxItems","items","summary"}:
    // at most 500 entries in the order the file system gives them, then sorted by name.
    Result<QJsonObject, QString> listFiles(const std::optional<QString>& path, bool recursive) const;
    // {"success","path","workspaceRoot"}; a folder that exists already is no failure.
    Result<QJsonObject, QString> createFolder(const QString& path) const;
    // {"success","sourcePath","destinationPath","renamedToAvoidConflict"}: `destination` is the
    // item's new path; a taken one gets a free name beside it, nothing is ever replaced.
    // An item whose name is not UTF-8 is listed under a readable form (stray bytes as "\xHH")
    // and moved by that form, its bytes kept.
    Result<QJsonObject, QString> moveItem(const QString& source, const QString& destination) const;
    // The same in two steps, so that what it will do can be kept before it is done: where the
    // item goes (the refusal otherwise), then the move of exactly that.
    struct PlannedMove {
        ResolvedPath from;
        QString destination;  // as asked
        QString target;       // where it goes: the destination, or a free name beside it
        bool renamed = false;
        bool rawName = false;  // moved by the bytes of a name that is not UTF-8
    };
    Result<PlannedMove, QString> planMove(const QString& source, const QString& destination) const;
    Result<QJsonObject, QString> moveItem(const PlannedMove& move) const;

private:
    Result<QJsonObject, QString> moveRawNamedItem(const ResolvedPath& from, const QString& destination) const;
    QString home_;
    QString workspaceRoot_;
    // Where the workspace was asked for, when it could not be made at creation (it may be there
    // by a later use).
    QString workspaceFolder_;
};

}  // namespace ploxen

/*
 * Stages a scripted file move ahead of a launch: one function builds the model turn, another fills
 * the home folder and the backend. The steps of the preparation stop at the first failure, so a
 * false result can leave the environment and folders partly set up.
 */
#include "support/AgentMoveScene.h"

#include "support/FakeSupabaseBackend.h"
#include "support/PageCheck.h"
#include "support/PloxenOnDesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace ploxen::test {

bool hasAgentRuntimeTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty();
}

QByteArray agentMoveTurn(const QString& sourcePath, const QString& destinationPath)
{
    // The turn is itself JSON, passed on as the text of the chat reply, so a reader has to parse
    // it a second time.
    const QJsonObject turn{{QStringLiteral("tool"), QStringLiteral("move_file")},
                           {QStringLiteral("args"), QJsonObject{{QStringLiteral("sourcePath"), sourcePath},
                                                                {QStringLiteral("destinationPath"), destinationPath}}}};
    return FakeSupabaseBackend::chatReply(QString::fromUtf8(QJsonDocument(turn).toJson(QJsonDocument::Compact)));
}

bool prepareAgentMove(PloxenOnDesktop& desktop, const AgentMoveScene& scene, QString& home)
{
    if (!prepareForCloudCommands(desktop))
        return false;
    desktop.environment().insert(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME"), QStringLiteral("1"));
    // HOME comes from the desktop's environment, not the test process's own, so the files land
    // where the launched application looks.
    home = desktop.environment().value(QStringLiteral("HOME"));
    QDir folders(home);
    for (const QString& folder : scene.folders) {
        if (!folders.mkpath(folder))
            return false;
    }
    const QString path = folders.filePath(scene.file);
    QFile file(path);
    // The file's parent is made here, so scene.folders need not name it:
    // "Documents/harbour-notes.txt" creates Documents. A short write counts as failure.
    if (!folders.mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly) || file.write(scene.contents) != scene.contents.size())
        return false;
    file.close();
    desktop.backend().setChatReplies(scene.chatReplies);
    return desktop.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true);
}

}  // namespace ploxen::test

#pragma once

// The agent-move scenes of the chat's page checks: the application's own agent runtime (npm,
// `node`) planning with the loopback backend's scripted model turns, and the one file the turn
// moves, written into the home the application runs in before it starts.

#include "support/RealComponents.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace ploxen::test {

class PloxenOnDesktop;

// Whether node and npm, which the agent runtime is provisioned and run with, are on PATH.
bool hasAgentRuntimeTools();

// The backend's chat reply for a model turn that moves `sourcePath` to `destinationPath` (paths
// as the model writes them, "~/…").
QByteArray agentMoveTurn(const QString& sourcePath, const QString& destinationPath);

struct AgentMoveScene {
    QString file;                   // under the home: "Documents/harbour-notes.txt"
    QByteArray contents;
    QStringList folders;            // made under the home as well, empty ones included
    QList<QByteArray> chatReplies;  // the backend's chat replies in order; the last repeats
};

// Before the launch: ready for cloud commands, the agent runtime and pro mode switched on, the
// scene's folders and file written and the backend's replies set; `home` is the home folder.
// False when any of it failed.
bool prepareAgentMove(PloxenOnDesktop& desktop, const AgentMoveScene& scene, QString& home);

}  // namespace ploxen::test

// Ends the test as a missing real component does when node or npm is not on PATH.
#define PLOXEN_NEEDS_AGENT_RUNTIME()                    \
    if (!::ploxen::test::hasAgentRuntimeTools())        \
    PLOXEN_MISSING_REAL_COMPONENT() << "node and npm on PATH (apt install nodejs npm)"

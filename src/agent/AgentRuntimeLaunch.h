#pragma once

// What a launch of the local agent runtime is made of: the `node` it runs, the runtime's folder
// and entry file, and the environment that configures it. Pure functions of their inputs, so the
// manager's launch and its tests see the same rules.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace ploxen {

namespace AgentRuntimeLaunch {

// The ports of a run where nothing else is set: the runtime's own, and the application's loopback
// API that the runtime calls back.
inline constexpr quint16 defaultRuntimePort = 3141;
inline constexpr quint16 defaultLocalAPIPort = 3142;
inline constexpr int minimumNodeMajorVersion = 18;

// The ports this run of the application uses, the one place every launch, listen and probe takes
// them from: PLOXEN_AGENT_RUNTIME_PORT and PLOXEN_AGENT_LOCAL_API_PORT when set (another copy of
// the application on this machine is given ports of its own), else the runtime's own from the port
// of `runtimeURL` (the runtime address preference), else the defaults.
struct Ports {
    quint16 runtime = defaultRuntimePort;
    quint16 localAPI = defaultLocalAPIPort;
    // PLOXEN_AGENT_RUNTIME_PORT set the runtime's port: the runtime is reached on 127.0.0.1 there.
    bool runtimeFromEnvironment = false;
};
Ports configuredPorts(const QProcessEnvironment& environment, const QString& runtimeURL);

// "Agent runtime is missing its built entrypoint. ..." and the text shown when no `node` is found.
extern const QString missingEntryMessage;
extern const QString nodeMissingMessage;

// The runtime's folder under the application's data folder, and its entry file in it.
QString runtimeFolder(const QString& applicationDataFolder);
QString entryFile(const QString& runtimeFolder);

// The folders searched for `node`, in order, before the inherited PATH.
QStringList nodeLookupPaths(const QString& home);

// The first executable file named `name` in the lookup folders, then in the folders of
// `inheritedPath`; none when there is none. `isExecutable` answers for a path.
std::optional<QString> resolveExecutable(const QString& name, const QString& home, const QString& inheritedPath,
                                         const std::function<bool(const QString&)>& isExecutable);

// `resolveExecutable` over the file system, with the PATH of `environment`.
std::optional<QString> findExecutable(const QString& name, const QString& home, const QProcessEnvironment& environment);

// Whether `node --version` printed a version of at least 18 ("v20.1.0"); anything else counts as
// no usable Node.js.
bool isSupportedNodeVersion(const QString& versionOutput);

// The Node.js the runtime runs on: the first `node` in the folders of `inheritedPath` (absolute
// ones, in order) whose `versionOutput` is supported, then the first such in the lookup folders;
// none when no node there is recent enough. The user's own newer node comes before an old one of
// the system's.
std::optional<QString> resolveNode(const QString& home, const QString& inheritedPath,
                                   const std::function<bool(const QString&)>& isExecutable,
                                   const std::function<QString(const QString&)>& versionOutput);
// `resolveNode` over the file system, asking each candidate for `--version` (a few seconds at
// most), with the PATH of `environment`.
std::optional<QString> findNode(const QString& home, const QProcessEnvironment& environment);

struct Inputs {
    QProcessEnvironment inherited;
    QString home;
    QString provider;
    QString model;
    // What the runtime presents to the application's API, and what it expects from the application.
    QString localAPIToken;
    QString agentToken;
    quint16 runtimePort = defaultRuntimePort;
    quint16 localAPIPort = defaultLocalAPIPort;
};

// The inherited environment with the runtime's entries set over it. No provider key or account
// credential is among them: the runtime asks the application for every model turn.
QProcessEnvironment environment(const Inputs& inputs);

}  // namespace AgentRuntimeLaunch

}  // namespace ploxen

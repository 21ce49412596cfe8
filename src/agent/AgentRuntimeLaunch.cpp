/*
 * Works out how to start the runtime: which executables to use, which ports apply and what
 * environment the child process gets. The resolve functions hold the search rules and take the
 * file checks as callbacks, while findExecutable and findNode supply callbacks that touch the real
 * file system. The two searches use opposite orders: resolveExecutable tries the fixed lookup
 * folders before the inherited PATH, and resolveNode tries the inherited PATH first. Ports are
 * chosen by configuredPorts, and environment writes whatever ports it is handed in its inputs.
 */
#include "agent/AgentRuntimeLaunch.h"

#include "agent/TuskelLocalAgentAuth.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace ploxen::AgentRuntimeLaunch {

const QString missingEntryMessage =
    QStringLiteral("Agent runtime is missing its built entrypoint. Open Assistant settings and turn it on again.");
const QString nodeMissingMessage = QStringLiteral(
    "Node.js 18 or later was not found. Install it with \"sudo apt install nodejs npm\", then turn the agent on again.");

QString runtimeFolder(const QString& applicationDataFolder)
{
    return applicationDataFolder + QStringLiteral("/tuskel-agent");
}

QString entryFile(const QString& folder)
{
    return folder + QStringLiteral("/dist/index.js");
}

QStringList nodeLookupPaths(const QString& home)
{
    return {QStringLiteral("/usr/local/bin"),
            QStringLiteral("/usr/bin"),
            home + QStringLiteral("/.nvm/current/bin"),
            home + QStringLiteral("/.volta/bin"),
            home + QStringLiteral("/.fnm/current/bin"),
            home + QStringLiteral("/.local/bin")};
}

std::optional<QString> resolveExecutable(const QString& name, const QString& home, const QString& inheritedPath,
                                         const std::function<bool(const QString&)>& isExecutable)
{
    QStringList folders = nodeLookupPaths(home);
    for (const QString& folder : inheritedPath.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // A relative PATH entry would depend on the working folder.
        if (folder.startsWith(QLatin1Char('/')))
            folders.append(folder);
    }
    for (const QString& folder : folders) {
        const QString candidate = folder + QLatin1Char('/') + name;
        if (isExecutable(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> findExecutable(const QString& name, const QString& home, const QProcessEnvironment& environment)
{
    return resolveExecutable(name, home, environment.value(QStringLiteral("PATH")), [](const QString& path) {
        const QFileInfo info(path);
        // Folders usually carry the execute bit too, so the file test is needed to keep a folder
        // of that name from matching.
        return info.isFile() && info.isExecutable();
    });
}

bool isSupportedNodeVersion(const QString& versionOutput)
{
    // The pattern is anchored at both ends, so a suffix is refused. "v20.1.0" captures "20", and
    // 20 >= 18 passes; "v18.0.0-rc.1" does not match, nor does an empty string. A major number too
    // large for int converts to 0 and fails the comparison.
    static const QRegularExpression form(QStringLiteral("^v(\\d+)\\.\\d+\\.\\d+$"));
    const auto match = form.match(versionOutput.trimmed());
    return match.hasMatch() && match.captured(1).toInt() >= minimumNodeMajorVersion;
}

std::optional<QString> resolveNode(const QString& home, const QString& inheritedPath,
                                   const std::function<bool(const QString&)>& isExecutable,
                                   const std::function<QString(const QString&)>& versionOutput)
{
    // Duplicates are left out so that a folder named both in PATH and in the lookup list is probed
    // once, at its PATH position. With PATH "/opt/n/bin:/usr/bin" the order is /opt/n/bin,
    // /usr/bin, /usr/local/bin and then the folders under home.
    QStringList folders;
    for (const QString& folder : inheritedPath.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // A relative PATH entry would depend on the working folder.
        if (folder.startsWith(QLatin1Char('/')) && !folders.contains(folder))
            folders.append(folder);
    }
    for (const QString& folder : nodeLookupPaths(home)) {
        if (!folders.contains(folder))
            folders.append(folder);
    }
    for (const QString& folder : folders) {
        const QString candidate = folder + QStringLiteral("/node");
        // The order of the two tests matters: versionOutput may start a process, so it is asked
        // only about candidates that are executable. A node that is too old does not end the
        // search.
        if (isExecutable(candidate) && isSupportedNodeVersion(versionOutput(candidate)))
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> findNode(const QString& home, const QProcessEnvironment& environment)
{
    const auto isExecutable = [](const QString& path) {
        const QFileInfo info(path);
        return info.isFile() && info.isExecutable();
    };
    const auto versionOutput = [&environment](const QString& node) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(node, {QStringLiteral("--version")});
        // A false result covers a node that could not be started as well as one that hangs. The
        // process is killed and given up to a second to be reaped before the QProcess is
        // destroyed. The empty string returned then fails the version check, so the search moves
        // on to the next folder. This blocks the calling thread for up to about four seconds per
        // candidate.
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(1000);
            return QString();
        }
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    return resolveNode(home, environment.value(QStringLiteral("PATH")), isExecutable, versionOutput);
}

Ports configuredPorts(const QProcessEnvironment& environment, const QString& runtimeURL)
{
    Ports ports;
    if (const int port = QUrl(runtimeURL.trimmed()).port(); port > 0 && port <= 65535)
        ports.runtime = quint16(port);
    // Runs after the address so that the variable overrides it. toUShort() gives 0 for an unset,
    // malformed or too large value: "70000" exceeds 65535, becomes 0 and is ignored, leaving both
    // the port and the flag as they were.
    if (const quint16 port = environment.value(QStringLiteral("PLOXEN_AGENT_RUNTIME_PORT")).toUShort()) {
        ports.runtime = port;
        ports.runtimeFromEnvironment = true;
    }
    if (const quint16 port = environment.value(QStringLiteral("PLOXEN_AGENT_LOCAL_API_PORT")).toUShort())
        ports.localAPI = port;
    return ports;
}

// Works in three steps whose order counts: copy the inherited variables, overwrite the runtime's
// own, then remove the withheld names. Removing last means that neither the copy nor a set can
// leave one of them in the result.
QProcessEnvironment environment(const Inputs& inputs)
{
    QProcessEnvironment result = inputs.inherited;
    const QString inheritedPath = inputs.inherited.value(QStringLiteral("PATH"));
    // The lookup folders go first, so programs the runtime starts by name are sought there before
    // the inherited folders. The fallback also avoids a trailing colon when PATH is empty, since
    // an empty PATH entry means the current folder.
    result.insert(QStringLiteral("PATH"), nodeLookupPaths(inputs.home).join(QLatin1Char(':')) + QLatin1Char(':')
                                              + (inheritedPath.isEmpty() ? QStringLiteral("/usr/bin:/bin") : inheritedPath));
    // insert() replaces an existing entry, so a value the application inherited under one of these
    // names does not survive.
    const auto set = [&result](const char* name, const QString& value) { result.insert(QString::fromLatin1(name), value); };
    set("TUSKEL_LLM_PROVIDER", inputs.provider);
    set("TUSKEL_LLM_MODEL", inputs.model);
    set("TUSKEL_AGENT_PORT", QString::number(inputs.runtimePort));
    set("TUSKEL_LOCAL_API_URL", QStringLiteral("http://127.0.0.1:%1").arg(inputs.localAPIPort));
    result.insert(TuskelLocalAgentAuth::environmentKey, inputs.localAPIToken);
    result.insert(TuskelLocalAgentAuth::agentEnvironmentKey, inputs.agentToken);
    set("TUSKEL_AGENT_RUNTIME", QStringLiteral("openwork"));
    set("TUSKEL_NATIVE_AGENT_TOOLS", QStringLiteral("1"));
    set("TUSKEL_LIGHTWEIGHT_AGENT_RUNTIME", QStringLiteral("1"));
    set("TUSKEL_OPENWORK_DISABLE", QStringLiteral("1"));
    set("TUSKEL_OPENWORK_PROVIDER", QStringLiteral("opencode"));
    set("TUSKEL_OPENWORK_MODEL", QStringLiteral("opencode-default"));
    set("TUSKEL_OPENWORK_WORKSPACE", inputs.home);
    set("TUSKEL_OPENWORK_APPROVAL", QStringLiteral("manual"));
    set("TUSKEL_OPEN_DOZUVE_WORKSPACE", inputs.home);
    set("TUSKEL_OPEN_DOZUVE_ALLOWED_ROOTS", QStringList{inputs.home, inputs.home + QStringLiteral("/Desktop"),
                                                        inputs.home + QStringLiteral("/Documents"),
                                                        inputs.home + QStringLiteral("/Downloads")}
                                                .join(QLatin1Char(':')));
    // Where the application carries out a confirmed move (the home itself is only read).
    set("TUSKEL_OPEN_DOZUVE_WRITE_ROOTS", QStringList{inputs.home + QStringLiteral("/Desktop"), inputs.home + QStringLiteral("/Documents"),
                                                      inputs.home + QStringLiteral("/Downloads")}
                                              .join(QLatin1Char(':')));
    // Credentials of the account and of the model providers never reach the runtime, even when the
    // application inherited them.
    for (const char* name : {"TUSKEL_SUPABASE_ANON_KEY", "TUSKEL_DEVICE_TOKEN", "TUSKEL_CLOUD_SESSION_TOKEN",
                             "TUSKEL_INSTALL_ID", "TUSKEL_MANAGED_SEARCH_URL", "TUSKEL_MANAGED_OPENAI_BASE_URL",
                             "TUSKEL_MANAGED_ANTHROPIC_BASE_URL", "OPENAI_API_KEY", "ANTHROPIC_API_KEY"})
        result.remove(QString::fromLatin1(name));
    // The caller gets a separate copy; inputs.inherited still holds the removed names, so start
    // the runtime with this result and not with the inherited environment.
    return result;
}

}  // namespace ploxen::AgentRuntimeLaunch

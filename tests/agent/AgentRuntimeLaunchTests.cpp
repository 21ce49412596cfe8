/*
 * Checks the decisions made before the agent runtime starts: which node binary runs it, which
 * environment it receives and which ports it uses. File lookups and version output are passed in
 * as lambdas over each row's data, so the node results do not depend on what the machine has
 * installed. The ports test hands the result of configuredPorts on to environment, which ties the
 * ports a launch announces to the ports read from the configuration.
 */
#include "agent/AgentRuntimeLaunch.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>

namespace ploxen {
namespace {

namespace runtimeLaunch = AgentRuntimeLaunch;

// One lookup: the files that exist, the PATH handed down, and the path expected back, or none.
struct RuntimeLaunchNodeCase {
    const char* name;
    QStringList executables;
    QString inheritedPath;
    std::optional<QString> chosen;
};

TEST(AgentRuntimeLaunch, NodeIsTakenFromTheLookupFoldersInOrderThenFromPath)
{
    // In the first row both files exist and /usr/local/bin wins over the nvm folder. In the
    // second, /opt/n/bin is on PATH, yet /usr/bin/node wins because the lookup folders come first.
    // A relative PATH entry is skipped even though "bin/node" is present, as its meaning would
    // change with the working directory.
    const RuntimeLaunchNodeCase cases[] = {
        {"localBeforeNvm", {"/home/a/.nvm/current/bin/node", "/usr/local/bin/node"}, "/usr/bin", "/usr/local/bin/node"},
        {"lookupBeforePath", {"/opt/n/bin/node", "/usr/bin/node"}, "/opt/n/bin", "/usr/bin/node"},
        {"onlyOnPath", {"/opt/n/bin/node"}, "/usr/bin:/opt/n/bin", "/opt/n/bin/node"},
        {"relativePathEntryIgnored", {"bin/node"}, "bin", std::nullopt},
        {"none", {}, "/usr/bin:/bin", std::nullopt},
    };
    for (const RuntimeLaunchNodeCase& c : cases) {
        // This set plays the file system: a path exists when the row lists it.
        const QSet<QString> present(c.executables.begin(), c.executables.end());
        EXPECT_EQ(runtimeLaunch::resolveExecutable(QStringLiteral("node"), QStringLiteral("/home/a"), c.inheritedPath,
                                            [&present](const QString& path) { return present.contains(path); }),
                  c.chosen)
            << c.name;
    }
}

// The user's own node (first on their PATH) comes before the system's, when it is recent enough.
TEST(AgentRuntimeLaunch, TheFirstNodeOnThePathThatIsRecentEnoughRunsTheRuntime)
{
    struct Case {
        const char* name;
        QMap<QString, QString> versions;  // node path to its --version output
        QString inheritedPath;
        std::optional<QString> chosen;
    };
    // The order is the reverse of resolveExecutable's: PATH first, then the lookup folders,
    // passing over a node that is too old. In "oldOnPathThenSystem" the v16.0.0 on PATH is skipped
    // and v18.19.1 from /usr/local/bin is taken. Output that is no version, such as "garbage",
    // counts as not recent enough.
    const Case cases[] = {
        {"newerOnPathBeforeOldSystem", {{"/usr/bin/node", "v12.22.9\n"}, {"/home/a/.local/share/fnm/bin/node", "v20.11.0\n"}},
         "/home/a/.local/share/fnm/bin:/usr/bin", "/home/a/.local/share/fnm/bin/node"},
        {"oldOnPathThenSystem", {{"/opt/old/bin/node", "v16.0.0"}, {"/usr/local/bin/node", "v18.19.1"}}, "/opt/old/bin", "/usr/local/bin/node"},
        {"pathOrderDecides", {{"/usr/bin/node", "v20.0.0"}, {"/opt/n/bin/node", "v22.0.0"}}, "/usr/bin:/opt/n/bin", "/usr/bin/node"},
        {"systemWhenPathHasNone", {{"/home/a/.volta/bin/node", "v18.0.0"}}, "/usr/bin:/bin", "/home/a/.volta/bin/node"},
        {"noneRecentEnough", {{"/usr/bin/node", "v12.0.0"}, {"/opt/n/bin/node", "garbage"}}, "/opt/n/bin", std::nullopt},
        {"relativePathEntryIgnored", {{"bin/node", "v20.0.0"}}, "bin", std::nullopt},
    };
    for (const Case& c : cases) {
        // The second lambda stands for running the binary with --version. Some rows keep the
        // trailing newline, so the raw output has to be accepted.
        EXPECT_EQ(runtimeLaunch::resolveNode(QStringLiteral("/home/a"), c.inheritedPath,
                                             [&c](const QString& path) { return c.versions.contains(path); },
                                             [&c](const QString& path) { return c.versions.value(path); }),
                  c.chosen)
            << c.name;
    }
}

TEST(AgentRuntimeLaunch, OnlyNodeEighteenOrLaterCounts)
{
    // The major version must be compared as a number: as text, "100" would sort before "18" and
    // "8" after it. The leading v is required, so "18.20.4" is refused.
    const std::pair<const char*, bool> cases[] = {
        {"v18.20.4\n", true}, {"v20.20.2", true}, {"v100.0.0", true}, {"v17.9.1", false},
        {"v8.10.0", false},   {"18.20.4", false}, {"", false},        {"vX.1.2", false},
    };
    for (const auto& [output, supported] : cases)
        EXPECT_EQ(runtimeLaunch::isSupportedNodeVersion(QString::fromLatin1(output)), supported) << output;
}

TEST(AgentRuntimeLaunch, TheEnvironmentConfiguresTheRuntimeOverTheInheritedOne)
{
    // The inherited values cover three outcomes: LANG is kept, the port 9 is overwritten, and the
    // API key and device token are dropped.
    QProcessEnvironment inherited;
    inherited.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    inherited.insert(QStringLiteral("TUSKEL_AGENT_PORT"), QStringLiteral("9"));
    inherited.insert(QStringLiteral("OPENAI_API_KEY"), QStringLiteral("sk-inherited"));
    inherited.insert(QStringLiteral("TUSKEL_DEVICE_TOKEN"), QStringLiteral("device"));
    // The last two arguments are both plain strings, so swapping them would still compile. Their
    // different values make a swap show up in the token rows below.
    const QProcessEnvironment environment = runtimeLaunch::environment(
        {inherited, QStringLiteral("/home/a"), QStringLiteral("openai"), QStringLiteral("gpt-x"), QStringLiteral("to-app"),
         QStringLiteral("to-runtime")});

    // No PATH was inherited, so the six lookup folders are followed by the fallback /usr/bin:/bin;
    // /usr/bin stands there twice because duplicates are kept. The home folder is among the
    // allowed roots but not among the write roots.
    const std::pair<const char*, const char*> expected[] = {
        {"LANG", "C.UTF-8"},
        {"PATH", "/usr/local/bin:/usr/bin:/home/a/.nvm/current/bin:/home/a/.volta/bin:/home/a/.fnm/current/bin:"
                 "/home/a/.local/bin:/usr/bin:/bin"},
        {"TUSKEL_LLM_PROVIDER", "openai"},
        {"TUSKEL_LLM_MODEL", "gpt-x"},
        {"TUSKEL_AGENT_PORT", "3141"},
        {"TUSKEL_LOCAL_API_URL", "http://127.0.0.1:3142"},
        {"TUSKEL_LOCAL_API_TOKEN", "to-app"},
        {"TUSKEL_AGENT_TOKEN", "to-runtime"},
        {"TUSKEL_OPENWORK_WORKSPACE", "/home/a"},
        {"TUSKEL_OPEN_DOZUVE_WORKSPACE", "/home/a"},
        {"TUSKEL_OPEN_DOZUVE_ALLOWED_ROOTS", "/home/a:/home/a/Desktop:/home/a/Documents:/home/a/Downloads"},
        {"TUSKEL_OPEN_DOZUVE_WRITE_ROOTS", "/home/a/Desktop:/home/a/Documents:/home/a/Downloads"},
        {"TUSKEL_OPENWORK_APPROVAL", "manual"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(environment.value(QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
    // The first two were inherited and must be gone. The third was not, so its check shows that
    // the launch does not add it.
    for (const char* name : {"OPENAI_API_KEY", "TUSKEL_DEVICE_TOKEN", "TUSKEL_CLOUD_SESSION_TOKEN"})
        EXPECT_FALSE(environment.contains(QString::fromLatin1(name))) << name;
}

// The one reading of which ports a run uses, for the launch, the listen and every probe: the
// environment's, else the runtime address preference's port, else the defaults.
TEST(AgentRuntimeLaunch, ThePortsOfARunAreTheConfiguredOnes)
{
    // A null variable is left out of the environment, which is a different case from one set to
    // text that is no number.
    struct PortsCase {
        const char* name;
        const char* runtimeVariable;
        const char* localAPIVariable;
        const char* url;
        quint16 runtime;
        quint16 localAPI;
    };
    // The two ports are settled separately: a preference of 4555 or a variable of 40001 moves the
    // runtime and leaves the API on 3142. In the last row "soon" and "later" do not parse and the
    // address is empty, so both defaults apply.
    const PortsCase cases[] = {
        {"nothing set", nullptr, nullptr, "http://127.0.0.1:3141", 3141, 3142},
        {"both variables", "40001", "40002", "http://127.0.0.1:3141", 40001, 40002},
        {"only the API's", nullptr, "40002", "http://127.0.0.1:3141", 3141, 40002},
        {"the preference's port", nullptr, nullptr, "http://localhost:4555", 4555, 3142},
        {"the variable over the preference", "40001", nullptr, "http://127.0.0.1:4555", 40001, 3142},
        {"no port in the preference", nullptr, nullptr, "http://127.0.0.1", 3141, 3142},
        {"no number", "soon", "later", "", 3141, 3142},
    };
    for (const PortsCase& c : cases) {
        QProcessEnvironment environment;
        if (c.runtimeVariable)
            environment.insert(QStringLiteral("PLOXEN_AGENT_RUNTIME_PORT"), QString::fromLatin1(c.runtimeVariable));
        if (c.localAPIVariable)
            environment.insert(QStringLiteral("PLOXEN_AGENT_LOCAL_API_PORT"), QString::fromLatin1(c.localAPIVariable));
        const runtimeLaunch::Ports ports = runtimeLaunch::configuredPorts(environment, QString::fromLatin1(c.url));
        EXPECT_EQ(ports.runtime, c.runtime) << c.name;
        EXPECT_EQ(ports.localAPI, c.localAPI) << c.name;
        // The other inputs keep their defaults, since just the two port variables are read from
        // this environment.
        runtimeLaunch::Inputs inputs;
        inputs.runtimePort = ports.runtime;
        inputs.localAPIPort = ports.localAPI;
        const QProcessEnvironment launched = runtimeLaunch::environment(inputs);
        EXPECT_EQ(launched.value(QStringLiteral("TUSKEL_AGENT_PORT")), QString::number(c.runtime)) << c.name;
        EXPECT_EQ(launched.value(QStringLiteral("TUSKEL_LOCAL_API_URL")), QStringLiteral("http://127.0.0.1:%1").arg(c.localAPI)) << c.name;
    }
}

TEST(AgentRuntimeLaunch, AnInheritedPathFollowsTheLookupFolders)
{
    QProcessEnvironment inherited;
    inherited.insert(QStringLiteral("PATH"), QStringLiteral("/opt/n/bin:/usr/bin"));
    // With a PATH inherited, it replaces the /usr/bin:/bin fallback and comes after the last
    // lookup folder, in its own order.
    const QProcessEnvironment environment = runtimeLaunch::environment({inherited, QStringLiteral("/h"), {}, {}, {}, {}});
    EXPECT_TRUE(environment.value(QStringLiteral("PATH")).endsWith(QStringLiteral("/h/.local/bin:/opt/n/bin:/usr/bin")));
    EXPECT_EQ(runtimeLaunch::entryFile(runtimeLaunch::runtimeFolder(QStringLiteral("/h/.local/share/Ploxen"))),
              QStringLiteral("/h/.local/share/Ploxen/tuskel-agent/dist/index.js"));
}

}  // namespace
}  // namespace ploxen

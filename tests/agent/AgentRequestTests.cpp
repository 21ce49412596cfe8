// The agent request's body, the workspace root and permission scope of a voice plan, and the
// loopback-only bearer.

#include "agent/AgentRequest.h"
#include "platform/HttpClient.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <QJsonDocument>

namespace ploxen {
namespace agentRequestTest {

// Stands in for the user's home wherever a leading tilde is expanded, and is also the root when a
// plan names no usable folder. With it, "~/Documents" becomes "/home/ada/Documents".
const QString home = QStringLiteral("/home/ada");

// QJsonObject keeps its keys sorted, so the expected literals below must list options
// alphabetically, whatever order the body was filled in: confirmedActionId comes before
// conversationId, and that before executionLane.
QByteArray bodyText(const QJsonObject& body)
{
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

TEST(AgentRequest, TheBodyCarriesOnlyTheOptionsGiven)
{
    // Empty strings count as absent here, just like std::nullopt further down, and no empty
    // "options" object is written. The input keeps its outer spaces.
    EXPECT_EQ(bodyText(AgentRequest::makeTextRequestBody(QStringLiteral(" hi "), QString(), std::nullopt, QString(), QString(), home)),
              R"({"input":" hi "})");
    // A conversation id of one space is sent as it is, so the check is for emptiness and does not
    // trim. An empty input is still written, because "input" is in the body even when there is
    // nothing to say.
    EXPECT_EQ(bodyText(AgentRequest::makeTextRequestBody(QString(), QStringLiteral(" "), std::nullopt, QStringLiteral("local_files"),
                                                         QStringLiteral("move_file:ab"), home)),
              R"({"input":"","options":{"confirmedActionId":"move_file:ab","conversationId":" ","executionLane":"local_files"}})");
    // The change the confirmed card showed goes with its id only.
    const QJsonObject change{{QStringLiteral("path"), QStringLiteral("/home/ada/Documents/Trips")}};
    EXPECT_EQ(bodyText(AgentRequest::makeTextRequestBody(QString(), std::nullopt, std::nullopt, std::nullopt, QStringLiteral("create_folder:ab"),
                                                         home, change)),
              R"({"input":"","options":{"confirmedActionId":"create_folder:ab","confirmedChange":{"path":"/home/ada/Documents/Trips"}}})");
    // Same change as above but no action id: the change is dropped, and with it the whole
    // "options" object.
    EXPECT_EQ(bodyText(AgentRequest::makeTextRequestBody(QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, home, change)),
              R"({"input":""})");

    AgentVoiceControlPlan plan;
    plan.intent = QStringLiteral("files");
    plan.targetRoots = {QStringLiteral("~/Documents")};
    plan.operation = QStringLiteral("Move");
    const QJsonObject withPlan = AgentRequest::makeTextRequestBody(QStringLiteral("tidy"), std::nullopt, plan, std::nullopt,
                                                                   std::nullopt, home);
    const QJsonObject options = withPlan.value(QStringLiteral("options")).toObject();
    // A plan alone adds exactly these three keys; keys() returns them sorted.
    EXPECT_EQ(options.keys(), (QStringList{QStringLiteral("permissionScope"), QStringLiteral("voicePlan"), QStringLiteral("workspaceRoot")}));
    EXPECT_EQ(options.value(QStringLiteral("workspaceRoot")).toString(), QStringLiteral("/home/ada/Documents"));
    EXPECT_EQ(options.value(QStringLiteral("permissionScope")).toString(), QStringLiteral("confirmation_required"));
    const QJsonObject sent = options.value(QStringLiteral("voicePlan")).toObject();
    EXPECT_EQ(sent.value(QStringLiteral("operation")).toString(), QStringLiteral("Move"));
    // The plan travels as it was given, tilde included. Only the workspaceRoot derived from it is
    // expanded, so the two values differ on purpose in this body.
    EXPECT_EQ(sent.value(QStringLiteral("targetRoots")).toArray().first().toString(), QStringLiteral("~/Documents"));
    EXPECT_FALSE(sent.contains(QStringLiteral("clarification"))) << "absent optionals are left out";
}

// Target roots are tried before paths, and the root is the folder expected from the first entry
// that can be used.
struct WorkspaceRootCase {
    const char* name;
    QStringList targetRoots;
    QStringList paths;
    QString root;
};

TEST(AgentRequest, TheWorkspaceRootIsTheFirstUsableEntry)
{
    // Markers such as "none", "N/A" and "-", empty strings and relative entries are passed over.
    // In the second case "Projects" is relative, so the path decides; "report.pdf" has an
    // extension and is taken for a file, which leaves its folder "/srv/data". "archive" has none
    // and is itself the root. Outer spaces and a trailing slash are removed.
    const WorkspaceRootCase cases[] = {
        {"markerThenTilde", {QStringLiteral("none"), QStringLiteral("~/Projects/")}, {}, QStringLiteral("/home/ada/Projects")},
        {"relativeRootThenFilePath", {QStringLiteral("Projects")}, {QStringLiteral("/srv/data/report.pdf")}, QStringLiteral("/srv/data")},
        {"folderPathWithoutExtension", {}, {QStringLiteral("/srv/data/archive")}, QStringLiteral("/srv/data/archive")},
        {"spacesAround", {QStringLiteral("  /srv/x  ")}, {}, QStringLiteral("/srv/x")},
        {"bareTilde", {QStringLiteral("~")}, {}, home},
        {"nothingUsable", {QStringLiteral("N/A"), QStringLiteral("-"), QStringLiteral("")}, {QStringLiteral("rel/a.txt")}, home},
    };
    for (const WorkspaceRootCase& c : cases) {
        AgentVoiceControlPlan plan;
        plan.targetRoots = c.targetRoots;
        plan.paths = c.paths;
        EXPECT_EQ(AgentRequest::workspaceRoot(plan, home), c.root) << c.name;
    }
}

TEST(AgentRequest, OnlyAChangingOperationNeedsConfirmation)
{
    // The operation is matched without regard to case but is not trimmed: "Delete" needs
    // confirmation, while " move" with its leading space matches nothing and stays read_only, as
    // does a plan with no operation.
    const std::pair<std::optional<QString>, const char*> cases[] = {
        {QStringLiteral("Delete"), "confirmation_required"}, {QStringLiteral("run_command"), "confirmation_required"},
        {QStringLiteral(" move"), "read_only"},             {QStringLiteral("list"), "read_only"},
        {std::nullopt, "read_only"},
    };
    for (const auto& [operation, scope] : cases) {
        AgentVoiceControlPlan plan;
        plan.operation = operation;
        EXPECT_EQ(AgentRequest::permissionScope(plan), QLatin1String(scope)) << operation.value_or(QStringLiteral("(none)")).toStdString();
    }
}

TEST(AgentRequest, TheBearerGoesToLoopbackHostsOnly)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:3141/health", true}, {"http://LOCALHOST:3141/health", true}, {"http://[::1]:3141/health", true},
        {"http://192.168.1.5:3141/health", false}, {"http://127.0.0.1.example.com/health", false},
    };
    for (const auto& [url, sent] : cases) {
        HttpRequest request;
        request.url = QUrl(QString::fromLatin1(url));
        AgentRequest::applyLocalAuthorization(request, QStringLiteral("t0k"));
        EXPECT_EQ(request.headers, (sent ? HttpHeaderList{{"Authorization", "Bearer t0k"}} : HttpHeaderList{})) << url;
    }
    HttpRequest stale;
    stale.url = QUrl(QStringLiteral("http://localhost:3141/health"));
    // The name is lower case here, while the call below writes "Authorization". A size of 1 shows
    // that the old value is replaced by a case-insensitive match; appending would leave two
    // bearers in the request.
    stale.setHeader("authorization", "Bearer old");
    AgentRequest::applyLocalAuthorization(stale, QStringLiteral("t0k"));
    EXPECT_EQ(stale.headers.size(), 1);
    EXPECT_EQ(stale.headers.first().second, "Bearer t0k");
}

}  // namespace agentRequestTest
}  // namespace ploxen

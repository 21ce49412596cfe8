#include "agent/AgentRequest.h"

#include "agent/TuskelLocalAgentAuth.h"
#include "platform/HttpClient.h"

#include <QFileInfo>
#include <QJsonArray>

namespace ploxen::AgentRequest {

namespace {

bool passes(const QString& entry)
{
    const QString trimmed = entry.trimmed();
    static const QStringList emptyMarkers{QStringLiteral("none"), QStringLiteral("null"), QStringLiteral("nil"),
                                          QStringLiteral("n/a"), QStringLiteral("-")};
    if (trimmed.isEmpty() || emptyMarkers.contains(trimmed.toLower()))
        return false;
    return trimmed == QLatin1String("~") || trimmed.startsWith(QLatin1String("~/")) || trimmed.startsWith(QLatin1Char('/'));
}

// The entry as an absolute path, "~" expanded and a trailing slash dropped.
QString expanded(const QString& entry, const QString& home)
{
    QString path = entry.trimmed();
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = home + path.mid(1);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

}  // namespace

QJsonObject voicePlanJSON(const AgentVoiceControlPlan& plan)
{
    return toJson(plan);
}

QString workspaceRoot(const AgentVoiceControlPlan& plan, const QString& home)
{
    for (const QString& root : plan.targetRoots) {
        if (passes(root))
            return expanded(root, home);
    }
    for (const QString& path : plan.paths) {
        if (!passes(path))
            continue;
        const QString absolute = expanded(path, home);
        const QFileInfo info(absolute);
        return info.suffix().isEmpty() ? absolute : info.path();
    }
    return home;
}

QString permissionScope(const AgentVoiceControlPlan& plan)
{
    // Also the planner's own words for the changes its plans name (a new folder, a copy into a
    // folder, an organising, the undo of the last change): each is still only proposed, and waits
    // for the user's click.
    static const QStringList changing{QStringLiteral("move"),          QStringLiteral("rename"),        QStringLiteral("write"),
                                      QStringLiteral("edit"),          QStringLiteral("delete"),        QStringLiteral("organize"),
                                      QStringLiteral("run_command"),   QStringLiteral("create_folder"), QStringLiteral("copy"),
                                      QStringLiteral("copy_to_folder"), QStringLiteral("organize_folder"),
                                      QStringLiteral("undo_last_action")};
    return changing.contains(plan.operation.value_or(QString()).toLower()) ? QStringLiteral("confirmation_required")
                                                                            : QStringLiteral("read_only");
}

QJsonObject makeTextRequestBody(const QString& message, const std::optional<QString>& conversationId,
                                const std::optional<AgentVoiceControlPlan>& voicePlan,
                                const std::optional<QString>& executionLane,
                                const std::optional<QString>& confirmedActionId, const QString& home,
                                const QJsonObject& confirmedChange)
{
    QJsonObject body{{QStringLiteral("input"), message}};
    QJsonObject options;
    if (conversationId && !conversationId->isEmpty())
        options.insert(QStringLiteral("conversationId"), *conversationId);
    if (voicePlan) {
        options.insert(QStringLiteral("voicePlan"), voicePlanJSON(*voicePlan));
        options.insert(QStringLiteral("workspaceRoot"), workspaceRoot(*voicePlan, home));
        options.insert(QStringLiteral("permissionScope"), permissionScope(*voicePlan));
    }
    if (executionLane && !executionLane->isEmpty())
        options.insert(QStringLiteral("executionLane"), *executionLane);
    if (confirmedActionId && !confirmedActionId->isEmpty()) {
        options.insert(QStringLiteral("confirmedActionId"), *confirmedActionId);
        if (!confirmedChange.isEmpty())
            options.insert(QStringLiteral("confirmedChange"), confirmedChange);
    }
    if (!options.isEmpty())
        body.insert(QStringLiteral("options"), options);
    return body;
}

bool isLoopbackHost(const QUrl& url)
{
    const QString host = url.host().toLower();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

void applyLocalAuthorization(HttpRequest& request, const QString& token)
{
    if (request.url.isEmpty() || !isLoopbackHost(request.url))
        return;
    request.setHeader(TuskelLocalAgentAuth::authorizationHeaderName.toLatin1(),
                      TuskelLocalAgentAuth::authorizationHeaderValue(token).toUtf8());
}

}  // namespace ploxen::AgentRequest

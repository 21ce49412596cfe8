#pragma once

// The body both agent requests carry, the workspace root and permission scope a voice plan gives
// the runtime, and the bearer every request to a loopback runtime carries.

#include "agent/AgentVoiceControlPlan.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace ploxen {

struct HttpRequest;

namespace AgentRequest {

// {"input": message, "options"?: {conversationId, voicePlan, workspaceRoot, permissionScope,
// executionLane, confirmedActionId, confirmedChange}}: each option only when given with at least
// one character (untrimmed), the plan's three only with a plan; "options" only when it holds one.
// `confirmedChange` (the change the confirmed card showed: a move's "sourcePath" and
// "destinationPath", a new folder's "path", an undo's "taskId") goes only with a confirmed id: a
// runtime started anew since the card was proposed knows the card by it.
QJsonObject makeTextRequestBody(const QString& message, const std::optional<QString>& conversationId,
                                const std::optional<AgentVoiceControlPlan>& voicePlan,
                                const std::optional<QString>& executionLane,
                                const std::optional<QString>& confirmedActionId, const QString& home,
                                const QJsonObject& confirmedChange = {});

// The plan's own JSON form: one member per field, absent optionals left out.
QJsonObject voicePlanJSON(const AgentVoiceControlPlan& plan);

// The first usable absolute or "~" entry of the plan's target roots, else the folder of the first
// usable path (the path itself when it has no extension), else `home`.
QString workspaceRoot(const AgentVoiceControlPlan& plan, const QString& home);
// "confirmation_required" for a changing operation (move, rename, write, edit, delete, organize,
// run_command; case ignored, not trimmed), else "read_only".
QString permissionScope(const AgentVoiceControlPlan& plan);

// Sets "Authorization: Bearer <token>" when the request goes to 127.0.0.1, localhost or ::1; a
// runtime address on another host never receives the token.
bool isLoopbackHost(const QUrl& url);
void applyLocalAuthorization(HttpRequest& request, const QString& token);

}  // namespace AgentRequest

}  // namespace ploxen

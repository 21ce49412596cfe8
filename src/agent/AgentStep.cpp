/*
 * Converts step kinds to and from their raw strings, stamps new steps, and tells from the tool's
 * name whether a call changes something.
 */
#include "agent/AgentStep.h"

#include "platform/Clock.h"

namespace ploxen {

QString toString(AgentStepKind kind)
{
    return rawValueOf(kind);
}

std::optional<AgentStepKind> agentStepKindFromString(const QString& raw)
{
    return caseOfRawValue<AgentStepKind>(raw);
}

AgentStep AgentStep::make(AgentStepKind kind, const Clock& clock)
{
    AgentStep step;
    step.id = QUuid::createUuid();
    step.kind = kind;
    step.timestamp = Date::fromDateTime(clock.wallNow());
    return step;
}

AgentStep AgentStep::make(AgentStepKind kind)
{
    return make(kind, Clock::system());
}

bool AgentStep::isWriteOperation() const
{
    // The result of a write does not count, even under the same tool name.
    if (kind != AgentStepKind::toolCall || !toolName)
        return false;
    // The undo of a file change moves files too: sending its command again could repeat it.
    static const std::array<const char*, 18> kWriteToolNames{
        "create_note",        "create_reminder",         "create_calendar_event",  "create_folder",
        "local_file_create_folder", "connector_calendar_create", "connector_notion_create", "write_file",
        "move_file",          "batch_move_files",        "organize_folder",        "delete_file",
        "set_clipboard",      "transform_clipboard",     "create_task_list",       "run_shortcut",
        "run_command",        "undo_file_operation"};
    const QString name = toolName->toLower();
    // Matched as part of the lowercased name, so a prefixed tool counts: "Files_Move_File"
    // contains "move_file". A writing tool that matches no entry is taken for a read, and its
    // command may be sent again after a lost stream.
    for (const char* write : kWriteToolNames)
        if (name.contains(QLatin1String(write)))
            return true;
    return false;
}

}  // namespace ploxen

#pragma once

// The tool families an agent request needs, and the lane a run goes down for them. Requests
// carry the flags as their own payload entries ("true" or "false"), never as one record.

#include "agent/AgentVoiceControlPlan.h"

#include <QString>

#include <optional>

namespace ploxen {

struct AgentToolingRequirements {
    bool requiresFilesystemTools = false;
    bool requiresFilesystemMCP = false;
    bool requiresLocalFileSearch = false;
    bool requiresFetchTools = false;
    bool requiresWorkspaceShellTools = false;
    bool requiresLocalAppTools = false;
    bool requiresOpenURLTools = false;
    bool requiresDesktopContextTools = false;
    bool requiresSelectedTextTools = false;
    bool requiresClipboardTools = false;
    bool requiresMacOSAutomationTools = false;

    // The payload key of each flag, in field order, with a pointer to the field.
    struct Flag {
        const char* key;
        bool AgentToolingRequirements::*field;
    };
    static const Flag (&flags())[11];

    friend bool operator==(const AgentToolingRequirements&, const AgentToolingRequirements&) = default;
};

// "workspace_shell", "local_files", "web", "document_text", "macos_automation" or "model": by the
// plan's intent when there is a plan, else by the flags.
QString executionLane(const std::optional<AgentVoiceControlPlan>& plan, const AgentToolingRequirements& requirements);

}  // namespace ploxen

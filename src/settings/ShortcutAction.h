#pragma once

// The seven global shortcut actions, with the titles and descriptions the settings show for them.

#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

enum class ShortcutAction {
    pushToTalk,     // "push_to_talk"
    lockRecording,  // "lock_recording"
    meetingMode,    // "meeting_mode"
    translateMode,  // "translate_mode"
    aiCommandMode,  // "ai_command_mode"
    agentMode,      // "agent_mode"
    cancel,         // "cancel"
};

// The raw value, which is also the action's id and its JSON form.
QString toString(ShortcutAction action);
// Only the exact raw values (case-sensitive); anything else gives nothing.
std::optional<ShortcutAction> shortcutActionFromString(const QString& raw);

namespace ShortcutActions {

// Every action, in declaration order.
QList<ShortcutAction> allCases();
inline QString id(ShortcutAction action) { return toString(action); }
// "Push-to-talk", "Lock recording", ...
QString title(ShortcutAction action);
// The line under the title on the settings page.
QString description(ShortcutAction action);
// The shorter line of the help's shortcut list, and whether its key caps pulse there.
QString helpDescription(ShortcutAction action);
bool animatesInHelp(ShortcutAction action);

}  // namespace ShortcutActions

}  // namespace ploxen

/*
 * Maps each shortcut action to its raw value and to the texts shown for it, and parses raw values
 * back. Parsing has no table of its own: it walks the list of all actions and compares each one's
 * raw value, so a new action needs both a case in the switches and an entry in that list. The
 * functions keep no state.
 */
#include "settings/ShortcutAction.h"

#include "settings/ShortcutCaptions.h"

namespace ploxen {

// These strings are also what the stored bindings hold. Changing one makes an array saved with the
// old string fail to decode as a whole, and loading then falls back to the defaults for every
// action.
QString toString(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::pushToTalk:
        return QStringLiteral("push_to_talk");
    case ShortcutAction::lockRecording:
        return QStringLiteral("lock_recording");
    case ShortcutAction::meetingMode:
        return QStringLiteral("meeting_mode");
    case ShortcutAction::translateMode:
        return QStringLiteral("translate_mode");
    case ShortcutAction::aiCommandMode:
        return QStringLiteral("ai_command_mode");
    case ShortcutAction::agentMode:
        return QStringLiteral("agent_mode");
    case ShortcutAction::cancel:
        return QStringLiteral("cancel");
    }
    // Reached only by a value outside the enumeration. With no default label in the switch, a
    // compiler can warn about an enumerator that has no case.
    return {};
}

// "meeting_mode" matches at the third action, while "Meeting_Mode" is compared with all seven and
// gives nothing.
std::optional<ShortcutAction> shortcutActionFromString(const QString& raw)
{
    for (ShortcutAction action : ShortcutActions::allCases()) {
        if (toString(action) == raw)
            return action;
    }
    return std::nullopt;
}

namespace ShortcutActions {

// Written out by hand: an action left out here could not be parsed, and loading would ignore its
// stored binding.
QList<ShortcutAction> allCases()
{
    return {ShortcutAction::pushToTalk,    ShortcutAction::lockRecording, ShortcutAction::meetingMode,
            ShortcutAction::translateMode, ShortcutAction::aiCommandMode, ShortcutAction::agentMode,
            ShortcutAction::cancel};
}

QString title(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::pushToTalk:
        return QStringLiteral("Push-to-talk");
    case ShortcutAction::lockRecording:
        return QStringLiteral("Lock recording");
    case ShortcutAction::meetingMode:
        return QStringLiteral("Meetings");
    case ShortcutAction::translateMode:
        return QStringLiteral("Translate");
    case ShortcutAction::aiCommandMode:
        return QStringLiteral("AI Research");
    case ShortcutAction::agentMode:
        return QStringLiteral("Agent");
    case ShortcutAction::cancel:
        return QStringLiteral("Cancel");
    }
    return {};
}

QString description(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::pushToTalk:
        // The key caption is asked for on each call, so the text is built anew and should not be
        // cached across a change of binding.
        return QStringLiteral("Hold %1 to dictate, release to apply").arg(ShortcutCaptions::action(ShortcutAction::pushToTalk));
    case ShortcutAction::lockRecording:
        return QStringLiteral("Press %1 once to lock dictation, press again to apply")
            .arg(ShortcutCaptions::action(ShortcutAction::lockRecording));
    case ShortcutAction::meetingMode:
        return QStringLiteral("Start or stop meeting recording immediately");
    case ShortcutAction::translateMode:
        return QStringLiteral("Hold to dictate in your active translation target");
    case ShortcutAction::aiCommandMode:
        return QStringLiteral("Hold to record in AI research mode");
    case ShortcutAction::agentMode:
        return QStringLiteral("Hold to record in Agent mode");
    case ShortcutAction::cancel:
        return QStringLiteral("Cancel recording and close transient overlays");
    }
    return {};
}

// Fixed texts without key captions, unlike the longer descriptions.
QString helpDescription(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::pushToTalk:
        return QStringLiteral("Hold to dictate, release to apply");
    case ShortcutAction::lockRecording:
        return QStringLiteral("Press once to lock, press again to apply");
    case ShortcutAction::meetingMode:
        return QStringLiteral("Start meeting recording");
    case ShortcutAction::translateMode:
        return QStringLiteral("Start Translate mode");
    case ShortcutAction::aiCommandMode:
        return QStringLiteral("Start AI Research");
    case ShortcutAction::agentMode:
        return QStringLiteral("Start Agent mode");
    case ShortcutAction::cancel:
        return QStringLiteral("Cancel recording");
    }
    return {};
}

bool animatesInHelp(ShortcutAction action)
{
    return action != ShortcutAction::cancel;
}

}  // namespace ShortcutActions

}  // namespace ploxen

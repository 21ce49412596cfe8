#include "dictation/ListeningHints.h"

#include "settings/ShortcutCaptions.h"

namespace ploxen::ListeningHints {

QString text(InputMode mode, bool locked, const QString& translateTargetName)
{
    using ShortcutCaptions::action;
    const QString meetings = QStringLiteral(" • %1 Meetings").arg(action(ShortcutAction::meetingMode));
    switch (mode) {
    case InputMode::dictation:
    case InputMode::meeting:
        return locked ? QStringLiteral("Press %1 again to stop").arg(action(ShortcutAction::lockRecording)) + meetings
                      : QStringLiteral("Release to transcribe") + meetings;
    case InputMode::translate:
        return (locked ? QStringLiteral("Press %1 to translate to ").arg(action(ShortcutAction::translateMode))
                       : QStringLiteral("Release to translate to "))
               + translateTargetName;
    case InputMode::aiCommand:
        return locked ? QStringLiteral("Press %1 or %2 to run")
                                .arg(action(ShortcutAction::lockRecording), action(ShortcutAction::aiCommandMode))
                            + meetings
                      : QStringLiteral("Release to run AI command") + meetings;
    case InputMode::agentCommand:
        return locked ? QStringLiteral("Press %1 to run").arg(action(ShortcutAction::agentMode)) + meetings
                      : QStringLiteral("Release to run Agent") + meetings;
    }
    return {};
}

QString autoLockText()
{
    return QStringLiteral("You can release %1 now ✓").arg(ShortcutCaptions::action(ShortcutAction::pushToTalk));
}

}  // namespace ploxen::ListeningHints

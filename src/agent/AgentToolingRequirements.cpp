#include "agent/AgentToolingRequirements.h"

#include <QSet>

namespace ploxen {

const AgentToolingRequirements::Flag (&AgentToolingRequirements::flags())[11]
{
    using R = AgentToolingRequirements;
    static const Flag kFlags[11] = {
        {"requiresFilesystemTools", &R::requiresFilesystemTools},
        {"requiresFilesystemMCP", &R::requiresFilesystemMCP},
        {"requiresLocalFileSearch", &R::requiresLocalFileSearch},
        {"requiresFetchTools", &R::requiresFetchTools},
        {"requiresWorkspaceShellTools", &R::requiresWorkspaceShellTools},
        {"requiresLocalAppTools", &R::requiresLocalAppTools},
        {"requiresOpenURLTools", &R::requiresOpenURLTools},
        {"requiresDesktopContextTools", &R::requiresDesktopContextTools},
        {"requiresSelectedTextTools", &R::requiresSelectedTextTools},
        {"requiresClipboardTools", &R::requiresClipboardTools},
        {"requiresMacOSAutomationTools", &R::requiresMacOSAutomationTools},
    };
    return kFlags;
}

QString executionLane(const std::optional<AgentVoiceControlPlan>& plan, const AgentToolingRequirements& r)
{
    if (plan) {
        static const QSet<QString> shell{QStringLiteral("refactorCode"), QStringLiteral("editFile"), QStringLiteral("runCommand")};
        static const QSet<QString> local{QStringLiteral("organizeDesktop"), QStringLiteral("manageFiles"),
                                         QStringLiteral("openApplication"), QStringLiteral("activeApplication"),
                                         QStringLiteral("selectedText"), QStringLiteral("clipboard")};
        static const QSet<QString> web{QStringLiteral("searchWeb"), QStringLiteral("readDocs"), QStringLiteral("openURL")};
        static const QSet<QString> document{QStringLiteral("analyzeDocument"), QStringLiteral("draftDocument")};
        const QString& intent = plan->intent;
        if (shell.contains(intent))
            return QStringLiteral("workspace_shell");
        if (local.contains(intent))
            return QStringLiteral("local_files");
        if (web.contains(intent))
            return QStringLiteral("web");
        if (document.contains(intent))
            return QStringLiteral("document_text");
        if (intent == QLatin1String("macOSAutomation"))
            return QStringLiteral("macos_automation");
        return QStringLiteral("model");
    }
    if (r.requiresFilesystemTools || r.requiresLocalAppTools || r.requiresOpenURLTools || r.requiresDesktopContextTools) {
        if (r.requiresOpenURLTools && !r.requiresLocalAppTools && !r.requiresFilesystemTools)
            return QStringLiteral("web");
        return QStringLiteral("local_files");
    }
    if (r.requiresClipboardTools || r.requiresSelectedTextTools)
        return QStringLiteral("local_files");
    if (r.requiresMacOSAutomationTools)
        return QStringLiteral("macos_automation");
    if (r.requiresFetchTools)
        return QStringLiteral("web");
    return QStringLiteral("model");
}

}  // namespace ploxen

#include "app/ProcessEntry.h"
#include "ui/workspace/SummaryWorkspaceWindowController.h"

int main(int argc, char* argv[])
{
    ploxen::ProcessEntry::Hooks hooks;
    hooks.beforeApplication = ploxen::prepareSummaryWorkspaceWebEngine;
    hooks.summaryWorkspace = [](ploxen::AccountDataScope& scope, std::function<void(const QUrl&)> openURL) {
        ploxen::SummaryWorkspaceWindowController::Services services;
        services.accountScope = &scope;
        services.openExternalURL = std::move(openURL);
        return std::unique_ptr<ploxen::SummaryWorkspaceSurface>(std::make_unique<ploxen::SummaryWorkspaceWindowController>(std::move(services)));
    };
    return ploxen::ProcessEntry::run(argc, argv, std::move(hooks));
}

#pragma once

// The summary workspace of the running application: the controller that builds its documents, and
// the research summary panel over it, over the web-view window the process entry supplies (made on
// first use, so a process that never shows a document never starts the web engine), with its
// exports bound to this desktop's clipboard, browser, mail handler and banner, and its questions
// asked in a dialog. Its connector prompts use the application's connector manager.

#include "app/live/LiveAppServices.h"

#include <memory>

namespace ploxen {

class BrowserAutoPasteService;
class Clipboard;
class ConnectorManager;
class Scheduler;
class QuickWorkspaceExportAlert;
class ResearchSummaryPanelController;
class SummaryWorkspaceController;
class Workspace;
class WindowList;

class LiveSummaryWorkspace {
public:
    struct Dependencies {
        AccountDataScope& accountScope;
        Scheduler& scheduler;
        Clipboard& clipboard;
        Workspace* workspace = nullptr;
        LiveAppPlatform::SummaryWorkspaceFactory makeWindow;
        // Puts the application in front and pastes; reached when a browser shows the new document.
        std::function<void(const RunningApplicationInfo&, std::function<void(bool)>)> pasteCurrentClipboard;
        std::function<void(const QString& text, double seconds)> showBanner;
        std::function<void(const QUrl&)> openURL;
        // The desktop's windows, for the title of a browser's front window; none: no title.
        WindowList* windows = nullptr;
        // The application's connectors; none: no connector can be reached, and the prompts say so.
        ConnectorManager* connectors = nullptr;
    };

    explicit LiveSummaryWorkspace(Dependencies dependencies);
    ~LiveSummaryWorkspace();

    SummaryWorkspaceController& controller() { return *controller_; }
    ResearchSummaryPanelController& panel() { return *panel_; }

private:
    class LazyWindow;

    Dependencies d_;
    std::unique_ptr<LazyWindow> window_;
    std::unique_ptr<BrowserAutoPasteService> autoPaste_;
    std::unique_ptr<ConnectorManager> ownConnectors_;
    std::unique_ptr<QuickWorkspaceExportAlert> alerts_;
    std::unique_ptr<SummaryWorkspaceController> controller_;
    std::unique_ptr<ResearchSummaryPanelController> panel_;
};

}  // namespace ploxen

#include "app/live/LiveSummaryWorkspace.h"

#include "app/live/LiveConnectors.h"

#include "assistant/ConnectorManager.h"
#include "delivery/BrowserAutoPasteService.h"
#include "platform/WindowList.h"
#include "research/ResearchSummaryPanelController.h"
#include "research/SummaryWorkspaceController.h"
#include "research/SummaryWorkspaceSurface.h"
#include "ui/alerts/QuickNativeToolConfirmation.h"
#include "ui/alerts/QuickWorkspaceExportAlert.h"

namespace ploxen {

// The window, built the first time something is to be shown or loaded.
class LiveSummaryWorkspace::LazyWindow final : public SummaryWorkspaceSurface {
public:
    LazyWindow(AccountDataScope& scope, LiveAppPlatform::SummaryWorkspaceFactory make, std::function<void(const QUrl&)> openURL)
        : scope_(scope), make_(std::move(make)), openURL_(std::move(openURL))
    {
    }

    void prewarm() override
    {
        if (SummaryWorkspaceSurface* window = made())
            window->prewarm();
    }
    QUuid showSummary(const SummaryWorkspaceDocument& document, const EditorDocumentExportPayload& fallbackExport,
                      const std::optional<AccountDataLease>& owner, ActionHandler onAction) override
    {
        SummaryWorkspaceSurface* window = made();
        return window ? window->showSummary(document, fallbackExport, owner, std::move(onAction)) : document.id;
    }
    void closeSummary() override
    {
        if (window_)
            window_->closeSummary();
    }
    bool reopenDocument(const QUuid& id) override { return window_ && window_->reopenDocument(id); }

private:
    SummaryWorkspaceSurface* made()
    {
        if (!window_ && make_)
            window_ = std::exchange(make_, nullptr)(scope_, openURL_);
        return window_.get();
    }

    AccountDataScope& scope_;
    LiveAppPlatform::SummaryWorkspaceFactory make_;
    std::function<void(const QUrl&)> openURL_;
    std::unique_ptr<SummaryWorkspaceSurface> window_;
};

LiveSummaryWorkspace::LiveSummaryWorkspace(Dependencies dependencies) : d_(std::move(dependencies))
{
    if (d_.makeWindow)
        window_ = std::make_unique<LazyWindow>(d_.accountScope, std::move(d_.makeWindow), d_.openURL);

    BrowserAutoPasteService::Services paste;
    paste.clipboard = &d_.clipboard;
    paste.scheduler = &d_.scheduler;
    paste.frontmostApplication = [workspace = d_.workspace]() -> std::optional<RunningApplicationInfo> {
        return workspace ? workspace->frontmostApplication() : std::nullopt;
    };
    paste.openUrl = d_.openURL;
    paste.pasteCurrentClipboard = d_.pasteCurrentClipboard;
    paste.frontWindowTitle = [windows = d_.windows](const RunningApplicationInfo& application) -> std::optional<QString> {
        const auto listed = windows ? windows->onScreenWindows() : std::nullopt;
        for (const WindowListEntry& window : listed.value_or(std::vector<WindowListEntry>{})) {
            if (window.ownerProcessIdentifier == application.processIdentifier && window.layer == 0)
                return window.name;
        }
        return std::nullopt;
    };
    // Each paste runs under its export's token, which an account change cancels.
    paste.isAccountCurrent = [] { return true; };
    autoPaste_ = std::make_unique<BrowserAutoPasteService>(std::move(paste));
    ConnectorManager* connectors = d_.connectors;
    if (!connectors) {
        ownConnectors_ = std::make_unique<UnavailableConnectorManager>();
        connectors = ownConnectors_.get();
    }

    SummaryWorkspaceController::Services services;
    services.accountScope = &d_.accountScope;
    services.window = window_.get();
    services.copyToPasteboard = [paste = autoPaste_.get()](const EditorDocumentExportPayload& payload) { paste->copyToPasteboard(payload); };
    services.openAndPaste = [paste = autoPaste_.get()](QUrl url, EditorDocumentExportPayload payload,
                                                                                 CancellationToken token) {
        return paste->openAndPaste(std::move(url), std::move(payload), AutoPasteDestination::googleDocs, std::move(token));
    };
    services.openURL = d_.openURL;
    services.showBanner = d_.showBanner;
    services.connectors = connectors;
    if (d_.connectors)
        services.connectorCalls = LiveConnectors::workspaceCalls(*d_.connectors);
    // Nobody can answer a question without a display or during an automation run.
    const QuickNativeToolConfirmation::Environment environment = QuickNativeToolConfirmation::Environment::current();
    alerts_ = std::make_unique<QuickWorkspaceExportAlert>(environment.hasDisplay && !environment.underAutomation);
    services.runAlert = [alerts = alerts_.get()](SummaryWorkspaceAlert alert, CancellationToken token) {
        return alerts->ask(std::move(alert), std::move(token));
    };
    services.now = [clock = &d_.scheduler.clock()] { return clock->wallNow().toLocalTime(); };
    controller_ = std::make_unique<SummaryWorkspaceController>(std::move(services));
    panel_ = std::make_unique<ResearchSummaryPanelController>(*controller_);
}

LiveSummaryWorkspace::~LiveSummaryWorkspace() = default;

}  // namespace ploxen

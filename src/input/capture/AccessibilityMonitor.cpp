#include "input/capture/AccessibilityMonitor.h"

#include "input/capture/AXTextInputDetector.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scheduler.h"

namespace ploxen {

namespace {

const QString kAccessibilityMonitorTag = QStringLiteral("[AccessibilityMonitor]");

QString accessibilityMonitorNameOf(const RunningApplicationInfo& app)
{
    return app.localizedName.isEmpty() ? QStringLiteral("Unknown") : app.localizedName;
}

// The reads of one evaluation end by the monitor's budget; a read asked later answers nothing.
class AccessibilityMonitorBoundedReads {
public:
    explicit AccessibilityMonitorBoundedReads(Accessibility& accessibility) : accessibility_(accessibility)
    {
        accessibility_.setReadDeadline(std::chrono::steady_clock::now() + AccessibilityMonitor::evaluationBudget);
    }
    ~AccessibilityMonitorBoundedReads() { accessibility_.setReadDeadline(std::nullopt); }
    AccessibilityMonitorBoundedReads(const AccessibilityMonitorBoundedReads&) = delete;
    AccessibilityMonitorBoundedReads& operator=(const AccessibilityMonitorBoundedReads&) = delete;

private:
    Accessibility& accessibility_;
};

}  // namespace

AccessibilityMonitor::AccessibilityMonitor(Services services) : services_(std::move(services))
{
    LogLine(kAccessibilityMonitorTag).text(QStringLiteral("Initialized"));
}

AccessibilityMonitor::~AccessibilityMonitor()
{
    *alive_ = false;
    removeObserver();
    if (activationToken_)
        services_.workspace->removeObserver(*activationToken_);
}

void AccessibilityMonitor::startMonitoring()
{
    assertMainThread("AccessibilityMonitor::startMonitoring");
    if (isMonitoring_) {
        LogLine(kAccessibilityMonitorTag).text(QStringLiteral("Already monitoring"));
        return;
    }
    LogLine(kAccessibilityMonitorTag).text(QStringLiteral("Starting monitoring..."));
    activationToken_ = services_.workspace->onDidActivateApplication(
        [this](const RunningApplicationInfo& app) { activeApplicationChanged(app); });
    if (const auto front = services_.workspace->frontmostApplication()) {
        setupObserverForApp(*front);
        reevaluateFocus(*front);
    }
    isMonitoring_ = true;
    LogLine(kAccessibilityMonitorTag).text(QStringLiteral("✅ Monitoring started"));
}

void AccessibilityMonitor::stopMonitoring()
{
    assertMainThread("AccessibilityMonitor::stopMonitoring");
    if (!isMonitoring_)
        return;
    LogLine(kAccessibilityMonitorTag).text(QStringLiteral("Stopping monitoring..."));
    if (activationToken_)
        services_.workspace->removeObserver(*activationToken_);
    activationToken_.reset();
    removeObserver();
    currentApp_.reset();
    isMonitoring_ = false;
    LogLine(kAccessibilityMonitorTag).text(QStringLiteral("✅ Monitoring stopped"));
}

void AccessibilityMonitor::removeObserver()
{
    if (observer_)
        services_.accessibility->removeObserver(*observer_);
    observer_.reset();
}

void AccessibilityMonitor::activeApplicationChanged(const RunningApplicationInfo& app)
{
    LogLine(kAccessibilityMonitorTag).text(QStringLiteral("Active app changed: ") + accessibilityMonitorNameOf(app));
    setupObserverForApp(app);
    reevaluateFocus(app);
}

bool AccessibilityMonitor::shouldSkipMonitoring(const RunningApplicationInfo& app) const
{
    if (!app.bundleIdentifier.isEmpty() && app.bundleIdentifier == services_.ownApplicationId) {
        LogLine(kAccessibilityMonitorTag).text(QStringLiteral("Skipping our own app"));
        return true;
    }
    const QString authPrompt = QStringLiteral("universalaccessauthwarn");
    if (app.localizedName.toLower() == authPrompt || app.bundleIdentifier.toLower().contains(authPrompt)) {
        LogLine(kAccessibilityMonitorTag).text(QStringLiteral("Skipping system accessibility auth window: name=%1 bundle=%2")
                               .arg(accessibilityMonitorNameOf(app), app.bundleIdentifier.isEmpty() ? QStringLiteral("nil")
                                                                                 : app.bundleIdentifier));
        return true;
    }
    return false;
}

void AccessibilityMonitor::setupObserverForApp(const RunningApplicationInfo& app)
{
    if (shouldSkipMonitoring(app))
        return;
    if (!services_.accessibility->isTrusted()) {
        LogLine(kAccessibilityMonitorTag).text(QStringLiteral("Skipping observer setup for %1 - Accessibility not trusted").arg(accessibilityMonitorNameOf(app)));
        return;
    }
    currentApp_ = app;
    removeObserver();
    const qint64 pid = app.processIdentifier;
    observer_ = services_.accessibility->onFocusChanged([this, pid](qint64 processIdentifier, const AccessibleElement& element) {
        if (processIdentifier != pid)
            return;
        updateFocusState(isTextInput(element));
    });
    LogLine(kAccessibilityMonitorTag).text(QStringLiteral("✅ Observer setup for ") + accessibilityMonitorNameOf(app));
}

void AccessibilityMonitor::reevaluateFocus(const RunningApplicationInfo& app)
{
    if (shouldSkipMonitoring(app)) {
        updateFocusState(false);
        return;
    }
    if (!services_.accessibility->isTrusted())
        return;
    bool isTextField = false;
    {
        AccessibilityMonitorBoundedReads bounded(*services_.accessibility);
        const std::optional<AccessibleElement> focused = services_.accessibility->focusedElement(app.processIdentifier);
        isTextField = focused && AXTextInputDetector::isTextInputElement(*services_.accessibility, *focused);
    }
    updateFocusState(isTextField);
}

bool AccessibilityMonitor::isTextInput(const AccessibleElement& element) const
{
    AccessibilityMonitorBoundedReads bounded(*services_.accessibility);
    return AXTextInputDetector::isTextInputElement(*services_.accessibility, element);
}

void AccessibilityMonitor::updateFocusState(bool isTextField)
{
    lastInputFieldFocusChangedAt_ = services_.clock->wallNow();
    if (isTextField == isInputFieldFocused_)
        return;
    isInputFieldFocused_ = isTextField;
    LogLine(kAccessibilityMonitorTag).text(QStringLiteral("Input focus changed - isTextField: ")
                       + (isTextField ? QStringLiteral("true") : QStringLiteral("false")));
    std::weak_ptr<bool> alive = alive_;
    services_.scheduler->schedule(Duration::zero(), [this, alive, isTextField] {
        if (alive.expired() || !*alive.lock())
            return;
        if (onInputFieldFocusChanged)
            onInputFieldFocusChanged(isTextField);
    });
}

}  // namespace ploxen

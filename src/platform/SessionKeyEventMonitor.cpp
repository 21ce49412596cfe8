#include "platform/SessionKeyEventMonitor.h"

#include "platform/Log.h"

namespace ploxen {

namespace {

const QString kSessionKeyEventMonitorTag = QStringLiteral("[KeyMonitor]");

}  // namespace

SessionKeyEventMonitor::SessionKeyEventMonitor(KeyEventMonitor& application, std::unique_ptr<GlobalKeyListener> listener,
                                               Workspace& workspace, qint64 ownProcessId)
    : application_(application)
    , listener_(std::move(listener))
    , workspace_(workspace)
    , ownProcessId_(ownProcessId)
{
}

SessionKeyEventMonitor::~SessionKeyEventMonitor()
{
    for (const auto& [token, inner] : applicationTokens_)
        application_.removeMonitor(inner);
    stopListening();
}

KeyEventMonitor::Token SessionKeyEventMonitor::addMonitor(Scope scope, Handler handler)
{
    const Token token = nextToken_++;
    if (scope != Scope::global) {
        applicationTokens_.emplace(token, application_.addMonitor(scope, std::move(handler)));
        return token;
    }
    globalHandlers_.emplace(token, std::move(handler));
    if (globalHandlers_.size() == 1)
        startListening();
    return token;
}

KeyEventMonitor::Token SessionKeyEventMonitor::addApplicationFilter(Filter filter)
{
    const Token token = nextToken_++;
    applicationTokens_.emplace(token, application_.addApplicationFilter(std::move(filter)));
    return token;
}

void SessionKeyEventMonitor::removeMonitor(Token token)
{
    if (const auto found = applicationTokens_.find(token); found != applicationTokens_.end()) {
        application_.removeMonitor(found->second);
        applicationTokens_.erase(found);
        return;
    }
    if (globalHandlers_.erase(token) && globalHandlers_.empty() && !escapeTaker_)
        stopListening();
}

bool SessionKeyEventMonitor::keepEscapeFromOtherApplications(Filter taker)
{
    escapeTaker_ = std::move(taker);
    if (!listener_)
        return false;
    // Keeping Escape means hearing it: the listener runs for the taker too.
    if (escapeTaker_ && !listener_->isCreated())
        startListening();
    const bool kept = listener_->setKeepsEscape(bool(escapeTaker_));
    if (!escapeTaker_ && globalHandlers_.empty())
        stopListening();
    return kept;
}

bool SessionKeyEventMonitor::hearsOtherApplications() const
{
    return listener_ && listener_->isEnabled();
}

void SessionKeyEventMonitor::startListening()
{
    if (!listener_) {
        LogLine(kSessionKeyEventMonitorTag, QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Keys of other applications unavailable"))
            .kv(QStringLiteral("reason"), QStringLiteral("no session key listener"));
        return;
    }
    std::weak_ptr<int> alive = alive_;
    auto onEvent = [this, alive](const MonitoredKeyEvent& event) {
        if (!alive.expired())
            deliverGlobal(event);
    };
    auto onDisabled = [](GlobalKeyListener::DisabledReason) {
        LogLine(kSessionKeyEventMonitorTag, QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Keys of other applications no longer heard"));
    };
    const auto frontmost = workspace_.frontmostApplication();
    ownApplicationFrontmost_ = frontmost && frontmost->processIdentifier == ownProcessId_;
    activationObserver_ = workspace_.onDidActivateApplication([this, alive](const RunningApplicationInfo& application) {
        if (!alive.expired())
            ownApplicationFrontmost_ = application.processIdentifier == ownProcessId_;
    });
    QString error;
    if (!listener_->create(onEvent, onDisabled, &error))
        LogLine(kSessionKeyEventMonitorTag, QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Keys of other applications unavailable"))
            .kv(QStringLiteral("reason"), error);
}

void SessionKeyEventMonitor::stopListening()
{
    if (activationObserver_)
        workspace_.removeObserver(*activationObserver_);
    activationObserver_.reset();
    if (listener_ && listener_->isCreated())
        listener_->destroy();
}

void SessionKeyEventMonitor::deliverGlobal(const MonitoredKeyEvent& event)
{
    std::weak_ptr<int> alive = alive_;
    // A kept Escape went to no window: the taker hands it to ours, whoever is frontmost.
    if (event.keptFromOtherApplications && escapeTaker_) {
        const Filter taker = escapeTaker_;
        if (taker(event) || alive.expired())
            return;
    }
    // While this application is frontmost the application scope reports the key. The window
    // manager gives no notice when its active window goes to none, so "frontmost" is checked
    // again here (only then: keys typed elsewhere cost nothing).
    if (ownApplicationFrontmost_) {
        const auto frontmost = workspace_.frontmostApplication();
        ownApplicationFrontmost_ = frontmost && frontmost->processIdentifier == ownProcessId_;
        // A key read late may have gone down while another application was in front (an Escape
        // that closed a dialog there, after which our window came forward): it is that one's.
        const auto atPress = ownApplicationFrontmost_ && event.desktopTime ? workspace_.frontmostApplicationAt(*event.desktopTime)
                                                                            : frontmost;
        if (atPress && atPress->processIdentifier == ownProcessId_)
            return;
    }
    const auto handlers = globalHandlers_;
    for (const auto& [token, handler] : handlers) {
        if (alive.expired())
            return;
        if (globalHandlers_.count(token))
            handler(event);
    }
}

}  // namespace ploxen

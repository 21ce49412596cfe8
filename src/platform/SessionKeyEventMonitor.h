#pragma once

// Key monitors for the whole session: the application's own windows through an application-level
// monitor, other applications through the session-wide key listener, which is created with the
// first global monitor and destroyed with the last. The listener hears the application's own
// windows too: while this application is the frontmost one, the keys it hears are left to the
// application scope, so that no key reaches a caller twice. Which application is frontmost comes
// from the workspace (the window manager's active window), kept from its activation notices: Qt's
// own idea of its focus window lags behind the window manager's. Listen-only on both sides but
// for the application filters and a kept Escape, which the listener grabs and hands to the
// taker instead of the global monitors. Main thread.

#include "platform/GlobalKeyListener.h"
#include "platform/KeyEventMonitor.h"
#include "platform/Workspace.h"

#include <functional>
#include <map>
#include <optional>
#include <memory>

namespace ploxen {

class SessionKeyEventMonitor final : public KeyEventMonitor {
public:
    // `application` serves the application scope and `workspace` tells which application is
    // frontmost; both must outlive this monitor. Without a `listener`, global monitors hear
    // nothing. `ownProcessId` is this application's process.
    SessionKeyEventMonitor(KeyEventMonitor& application, std::unique_ptr<GlobalKeyListener> listener, Workspace& workspace,
                           qint64 ownProcessId);
    ~SessionKeyEventMonitor() override;
    SessionKeyEventMonitor(const SessionKeyEventMonitor&) = delete;
    SessionKeyEventMonitor& operator=(const SessionKeyEventMonitor&) = delete;

    Token addMonitor(Scope scope, Handler handler) override;
    Token addApplicationFilter(Filter filter) override;
    void removeMonitor(Token token) override;
    bool keepEscapeFromOtherApplications(Filter taker) override;

    // Whether keys of other applications reach the global monitors now.
    bool hearsOtherApplications() const;

private:
    void startListening();
    void stopListening();
    void deliverGlobal(const MonitoredKeyEvent& event);

    KeyEventMonitor& application_;
    std::unique_ptr<GlobalKeyListener> listener_;
    Workspace& workspace_;
    qint64 ownProcessId_;
    bool ownApplicationFrontmost_ = false;
    std::optional<Workspace::Token> activationObserver_;
    Token nextToken_ = 1;
    // Our tokens of the application scope, to the application monitor's own.
    std::map<Token, Token> applicationTokens_;
    std::map<Token, Handler> globalHandlers_;
    Filter escapeTaker_;
    // Expires with this monitor: the listener may call back from a deferred read.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ploxen

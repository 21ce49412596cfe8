#pragma once

// Key monitors that tests drive: a test reports a key to a scope, the monitors of that scope see
// it, and for the application scope the filters decide, in the order they were added, whether
// the window would still get it. The test can count what is installed. While Escape is kept, a
// global Escape without modifiers goes to the taker first, marked as kept. A key the window left
// unclaimed is reported to the unclaimed scope by the test, or by pressInWindow.

#include "platform/KeyEventMonitor.h"

#include <map>

namespace ploxen {

class InMemoryKeyEventMonitor final : public KeyEventMonitor {
public:
    Token addMonitor(Scope scope, Handler handler) override;
    Token addApplicationFilter(Filter filter) override;
    void removeMonitor(Token token) override;
    bool keepEscapeFromOtherApplications(Filter taker) override;

    // Reports `event` to the monitors (and, for the application scope, the filters) of `scope`;
    // true when a filter kept it from the window, or, for the global scope, when the application
    // kept it from the other application (it kept Escape).
    bool report(Scope scope, const MonitoredKeyEvent& event);
    // A key pressed in a window of ours as the window delivers it: the application scope first,
    // then, when no filter kept it and nothing in the window took it (`windowTakesIt` false), the
    // unclaimed scope. True when a filter kept it.
    bool pressInWindow(const MonitoredKeyEvent& event, bool windowTakesIt = false);
    bool keepsEscape() const { return bool(escapeTaker_); }

    int monitorCount(Scope scope) const;
    int filterCount() const { return int(filters_.size()); }

    // A key down or up of `keyCode` with `flags` held.
    static MonitoredKeyEvent keyDown(qint64 keyCode, quint64 flags = 0);
    static MonitoredKeyEvent keyUp(qint64 keyCode, quint64 flags = 0);

private:
    Token nextToken_ = 1;
    std::map<Token, std::pair<Scope, Handler>> monitors_;
    std::map<Token, Filter> filters_;
    Filter escapeTaker_;
};

}  // namespace ploxen

#pragma once

// Key monitors that tests drive: a test reports a key to a scope, the monitors of that scope see
// it, and for the application scope the filters decide, in the order they were added, whether
// the window would still get it. The test can count what is installed.

#include "platform/KeyEventMonitor.h"

#include <map>

namespace ploxen {

class InMemoryKeyEventMonitor final : public KeyEventMonitor {
public:
    Token addMonitor(Scope scope, Handler handler) override;
    Token addApplicationFilter(Filter filter) override;
    void removeMonitor(Token token) override;

    // Reports `event` to the monitors (and, for the application scope, the filters) of `scope`;
    // true when a filter kept it from the window.
    bool report(Scope scope, const MonitoredKeyEvent& event);

    int monitorCount(Scope scope) const;
    int filterCount() const { return int(filters_.size()); }

    // A key down or up of `keyCode` with `flags` held.
    static MonitoredKeyEvent keyDown(qint64 keyCode, quint64 flags = 0);
    static MonitoredKeyEvent keyUp(qint64 keyCode, quint64 flags = 0);

private:
    Token nextToken_ = 1;
    std::map<Token, std::pair<Scope, Handler>> monitors_;
    std::map<Token, Filter> filters_;
};

}  // namespace ploxen

#pragma once

// The fallback key monitors over Qt's own event delivery: the application scope sees the key
// events of this application's windows; the global scope sees nothing, since an ordinary X11
// client cannot observe other applications' keys without the session-wide listener. Modifier
// keys become flagsChanged events with the input layer's bits; other keys carry the mac key code
// of the key Qt names (none where the mac keyboard has none). Filters see a key before the
// window does and may keep it from it. A key down of a Qt Quick window that comes back from every
// item of the window to its root unanswered goes to the unclaimed scope. Each event names its
// window, and each key down whether a popup, menu, list or sheet of ours has that window's keys
// (as the `popupHasTheKeys` rule given says; a popup window, such as a menu, always has its own).
// Main thread only.

#include "platform/KeyEventMonitor.h"

#include <QObject>

#include <functional>
#include <map>

class QWindow;

namespace ploxen {

class Clock;

class ApplicationKeyEventMonitor final : public QObject, public KeyEventMonitor {
    Q_OBJECT
public:
    explicit ApplicationKeyEventMonitor(const Clock& clock, QObject* parent = nullptr);
    ~ApplicationKeyEventMonitor() override;

    // Whether the keys of `window` (one of ours) are in a popup, menu, list or sheet of it.
    void setPopupHasTheKeys(std::function<bool(const QObject* window)> rule) { popupHasTheKeys_ = std::move(rule); }

    Token addMonitor(Scope scope, Handler handler) override;
    Token addApplicationFilter(Filter filter) override;
    void removeMonitor(Token token) override;

    // The monitored event Qt's key event stands for; none for events the monitors do not report.
    static std::optional<MonitoredKeyEvent> translate(const QEvent& event, double timestamp);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateFilter();
    // `event` as addressed to `window`: its window, and whether the window keeps its Escape and
    // has its keys in a popup.
    MonitoredKeyEvent addressedTo(MonitoredKeyEvent event, QWindow* window) const;

    const Clock& clock_;
    Token nextToken_ = 1;
    std::map<Token, Handler> applicationHandlers_;
    std::map<Token, Handler> globalHandlers_;
    std::map<Token, Handler> unclaimedHandlers_;
    std::function<bool(const QObject* window)> popupHasTheKeys_;
    std::map<Token, Filter> applicationFilters_;
    bool filterInstalled_ = false;
};

}  // namespace ploxen

#pragma once

// The fallback key monitors over Qt's own event delivery: the application scope sees the key
// events of this application's windows; the global scope sees nothing, since an ordinary X11
// client cannot observe other applications' keys without the session-wide listener. Modifier
// keys become flagsChanged events with the input layer's bits; other keys carry the mac key code
// of the key Qt names (none where the mac keyboard has none). Filters see a key before the
// window does and may keep it from it. Main thread only.

#include "platform/KeyEventMonitor.h"

#include <QObject>

#include <map>

namespace ploxen {

class Clock;

class ApplicationKeyEventMonitor final : public QObject, public KeyEventMonitor {
    Q_OBJECT
public:
    explicit ApplicationKeyEventMonitor(const Clock& clock, QObject* parent = nullptr);
    ~ApplicationKeyEventMonitor() override;

    Token addMonitor(Scope scope, Handler handler) override;
    Token addApplicationFilter(Filter filter) override;
    void removeMonitor(Token token) override;

    // The monitored event Qt's key event stands for; none for events the monitors do not report.
    static std::optional<MonitoredKeyEvent> translate(const QEvent& event, double timestamp);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateFilter();

    const Clock& clock_;
    Token nextToken_ = 1;
    std::map<Token, Handler> applicationHandlers_;
    std::map<Token, Handler> globalHandlers_;
    std::map<Token, Filter> applicationFilters_;
    bool filterInstalled_ = false;
};

}  // namespace ploxen

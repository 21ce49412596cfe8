#include "platform/InMemoryKeyEventMonitor.h"

namespace ploxen {

KeyEventMonitor::Token InMemoryKeyEventMonitor::addMonitor(Scope scope, Handler handler)
{
    const Token token = nextToken_++;
    monitors_.emplace(token, std::make_pair(scope, std::move(handler)));
    return token;
}

KeyEventMonitor::Token InMemoryKeyEventMonitor::addApplicationFilter(Filter filter)
{
    const Token token = nextToken_++;
    filters_.emplace(token, std::move(filter));
    return token;
}

void InMemoryKeyEventMonitor::removeMonitor(Token token)
{
    monitors_.erase(token);
    filters_.erase(token);
}

bool InMemoryKeyEventMonitor::keepEscapeFromOtherApplications(Filter taker)
{
    escapeTaker_ = std::move(taker);
    return bool(escapeTaker_);
}

bool InMemoryKeyEventMonitor::report(Scope scope, const MonitoredKeyEvent& event)
{
    constexpr quint64 modifiers = 0x20000 | 0x40000 | 0x80000 | 0x100000 | 0x800000;
    if (scope == Scope::global && escapeTaker_ && event.keyCode == 53 && !(event.modifierFlags & modifiers)
        && (event.type == MonitoredKeyEvent::Type::keyDown || event.type == MonitoredKeyEvent::Type::keyUp)) {
        MonitoredKeyEvent kept = event;
        kept.keptFromOtherApplications = true;
        const Filter taker = escapeTaker_;
        if (taker(kept))
            return true;
    }
    const auto monitors = monitors_;
    for (const auto& [token, monitor] : monitors) {
        if (monitor.first == scope && monitors_.count(token))
            monitor.second(event);
    }
    if (scope != Scope::application)
        return false;
    const auto filters = filters_;
    for (const auto& [token, filter] : filters) {
        if (filters_.count(token) && filter(event))
            return true;
    }
    return false;
}

bool InMemoryKeyEventMonitor::pressInWindow(const MonitoredKeyEvent& event, bool windowTakesIt)
{
    if (report(Scope::application, event))
        return true;
    if (!windowTakesIt)
        report(Scope::unclaimed, event);
    return false;
}

int InMemoryKeyEventMonitor::monitorCount(Scope scope) const
{
    int count = 0;
    for (const auto& [token, monitor] : monitors_)
        count += monitor.first == scope ? 1 : 0;
    return count;
}

MonitoredKeyEvent InMemoryKeyEventMonitor::keyDown(qint64 keyCode, quint64 flags)
{
    MonitoredKeyEvent event;
    event.type = MonitoredKeyEvent::Type::keyDown;
    event.keyCode = keyCode;
    event.modifierFlags = flags;
    return event;
}

MonitoredKeyEvent InMemoryKeyEventMonitor::keyUp(qint64 keyCode, quint64 flags)
{
    MonitoredKeyEvent event = keyDown(keyCode, flags);
    event.type = MonitoredKeyEvent::Type::keyUp;
    return event;
}

}  // namespace ploxen

#include "platform/InMemoryGlobalKeyListener.h"

namespace ploxen {
namespace {

constexpr quint64 kFnFlag = 0x800000;
constexpr qint64 kFnKeyCode = 63;

}  // namespace

bool InMemoryGlobalKeyListener::create(EventHandler onEvent, DisabledHandler onDisabled, QString* error)
{
    ++createCount_;
    if (!createFailure_.isEmpty()) {
        if (error)
            *error = createFailure_;
        return false;
    }
    onEvent_ = std::move(onEvent);
    onDisabled_ = std::move(onDisabled);
    created_ = true;
    enabled_ = true;
    return true;
}

void InMemoryGlobalKeyListener::destroy()
{
    if (!created_)
        return;
    ++destroyCount_;
    created_ = false;
    enabled_ = false;
    onEvent_ = {};
    onDisabled_ = {};
}

void InMemoryGlobalKeyListener::setEnabled(bool enabled)
{
    if (!created_)
        return;
    enabled_ = enabled && !enableRefused_;
}

void InMemoryGlobalKeyListener::script(const std::vector<MonitoredKeyEvent>& events)
{
    scripted_.insert(scripted_.end(), events.begin(), events.end());
}

int InMemoryGlobalKeyListener::deliverScripted(std::optional<double> untilTimestamp)
{
    int delivered = 0;
    while (!scripted_.empty() && (!untilTimestamp || scripted_.front().timestamp <= *untilTimestamp)) {
        const MonitoredKeyEvent event = scripted_.front();
        scripted_.erase(scripted_.begin());
        if (deliver(event))
            ++delivered;
    }
    return delivered;
}

bool InMemoryGlobalKeyListener::deliver(const MonitoredKeyEvent& event)
{
    if (!isEnabled() || !onEvent_)
        return false;
    // A copy: the handler may destroy or re-create the listener.
    const EventHandler handler = onEvent_;
    handler(event);
    return true;
}

void InMemoryGlobalKeyListener::disable(DisabledReason reason)
{
    if (!created_)
        return;
    enabled_ = false;
    if (onDisabled_) {
        const DisabledHandler handler = onDisabled_;
        handler(reason);
    }
}

MonitoredKeyEvent InMemoryGlobalKeyListener::keyDown(qint64 keyCode, quint64 flags, double timestamp)
{
    return {MonitoredKeyEvent::Type::keyDown, flags, keyCode, timestamp};
}

MonitoredKeyEvent InMemoryGlobalKeyListener::keyUp(qint64 keyCode, quint64 flags, double timestamp)
{
    return {MonitoredKeyEvent::Type::keyUp, flags, keyCode, timestamp};
}

MonitoredKeyEvent InMemoryGlobalKeyListener::flagsChanged(qint64 keyCode, quint64 flags, double timestamp)
{
    return {MonitoredKeyEvent::Type::flagsChanged, flags, keyCode, timestamp};
}

std::vector<MonitoredKeyEvent> InMemoryGlobalKeyListener::fnPress(double timestamp, quint64 otherFlags)
{
    return {flagsChanged(kFnKeyCode, otherFlags | kFnFlag, timestamp), keyDown(kFnKeyCode, otherFlags | kFnFlag, timestamp)};
}

std::vector<MonitoredKeyEvent> InMemoryGlobalKeyListener::fnRelease(double timestamp, quint64 otherFlags)
{
    return {flagsChanged(kFnKeyCode, otherFlags & ~kFnFlag, timestamp), keyUp(kFnKeyCode, otherFlags & ~kFnFlag, timestamp)};
}

}  // namespace ploxen

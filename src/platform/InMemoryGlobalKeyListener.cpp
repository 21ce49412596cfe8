#include "platform/InMemoryGlobalKeyListener.h"

namespace ploxen {
namespace {

constexpr quint64 kFnFlag = 0x800000;
constexpr qint64 kFnKeyCode = 63;
constexpr qint64 kEscapeKeyCode = 53;
// Shift, control, option, command, fn: Escape with one of these is not the Escape kept.
constexpr quint64 kModifierFlags = 0x20000 | 0x40000 | 0x80000 | 0x100000 | kFnFlag;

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
    escapeKept_ = escapeWished_ && !escapeHeldElsewhere_;
    return true;
}

void InMemoryGlobalKeyListener::destroy()
{
    if (!created_)
        return;
    ++destroyCount_;
    created_ = false;
    enabled_ = false;
    escapeKept_ = false;
    onEvent_ = {};
    onDisabled_ = {};
}

void InMemoryGlobalKeyListener::setEnabled(bool enabled)
{
    if (!created_)
        return;
    enabled_ = enabled && !enableRefused_;
}

bool InMemoryGlobalKeyListener::setKeepsEscape(bool keep)
{
    escapeWished_ = keep;
    if (!keep)
        escapeKept_ = false;
    else if (created_ && !escapeHeldElsewhere_)
        escapeKept_ = true;
    return escapeKept_;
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
    MonitoredKeyEvent delivered = event;
    delivered.keptFromOtherApplications = escapeKept_ && event.keyCode == kEscapeKeyCode
                                          && (event.type == MonitoredKeyEvent::Type::keyDown || event.type == MonitoredKeyEvent::Type::keyUp)
                                          && !(event.modifierFlags & kModifierFlags);
    // A copy: the handler may destroy or re-create the listener.
    const EventHandler handler = onEvent_;
    handler(delivered);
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

#pragma once

// A key listener that tests drive: events are scripted with their timestamps and delivered on
// demand, creation can be made to fail, and the disabled notice can be raised. Events reach the
// handler only while the listener is created and enabled, as with the real one. Escape is kept
// while asked and created, unless another program is made to hold it; an Escape delivered then
// (without a modifier) comes marked as kept.

#include "platform/GlobalKeyListener.h"

#include <optional>
#include <vector>

namespace ploxen {

class InMemoryGlobalKeyListener final : public GlobalKeyListener {
public:
    bool create(EventHandler onEvent, DisabledHandler onDisabled, QString* error) override;
    void destroy() override;
    bool isCreated() const override { return created_; }
    bool isEnabled() const override { return created_ && enabled_; }
    void setEnabled(bool enabled) override;
    bool setKeepsEscape(bool keep) override;

    // Makes every later create() fail with `reason` (empty: succeed again).
    void setCreateFailure(const QString& reason) { createFailure_ = reason; }
    // Makes setEnabled(true) leave the listener disabled, as a connection that cannot recover.
    void setEnableRefused(bool refused) { enableRefused_ = refused; }
    // Another program holds Escape: it cannot be kept (what is kept now stays kept).
    void setEscapeHeldElsewhere(bool held) { escapeHeldElsewhere_ = held; }
    // Whether Escape is kept from the other applications now.
    bool keepsEscape() const { return escapeKept_; }

    // Adds events to the script, delivered in order by deliverScripted().
    void script(const MonitoredKeyEvent& event) { scripted_.push_back(event); }
    void script(const std::vector<MonitoredKeyEvent>& events);
    // Delivers the scripted events up to and including `untilTimestamp` (all when none); the ones
    // that arrive while the listener is not enabled are lost, like real ones. Returns how many the
    // handler received.
    int deliverScripted(std::optional<double> untilTimestamp = std::nullopt);
    // Delivers one event now; false when the listener is not enabled.
    bool deliver(const MonitoredKeyEvent& event);
    // The listener stops delivering on its own and says why.
    void disable(DisabledReason reason);

    int createCount() const { return createCount_; }
    int destroyCount() const { return destroyCount_; }
    std::size_t pendingScriptedCount() const { return scripted_.size(); }

    // Event builders for scripts.
    static MonitoredKeyEvent keyDown(qint64 keyCode, quint64 flags, double timestamp);
    static MonitoredKeyEvent keyUp(qint64 keyCode, quint64 flags, double timestamp);
    static MonitoredKeyEvent flagsChanged(qint64 keyCode, quint64 flags, double timestamp);
    // The key standing for Fn as the real listener reports it: flagsChanged then keyDown (keyUp),
    // key code 63, the fn bit set on press and clear on release; `otherFlags` are the modifiers held.
    static std::vector<MonitoredKeyEvent> fnPress(double timestamp, quint64 otherFlags = 0);
    static std::vector<MonitoredKeyEvent> fnRelease(double timestamp, quint64 otherFlags = 0);

private:
    EventHandler onEvent_;
    DisabledHandler onDisabled_;
    bool created_ = false;
    bool enabled_ = false;
    bool enableRefused_ = false;
    bool escapeWished_ = false;
    bool escapeKept_ = false;
    bool escapeHeldElsewhere_ = false;
    QString createFailure_;
    int createCount_ = 0;
    int destroyCount_ = 0;
    std::vector<MonitoredKeyEvent> scripted_;
};

}  // namespace ploxen

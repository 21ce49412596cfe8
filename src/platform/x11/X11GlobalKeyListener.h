#pragma once

// The session-wide key listener over X11: XInput2 raw key events selected on the root window of
// a private connection. Raw events reach every client that asks for them, grabs or not, and
// selecting them grabs nothing, so the listener only ever hears, but for Escape while it is asked
// to keep it: then a passive grab of Escape on the root window (with each combination of the lock
// keys) takes it from the focused window, and the raw events still tell it. Keys already down when it
// starts listening are read from the keyboard, so their releases are heard. Events are read on
// the main thread through a socket notifier on the connection; a connection that breaks (the X
// server went away) ends delivery with DisabledReason::timeout, and a later create() may connect
// again.

#include "platform/Clock.h"
#include "platform/GlobalKeyListener.h"

#include <memory>
#include <optional>

namespace ploxen {

class X11GlobalKeyListener final : public GlobalKeyListener {
public:
    struct Options {
        QString displayName;  // empty: DISPLAY
        QString fnKeysymName;  // the key standing for Fn; empty: XF86Fn where present, else Control_R
        const Clock* clock = nullptr;  // null: the system clock
    };

    X11GlobalKeyListener();
    explicit X11GlobalKeyListener(Options options);
    ~X11GlobalKeyListener() override;

    bool create(EventHandler onEvent, DisabledHandler onDisabled, QString* error) override;
    void destroy() override;
    bool isCreated() const override;
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;

    // The X keycode standing for Fn on the connected display, none before create() or when no
    // key carries the chosen keysym.
    std::optional<quint32> fnKeycode() const;
    // Chooses another key to stand for Fn (an X keysym name; empty for the default), at once when
    // listening. Keys held at that moment are read again from the keyboard.
    void setFnKeysymName(const QString& name) override;
    bool setKeepsEscape(bool keep) override;

private:
    struct State;
    void readEvents();
    void handleBreak();
    bool selectRawKeys(bool on);
    // The translator starts from the keys down on the keyboard now (after a restart, a key held
    // across it still has its release heard).
    void takeKeysHeldNow();
    // Grabs or lets go of Escape on the connection; true when it is grabbed afterwards.
    bool grabEscape(bool on);

    Options options_;
    bool keepEscape_ = false;
    std::unique_ptr<State> state_;
};

}  // namespace ploxen

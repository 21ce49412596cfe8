#pragma once

// Escape for the application's windows that come up by themselves, leaving the keyboard with the
// application the user is in (comesUpWithoutTheKeyboard), and close on Escape: an alert card, the
// answer panel, the agent's panel. The user presses Escape to put such a window away, but the key
// goes to the window with the keyboard: a dialog there would close with it, and what the user had
// typed into it with the dialog. So while one of them shows and no window of the application has
// the keyboard, Escape is kept from every other application and handed to the newest of them
// showing, as if pressed there: the application's own Escape handling and the window's run as for
// an Escape pressed in it. Once none shows, or one of ours takes the keyboard (the user clicked
// it), Escape goes where it always went. An Escape that nothing takes in a window of ours that has
// the keyboard (the main window) while one of them shows is handed to the newest the same way
// (handOverUnclaimed): it puts that one away and never reaches what runs behind it (a meeting). The
// key monitor that keeps Escape is bound once by the application; unbound (offscreen tests),
// Escape is never kept. Main thread only.

#include "platform/KeyEventMonitor.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

namespace ploxen {

class EscapeWithoutTheKeyboard final : public QObject {
    Q_OBJECT
public:
    static EscapeWithoutTheKeyboard& shared();

    // The key monitor that keeps Escape from the other applications (it must outlive the binding);
    // null lets Escape go and keeps it no more.
    void bind(KeyEventMonitor* keys);
    // `window` closes on Escape and comes up without the keyboard; watched while it lives.
    void closesOnEscape(QWindow& window);
    // As above, for a window whose Escape only its focused item hears (a dialog's): an Escape
    // handed to it that leaves it showing runs `close` (the dialog's own answer to Escape).
    void closesOnEscape(QWindow& window, std::function<void()> close);

    // `window` came to the front over the others (raised, or shown again with new content while it
    // showed): it is the newest now, the one Escape puts away first. Nothing for a window not
    // watched.
    void cameToFront(QWindow& window);

    // Whether Escape is kept from the other applications now.
    bool keepsEscape() const { return kept_; }
    // The newest window watched that shows; null when none does.
    QWindow* escapeWindow() const;

    // Hands a kept Escape (its key down or up) to escapeWindow(); false when none shows.
    bool handOver(bool down);
    // An Escape that nothing took in `pressedIn`, a window of ours with the keyboard (the main
    // window): it was meant for the newest watched window showing, which has it (down and up) as
    // if pressed there, rather than for what runs behind it. False when none shows, or when
    // `pressedIn` is a watched window itself (its own Escape, which it left).
    bool handOverUnclaimed(const QObject* pressedIn);

private:
    EscapeWithoutTheKeyboard();
    void update();

    KeyEventMonitor* keys_ = nullptr;
    // In the order they last came up or to the front, the newest last.
    QList<QPointer<QWindow>> windows_;
    QHash<QWindow*, std::function<void()>> closers_;
    // The window the last key down went to, for its key up.
    QPointer<QWindow> pressedIn_;
    bool kept_ = false;
};

}  // namespace ploxen

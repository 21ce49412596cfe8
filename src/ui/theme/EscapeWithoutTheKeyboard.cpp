/*
 * Borrows the Escape key for the program's own windows while one of them is visible and none has
 * the keyboard focus. Windows are registered through closesOnEscape and kept in one list, the
 * latest shown last. Changes of visibility, focus or monitor lead to update, which asks the bound
 * monitor to keep Escape or to let it go. A kept press reaches handOver, which sends it to the
 * newest visible window and then runs that window's closer.
 */
#include "ui/theme/EscapeWithoutTheKeyboard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

namespace ploxen {

// Call this first once the application object exists: the focus connection is made only in the
// constructor. The object is never deleted.
EscapeWithoutTheKeyboard& EscapeWithoutTheKeyboard::shared()
{
    static EscapeWithoutTheKeyboard* escape = new EscapeWithoutTheKeyboard;
    return *escape;
}

EscapeWithoutTheKeyboard::EscapeWithoutTheKeyboard()
{
    // One of ours taking the keyboard (the user clicked it) has its Escape from the desktop.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &EscapeWithoutTheKeyboard::update);
}

void EscapeWithoutTheKeyboard::bind(KeyEventMonitor* keys)
{
    // The old monitor must let go before its pointer is replaced, or it would go on holding
    // Escape.
    if (kept_ && keys_)
        keys_->keepEscapeFromOtherApplications(nullptr);
    kept_ = false;
    keys_ = keys;
    update();
}

void EscapeWithoutTheKeyboard::closesOnEscape(QWindow& window)
{
    // A second registration would connect the signals twice.
    for (const QPointer<QWindow>& watched : std::as_const(windows_)) {
        if (watched == &window)
            return;
    }
    windows_.append(&window);
    QWindow* raw = &window;
    connect(&window, &QWindow::visibleChanged, this, [this, raw](bool visible) {
        // The newest to come up is the one Escape puts away first.
        if (visible)
            cameToFront(*raw);
        update();
    });
    // Pointers to the window are already null when destroyed is sent, so removing the null entries
    // drops it.
    connect(&window, &QObject::destroyed, this, [this] {
        windows_.removeAll(QPointer<QWindow>());
        update();
    });
    update();
}

void EscapeWithoutTheKeyboard::closesOnEscape(QWindow& window, std::function<void()> close)
{
    QWindow* raw = &window;
    // Connected once per window, while a later call just replaces the closer. The entry must go
    // with the window, as a new one could get the same address.
    if (!closers_.contains(raw))
        connect(&window, &QObject::destroyed, this, [this, raw] { closers_.remove(raw); });
    closers_.insert(raw, std::move(close));
    closesOnEscape(window);
}

void EscapeWithoutTheKeyboard::cameToFront(QWindow& window)
{
    for (qsizetype i = 0; i < windows_.size(); ++i) {
        if (windows_[i] == &window) {
            windows_.move(i, windows_.size() - 1);
            return;
        }
    }
}

QWindow* EscapeWithoutTheKeyboard::escapeWindow() const
{
    for (qsizetype i = windows_.size() - 1; i >= 0; --i) {
        if (windows_[i] && windows_[i]->isVisible())
            return windows_[i];
    }
    return nullptr;
}

void EscapeWithoutTheKeyboard::update()
{
    windows_.removeAll(QPointer<QWindow>());
    const bool wanted = keys_ && escapeWindow() && !QGuiApplication::focusWindow();
    // If the monitor declined earlier, kept_ is still false and the next update asks again.
    if (wanted == kept_ || !keys_)
        return;
    if (!wanted) {
        kept_ = false;
        keys_->keepEscapeFromOtherApplications(nullptr);
        return;
    }
    QPointer<EscapeWithoutTheKeyboard> self(this);
    kept_ = keys_->keepEscapeFromOtherApplications([self](const MonitoredKeyEvent& event) {
        if (event.type != MonitoredKeyEvent::Type::keyDown && event.type != MonitoredKeyEvent::Type::keyUp)
            return false;
        return self && self->handOver(event.type == MonitoredKeyEvent::Type::keyDown);
    });
}

bool EscapeWithoutTheKeyboard::handOver(bool down)
{
    // A release follows its press to the same window, even if the press has hidden it and another
    // is now the newest.
    QWindow* window = down ? escapeWindow() : pressedIn_.data();
    if (!window)
        return false;
    pressedIn_ = down ? window : nullptr;
    // Through the application as any key of its window: its filters (the application's Escape
    // handling) see it before the window does.
    QKeyEvent key(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    // Handling the event may hide or delete the window, so it is checked again, and the closer is
    // skipped if it is already gone.
    QPointer<QWindow> given(window);
    QCoreApplication::sendEvent(window, &key);
    if (down && given && given->isVisible()) {
        // A copy: closing may forget the window.
        if (const std::function<void()> close = closers_.value(given.data()))
            close();
    }
    return true;
}

bool EscapeWithoutTheKeyboard::handOverUnclaimed(const QObject* pressedIn)
{
    // A press that went to a watched window has been seen there and is not delivered again.
    for (const QPointer<QWindow>& watched : std::as_const(windows_)) {
        if (watched && watched.data() == pressedIn)
            return false;
    }
    if (!handOver(true))
        return false;
    // Press and release are sent as a pair, so pressedIn_ does not stay set.
    handOver(false);
    return true;
}

}  // namespace ploxen

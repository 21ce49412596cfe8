/*
 * Installs itself as an event filter on one window and swallows Tab key presses there, so that Tab
 * does not move focus between controls, except while a text item has the focus. It also builds the
 * surface format for windows that need an alpha channel.
 */
#include "ui/theme/PlatformVisuals.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace ploxen {

namespace {

// inherits() compares class names through the meta-object, so subclasses match as well; a null
// item counts as no text input.
bool isTabTraversalTextInput(const QQuickItem* item)
{
    // Text fields of Qt Quick Controls derive from the plain text items.
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

}  // namespace

QSurfaceFormat translucentWindowFormat()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setAlphaBufferSize(8);
    return format;
}

TabTraversalSuppressor::TabTraversalSuppressor(QWindow* window, QObject* parent)
    : QObject(parent)
    , window_(window)
{
    if (window_)
        window_->installEventFilter(this);
}

TabTraversalSuppressor::~TabTraversalSuppressor() = default;

bool TabTraversalSuppressor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_ || event->type() != QEvent::KeyPress || !PlatformVisuals::isTahoeOrLater())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Every Tab combination counts as Tab (Shift+Tab arrives as Backtab).
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        return false;
    const auto* quickWindow = qobject_cast<QQuickWindow*>(window_);
    // With no focus item, or in a window that is not a QQuickWindow, the Tab press is swallowed.
    if (quickWindow && isTabTraversalTextInput(quickWindow->activeFocusItem()))
        return false;
    ++swallowed_;
    return true;
}

}  // namespace ploxen

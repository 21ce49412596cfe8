#include "ui/theme/KeyboardLook.h"

#include <QEvent>
#include <QFocusEvent>
#include <QQuickItem>

namespace ploxen {

KeyboardLook::KeyboardLook(QObject* item) : QObject(item), item_(qobject_cast<QQuickItem*>(item))
{
    if (!item_)
        return;
    // The focus event carries why the focus came; the item's own change says when it went.
    item_->installEventFilter(this);
    connect(item_, &QQuickItem::activeFocusChanged, this, &KeyboardLook::update);
}

bool KeyboardLook::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == item_ && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        byKeyboard_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
        update();
    }
    return false;
}

void KeyboardLook::update()
{
    // Gone: the next focus brings its own reason.
    if (!item_ || !item_->hasActiveFocus())
        byKeyboard_ = false;
    const bool shown = byKeyboard_;
    if (shown == shown_)
        return;
    shown_ = shown;
    Q_EMIT shownChanged();
}

}  // namespace ploxen

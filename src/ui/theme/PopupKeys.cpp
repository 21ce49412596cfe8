#include "ui/theme/PopupKeys.h"

#include "ui/theme/KeyboardFocus.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>

namespace ploxen::PopupKeys {

namespace {

// The role QML gave `item` (its `Accessible` attached object, a direct child), when it gave one.
int accessibleRoleOf(const QQuickItem* item)
{
    for (const QObject* child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child->property("role").toInt();
    }
    return -1;
}

bool inSheet(const QQuickItem* item, const QQuickWindow* window)
{
    for (const QQuickItem* above = item; above && above != window->contentItem(); above = above->parentItem()) {
        if (accessibleRoleOf(above) == QAccessible::Dialog && above->isVisible())
            return true;
    }
    return false;
}

// A control whose own popup is open while it keeps the keyboard (a choice list walked from its box).
bool hasItsPopupOpen(const QQuickItem* item)
{
    const QObject* popup = item->property("popup").value<QObject*>();
    return popup && popup->property("visible").toBool();
}

}  // namespace

bool haveTheKeysOf(const QObject* window)
{
    if (KeyboardFocus::inOpenPopup(window))
        return true;
    const auto* quick = qobject_cast<const QQuickWindow*>(window);
    const QQuickItem* focused = quick ? quick->activeFocusItem() : nullptr;
    return focused && (hasItsPopupOpen(focused) || inSheet(focused, quick));
}

}  // namespace ploxen::PopupKeys

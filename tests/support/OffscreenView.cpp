/*
 * Loads a QML view into a window and searches item trees by object name or accessible role. The
 * searches recurse through childItems(), parent before children, and need a non-null root;
 * saidInWindow alone accepts null. The constructor prepares the engine before loading, and shows
 * the window only if the view was created as an item.
 */
#include "support/OffscreenView.h"

#include "support/EventLoop.h"
#include "ui/theme/PloxenQml.h"

#include <QAccessible>

#include <functional>

namespace ploxen::test {

QQuickItem* itemNamed(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

QStringList textsOfItemsNamed(QQuickItem* root, const QString& name)
{
    QStringList texts;
    // A std::function, since the lambda has to call itself by name.
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (item->objectName() == name)
            texts << item->property("text").toString();
        for (QQuickItem* child : item->childItems())
            collect(child);
    };
    collect(root);
    return texts;
}

QList<std::pair<const QQuickItem*, QString>> showingNotifications(QQuickItem* root)
{
    QList<std::pair<const QQuickItem*, QString>> found;
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(root);
    // isVisible() is false when an ancestor is hidden, so notices inside a hidden parent are left
    // out although the search still goes there.
    if (root->isVisible() && element && element->role() == QAccessible::Notification)
        found.append({root, element->text(QAccessible::Name)});
    for (QQuickItem* child : root->childItems())
        found.append(showingNotifications(child));
    return found;
}

QStringList saidInWindow(QQuickItem* item)
{
    QStringList said;
    if (item && item->window()) {
        for (const auto& [notice, words] : showingNotifications(item->window()->contentItem()))
            said << words;
    }
    return said;
}

OffscreenView::OffscreenView(const QString& view, const QVariantMap& initial)
    : component_(&engine_)
{
    PloxenQml::prepareEngine(engine_);
    engine_.setOutputWarningsToStandardError(false);
    window_.resize(900, 900);
    component_.loadUrl(QUrl(QStringLiteral("qrc:/qml/") + view));
    root_.reset(component_.createWithInitialProperties(initial));
    item_ = qobject_cast<QQuickItem*>(root_.get());
    if (!item_)
        return;
    // This sets only the visual parent; root_ still owns the view. Without it the item would be in
    // no window and saidInWindow() would find nothing.
    item_->setParentItem(window_.contentItem());
    item_->setWidth(860);
    window_.show();
    processEvents();
}

}  // namespace ploxen::test

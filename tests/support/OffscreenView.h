#pragma once

// A view of the application's QML (under qrc:/qml/) loaded offscreen with the properties its page
// gives it, shown in a window of its own, for the tests that read what it shows or tells the
// accessibility bus; and the items below a view found by their object names.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QList>

#include <utility>

#include <memory>

namespace ploxen::test {

// The first item named `name` of the item tree below `root` (itself included), depth first: popups
// and repeated items hang in the item tree, not in the object tree.
QQuickItem* itemNamed(QQuickItem* root, const QString& name);

// The `text` of every item named `name` below `root`, in the item tree's order.
QStringList textsOfItemsNamed(QQuickItem* root, const QString& name);

// The notifications that show below `root` (itself included), each with its words: what a screen
// reader was told unasked and still sees.
QList<std::pair<const QQuickItem*, QString>> showingNotifications(QQuickItem* root);
// The words of those that show in the window `item` is in.
QStringList saidInWindow(QQuickItem* item);

class OffscreenView {
public:
    // `view` (a path under qrc:/qml/) made with `initial` and shown 860 wide in a 900 by 900
    // window, its events handled. A view reads more of its page than a test gives it: the
    // engine's warnings are not printed.
    OffscreenView(const QString& view, const QVariantMap& initial);

    // The view, or null when it could not be made (`error` says why).
    QQuickItem* item() const { return item_; }
    QString error() const { return component_.errorString(); }
    QQuickItem* named(const QString& name) const { return item_ ? itemNamed(item_, name) : nullptr; }

private:
    QQmlEngine engine_;
    QQuickWindow window_;
    QQmlComponent component_;
    std::unique_ptr<QObject> root_;
    QQuickItem* item_ = nullptr;
};

}  // namespace ploxen::test

#pragma once

// Shared controls loaded offscreen in a window of their own and driven by pointer events; springs
// and timers step in virtual time.

#include "ui/theme/PloxenAppearance.h"
#include "ui/theme/PloxenQml.h"
#include "ui/theme/SpringValue.h"

#include "support/EventLoop.h"

#include <QColor>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace ploxen::test {

class QmlControlsFixture : public ::testing::Test {
protected:
    QmlControlsFixture()
    {
        PloxenQml::prepareEngine(engine);
        setUiFrameSchedulerForTesting(&time.scheduler());
    }
    ~QmlControlsFixture() override
    {
        window.reset();
        PloxenAppearance::apply(false);
        setUiFrameSchedulerForTesting(nullptr);
    }

    // Shows `body` in a `width` x `height` window over the page colour; false when it did not load.
    bool showWindow(const QByteArray& body, int width, int height, const QString& url)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Window\nimport Ploxen.Theme\nimport Ploxen.Controls\n"
                          "Window { width: " + QByteArray::number(width) + "; height: " + QByteArray::number(height)
                              + "; visible: true; color: Theme.ploxenBg\n" + body + "\n}",
                          QUrl(url));
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        EXPECT_TRUE(window) << component.errorString().toStdString();
        if (!window)
            return false;
        processEvents();
        layOut();
        return true;
    }
    // Positioners lay out in the polish step before a frame; run it now, inner ones first.
    void layOut(QQuickItem* under = nullptr)
    {
        QQuickItem* root = under ? under : window->contentItem();
        for (QQuickItem* item : root->childItems())
            layOut(item);
        root->ensurePolished();
    }
    // Through the visual tree (delegates and popup content have no object parent here).
    QQuickItem* find(const QString& name, QQuickItem* under = nullptr) const
    {
        QQuickItem* root = under ? under : window->contentItem();
        for (QQuickItem* item : root->childItems()) {
            if (item->objectName() == name)
                return item;
            if (QQuickItem* found = find(name, item))
                return found;
        }
        return nullptr;
    }
    QQuickItem* find(const char* name) const { return find(QString::fromUtf8(name)); }
    QPointF centreOf(QQuickItem* item) const { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); }
    void sendMouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons = Qt::NoButton)
    {
        QMouseEvent event(type, at, window->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &event);
        processEvents();
    }
    static QColor color(QObject* o, const char* name) { return o->property(name).value<QColor>(); }

    // The time outlives the windows.
    VirtualTime time;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

}  // namespace ploxen::test

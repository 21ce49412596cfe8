#pragma once

// The keyboard's look of a control of ours (its focus ring, its outline), for any item: shown
// only while the item has the active focus and the focus came to it from the keyboard, by Tab,
// Shift+Tab or a shortcut (ui/theme/KeyboardFocus hands the focus on with the Tab reason while
// the user is at the keyboard). A click, or the focus given back to a control after what a click
// opened closed, shows no look. These are the reasons Qt Quick Controls' visualFocus reads, so a
// control of the style and an item of ours follow one rule:
//
//     Rectangle { objectName: "focusRing"; visible: area.KeyboardLook.shown }

#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

class QQuickItem;

namespace ploxen {

class KeyboardLook : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
public:
    explicit KeyboardLook(QObject* item);

    bool shown() const { return shown_; }

    static KeyboardLook* qmlAttachedProperties(QObject* object) { return new KeyboardLook(object); }

Q_SIGNALS:
    void shownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    QPointer<QQuickItem> item_;
    bool byKeyboard_ = false;
    bool shown_ = false;
};

}  // namespace ploxen

QML_DECLARE_TYPEINFO(ploxen::KeyboardLook, QML_HAS_ATTACHED_PROPERTIES)

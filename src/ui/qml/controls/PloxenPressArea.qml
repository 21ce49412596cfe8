import QtQuick
import Ploxen.Theme

// What makes a drawn item a button of ours, laid over it: a click presses it, it is a stop of the
// Tab chain that Space, Return and keypad Enter press, a blue ring shows around it while it has
// the focus, and the accessibility bus sees a button named `name` that a screen reader can press.
// Disabled, it takes neither clicks nor the focus; with `takesClicks` false only the pointer's
// clicks pass it by (a button that shows only under the pointer). The item under it keeps its own
// look.
Item {
    id: area
    property string name
    property bool takesClicks: true
    // Whether the last press came from the keyboard (a panel it opens then takes the focus).
    property bool byKeyboard: false
    // The ring's corners: the parent's own, a little wider, when it has a radius.
    property real ringRadius: parent && parent.radius !== undefined ? parent.radius + 3 : 8
    signal activated()

    anchors.fill: parent
    activeFocusOnTab: enabled
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: {
        if (!area.enabled)
            return
        // A screen reader's press is the keyboard user's.
        area.byKeyboard = true
        area.activated()
    }
    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return
        if ((event.modifiers & ~Qt.KeypadModifier) !== Qt.NoModifier)
            return
        event.accepted = true
        if (!event.isAutoRepeat) {
            area.byKeyboard = true
            area.activated()
        }
    }
    TapHandler {
        enabled: area.takesClicks
        onTapped: {
            area.byKeyboard = false
            area.activated()
        }
    }

    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: -3
        radius: area.ringRadius
        color: "transparent"
        border.width: 2
        border.color: Theme.ploxenBlue
        visible: area.KeyboardLook.shown
    }
}

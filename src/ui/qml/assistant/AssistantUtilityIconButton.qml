import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The small square icon button of a bubble's toolbar: lit while hovered, and kept lit while its
// function is on (`isActive`, e.g. the thumb of the vote given, then also checked for a screen
// reader). The host adds the tooltip and the accessible name.
AbstractButton {
    id: button
    property string systemName: ""
    property bool isActive: false
    // Whether `isActive` is a state the user set with this button (the vote given): it is then
    // checked on the bus while it is drawn on. The host keeps the state; a press only asks.
    property bool toggles: false
    checkable: toggles
    checked: toggles && isActive
    onToggled: checked = Qt.binding(() => button.toggles && button.isActive)
    property real buttonSize: 32
    property real iconSize: 11
    property real cornerRadius: 9

    implicitWidth: buttonSize
    implicitHeight: buttonSize
    hoverEnabled: true
    property bool keyboardReachable: true
    // A click presses it and leaves the focus where it was: a toolbar's button, as on the desktop.
    focusPolicy: keyboardReachable ? Qt.TabFocus : Qt.NoFocus
    // Made in place of its picture at rest just pressed from the keyboard (its symbol's start):
    // it takes the focus over.
    property string pendingFocus: ""
    Component.onCompleted: if (pendingFocus.length > 0 && systemName.startsWith(pendingFocus)) forceActiveFocus(Qt.TabFocusReason)
    padding: 0
    scale: hovered ? 1.03 : 1
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }

    readonly property bool lit: isActive || hovered
    readonly property var easing: Theme.easeInOut

    contentItem: Item {
        Symbol {
            objectName: "icon"
            anchors.centerIn: parent
            name: button.systemName
            pointSize: button.iconSize
            weight: Font.DemiBold
            color: button.isActive ? Theme.ploxenText
                                   : (button.hovered ? Theme.alpha(Theme.ploxenText, 0.96) : Theme.alpha(Theme.ploxenTextMuted, 0.95))
            Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Bezier; easing.bezierCurve: button.easing } }
        }
    }
    // Active: a 0.14 fill and a 0.18 outline, whatever the hover; hovered: 0.08 and 0.12; else clear.
    background: Rectangle {
        objectName: "face"
        radius: button.cornerRadius
        color: Theme.alpha(Theme.ploxenText, button.isActive ? 0.14 : (button.hovered ? 0.08 : 0))
        border.width: button.lit || button.visualFocus ? 1 : 0
        border.color: button.visualFocus ? Theme.ploxenAccent : Theme.alpha(Theme.ploxenText, button.isActive ? 0.18 : 0.12)
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Bezier; easing.bezierCurve: button.easing } }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// The small switch of the settings rows, tinted with the accent. It shows `checked` as bound; a
// flip only reports `toggled`, and the owner's value decides what it shows afterwards.
Switch {
    id: control
    padding: 0
    implicitWidth: 32
    implicitHeight: 18
    spacing: 0
    focusPolicy: Qt.StrongFocus
    indicator: Rectangle {
        implicitWidth: 32
        implicitHeight: 18
        radius: 9
        opacity: control.enabled ? 1 : 0.5
        color: control.checked ? Theme.ploxenAccent : Theme.alpha(Theme.ploxenTextMuted, 0.35)
        Behavior on color { ColorAnimation { duration: 150 } }
        Rectangle {
            width: 14
            height: 14
            radius: 7
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: "white"
            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
        }
        Rectangle {
            visible: control.visualFocus
            anchors.fill: parent
            anchors.margins: -3
            radius: 12
            color: "transparent"
            border.width: 2
            border.color: Theme.ploxenBlue
        }
    }
    contentItem: Item {}
}

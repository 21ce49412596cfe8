import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The close button of a timer card: "xmark" in a 26-point square on white at 0.05. Tab reaches
// it, Space and Return press it; the blue ring shows only while it has the focus from the keyboard.
AbstractButton {
    id: root
    width: 26
    height: 26
    focusPolicy: Qt.StrongFocus
    padding: 0
    Accessible.role: Accessible.Button
    Accessible.name: "Close"
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    background: Rectangle {
        radius: 8
        color: Qt.rgba(1, 1, 1, 0.05)
        Rectangle {
            anchors.fill: parent
            anchors.margins: -2
            radius: parent.radius + 2
            color: "transparent"
            border.width: 2
            border.color: Theme.ploxenBlue
            visible: root.visualFocus
        }
    }
    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: "xmark"
            pointSize: 11
            weight: 700
            color: Theme.ploxenTextMuted
        }
    }
}

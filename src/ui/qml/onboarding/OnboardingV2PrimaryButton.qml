import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// The setup flow's white capsule button: its title and an arrow; dimmed to 45 % and deaf while
// disabled, a little larger under the pointer.
AbstractButton {
    id: button
    property string title
    implicitWidth: label.implicitWidth + 56
    implicitHeight: label.implicitHeight + 24
    opacity: enabled ? 1 : 0.45
    Accessible.name: title
    scale: hovered && enabled ? 1.03 : 1
    Behavior on scale { NumberAnimation { duration: 150 } }
    background: Rectangle {
        radius: height / 2
        // White on the dark card, dark on the light one.
        color: Theme.lightMode ? "#1c1c20" : "white"
        border.width: button.KeyboardLook.shown ? 2 : 0
        border.color: "#4f8cff"
    }
    contentItem: Text {
        id: label
        textFormat: Text.PlainText
        text: button.title + "  →"
        color: Theme.lightMode ? "white" : "black"
        font.pixelSize: 15
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}

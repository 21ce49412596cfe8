import QtQuick
import Ploxen.Theme

// A status word in a capsule tinted with its colour: `role` "green", "red", "blue" or "muted".
Rectangle {
    id: chip
    property string text
    property string role: "muted"
    readonly property color tint: role === "green" ? Theme.ploxenGreen : role === "red" ? Theme.ploxenRed
                                : role === "blue" ? Theme.ploxenBlue : Theme.ploxenTextMuted
    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: Theme.alpha(tint, 0.15)
    Text {
        id: label
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: chip.text
        color: chip.tint
        font.pixelSize: 10
        font.bold: true
    }
}

import QtQuick
import Ploxen.Theme

// A tiny upper-case tag on a tinted, bordered background.
Rectangle {
    id: root
    property string text
    property color backgroundColor: Theme.ploxenBg
    property color textColor: Theme.ploxenTextMuted
    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4
    radius: 4
    color: backgroundColor
    border.width: 1
    border.color: Theme.ploxenBorder
    Text {
        id: label
        objectName: "label"
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: root.text.toLocaleUpperCase()
        font.pixelSize: 10
        font.bold: true
        color: root.textColor
    }
}

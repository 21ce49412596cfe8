import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// A small capsule label: a symbol and a word or two.
Rectangle {
    id: root
    property string icon
    property string text

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 12
    radius: height / 2
    color: Theme.ploxenBg850

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
            pointSize: 11
            color: Theme.ploxenTextMuted
        }
        Text {
            objectName: "featurePillText"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: root.text
            color: Theme.ploxenTextMuted
            font.pixelSize: 12
            font.weight: Font.Medium
        }
    }
}

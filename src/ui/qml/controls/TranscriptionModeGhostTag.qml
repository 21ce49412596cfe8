import QtQuick
import Ploxen.Theme

// A small capsule naming the route dictation takes ("Local", "Cloud"), with a faint aurora edge.
// It does nothing when clicked.
Item {
    id: tag
    property string text

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 10
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.ploxenSidebarHover
    }
    // The edge: a capsule outline 0.8 wide in the aurora teal (a stroke gradient has no form here).
    Rectangle {
        objectName: "edge"
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 0.8
        border.color: Theme.alpha(Qt.color("#2ECFB3"), 0.22)
    }
    Text {
        id: label
        objectName: "label"
        anchors.centerIn: parent
        text: tag.text
        textFormat: Text.PlainText
        font.pixelSize: 10
        font.weight: Font.Medium
        color: Theme.alpha(Theme.ploxenText, 0.82)
    }
}

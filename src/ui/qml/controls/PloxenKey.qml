import QtQuick
import Ploxen.Theme

// One keyboard key cap in fixed light greys (the same in both appearances); a press sinks it
// half a point, shrinks it to 0.96 and flattens its shadow over 0.16 s.
Item {
    id: root
    property string key
    property bool isPressed: false
    readonly property real targetScale: isPressed ? 0.96 : 1
    readonly property real targetOffset: isPressed ? 0.5 : 0

    implicitWidth: Math.max(label.implicitWidth, 24) + 12
    implicitHeight: Math.max(label.implicitHeight, 24) + 8

    Item {
        id: cap
        width: root.width
        height: root.height
        y: root.targetOffset
        scale: root.targetScale
        Behavior on y { NumberAnimation { duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
        Behavior on scale { NumberAnimation { duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }

        PloxenShadow {
            source: face
            color: Qt.rgba(0, 0, 0, root.isPressed ? 0.04 : 0.1)
            radius: root.isPressed ? 0.3 : 1
            yOffset: root.isPressed ? 0 : 1
        }
        Rectangle {
            id: face
            objectName: "face"
            anchors.fill: parent
            radius: 4
            color: Qt.rgba(245 / 255, 245 / 255, 245 / 255, 1)
            Text {
                id: label
                objectName: "label"
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: root.key
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Qt.rgba(23 / 255, 23 / 255, 23 / 255, 1)
            }
        }
        Rectangle {
            objectName: "outline"
            anchors.fill: parent
            anchors.topMargin: -0.5
            anchors.bottomMargin: 0.5
            radius: 4
            color: "transparent"
            border.width: 0.5
            border.color: Qt.rgba(212 / 255, 212 / 255, 212 / 255, 1)
        }
    }
}

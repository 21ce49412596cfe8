import QtQuick
import Ploxen.Theme

// A small dark bubble with light text. Attach with `PloxenTooltip { target: someItem; shown: ... }`:
// it stands centred 40 points above the target's centre, takes no layout space, and scales in
// from 0.9 with a fade (0.1 s).
Item {
    id: root
    property string text
    property Item target
    property bool shown: true

    parent: target
    anchors.centerIn: target
    anchors.verticalCenterOffset: -40
    width: bubble.width
    height: bubble.height
    z: 1000
    visible: opacity > 0
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.9
    Behavior on opacity { NumberAnimation { duration: 100; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
    Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }

    PloxenShadow { source: bubble; elevation: "sm" }
    Rectangle {
        id: bubble
        objectName: "bubble"
        width: label.implicitWidth + 16
        height: label.implicitHeight + 8
        radius: 4
        color: Qt.rgba(23 / 255, 23 / 255, 23 / 255, 0.9)
        Text {
            id: label
            objectName: "label"
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: root.text
            font.pixelSize: 12
            color: "white"
        }
    }
}

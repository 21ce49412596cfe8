import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// The circular "more" button: an ellipsis that grows to 1.1 over a filled circle when hovered;
// a click toggles `isMenuShown`.
Item {
    id: root
    property bool isMenuShown: false
    readonly property bool hovered: hoverHandler.hovered
    readonly property real targetScale: hovered ? 1.1 : 1
    implicitWidth: 24
    implicitHeight: 24
    Rectangle {
        objectName: "face"
        anchors.fill: parent
        radius: width / 2
        color: root.hovered ? Theme.ploxenBgLight : "transparent"
        scale: root.targetScale
        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
        Symbol {
            anchors.centerIn: parent
            name: "ellipsis"
            pointSize: 14
            weight: Font.DemiBold
            color: root.hovered ? Theme.ploxenText : Theme.ploxenTextMuted
        }
    }
    HoverHandler { id: hoverHandler }
    PloxenPressArea { name: "More"; ringRadius: width / 2 + 3; onActivated: root.isMenuShown = !root.isMenuShown }
}

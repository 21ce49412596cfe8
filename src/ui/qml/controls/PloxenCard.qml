import QtQuick
import Ploxen.Theme

// The generic padded, rounded, bordered container. Hover brightens the border and deepens the
// shadow; only a clickable card also grows (1.01).
Item {
    id: root
    default property alias content: holder.data
    property real padding: 16
    property bool clickable: false
    // What a clickable card is called on the accessibility bus.
    property string accessibleName
    signal clicked()

    readonly property bool hovered: hoverHandler.hovered
    readonly property color borderColor: hovered ? Theme.ploxenBorder10 : Theme.ploxenBorder5
    readonly property real targetScale: hovered && clickable ? 1.01 : 1
    readonly property color shadowColor: Qt.rgba(0, 0, 0, hovered ? 0.1 : 0.05)
    readonly property real shadowRadius: hovered ? 8 : 2
    readonly property real shadowYOffset: hovered ? 4 : 1

    implicitWidth: holder.childrenRect.width + 2 * padding
    implicitHeight: holder.childrenRect.height + 2 * padding

    PloxenShadow {
        source: face
        color: root.shadowColor
        radius: root.shadowRadius
        yOffset: root.shadowYOffset
    }
    Rectangle {
        id: face
        objectName: "face"
        anchors.fill: parent
        radius: 16
        color: Theme.ploxenBg850
        border.width: 1
        border.color: root.borderColor
        scale: root.targetScale
        clip: true
        Behavior on border.color { ColorAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
        Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
        Item {
            id: holder
            x: root.padding
            y: root.padding
            width: face.width - 2 * root.padding
            height: face.height - 2 * root.padding
        }
    }
    HoverHandler { id: hoverHandler }
    PloxenPressArea { enabled: root.clickable; name: root.accessibleName; onActivated: root.clicked() }
}

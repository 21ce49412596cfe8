import QtQuick

// A fraction as a rounded fill over a rounded track; the fill clamps to [0, 1] and does not
// animate by itself.
Item {
    id: root
    property real progress: 0
    property color backgroundColor: Qt.rgba(229 / 255, 229 / 255, 229 / 255, 1)
    property color foregroundColor: "black"
    readonly property real fillWidth: Math.min(Math.max(progress, 0), 1) * width
    implicitHeight: 4
    height: implicitHeight

    Rectangle {
        objectName: "track"
        width: root.width
        height: root.height
        radius: root.height / 2
        color: root.backgroundColor
    }
    Rectangle {
        objectName: "fill"
        width: root.fillWidth
        height: root.height
        radius: root.height / 2
        color: root.foregroundColor
    }
}

import QtQuick

// A translucent placeholder bar where text will appear, under the shimmer while `active`.
Item {
    id: root
    property real cornerRadius: 6
    property bool active: true
    Rectangle {
        id: bar
        objectName: "bar"
        anchors.fill: parent
        radius: root.cornerRadius
        color: Qt.rgba(1, 1, 1, 0.12)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }
    PloxenShimmer {
        objectName: "shimmer"
        source: bar
        active: root.active
    }
}

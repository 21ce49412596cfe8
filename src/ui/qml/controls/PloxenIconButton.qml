import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// A square, icon-only button with a hover highlight (0.15 s).
Item {
    id: root
    property string icon
    property real size: 32
    property real iconSize: 14
    signal clicked()
    readonly property bool hovered: hoverHandler.hovered
    readonly property color fillColor: hovered ? Qt.rgba(1, 1, 1, 0.1) : "transparent"

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        objectName: "face"
        anchors.fill: parent
        radius: 8
        color: root.fillColor
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
    }
    Symbol {
        objectName: "icon"
        anchors.centerIn: parent
        name: root.icon
        pointSize: root.iconSize
        color: Theme.ploxenTextMuted
    }
    HoverHandler { id: hoverHandler }
    // A button of the keyboard and the bus too, named by `name` (the symbol says nothing).
    property string name
    PloxenPressArea { name: root.name; onActivated: root.clicked() }
}

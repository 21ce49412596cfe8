import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// One row of a menu in a white popover panel: optional symbol, title, red when destructive, a
// light grey hover. It never closes the popover itself.
Rectangle {
    id: root
    property string title
    property string icon: ""
    property bool isDestructive: false
    signal clicked()
    readonly property bool hovered: hoverHandler.hovered
    readonly property bool fillsWidth: true
    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 24
    width: parent ? parent.width : implicitWidth
    color: hovered ? Qt.rgba(249 / 255, 249 / 255, 249 / 255, 1) : "white"
    Behavior on color { ColorAnimation { duration: 100 } }
    Row {
        id: row
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Symbol {
            objectName: "icon"
            visible: root.icon.length > 0
            name: root.icon
            pointSize: 14
            color: root.isDestructive ? Theme.ploxenRed : Qt.rgba(115 / 255, 115 / 255, 128 / 255, 1)
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "title"
            textFormat: Text.PlainText
            text: root.title
            font.pixelSize: 14
            color: root.isDestructive ? Theme.ploxenRed : Qt.rgba(23 / 255, 23 / 255, 23 / 255, 1)
        }
    }
    HoverHandler { id: hoverHandler }
    PloxenPressArea { name: root.title; Accessible.role: Accessible.MenuItem; ringRadius: 0; onActivated: root.clicked() }
}

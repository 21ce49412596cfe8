// A 24 by 24 icon button of a word card; the card decides when it shows. A stop of the Tab chain,
// named by `name`.
import QtQuick
import Ploxen.Controls
import Ploxen.Visuals

Rectangle {
    id: root
    property string icon
    property color iconColor
    property string name
    property string description
    property bool takesClicks: true
    readonly property bool keyboardFocused: press.activeFocus
    signal clicked()
    width: 24; height: 24
    radius: 6
    color: Qt.rgba(1, 1, 1, 0.05)
    Symbol { anchors.centerIn: parent; width: 12; height: 12; name: root.icon; pointSize: 12; color: root.iconColor }
    PloxenPressArea {
        id: press
        name: root.name
        Accessible.description: root.description
        takesClicks: root.takesClicks
        onActivated: root.clicked()
    }
}

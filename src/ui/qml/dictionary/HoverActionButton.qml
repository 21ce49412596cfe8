// A 24 by 24 icon button of a word card; the card decides when it shows.
import QtQuick
import Ploxen.Visuals

Rectangle {
    id: root
    property string icon
    property color iconColor
    signal clicked()
    width: 24; height: 24
    radius: 6
    color: Qt.rgba(1, 1, 1, 0.05)
    Symbol { anchors.centerIn: parent; width: 12; height: 12; name: root.icon; pointSize: 12; color: root.iconColor }
    MouseArea { anchors.fill: parent; onClicked: root.clicked() }
}

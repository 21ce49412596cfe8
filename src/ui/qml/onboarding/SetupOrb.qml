import QtQuick
import Ploxen.Theme

// A soft glowing orb standing still (no idle animation here): a radial glow in the accent or,
// once everything is ready, in green.
Item {
    id: orb
    property bool ready: false
    property real level: 0.2
    readonly property color tint: ready ? Theme.ploxenGreen : Theme.ploxenAccent
    Rectangle {
        anchors.centerIn: parent
        width: parent.width * (0.8 + 0.2 * orb.level)
        height: width
        radius: width / 2
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.lighter(orb.tint, 1.3) }
            GradientStop { position: 1; color: Qt.rgba(orb.tint.r, orb.tint.g, orb.tint.b, 0.35) }
        }
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.25)
    }
}

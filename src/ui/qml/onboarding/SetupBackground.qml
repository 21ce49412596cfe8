import QtQuick
import Ploxen.Theme

// The card's backdrop: a rounded card with a soft glow from the top whose tint follows the phase.
// The glow stands still (no idle animation on this platform).
Rectangle {
    id: backdrop
    property int phase: 0
    readonly property var tints: [Theme.ploxenAccent, Theme.ploxenBlue, Theme.ploxenGreen, Theme.ploxenCyan, Theme.ploxenAccent, Theme.ploxenGreen]
    radius: 28
    clip: true
    color: Theme.lightMode ? "#f4f4f7" : "#111216"
    border.width: 1
    border.color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.08) : Qt.rgba(1, 1, 1, 0.08)

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: parent.height * 0.55
        radius: backdrop.radius
        opacity: Theme.lightMode ? 0.18 : 0.26
        gradient: Gradient {
            GradientStop { position: 0; color: backdrop.tints[backdrop.phase] }
            GradientStop { position: 1; color: "transparent" }
        }
        Behavior on opacity { NumberAnimation { duration: 300 } }
    }
}

import QtQuick
import Ploxen.Theme

// The small teal dot with a halo at the words card's top-right corner. The halo would breathe
// where idle repeating animations are allowed; here it rests at once, wide and faint.
Item {
    id: pulse
    implicitWidth: 22
    implicitHeight: 22
    property bool pulsing: false
    readonly property bool breathes: !Theme.prefersReducedCompositorEffects && Theme.allowsIdleRepeatAnimations

    HomePalette { id: palette }

    Rectangle {
        objectName: "cornerPulseHalo"
        anchors.centerIn: parent
        width: 22
        height: 22
        radius: 11
        color: palette.alpha(palette.auroraTeal, 0.28)
        scale: pulse.pulsing ? 1.25 : 0.85
        opacity: pulse.pulsing ? 0.1 : 0.45
        SequentialAnimation on scale {
            running: pulse.breathes
            loops: Animation.Infinite
            NumberAnimation { from: 0.85; to: 1.25; duration: 1100; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 1.25; to: 0.85; duration: 1100; easing.type: Easing.InOutQuad }
        }
        SequentialAnimation on opacity {
            running: pulse.breathes
            loops: Animation.Infinite
            NumberAnimation { from: 0.45; to: 0.1; duration: 1100; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 0.1; to: 0.45; duration: 1100; easing.type: Easing.InOutQuad }
        }
    }
    // The core's glow: a faint teal ring around it (shadows do not render everywhere).
    Rectangle {
        anchors.centerIn: parent
        width: 11
        height: 11
        radius: 5.5
        color: palette.alpha(palette.auroraTeal, 0.25)
    }
    Rectangle {
        objectName: "cornerPulseCore"
        anchors.centerIn: parent
        width: 7
        height: 7
        radius: 3.5
        color: palette.auroraTeal
    }
    Component.onCompleted: pulsing = true
}

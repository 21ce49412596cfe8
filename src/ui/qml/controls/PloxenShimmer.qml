import QtQuick
import Ploxen.Theme

// The busy highlight: a soft light band tilted 14 degrees, screened over `source` and masked by
// its opaque pixels. Where repeating idle animations are off (always, on this platform) the band
// rests at phase 0 over the leading part; otherwise it sweeps from -1.2 to 1.2 every `duration`.
// Masking needs shader effects; under the software renderer the content shows without the band.
Item {
    id: root
    property Item source
    property bool active: true
    property real duration: 1.8
    property real angle: 14
    property bool repeats: Theme.allowsIdleRepeatAnimations
    property real phase: -1.2

    readonly property real bandWidth: Math.max(0.72 * width, 120)
    readonly property real bandOffset: (width + bandWidth) * phase

    anchors.fill: source
    visible: active

    function restart() {
        sweep.stop()
        phase = -1.2
        if (repeats)
            sweep.start()
        else
            phase = 0
    }
    onActiveChanged: if (active) restart(); else sweep.stop()
    Component.onCompleted: if (active) restart()

    NumberAnimation {
        id: sweep
        target: root
        property: "phase"
        from: -1.2
        to: 1.2
        duration: root.duration * 1000
        loops: Animation.Infinite
    }

    Item {
        id: band
        anchors.fill: parent
        visible: false
        clip: true
        Rectangle {
            objectName: "band"
            x: root.bandOffset
            width: root.bandWidth
            height: root.height
            rotation: root.angle
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.3) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
    }
    Loader {
        anchors.fill: parent
        active: root.active && Theme.shaderEffectsAvailable && root.source !== null
        // By address: the effects' module is imported only once a band is drawn.
        Component.onCompleted: setSource(Qt.resolvedUrl("PloxenShimmerMask.qml"), {shimmer: root, band: band})
    }
}

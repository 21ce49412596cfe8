import QtQuick
import Ploxen.Theme

// One drop shadow behind `source` (black unless told, no horizontal offset unless told). Where
// shader effects do not render (the software renderer) nothing is drawn: the control keeps its
// flat look rather than a fake shadow.
Item {
    id: root
    property Item source
    property color color: Qt.rgba(0, 0, 0, 0.05)
    property real radius: 2
    property real xOffset: 0
    property real yOffset: 1
    // The elevation scale: "sm", "md", "lg", "xl", "2xl" set colour, radius and offset together.
    property string elevation: ""
    readonly property var elevations: ({
        "sm": [0.05, 2, 1], "md": [0.1, 4, 2], "lg": [0.15, 8, 4], "xl": [0.2, 12, 6], "2xl": [0.25, 16, 8]
    })

    onElevationChanged: {
        const step = elevations[elevation]
        if (!step)
            return
        color = Qt.rgba(0, 0, 0, step[0])
        radius = step[1]
        yOffset = step[2]
    }

    x: source ? source.x : 0
    y: source ? source.y : 0
    width: source ? source.width : 0
    height: source ? source.height : 0
    scale: source ? source.scale : 1

    Loader {
        anchors.fill: parent
        active: Theme.shaderEffectsAvailable && root.source !== null && root.color.a > 0
        // By address: the effects' module is imported only once a shadow is drawn.
        Component.onCompleted: setSource(Qt.resolvedUrl("PloxenDropShadowEffect.qml"), {shadow: root})
    }
}

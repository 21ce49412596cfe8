import QtQuick

// The guided card's two soft glows, sized from the card, in their drifted places (idle
// animations are off, so they move there at once and stay). Takes no input.
Item {
    id: aurora
    property bool isDrifting: false
    readonly property real w: width
    readonly property real h: height
    enabled: false
    clip: true

    GlowBlob {
        color: Qt.rgba(0.19, 0.72, 0.70, 0.16)
        side: 1.05 * aurora.w
        startRadius: 6
        endRadius: 0.52 * aurora.w
        offsetX: (aurora.isDrifting ? 0.12 : -0.10) * aurora.w
        offsetY: -0.20 * aurora.h
    }
    GlowBlob {
        color: Qt.rgba(0.12, 0.55, 0.68, 0.13)
        side: 0.86 * aurora.w
        startRadius: 4
        endRadius: 0.46 * aurora.w
        offsetX: (aurora.isDrifting ? -0.16 : 0.08) * aurora.w
        offsetY: 0.18 * aurora.h
    }
}

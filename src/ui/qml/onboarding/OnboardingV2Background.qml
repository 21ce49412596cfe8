import QtQuick
import Ploxen.Theme

// The setup's backdrop: the base colour and three large glows (accent up and right, cyan down and
// left, blue near the middle) on small orbits of the drift phase. Idle animations are off on this
// platform, so the phase goes straight to 2π when the backdrop shows and the glows stand there.
// Decoration only: it never takes a click or a hover.
Item {
    id: backdrop
    objectName: "setupBackdrop"
    property real phase: 0
    // Off where a rounded frame draws the base colour itself.
    property bool drawsBase: true
    enabled: false
    clip: true
    Component.onCompleted: phase = 2 * Math.PI

    Rectangle {
        visible: backdrop.drawsBase
        anchors.fill: parent
        color: Theme.ploxenBg
    }
    GlowBlob {
        objectName: "accentGlow"
        color: Theme.alpha(Theme.ploxenAccent, 0.08)
        side: 800
        endRadius: 400
        offsetX: 200 + 30 * Math.sin(0.3 * backdrop.phase)
        offsetY: -200 + 20 * Math.cos(0.2 * backdrop.phase)
    }
    GlowBlob {
        objectName: "cyanGlow"
        color: Theme.alpha(Theme.ploxenCyan, 0.05)
        side: 700
        endRadius: 350
        offsetX: -250 + 25 * Math.cos(0.25 * backdrop.phase)
        offsetY: 180 + 15 * Math.sin(0.35 * backdrop.phase)
    }
    GlowBlob {
        objectName: "blueGlow"
        color: Theme.alpha(Theme.ploxenBlue, 0.04)
        side: 600
        endRadius: 300
        offsetX: 20 * Math.sin(0.15 * backdrop.phase)
        offsetY: 15 * Math.cos(0.18 * backdrop.phase)
    }
}

import QtQuick
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The launch introduction inside its fixed window: a black shell as wide as the notch widens
// (stretch), drops down to reveal the brand and an orb, and on closing folds the content away and
// narrows back into the notch. The phases: compact → stretching → expanded on opening, collapsing
// → retracting → compact on closing. No brand image ships, so the brand is its name.
Item {
    id: root
    objectName: "notchLaunchIntroView"

    property real deadspaceWidth: 300
    property real deadspaceHeight: 38
    property real panelWidth: 540
    property real contentHeight: 194
    property real topCornerRadius: 7
    property real bottomCornerRadius: 16

    property string introPhase: "compact"
    readonly property real s: stretch.value
    readonly property real r: Math.max(0, Math.min(1, reveal.value))
    // Without a compositor the window shows only from here: before, its shell is an empty black box.
    readonly property bool contentReady: r >= 0.3

    SpringValue { id: stretch; to: 0; response: 0.3; dampingFraction: 0.74 }
    SpringValue { id: reveal; to: 0; response: 0.42; dampingFraction: 0.8 }

    function runOpeningSequence() {
        openStep.stop(); collapseStep.stop(); retractStep.stop()
        stretch.enabled = false; reveal.enabled = false
        stretch.to = 0; reveal.to = 0
        stretch.enabled = true; reveal.enabled = true
        introPhase = "stretching"
        stretch.response = 0.3; stretch.dampingFraction = 0.74
        stretch.to = 1
        openStep.restart()
    }
    function runClosingSequence() {
        if (introPhase !== "expanded" && introPhase !== "stretching")
            return
        openStep.stop(); collapseStep.stop(); retractStep.stop()
        introPhase = "collapsing"
        reveal.response = 0.45; reveal.dampingFraction = 1
        reveal.to = 0
        collapseStep.restart()
    }
    Timer {
        id: openStep
        interval: 120
        onTriggered: {
            root.introPhase = "expanded"
            reveal.response = 0.42; reveal.dampingFraction = 0.8
            reveal.to = 1
        }
    }
    Timer {
        id: collapseStep
        interval: 120
        onTriggered: {
            root.introPhase = "retracting"
            stretch.response = 0.28; stretch.dampingFraction = 0.86
            stretch.to = 0
            retractStep.restart()
        }
    }
    Timer { id: retractStep; interval: 90; onTriggered: root.introPhase = "compact" }

    Item {
        id: shell
        objectName: "introShell"
        width: root.deadspaceWidth + (root.panelWidth - root.deadspaceWidth) * root.s
        height: root.deadspaceHeight + root.contentHeight * root.r
        x: (root.width - width) / 2
        y: 0

        TopAttachedNotchShape {
            id: shape
            x: 0.5
            width: parent.width - 1
            height: parent.height
            topCornerRadius: root.topCornerRadius + (10 - root.topCornerRadius) * root.r
            bottomCornerRadius: root.bottomCornerRadius + (22 - root.bottomCornerRadius) * root.r
            fillColor: "black"
        }

        // The content, under the notch, revealed from the top.
        Item {
            id: content
            objectName: "introContent"
            y: root.deadspaceHeight
            width: parent.width
            height: Math.max(root.contentHeight * root.r, 1)
            clip: true
            opacity: root.r
            transform: Scale {
                origin.x: content.width / 2
                origin.y: 0
                yScale: (0.6 + 0.4 * root.r) * (root.introPhase === "collapsing" || root.introPhase === "retracting" ? 0.94 : 1)
            }
            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 16 + 20 * root.r - 20
                spacing: 10
                PloxenText {
                    objectName: "introBrand"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 182
                    height: 45
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    transform: Translate { y: 28 + 11 * root.r }
                    opacity: root.r
                    textFormat: Text.PlainText
                    text: "Ploxen"
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, 0.92)
                }
                Item {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 132
                    height: 132
                    opacity: root.r
                    // The orb draws at its own size with rings reaching past its frame: a box
                    // larger than the frame, centred on it, keeps them whole.
                    EnergyOrb {
                        objectName: "introOrb"
                        x: 10 - 54
                        y: 20 * root.r - 46 - 54 * scale
                        width: 240
                        height: 240
                        transformOrigin: Item.Top
                        scale: 0.18 + 0.4 * root.r
                        audioLevel: 0.28
                        isRecording: true
                        appState: "recording"
                        speedMultiplier: 0.72
                        useCompactWaveformOverlay: false
                        isOnDarkSurface: true
                        animationActive: root.r > 0
                        stillWhenMotionReduced: true
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}

import QtQuick
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The agent at work, hanging from the notch: an orb, the current step (a cycling thinking word
// while none is known) and the two steps before it. Collapsed it is the notch's size with its
// content faded up and out; expanded it drops 150 points.
Item {
    id: root
    objectName: "notchAgentWorkingView"
    property real deadspaceWidth: 300
    property real deadspaceHeight: 38
    property real topCornerRadius: 7
    property real bottomCornerRadius: 16
    property bool isExpanded: false
    property real energy: 0.22
    property real speed: 0.55
    property string stepText: "Thinking…"
    property var recentSteps: []
    readonly property real expandedHeight: 150

    SpringValue { id: open; to: root.isExpanded ? 1 : 0; response: root.isExpanded ? 0.42 : 0.45; dampingFraction: root.isExpanded ? 0.8 : 1 }
    readonly property real e: open.value


    Item {
        id: panel
        width: Math.max(root.deadspaceWidth + 60, 280)
        height: root.deadspaceHeight + root.expandedHeight * Math.max(0, root.e)
        anchors.horizontalCenter: parent.horizontalCenter

        TopAttachedNotchShape {
            id: shape
            anchors.fill: parent
            topCornerRadius: root.topCornerRadius
            bottomCornerRadius: root.isExpanded ? 22 : root.bottomCornerRadius
            fillColor: "black"
        }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            y: root.deadspaceHeight + 4
            spacing: 6
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 120
                height: 120 * (0.18 + 0.34 * root.e)
                opacity: root.e
                EnergyOrb {
                    objectName: "agentOrb"
                    anchors.horizontalCenter: parent.horizontalCenter
                    // Larger than the orb's frame, whose rings reach past it.
                    width: 240
                    height: 240
                    transformOrigin: Item.Top
                    scale: 0.18 + 0.34 * root.e
                    y: -46 + 24 * root.e
                    audioLevel: root.energy
                    speedMultiplier: root.speed
                    isRecording: true
                    appState: "recording"
                    useCompactWaveformOverlay: false
                    isOnDarkSurface: true
                    animationActive: root.isExpanded
                }
            }
            // A cycling thinking word while no step is known.
            ThinkingWordCycler {
                objectName: "agentThinkingWord"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.stepText === "Thinking…"
                font: Qt.font({ pixelSize: 12, weight: Font.Medium })
                color: Qt.rgba(1, 1, 1, 0.85)
                opacity: root.e
            }
            PloxenText {
                objectName: "agentStepText"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.stepText !== "Thinking…"
                textFormat: Text.PlainText
                text: root.stepText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.85)
                opacity: root.e
                elide: Text.ElideRight
                width: Math.min(implicitWidth, panel.width - 32)
            }
            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 2
                visible: root.recentSteps.length >= 2
                opacity: 0.7 * root.e
                Repeater {
                    model: root.recentSteps
                    PloxenText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        textFormat: Text.PlainText
                        text: modelData
                        font.pixelSize: 10
                        color: Qt.rgba(1, 1, 1, 0.35)
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, panel.width - 32)
                    }
                }
            }
        }
    }
}

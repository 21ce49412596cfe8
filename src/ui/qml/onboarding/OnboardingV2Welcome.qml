import QtQuick
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The first phase: the breathing orb, the name and two lines, coming in one after another on
// springs (the orb growing in, then the name and the text each rising into place). The orb's level
// breathes between 0.14 and 0.32, a step every 0.15 s, one breath about every 4.3 s, for as long
// as the orb moves: not once the screen goes or its window hides, nor while the desktop asks for
// less motion (the orb then holds its still pose, and its level with it).
Item {
    id: root
    // Every entrance keys on it; set as the screen comes.
    property bool isVisible: false
    // What the orb reacts to, stepped by the breath.
    property real audioLevel: 0.18
    // The orb moves and breathes while true; false once the screen goes.
    property bool orbActive: true
    // The breath's angle, in radians.
    property real orbPhase: 0
    readonly property bool breathing: orbActive && orb.clockRunning

    Component.onCompleted: isVisible = true
    Component.onDestruction: {
        orbActive = false
        breath.stop()
    }
    onBreathingChanged: breathing ? breath.restart() : breath.stop()

    UiTimer {
        id: breath
        objectName: "welcomeBreath"
        interval: 0.15
        onTriggered: {
            if (!root.orbActive)
                return
            root.orbPhase += 0.22
            root.audioLevel = (Math.sin(root.orbPhase) + 1) * 0.5 * 0.18 + 0.14
            if (root.breathing)
                restart()
        }
    }
    SpringValue { id: orbIn; to: root.isVisible ? 1 : 0; response: 0.8; dampingFraction: 0.7; delay: 0.1 }
    SpringValue { id: logoIn; to: root.isVisible ? 1 : 0; response: 0.6; dampingFraction: 0.8; delay: 0.3 }
    SpringValue { id: textIn; to: root.isVisible ? 1 : 0; response: 0.6; dampingFraction: 0.8; delay: 0.5 }

    Column {
        id: content
        anchors.centerIn: parent
        width: parent.width - 120
        spacing: 0

        // The orb's 280 point frame; on a screen too short for it and the text, the orb gives up
        // height first, so that what the screen says always shows whole.
        Item {
            id: orbFrame
            objectName: "welcomeOrbFrame"
            readonly property real side: Math.max(140, Math.min(280, root.height - logo.height - text.height))
            anchors.horizontalCenter: parent.horizontalCenter
            width: side
            height: side
            // The orb draws itself at its own size in the middle of its box; the box is larger
            // than the frame so that its rings, tilted towards the eye, are not cut (they reach
            // some 170 points from the middle).
            EnergyOrb {
                id: orb
                objectName: "welcomeOrb"
                anchors.centerIn: parent
                width: 360
                height: 360
                audioLevel: root.audioLevel
                isRecording: true
                appState: "recording"
                speedMultiplier: 0.7
                useCompactWaveformOverlay: false
                animationActive: root.isVisible && root.orbActive
                stillWhenMotionReduced: true
                opacity: Math.max(0, Math.min(1, orbIn.value))
                scale: orbFrame.side / 280 * (0.85 + 0.15 * orbIn.value)
                Accessible.ignored: true
            }
        }
        Item {
            id: logo
            objectName: "welcomeLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 180
            height: 50 + 8
            opacity: Math.max(0, Math.min(1, logoIn.value))
            transform: Translate { y: 10 * (1 - logoIn.value) }
            PloxenText {
                objectName: "welcomeLogoText"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 8 + (50 - height) / 2
                text: "Ploxen"
                color: Theme.ploxenText
                font.pixelSize: 28
                font.weight: Font.DemiBold
            }
        }
        Column {
            id: text
            objectName: "welcomeText"
            width: parent.width
            topPadding: 28
            spacing: 10
            opacity: Math.max(0, Math.min(1, textIn.value))
            transform: Translate { y: 16 * (1 - textIn.value) }
            PloxenText {
                objectName: "welcomeTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Voice control for faster work."
                color: Theme.ploxenText
                font.pixelSize: root.height < 420 ? 32 : 42
                font.bold: true
            }
            PloxenText {
                objectName: "welcomeSubtitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Get more done, hands-free."
                color: Theme.ploxenTextMuted
                font.pixelSize: 18
            }
        }
    }
}

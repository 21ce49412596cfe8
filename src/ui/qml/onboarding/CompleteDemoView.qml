import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// The last step's picture: twenty confetti dots of random colours fall and fade once, the orb
// with its green check springs in, and two lines say dictation is ready; the orb then breathes at a
// level that changes every 0.8 s while the view lives.
Item {
    id: demo
    property string keyName: "fn"
    property string commandChord: keyName + " + Ctrl"
    property bool entered: false
    // The level the orb breathes at: 0.8 until the first change.
    readonly property real orbLevel: orbBreath.value
    implicitHeight: area.height + message.implicitHeight + 32
    Component.onCompleted: {
        entered = true
        breath.restart()
    }

    // The dots' fall from 100 points above the centre to 400 below it, and their fade with it.
    TimedValue { id: confettiOffset; to: demo.entered ? 400 : -100; duration: 2; easing: "easeOut" }
    TimedValue { id: confettiFade; to: demo.entered ? 0 : 1; duration: 2; easing: "easeOut" }
    SpringValue { id: checkIn; to: demo.entered ? 1 : 0; response: 0.6; dampingFraction: 0.6; delay: 0.3 }
    TimedValue { id: orbBreath; to: 0.8; duration: 0.6; easing: "easeInOut" }
    UiTimer {
        id: breath
        objectName: "completeOrbBreath"
        interval: 0.8
        onTriggered: {
            orbBreath.to = 0.4 + Math.random() * 0.3
            restart()
        }
    }

    Item {
        id: area
        width: parent.width
        height: 200
        // The dots fall out of the area; the orb's rings may swing past it.
        Item {
            anchors.fill: parent
            clip: true
            Repeater {
                model: 20
                Rectangle {
                    objectName: "confettiDot"
                    // Drawn once for each dot as the picture is made: a random opaque colour, and a
                    // random place across 300 points around the centre.
                    readonly property real drift: Math.random() * 300 - 150
                    x: area.width / 2 + drift - width / 2
                    y: area.height / 2 + confettiOffset.value + 20 * index - height / 2
                    width: 6
                    height: 6
                    radius: 3
                    color: Qt.rgba(Math.random(), Math.random(), Math.random(), 1)
                    opacity: confettiFade.value
                }
            }
        }
        Item {
            objectName: "completeOrb"
            anchors.centerIn: parent
            width: 160
            height: 160
            visible: checkIn.value > 0.001
            opacity: Math.max(0, Math.min(1, checkIn.value))
            // The orb draws at its own size in a box twice its frame, so that its rings, swung wide by
            // the level, are not cut.
            EnergyOrb {
                anchors.centerIn: parent
                width: 320
                height: 320
                audioLevel: demo.orbLevel
                isRecording: false
                appState: "idle"
                speedMultiplier: 0.5
                animationActive: true
            }
            Symbol {
                objectName: "completeCheck"
                anchors.centerIn: parent
                name: "checkmark"
                pointSize: 22
                weight: Font.Bold
                color: Theme.ploxenGreen
            }
        }
    }
    Column {
        id: message
        anchors.top: area.bottom
        anchors.topMargin: 32
        width: parent.width
        spacing: 16
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Ready on this computer"
            color: Theme.ploxenText
            font.pixelSize: 28
            font.bold: true
            // The demo pane is narrower than the window: wrap rather than run out of it.
            wrapMode: Text.WordWrap
        }
        Text {
            objectName: "completeHint"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: "Hold " + demo.keyName + " anywhere to dictate and " + demo.commandChord + " for Ploxen commands."
            color: Theme.ploxenTextMuted
            font.pixelSize: 15
            font.weight: Font.Medium
            wrapMode: Text.WordWrap
        }
    }
}

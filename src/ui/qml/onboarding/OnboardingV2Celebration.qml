import QtQuick
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The last phase: the orb in a burst of confetti with a green check popping in over it, "You're
// all set." (or what dictation still needs, with the sign-in it waits for) and the three main
// shortcuts. The screen comes in item by item, the confetti falls once (its dots stay, clear), and
// the orb's glow wanders every 0.8 s while the screen shows.
Item {
    id: root
    property string keyName: "fn"
    property string commandChord: keyName + " + Ctrl"
    property string meetingChord: keyName + " + Shift"
    // What the setup knows of dictation (OnboardingV2View's celebration texts).
    property string titleText: "You're all set."
    property string subtitleText: "Press " + keyName + " anywhere to start."
    property bool showsSignIn: false
    signal signInClicked()
    // The keyboard was on a control of the step that goes, and waits for the setup's Get Started.
    signal keyboardWaitsForPrimary()

    property bool isVisible: false
    property bool showCheckmark: false
    // {x, y, size, colorIndex, opacity, dx, dy}: where a dot starts, from the middle of the orb
    // group, and how far it falls and drifts.
    property var confettiParticles: []
    readonly property var confettiColors: [Theme.ploxenAccent, Theme.ploxenCyan, Theme.ploxenGreen, Theme.ploxenBlue, Theme.ploxenYellow]
    // The glow's clock runs only while somebody can see the screen: it stops when the screen
    // goes (or its window hides) and nothing of it is left scheduled.
    property bool gone: false
    readonly property bool orbActive: !gone && visible && Window.window !== null && Window.window.visible

    Component.onCompleted: {
        isVisible = true
        launchConfetti()
        startOrbGlow()
    }
    Component.onDestruction: {
        gone = true
        orbGlow.stop()
    }

    function uniform(low, high) { return low + Math.random() * (high - low) }
    function launchConfetti() {
        const particles = []
        for (let i = 0; i < 30; ++i) {
            particles.push({x: uniform(-180, 180), y: uniform(-200, -50), size: uniform(4, 8),
                            colorIndex: Math.floor(Math.random() * confettiColors.length) % confettiColors.length,
                            opacity: 1, dx: uniform(-60, 60), dy: uniform(350, 500)})
        }
        confettiParticles = particles
        fall.to = 1
        showCheckmark = true
    }
    function startOrbGlow() {
        if (orbActive)
            orbGlow.restart()
    }
    onOrbActiveChanged: orbActive ? orbGlow.restart() : orbGlow.stop()

    UiTimer {
        id: orbGlow
        objectName: "orbGlowTimer"
        interval: 0.8
        onTriggered: {
            if (!root.orbActive)
                return
            orbLevel.to = root.uniform(0.35, 0.65)
            restart()
        }
    }
    TimedValue { id: orbLevel; to: 0.5; duration: 0.6; easing: "easeInOut" }
    TimedValue { id: fall; to: 0; duration: 2.5; easing: "easeOut" }
    SpringValue { id: checkIn; to: root.showCheckmark ? 1 : 0; response: 0.6; dampingFraction: 0.6; delay: 0.4 }
    SpringValue { id: orbIn; to: root.isVisible ? 1 : 0; response: 0.8; dampingFraction: 0.7; delay: 0.1 }
    SpringValue { id: messageIn; to: root.isVisible ? 1 : 0; response: 0.6; dampingFraction: 0.8; delay: 0.4 }
    SpringValue { id: pillsIn; to: root.isVisible ? 1 : 0; response: 0.6; dampingFraction: 0.8; delay: 0.6 }

    // The free height goes a third above the content and two thirds below it.
    Column {
        id: content
        x: 60
        y: Math.max(0, (root.height - height) / 3)
        width: root.width - 120
        spacing: 0

        Item {
            id: orbGroup
            objectName: "orbGroup"
            width: parent.width
            // 240 high where there is room; on a short screen the orb gives up height first, so
            // that what the screen says and its shortcuts always show whole.
            height: Math.max(120, Math.min(240, root.height - message.height - gap.height - pills.height))
            opacity: Math.max(0, Math.min(1, orbIn.value))
            scale: 0.85 + 0.15 * orbIn.value

            Item {
                id: confetti
                anchors.centerIn: parent
                Repeater {
                    model: root.confettiParticles
                    Rectangle {
                        required property var modelData
                        readonly property real offsetX: modelData.x + modelData.dx * fall.value
                        readonly property real offsetY: modelData.y + modelData.dy * fall.value
                        objectName: "confettiDot"
                        x: offsetX - width / 2
                        y: offsetY - height / 2
                        width: modelData.size
                        height: modelData.size
                        radius: modelData.size / 2
                        color: root.confettiColors[modelData.colorIndex]
                        opacity: modelData.opacity * (1 - fall.value)
                    }
                }
            }
            Item {
                anchors.centerIn: parent
                width: 200
                height: 200
                scale: orbGroup.height / 240
                // The orb draws at its own size; its box is larger than the frame so that its
                // rings, swung wide by the level, are not cut.
                EnergyOrb {
                    objectName: "celebrationOrb"
                    anchors.centerIn: parent
                    width: 400
                    height: 400
                    audioLevel: orbLevel.value
                    isRecording: false
                    appState: "idle"
                    speedMultiplier: 0.4
                    animationActive: true
                }
            }
            Symbol {
                objectName: "celebrationCheck"
                anchors.centerIn: parent
                visible: checkIn.value > 0.001
                name: "checkmark"
                pointSize: 28
                weight: 700
                color: Theme.ploxenGreen
                scale: Math.max(0.00001, checkIn.value)
                opacity: Math.max(0, Math.min(1, checkIn.value))
            }
        }
        Column {
            id: message
            objectName: "celebrationMessage"
            width: parent.width
            topPadding: 24
            spacing: 10
            opacity: Math.max(0, Math.min(1, messageIn.value))
            transform: Translate { y: 16 * (1 - messageIn.value) }
            PloxenText {
                objectName: "celebrationTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: root.titleText
                color: Theme.ploxenText
                font.pixelSize: root.height < 420 ? 32 : 42
                font.bold: true
            }
            PloxenText {
                objectName: "celebrationSubtitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: root.subtitleText
                color: Theme.ploxenTextMuted
                font.pixelSize: 18
                wrapMode: Text.WordWrap
            }
        }
        Item {
            id: gap
            width: parent.width
            height: signIn.visible ? signIn.height + 36 : 32
            OnboardingV2PrimaryButton {
                id: signIn
                objectName: "celebrationSignIn"
                anchors { horizontalCenter: parent.horizontalCenter; verticalCenter: parent.verticalCenter }
                visible: root.showsSignIn
                title: "Sign In to Dictate"
                opacity: Math.max(0, Math.min(1, messageIn.value))
                onClicked: {
                    // It goes once signed in: the keyboard on it goes on to Get Started then.
                    if (activeFocus)
                        root.keyboardWaitsForPrimary()
                    root.signInClicked()
                }
            }
        }
        Row {
            id: pills
            objectName: "shortcutPills"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 20
            opacity: Math.max(0, Math.min(1, pillsIn.value))
            transform: Translate { y: 12 * (1 - pillsIn.value) }
            Repeater {
                model: [
                    { keys: root.keyName, label: "Dictate" },
                    { keys: root.commandChord, label: "Commands" },
                    { keys: root.meetingChord, label: "Meeting" }
                ]
                // The key caption in a capsule over its label.
                Column {
                    required property var modelData
                    spacing: 8
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: keyCaption.implicitWidth + 28
                        height: keyCaption.implicitHeight + 14
                        radius: height / 2
                        color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.05) : Qt.rgba(1, 1, 1, 0.08)
                        border.width: 1
                        border.color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.1) : Qt.rgba(1, 1, 1, 0.1)
                        PloxenText {
                            id: keyCaption
                            objectName: "shortcutKeys"
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: modelData.keys
                            color: Theme.ploxenText
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                    }
                    PloxenText {
                        objectName: "shortcutLabel"
                        anchors.horizontalCenter: parent.horizontalCenter
                        textFormat: Text.PlainText
                        text: modelData.label
                        color: Theme.ploxenTextMuted
                        font.pixelSize: 12
                        font.weight: Font.Medium
                    }
                }
            }
        }
    }
}

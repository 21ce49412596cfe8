import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// The guided onboarding modal: step dots, the step's texts and how-to, what the step shows or
// checks, and the footer (Back, Skip, Continue / Get Started). A close button on every step.
// Driven by `page` (OnboardingModal); this file only binds.
Item {
    id: root
    required property var page
    readonly property var win: Window.window
    readonly property real availableWidth: win ? win.width : 1280
    readonly property real availableHeight: win ? win.height : 800

    objectName: "guidedOnboarding"
    implicitWidth: Math.min(900, availableWidth - 48)
    implicitHeight: Math.min(720, availableHeight - 48)
    focus: true
    Component.onCompleted: page.appear()
    Component.onDestruction: page.disappear()

    Rectangle {
        x: -(root.availableWidth - root.width) / 2
        y: -(root.availableHeight - root.height) / 2
        width: root.availableWidth
        height: root.availableHeight
        color: "black"
        opacity: 0.6
    }
    SetupBackground {
        anchors.fill: parent
        phase: root.page.step % 6
    }

    AbstractButton {
        objectName: "closeButton"
        anchors { top: parent.top; right: parent.right; margins: 20 }
        width: 28
        height: 28
        Accessible.name: "Close"
        onClicked: root.page.closeModal()
        background: Rectangle { radius: 14; color: Qt.rgba(1, 1, 1, parent.activeFocus ? 0.16 : 0.06) }
        contentItem: Text {
            text: "✕"
            color: Theme.ploxenTextMuted
            font.pixelSize: 13
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    Row {
        id: dots
        anchors { top: parent.top; topMargin: 30; horizontalCenter: parent.horizontalCenter }
        spacing: 6
        Repeater {
            model: root.page.stepCount
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: index === root.page.step ? 16 : 6
                height: 6
                radius: 3
                color: index === root.page.step ? Theme.ploxenAccent : (Theme.lightMode ? Qt.rgba(0, 0, 0, 0.15) : Qt.rgba(1, 1, 1, 0.15))
            }
        }
    }

    Flickable {
        id: body
        anchors { top: dots.bottom; topMargin: 24; left: parent.left; right: parent.right; bottom: footer.top; bottomMargin: 16; leftMargin: 48; rightMargin: 48 }
        contentWidth: width
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: body.contentHeight > body.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        Column {
            id: content
            width: body.width
            spacing: 14
            Text {
                objectName: "stepTitle"
                width: parent.width
                text: root.page.title
                color: Theme.ploxenText
                font.pixelSize: root.availableHeight < 800 ? 28 : 34
                font.bold: true
                wrapMode: Text.WordWrap
            }
            Text {
                objectName: "stepSubtitle"
                width: parent.width
                text: root.page.subtitle
                color: Theme.ploxenTextMuted
                font.pixelSize: 16
                wrapMode: Text.WordWrap
            }
            Text {
                objectName: "stepDescription"
                visible: text.length > 0
                width: parent.width
                text: root.page.description
                color: Theme.ploxenText
                font.pixelSize: 14
                wrapMode: Text.WordWrap
            }
            Text {
                visible: root.page.triggerMethod.length > 0
                width: parent.width
                text: "Trigger: " + root.page.triggerMethod
                color: Theme.ploxenBlue
                font.pixelSize: 13
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
            }
            LinkButton {
                id: howToButton
                objectName: "howToTag"
                visible: root.page.howTo.length > 0
                text: "How to use this feature"
                onClicked: howToPopup.open()
                Popup {
                    id: howToPopup
                    objectName: "howToPopover"
                    y: howToButton.height + 4
                    width: Math.min(320, body.width)
                    padding: 14
                    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                    background: Rectangle {
                        radius: 12
                        color: Theme.lightMode ? "white" : "#1e1e22"
                        border.width: 1
                        border.color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.1) : Qt.rgba(1, 1, 1, 0.1)
                    }
                    contentItem: Column {
                        spacing: 8
                        Text { text: "How to use this feature"; color: Theme.ploxenText; font.pixelSize: 13; font.weight: Font.DemiBold }
                        Repeater {
                            model: root.page.howTo
                            Text {
                                width: howToPopup.availableWidth
                                text: (index + 1) + ".  " + modelData
                                color: Theme.ploxenTextMuted
                                font.pixelSize: 12
                                wrapMode: Text.WordWrap
                            }
                        }
                    }
                }
            }

            // What the step shows or checks.
            Rectangle {
                objectName: "stepDemo"
                width: parent.width
                implicitHeight: demo.implicitHeight + 32
                radius: 16
                color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.03) : Qt.rgba(1, 1, 1, 0.03)
                border.width: 1
                border.color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.08) : Qt.rgba(1, 1, 1, 0.08)
                Column {
                    id: demo
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 10
                    // The microphone step's orb inside its three rings, green once a microphone is there.
                    Item {
                        visible: root.page.step === 1
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 150
                        height: visible ? 150 : 0
                        Repeater {
                            model: 3
                            Rectangle {
                                anchors.centerIn: parent
                                width: 100 + 25 * index
                                height: width
                                radius: width / 2
                                color: "transparent"
                                border.width: 1.5
                                border.color: root.page.micGranted ? Theme.ploxenGreen : Theme.ploxenAccent
                                opacity: 0.5 - 0.12 * index
                            }
                        }
                        SetupOrb {
                            anchors.centerIn: parent
                            width: 70
                            height: 70
                            ready: root.page.micGranted
                            level: 0.5
                        }
                    }
                    Text {
                        objectName: "micStatus"
                        visible: root.page.step === 1
                        width: parent.width
                        text: root.page.micGranted ? "Microphone found. You're ready to speak." : "No microphone found. Connect one, or open the sound settings."
                        color: root.page.micGranted ? Theme.ploxenGreen : Theme.ploxenTextMuted
                        font.pixelSize: 14
                        wrapMode: Text.WordWrap
                    }
                    LinkButton {
                        objectName: "openSoundSettings"
                        visible: root.page.step === 1 && !root.page.micGranted
                        text: "Open Sound Settings"
                        onClicked: root.page.requestMicrophonePermission()
                    }
                    Loader {
                        objectName: "engineLoader"
                        active: root.page.engine !== null
                        width: parent.width
                        height: active && item ? item.contentHeight : 0
                        sourceComponent: Component {
                            OnboardingV2Engine {
                                engine: root.page.engine
                                interactive: false
                            }
                        }
                    }
                    Text {
                        objectName: "readiness"
                        visible: root.page.step === 2
                        width: parent.width
                        text: root.page.readinessText
                        color: Theme.ploxenTextMuted
                        font.pixelSize: 14
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        objectName: "verificationText"
                        visible: root.page.step === 3
                        width: parent.width
                        text: root.page.verificationText
                        color: root.page.verificationState === "verified" ? Theme.ploxenGreen : Theme.ploxenText
                        font.pixelSize: 14
                        wrapMode: Text.WordWrap
                    }
                    Row {
                        visible: root.page.step === 3 && root.page.verificationState === "failedConflict"
                        spacing: 16
                        LinkButton { objectName: "retryTest"; text: "Retry Test"; onClicked: root.page.retryTriggerVerification() }
                        LinkButton { objectName: "useAlt"; text: "Use Alt Instead"; onClicked: root.page.switchToAlt() }
                    }
                    // The demo is made afresh for each step, so its script ends with the step.
                    Loader {
                        objectName: "demoLoader"
                        active: root.page.demo !== null
                        width: parent.width
                        height: active && item ? item.implicitHeight : 0
                        sourceComponent: Component { DemoScene { demo: root.page.demo; keyName: root.page.fnKeyName } }
                    }
                    Repeater {
                        model: root.page.step >= 2 && root.page.step !== 3 && root.page.demo === null ? root.page.exampleCommands : []
                        Text {
                            width: demo.width
                            text: "› " + modelData
                            color: Theme.ploxenText
                            font.pixelSize: 14
                            wrapMode: Text.WordWrap
                        }
                    }
                    Text {
                        visible: root.page.step === 0
                        width: parent.width
                        text: "Hold " + root.page.keyName + ", speak, and release: your words appear where you type. Try it here."
                        color: Theme.ploxenTextMuted
                        font.pixelSize: 14
                        wrapMode: Text.WordWrap
                    }
                    // The welcome's sample field: click it, then dictate into it.
                    TextField {
                        objectName: "sampleInput"
                        visible: root.page.step === 0
                        width: parent.width
                        placeholderText: "Click here, then hold " + root.page.keyName + " and speak"
                        Accessible.name: "Sample text"
                        padding: 12
                        font.pixelSize: 14
                        color: Theme.ploxenText
                        placeholderTextColor: Theme.ploxenTextMuted
                        background: Rectangle {
                            radius: 10
                            color: Theme.lightMode ? "white" : Qt.rgba(1, 1, 1, 0.05)
                            border.width: parent.activeFocus ? 2 : 1
                            border.color: parent.activeFocus ? Theme.ploxenBlue : Qt.rgba(0.5, 0.5, 0.5, 0.3)
                        }
                    }
                    // Made afresh each time the last step shows, so its entrance plays again.
                    Loader {
                        objectName: "completeLoader"
                        active: root.page.step === 14
                        width: parent.width
                        height: active && item ? item.implicitHeight : 0
                        sourceComponent: Component { CompleteDemo { keyName: root.page.fnKeyName } }
                    }
                }
            }
        }
    }

    Item {
        id: footer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 48; rightMargin: 48; bottomMargin: 32 }
        height: Math.max(continueButton.implicitHeight, 40)
        LinkButton {
            objectName: "backButton"
            visible: root.page.showsBack
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            text: "Back"
            onClicked: root.page.back()
        }
        LinkButton {
            objectName: "skipButton"
            visible: root.page.showsSkip
            anchors { right: continueButton.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
            text: "Skip"
            onClicked: root.page.skip()
        }
        SetupPrimaryButton {
            id: continueButton
            objectName: "primaryButton"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            title: root.page.primaryTitle
            enabled: root.page.canContinue
            opacity: enabled ? 1 : 0.55
            onClicked: root.page.primaryAction()
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Ploxen.Theme
import Ploxen.Visuals

// The guided onboarding modal: a 900x720 card (smaller windows shrink it and its panes scroll)
// over the dimmed window. A close button on every step, "Step N of 15" over the step capsules, the
// step's texts beside what it shows or checks, and Back, Skip and Continue / Get Started below.
// Driven by `page` (OnboardingModal); this file only binds.
Item {
    id: root
    required property var page
    readonly property var win: Window.window
    readonly property real availableWidth: win ? win.width : 1280
    readonly property real availableHeight: win ? win.height : 800
    readonly property int step: page.step
    readonly property bool onWelcome: step === 0
    readonly property bool onModels: step === 2

    objectName: "guidedOnboarding"
    implicitWidth: Math.min(900, availableWidth - 48)
    implicitHeight: Math.min(720, availableHeight - 48)
    focus: true
    Component.onCompleted: page.appear()
    Component.onDestruction: page.disappear()
    onStepChanged: {
        howTo.closePopover()
        stepEntrance.restart()
    }

    // The demo area of a feature step: its own demo, driven by the step's script (`demo`); none
    // for the steps whose area shows something else (their loaders are below).
    function stepDemoContent(step, demo) {
        switch (step) {
        case 4: return demo ? notesRemindersDemo : null
        case 5: return demo ? timersDemo : null
        case 6: return demo ? meetingsDemo : null
        case 7: return demo ? voiceCommandsDemo : null
        case 8: return demo ? researchDemo : null
        case 9: return demo ? translationDemo : null
        case 10: return demo ? summarizationDemo : null
        case 11: return demo ? messageDemo : null
        case 12: return demo ? assistantChatPromo : null
        case 13: return assistantExpandedPromo
        default: return null
        }
    }
    readonly property Component demoContent: stepDemoContent(step, page.demo)
    Component { id: notesRemindersDemo; NotesRemindersDemoView { demo: root.page.demo } }
    Component { id: timersDemo; TimersDemoView { demo: root.page.demo } }
    Component { id: voiceCommandsDemo; VoiceCommandsDemoView { demo: root.page.demo } }
    Component { id: meetingsDemo; MeetingsDemoView { demo: root.page.demo } }
    Component { id: researchDemo; AIResearchDemoView { demo: root.page.demo } }
    Component { id: translationDemo; TranslationDemoView { demo: root.page.demo; keyName: root.page.fnKeyName; modifierKey: root.page.commandModifierKey } }
    Component { id: summarizationDemo; SummarizationDemoView { demo: root.page.demo; keyName: root.page.fnKeyName; modifierKey: root.page.commandModifierKey } }
    Component { id: messageDemo; MessageWritingDemoView { demo: root.page.demo; keyName: root.page.fnKeyName; modifierKey: root.page.commandModifierKey } }
    Component { id: assistantChatPromo; AssistantSetupPromoView { mode: "chatOnly"; showcase: root.page.demo; keyName: root.page.fnKeyName } }
    Component { id: assistantExpandedPromo; AssistantSetupPromoView { mode: "expanded" } }

    // The window shows through, darker towards the bottom.
    Rectangle {
        x: -(root.availableWidth - root.width) / 2
        y: -(root.availableHeight - root.height) / 2
        width: root.availableWidth
        height: root.availableHeight
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.7) }
            GradientStop { position: 1; color: Qt.rgba(10 / 255, 10 / 255, 15 / 255, 0.9) }
        }
    }

    // Centred at its own size, whatever size the host gives this item.
    Rectangle {
        id: card
        objectName: "guidedCard"
        anchors.centerIn: parent
        width: root.implicitWidth
        height: root.implicitHeight
        radius: 24
        color: Theme.ploxenBg
        clip: true

        OnboardingAuroraBackdrop {
            anchors.fill: parent
            isDrifting: true
        }
        // A faint wash from the top leading corner to the bottom trailing one.
        Shape {
            anchors.fill: parent
            enabled: false
            ShapePath {
                strokeColor: "transparent"
                fillGradient: LinearGradient {
                    x1: 0; y1: 0
                    x2: card.width; y2: card.height
                    GradientStop { position: 0; color: Theme.alpha(Theme.ploxenBlue, 0.02) }
                    GradientStop { position: 0.5; color: "transparent" }
                    GradientStop { position: 1; color: Theme.alpha(Theme.ploxenAccent, 0.015) }
                }
                startX: 0; startY: 0
                PathLine { x: card.width; y: 0 }
                PathLine { x: card.width; y: card.height }
                PathLine { x: 0; y: card.height }
                PathLine { x: 0; y: 0 }
            }
        }

        // Top bar: the close button on every step, so nobody is held in the tour.
        Item {
            id: topBar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 52
            AbstractButton {
                objectName: "closeButton"
                anchors { top: parent.top; right: parent.right; topMargin: 20; rightMargin: 20 }
                width: 32
                height: 32
                Accessible.name: "Close"
                Keys.onReturnPressed: clicked()
                onClicked: root.page.closeModal()
                background: Rectangle {
                    radius: 16
                    color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.05) : Qt.rgba(1, 1, 1, 0.05)
                    border.width: parent.KeyboardLook.shown ? 2 : 0
                    border.color: Theme.ploxenBlue
                }
                contentItem: Item {
                    Symbol {
                        anchors.centerIn: parent
                        name: "xmark"
                        pointSize: 14
                        color: Theme.ploxenTextMuted
                    }
                }
            }
        }

        OnboardingProgressBar {
            id: progress
            objectName: "progressBar"
            anchors { top: topBar.bottom; topMargin: 8; left: parent.left; right: parent.right; leftMargin: 40; rightMargin: 40 }
            currentStep: root.step
            totalSteps: root.page.stepCount
            caption: root.page.stepCaption
        }

        // The step: its texts beside what it shows or checks; a new step comes in with the smooth
        // ease.
        NumberAnimation {
            id: stepEntrance
            target: stepArea
            property: "opacity"
            from: 0
            to: 1
            duration: 300
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.easeInOut
        }
        Item {
            id: stepArea
            anchors { top: progress.bottom; left: parent.left; right: parent.right; bottom: footer.top; bottomMargin: root.onModels ? 0 : 8 }

            Flickable {
                id: info
                objectName: "stepInfo"
                anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                width: (stepArea.width - 1) / 2
                topMargin: root.onModels ? 20 : 32
                bottomMargin: root.onModels ? 20 : 32
                contentWidth: width
                contentHeight: infoColumn.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar { policy: info.contentHeight + info.topMargin + info.bottomMargin > info.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

                Column {
                    id: infoColumn
                    x: 40
                    width: info.width - 80
                    topPadding: root.onWelcome ? 40 : 0
                    spacing: root.onWelcome ? 24 : 18

                    Item {
                        visible: root.page.howTo.length > 0 && root.step !== 13
                        width: parent.width
                        height: visible ? howTo.implicitHeight + (root.onWelcome ? 4 : 0) : 0
                        FeatureHowToTag {
                            id: howTo
                            steps: root.page.howTo
                        }
                    }
                    Loader {
                        objectName: "heroLoader"
                        active: root.onWelcome
                        visible: active
                        width: parent.width
                        height: active ? 254 : 0
                        sourceComponent: Component { WelcomeHeroArtView { level: root.page.heroLevel } }
                    }
                    Text {
                        objectName: "stepTitle"
                        width: parent.width - (root.onWelcome ? 31 : 0)
                        transform: Translate { x: root.onWelcome ? 31 : 0; y: root.onWelcome ? -31 : 0 }
                        textFormat: Text.PlainText
                        text: root.page.title
                        color: Theme.ploxenText
                        font.pixelSize: root.step >= 11 ? 34 : 30
                        font.bold: true
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        objectName: "stepSubtitle"
                        width: parent.width - (root.onWelcome ? 31 : 0)
                        transform: Translate { x: root.onWelcome ? 31 : 0; y: root.onWelcome ? -31 : 0 }
                        textFormat: Text.PlainText
                        text: root.page.subtitle
                        color: Theme.ploxenTextMuted
                        font.pixelSize: root.step >= 11 ? 19 : 17
                        font.weight: Font.Medium
                        lineHeightMode: Text.FixedHeight
                        lineHeight: font.pixelSize + 9
                        wrapMode: Text.WordWrap
                    }
                    Loader {
                        objectName: "statusCardLoader"
                        active: root.onModels && root.page.localSetup !== null
                        visible: active
                        width: parent.width
                        height: active && item ? item.implicitHeight + 12 : 0
                        sourceComponent: Component {
                            Item {
                                implicitHeight: statusCard.implicitHeight
                                AutomaticTranscriptionStatusCard {
                                    id: statusCard
                                    y: 6
                                    width: parent.width
                                    setup: root.page.localSetup
                                }
                            }
                        }
                    }
                }
            }

            Rectangle {
                id: divider
                anchors { left: info.right; top: parent.top; bottom: parent.bottom }
                width: 1
                color: Theme.alpha(Theme.ploxenBorder, 0.2)
            }

            Flickable {
                id: demoPane
                objectName: "stepDemo"
                anchors { left: divider.right; right: parent.right; top: parent.top; bottom: parent.bottom }
                topMargin: root.onModels ? 20 : 32
                bottomMargin: root.onModels ? 20 : 32
                contentWidth: width
                contentHeight: Math.max(demo.implicitHeight, height - topMargin - bottomMargin)
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar { policy: demo.implicitHeight + demoPane.topMargin + demoPane.bottomMargin > demoPane.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

                // What the step shows: made afresh for each step, centred in the pane.
                Column {
                    id: demo
                    x: 40
                    width: demoPane.width - 80
                    y: Math.max(0, (demoPane.height - demoPane.topMargin - demoPane.bottomMargin - implicitHeight) / 2)
                    spacing: 10

                    Loader {
                        objectName: "welcomeDemoLoader"
                        active: root.onWelcome
                        visible: active
                        width: parent.width
                        height: active && item ? item.implicitHeight : 0
                        sourceComponent: Component { WelcomeDemoView { keyName: root.page.fnKeyName } }
                    }
                    Loader {
                        objectName: "permissionsDemoLoader"
                        active: root.step === 1
                        visible: active
                        width: parent.width
                        height: active && item ? item.implicitHeight : 0
                        sourceComponent: Component {
                            PermissionsDemoView {
                                isGranted: root.page.micGranted
                                level: root.page.permissionsOrbLevel
                                onRequestPermission: root.page.requestMicrophonePermission()
                            }
                        }
                    }
                    Loader {
                        objectName: "localModelsLoader"
                        active: root.onModels && root.page.localSetup !== null
                        visible: active
                        width: parent.width
                        height: active && item ? item.implicitHeight : 0
                        sourceComponent: Component { LocalModelsSetupDemoView { setup: root.page.localSetup } }
                    }
                    // Without engines to prepare, the step says what it still waits for.
                    Text {
                        objectName: "readiness"
                        visible: root.onModels && root.page.localSetup === null
                        width: parent.width
                        textFormat: Text.PlainText
                        text: root.page.readinessText
                        color: Theme.ploxenTextMuted
                        font.pixelSize: 14
                        wrapMode: Text.WordWrap
                    }
                    Loader {
                        objectName: "triggerVerificationLoader"
                        active: root.step === 3
                        visible: active
                        width: parent.width
                        height: active && item ? item.implicitHeight : 0
                        sourceComponent: Component { TriggerVerificationDemoView { page: root.page } }
                    }
                    // The feature steps' demos. Each is made afresh for its step, so its script
                    // ends with the step.
                    Loader {
                        objectName: "demoLoader"
                        active: root.demoContent !== null
                        visible: active
                        width: parent.width
                        height: active && item ? item.implicitHeight : 0
                        sourceComponent: root.demoContent
                    }
                    // Made afresh each time the last step shows, so its entrance plays again.
                    Loader {
                        objectName: "completeLoader"
                        active: root.step === 14
                        visible: active
                        width: parent.width
                        height: active && item ? item.implicitHeight : 0
                        sourceComponent: Component { CompleteDemoView { keyName: root.page.fnKeyName; commandChord: root.page.commandChord } }
                    }
                }
            }
        }

        Item {
            id: footer
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 40; rightMargin: 40; bottomMargin: card.height < 700 ? 28 : 48 }
            height: continueButton.implicitHeight
            ModalButton {
                objectName: "backButton"
                visible: root.page.showsBack
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                title: "Back"
                ghost: true
                onClicked: root.page.back()
            }
            AbstractButton {
                id: skipButton
                objectName: "skipButton"
                visible: root.page.showsSkip
                anchors { right: continueButton.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
                implicitWidth: skipLabel.implicitWidth + 12
                implicitHeight: skipLabel.implicitHeight + 10
                Accessible.name: "Skip"
                Keys.onReturnPressed: clicked()
                onClicked: root.page.skip()
                background: Rectangle {
                    radius: 6
                    color: "transparent"
                    border.width: skipButton.KeyboardLook.shown ? 2 : 0
                    border.color: Theme.ploxenBlue
                }
                contentItem: Text {
                    id: skipLabel
                    text: "Skip"
                    color: Theme.ploxenTextMuted
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            ModalButton {
                id: continueButton
                objectName: "primaryButton"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                title: root.page.primaryTitle
                symbol: root.step === 14 ? "arrow.right" : ""
                symbolTrailing: true
                enabled: root.page.canContinue
                onClicked: root.page.primaryAction()
            }
        }
    }
}

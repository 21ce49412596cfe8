import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls
import "../onboarding"

// The getting-started guide the help popover opened, over the dimmed window: the microphone page
// or the features page on a card with a close button, or
// the "how to start" card with its own "Got it" (each fits the smallest window the main window
// takes). Shows what `guides.current` (HelpGuides) names;
// Escape, a click outside or the close button closes it.
PloxenPopup {
    id: guideLayer
    objectName: "helpGuideLayer"
    title: current === "howToStart" ? "How to start" : current === "microphone" ? "Microphone" : current === "features" ? "Features" : ""
    required property var guides
    readonly property string current: guides ? guides.current : ""
    readonly property real roomWidth: parent ? parent.width : 1280
    readonly property real roomHeight: parent ? parent.height : 800

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 0
    visible: current !== ""
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: if (guides) guides.close()
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }
    background: null

    contentItem: Loader {
        focus: true
        sourceComponent: guideLayer.current === "howToStart" ? howToStart : guideLayer.current !== "" ? pageCard : null
    }

    Component {
        id: howToStart
        TuskelMenuBarWelcomePopoverView {
            objectName: "howToStartGuide"
            hotkeys: guideLayer.guides ? guideLayer.guides.hotkeys : []
            onDismissed: guideLayer.guides.close()
        }
    }

    Component {
        id: pageCard
        Rectangle {
            id: card
            objectName: guideLayer.current === "microphone" ? "microphoneGuide" : "featuresGuide"
            implicitWidth: Math.min(640, guideLayer.roomWidth - 48)
            implicitHeight: page.implicitHeight + 64
            radius: 16
            color: Theme.ploxenBg
            border.width: 1
            border.color: Theme.alpha(Theme.ploxenBorder, 0.5)

            Loader {
                id: page
                y: 32
                width: card.width
                sourceComponent: guideLayer.current === "microphone" ? microphonePage : featuresPage
            }

            AbstractButton {
                id: closeButton
                objectName: "closeHelpGuide"
                anchors { top: parent.top; right: parent.right; margins: 12 }
                width: 28
                height: 28
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.Button
                Accessible.name: "Close"
                Keys.onReturnPressed: clicked()
                Keys.onSpacePressed: clicked()
                onClicked: guideLayer.guides.close()
                background: Rectangle {
                    radius: 14
                    color: closeButton.hovered ? Theme.ploxenBgLight : "transparent"
                    FocusRing { shown: closeButton.visualFocus; inset: -2; radius: 16 }
                }
                contentItem: Item {
                    Symbol {
                        anchors.centerIn: parent
                        name: "xmark"
                        pointSize: 12
                        color: Theme.ploxenTextMuted
                    }
                }
            }
        }
    }

    Component {
        id: microphonePage
        PermissionsStepView {
            isGranted: guideLayer.guides.microphonePresent
            onRequestPermission: guideLayer.guides.openSoundSettings()
        }
    }

    Component {
        id: featuresPage
        Column {
            spacing: 24
            FeaturesStepView { width: parent ? parent.width : implicitWidth }
            FeaturePill {
                objectName: "dictationPill"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: guideLayer.guides.dictationHint !== ""
                icon: "keyboard"
                text: guideLayer.guides.dictationHint
            }
        }
    }
}

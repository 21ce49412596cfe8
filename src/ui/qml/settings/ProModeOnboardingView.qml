import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The agent set-up sheet over the settings panel: where the local agent stands, the button that
// turns it on, and, once it is ready, the way into the assistant. A click beside it, its close
// button or Escape close it (the modal stays). `status` is the Assistant page's
// AssistantStatusModel; none: the sheet only says it has nothing to show.
Item {
    id: root
    property var status: null
    readonly property var card: status ? status.card : ({})
    signal closeRequested()

    Component.onCompleted: sheet.open()

    Popup {
        id: sheet
        objectName: "agentSetupSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(560, parent ? parent.width - 48 : 560)
        modal: true
        focus: true
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: root.closeRequested()
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
        enter: Transition {
            NumberAnimation { property: "scale"; from: 0.9; to: 1; duration: 220; easing.type: Easing.OutQuad }
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutQuad }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 180; easing.type: Easing.OutQuad }
        }
        background: Rectangle {
            radius: 16
            color: Theme.ploxenBg
            border.width: 1
            border.color: Theme.ploxenBorder5
        }
        contentItem: Column {
            padding: 28
            spacing: 18
            readonly property real innerWidth: sheet.width - 56
            Item {
                width: parent.innerWidth
                height: Math.max(heading.implicitHeight, 30)
                Column {
                    id: heading
                    width: parent.width - 46
                    spacing: 6
                    Text {
                        objectName: "agentSetupTitle"
                        width: parent.width
                        text: "Set up the Smart Assistant"
                        font.pixelSize: 22
                        font.bold: true
                        color: Theme.ploxenText
                        wrapMode: Text.Wrap
                    }
                    Text {
                        width: parent.width
                        text: "The local agent researches, inspects files and works through multi-step tasks with tools."
                              + (root.status && root.status.actionsAvailable ? " Turn it on once here." : "")
                        font.pixelSize: 13
                        color: Theme.ploxenTextSecondary
                        wrapMode: Text.Wrap
                    }
                }
                AbstractButton {
                    id: close
                    objectName: "closeAgentSetup"
                    anchors.right: parent.right
                    width: 30
                    height: 30
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: "Close"
                    Keys.onReturnPressed: clicked()
                    onClicked: sheet.close()
                    contentItem: Item {
                        Symbol { anchors.centerIn: parent; name: "xmark"; pointSize: 14; color: Theme.ploxenTextSecondary }
                    }
                    background: Rectangle {
                        radius: 15
                        color: Theme.ploxenBg850
                        border.width: close.visualFocus ? 2 : 0
                        border.color: Theme.ploxenBlue
                    }
                }
            }
            Rectangle {
                width: parent.innerWidth
                height: readiness.implicitHeight + 32
                radius: 12
                color: Theme.ploxenBg850
                border.width: 1
                border.color: Theme.ploxenBorder5
                Column {
                    id: readiness
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 8
                    Row {
                        spacing: 10
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 10
                            height: 10
                            radius: 5
                            color: root.card.dotTone === "green" ? Theme.ploxenGreen
                                   : root.card.dotTone === "blue" ? Theme.ploxenBlue
                                   : root.card.dotTone === "yellow" ? Theme.ploxenYellow
                                   : root.card.dotTone === "red" ? Theme.ploxenRed : Theme.ploxenTextMuted
                        }
                        Text {
                            objectName: "agentSetupState"
                            textFormat: Text.PlainText
                            text: root.status ? root.card.title : "Open the Assistant settings to set up the agent."
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: Theme.ploxenText
                        }
                    }
                    Text {
                        objectName: "agentSetupHeadline"
                        visible: root.status !== null
                        width: parent.width
                        textFormat: Text.PlainText
                        text: root.status ? root.card.headline : ""
                        font.pixelSize: 13
                        color: Theme.ploxenText
                        wrapMode: Text.Wrap
                    }
                    Text {
                        visible: root.status !== null
                        width: parent.width
                        textFormat: Text.PlainText
                        text: root.status ? root.card.detail : ""
                        font.pixelSize: 12
                        color: Theme.ploxenTextSecondary
                        wrapMode: Text.Wrap
                    }
                }
            }
            Row {
                visible: root.status !== null
                spacing: 10
                AssistantActionButton {
                    objectName: "agentSetupTurnOn"
                    visible: root.status !== null && root.status.actionsAvailable
                    text: root.status ? root.status.setupTitle : ""
                    symbol: "power"
                    actionState: root.status ? root.status.setupState : ({kind: "idle", text: "", label: ""})
                    onClicked: root.status.runQuickSetup()
                }
                SettingsButton {
                    objectName: "agentSetupOpenAssistant"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Open Assistant"
                    enabled: root.status !== null && root.status.isReady
                    fill: Theme.ploxenAccent
                    textColor: "white"
                    onClicked: root.status.openAssistantFromSetup()
                }
            }
            Text {
                objectName: "agentSetupMessage"
                readonly property var setup: root.status ? root.status.setupState : ({kind: "idle", text: ""})
                visible: setup.kind === "failure" || setup.kind === "success"
                width: parent.innerWidth
                textFormat: Text.PlainText
                text: setup.text
                font.pixelSize: 12
                color: setup.kind === "failure" ? Theme.ploxenYellow : Theme.ploxenGreen
                wrapMode: Text.Wrap
            }
        }
    }
}

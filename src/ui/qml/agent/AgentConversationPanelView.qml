import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The agent panel's content: the title bar (the first question, Cancel while a request runs, Copy
// All, close), the conversation (answers drawn whole, the user's follow-ups on the right, a waiting
// proposal under its answer, the live preview), then the quick chips and the follow-up line.
// `panel` is an AgentConversationPanelModel. Dragging the title bar moves the window; Escape closes.
Rectangle {
    id: root
    objectName: "agentConversationPanel"
    property var panel: null
    readonly property bool streaming: panel !== null && panel.isStreaming
    property bool copied: false
    signal closeRequested()

    color: Theme.ploxenBg
    // A frameless window over other windows: its edge shows where it ends.
    border.width: 1
    border.color: Theme.ploxenBorder10
    focus: true
    Keys.onEscapePressed: root.closeRequested()

    Timer {
        id: copiedReset
        interval: 1500
        onTriggered: root.copied = false
    }

    Column {
        anchors.fill: parent
        spacing: 0

        Item {
            id: titleBar
            width: parent.width
            height: 28 + 16 + 12
            // Under the buttons: a press on the bar's free space moves the window.
            MouseArea {
                anchors.fill: parent
                onPressed: root.Window.window.startSystemMove()
            }
            Row {
                x: 20
                y: 16
                width: parent.width - 40
                height: 28
                spacing: 12
                Rectangle {
                    width: 26
                    height: 26
                    radius: 9
                    anchors.verticalCenter: parent.verticalCenter
                    color: Theme.alpha(Theme.ploxenAccent, 0.12)
                    Symbol { anchors.centerIn: parent; name: "sparkle"; pointSize: 13; color: Theme.ploxenAccent }
                }
                PloxenText {
                    objectName: "agentPanelTitle"
                    width: parent.width - 26 - cancelButton.width - copyAll.width - closeButton.width
                           - parent.spacing * (cancelButton.visible ? 4 : 3)
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: root.panel ? root.panel.title : ""
                    elide: Text.ElideRight
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.ploxenText
                }
                AbstractButton {
                    id: cancelButton
                    objectName: "agentPanelCancel"
                    visible: root.streaming
                    width: visible ? cancelRow.implicitWidth + 20 : 0
                    height: 26
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: root.panel !== null && root.panel.canCancelCurrentRequest
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: "Cancel"
                    onClicked: root.panel.cancel()
                    contentItem: Row {
                        id: cancelRow
                        spacing: 4
                        leftPadding: 10
                        Symbol { anchors.verticalCenter: parent.verticalCenter; name: "stop.fill"; pointSize: 10; color: Theme.ploxenText }
                        PloxenText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Cancel")
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: Theme.ploxenText
                        }
                    }
                    background: Rectangle {
                        radius: 9
                        color: Theme.alpha(Theme.ploxenYellow, 0.18)
                        opacity: cancelButton.enabled ? 1 : 0.5
                        border.width: cancelButton.visualFocus ? 2 : 0
                        border.color: Theme.ploxenBlue
                    }
                }
                AbstractButton {
                    id: copyAll
                    objectName: "agentPanelCopyAll"
                    width: copyRow.implicitWidth + 24
                    height: 28
                    anchors.verticalCenter: parent.verticalCenter
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: root.copied ? "Copied" : "Copy All"
                    onClicked: {
                        root.panel.copyAll()
                        root.copied = true
                        copiedReset.restart()
                    }
                    contentItem: Row {
                        id: copyRow
                        spacing: 4
                        leftPadding: 12
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: root.copied ? "checkmark" : "doc.on.doc"
                            pointSize: 11
                            color: Theme.ploxenText
                        }
                        PloxenText {
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: root.copied ? qsTr("Copied") : qsTr("Copy All")
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: Theme.ploxenText
                        }
                    }
                    background: Rectangle {
                        radius: 10
                        color: Theme.alpha(Theme.ploxenAccent, 0.22)
                        border.width: copyAll.visualFocus ? 2 : 0
                        border.color: Theme.ploxenBlue
                    }
                }
                AbstractButton {
                    id: closeButton
                    objectName: "agentPanelClose"
                    width: 28
                    height: 28
                    anchors.verticalCenter: parent.verticalCenter
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: "Close"
                    onClicked: root.closeRequested()
                    contentItem: Item {
                        Symbol { anchors.centerIn: parent; name: "xmark"; pointSize: 12; color: Theme.ploxenTextMuted }
                    }
                    background: Rectangle {
                        radius: 8
                        color: Theme.alpha(Theme.ploxenText, 0.04)
                        border.width: closeButton.visualFocus ? 2 : 0
                        border.color: Theme.ploxenBlue
                    }
                }
            }
        }

        Rectangle { width: parent.width; height: 1; color: Theme.alpha(Theme.ploxenText, 0.06) }

        ListView {
            id: conversation
            objectName: "agentPanelConversation"
            width: parent.width
            height: parent.height - titleBar.height - 2 - inputArea.height
            clip: true
            spacing: 16
            topMargin: 20
            bottomMargin: 20
            model: root.panel ? root.panel.turns : []
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            onCountChanged: Qt.callLater(scrollToEnd)
            function scrollToEnd() { conversation.positionViewAtEnd() }
            footer: Item {
                width: conversation.width
                height: preview.visible ? preview.height + 16 : 1
                Row {
                    id: preview
                    objectName: "agentPanelStreamingPreview"
                    visible: root.streaming
                    x: 20
                    y: 16
                    spacing: 8
                    height: 24
                    BusyIndicator {
                        width: 16
                        height: 16
                        running: preview.visible
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    PloxenText {
                        objectName: "agentPanelStreamingText"
                        width: conversation.width - 40 - 24
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: root.panel ? root.panel.streamingDisplayText : ""
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: Theme.alpha(Theme.ploxenTextMuted, root.panel && root.panel.hasConcreteStreamingText ? 0.8 : 0.9)
                        // The software renderer draws no shimmer: a slow pulse stands in.
                        SequentialAnimation on opacity {
                            running: preview.visible && Theme.allowsIdleRepeatAnimations
                            loops: Animation.Infinite
                            NumberAnimation { from: 1; to: 0.55; duration: 725 }
                            NumberAnimation { from: 0.55; to: 1; duration: 725 }
                        }
                    }
                }
            }
            delegate: Item {
                id: turnRow
                required property var modelData
                width: conversation.width
                height: modelData.isUser ? userBubble.height : answerColumn.implicitHeight
                Rectangle {
                    id: userBubble
                    visible: turnRow.modelData.isUser
                    readonly property real maxWidth: turnRow.width - 40 - 80
                    width: Math.min(maxWidth, userText.implicitWidth + 30)
                    height: visible ? userText.implicitHeight + 22 : 0
                    x: turnRow.width - 20 - width
                    radius: 18
                    color: Theme.alpha(Theme.ploxenAccent, 0.16)
                    border.width: 1
                    border.color: Theme.alpha(Theme.ploxenAccent, 0.14)
                    PloxenText {
                        id: userText
                        objectName: "agentPanelUserText"
                        x: 15
                        y: 11
                        width: Math.min(implicitWidth, userBubble.maxWidth - 30)
                        textFormat: Text.PlainText
                        text: turnRow.modelData.text
                        wrapMode: Text.Wrap
                        lineHeight: 1.15
                        font.pixelSize: 13
                        color: Theme.ploxenText
                    }
                }
                Column {
                    id: answerColumn
                    visible: !turnRow.modelData.isUser
                    x: 20
                    width: turnRow.width - 40
                    spacing: 12
                    Loader {
                        width: parent.width
                        active: !turnRow.modelData.isUser && turnRow.modelData.content !== null
                        sourceComponent: AgentTurnContentView {
                            width: answerColumn.width
                            turn: turnRow.modelData.content
                        }
                    }
                    Loader {
                        width: parent.width
                        active: turnRow.modelData.proposal.title !== undefined
                        sourceComponent: AgentPendingProposalCardView {
                            width: answerColumn.width
                            proposal: turnRow.modelData.proposal
                            inFlight: root.streaming
                            onConfirmRequested: actionId => root.panel.confirm(turnRow.modelData.id, actionId)
                        }
                    }
                }
            }
        }

        Rectangle { width: parent.width; height: 1; color: Theme.alpha(Theme.ploxenText, 0.05) }

        Column {
            id: inputArea
            width: parent.width
            topPadding: 12
            bottomPadding: 12
            spacing: 10
            Row {
                id: chips
                objectName: "agentPanelQuickActions"
                visible: followUp.activeFocus && !root.streaming
                x: 16
                spacing: 8
                Repeater {
                    model: root.panel ? root.panel.quickActions : []
                    delegate: AbstractButton {
                        id: chip
                        required property var modelData
                        readonly property bool active: root.panel.activeQuickAction === modelData.id
                        objectName: "agentPanelQuickAction_" + modelData.id
                        height: 30
                        width: chipRow.implicitWidth + 22
                        focusPolicy: Qt.NoFocus
                        onClicked: {
                            root.panel.applyQuickAction(modelData.id)
                            followUp.forceActiveFocus()
                            followUp.cursorPosition = followUp.length
                        }
                        contentItem: Row {
                            id: chipRow
                            leftPadding: 11
                            spacing: 6
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: chip.modelData.icon
                                pointSize: 11
                                color: chip.active ? Theme.ploxenAccent : Theme.ploxenText
                            }
                            PloxenText {
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: chip.modelData.label
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: chip.active ? Theme.ploxenAccent : Theme.ploxenText
                            }
                        }
                        background: Rectangle {
                            radius: height / 2
                            color: chip.active ? Theme.alpha(Theme.ploxenAccent, 0.14) : Theme.ploxenBgLight
                            border.width: 1
                            border.color: chip.active ? Theme.alpha(Theme.ploxenAccent, 0.45) : Theme.ploxenBorder10
                        }
                    }
                }
            }
            Row {
                x: 16
                width: parent.width - 32
                spacing: 10
                TextField {
                    id: followUp
                    objectName: "agentPanelInput"
                    width: parent.width - sendButton.width - parent.spacing
                    height: 40
                    enabled: !root.streaming
                    placeholderText: qsTr("Ask a follow-up…")
                    text: root.panel ? root.panel.inputText : ""
                    onTextEdited: root.panel.inputText = text
                    font.pixelSize: 13
                    color: Theme.ploxenText
                    placeholderTextColor: Theme.ploxenTextMuted
                    leftPadding: 14
                    rightPadding: 14
                    Keys.onReturnPressed: root.panel.sendFollowUp()
                    Keys.onEnterPressed: root.panel.sendFollowUp()
                    Keys.onEscapePressed: root.closeRequested()
                    background: Rectangle {
                        radius: 14
                        color: Theme.alpha(Theme.ploxenText, 0.05)
                        border.width: 1
                        border.color: followUp.activeFocus ? Theme.alpha(Theme.ploxenAccent, 0.45) : Theme.alpha(Theme.ploxenText, 0.08)
                        Behavior on border.color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
                    }
                }
                AbstractButton {
                    id: sendButton
                    objectName: "agentPanelSend"
                    width: 40
                    height: 40
                    focusPolicy: Qt.StrongFocus
                    enabled: root.streaming ? (root.panel !== null && root.panel.canCancelCurrentRequest)
                                            : (root.panel !== null && root.panel.canSend)
                    Accessible.name: root.streaming ? "Stop" : "Send"
                    onClicked: root.panel.sendFollowUp()
                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            name: root.streaming ? "stop.fill" : "arrow.up.circle.fill"
                            pointSize: 24
                            color: root.streaming
                                   ? (sendButton.enabled ? Theme.ploxenYellow : Theme.alpha(Theme.ploxenTextMuted, 0.4))
                                   : (sendButton.enabled ? Theme.ploxenAccent : Theme.alpha(Theme.ploxenTextMuted, 0.4))
                        }
                    }
                    background: Rectangle {
                        radius: 20
                        color: "transparent"
                        border.width: sendButton.visualFocus ? 2 : 0
                        border.color: Theme.ploxenBlue
                    }
                }
            }
        }
    }
}

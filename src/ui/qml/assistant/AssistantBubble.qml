import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import "../agent"

// One message of the chat: the user's text on the right, or a reply on the left (its Markdown once
// settled, its progress while in progress) with the cards placed in it and a copy button. A click
// on a reply selects it for Ctrl+C.
Item {
    id: root
    objectName: "assistantBubble"

    // {id, role, content, pending, progressText, cards} of AssistantChatViewModel.
    required property var message
    property bool selected: false
    property bool actionsEnabled: true
    signal selectRequested()
    signal copyRequested()
    signal editRequested()
    signal resendRequested()
    signal confirmRequested(string cardId, string nextActionId)
    signal rejectRequested(string cardId)
    signal reviseRequested(string cardId, string revision)

    readonly property bool isUser: message.role === "user"
    readonly property bool settled: !isUser && !message.pending
    property bool didCopy: false

    implicitHeight: column.implicitHeight

    function markCopied() {
        didCopy = true
        copiedReset.restart()
    }
    Timer {
        id: copiedReset
        interval: 1200
        onTriggered: root.didCopy = false
    }

    HoverHandler { id: hover }

    Column {
        id: column
        width: root.width
        spacing: 6

        Rectangle {
            id: shell
            objectName: root.isUser ? "assistantUserBubble" : "assistantReplyBubble"
            readonly property real maxWidth: root.isUser ? Math.min(600, root.width * 0.8) : root.width
            width: root.isUser ? Math.min(maxWidth, plain.implicitWidth + 28) : root.width
            height: (root.settled ? reply.implicitHeight : plain.implicitHeight) + 20
            x: root.isUser ? root.width - width : 0
            radius: 14
            color: root.isUser ? Theme.ploxenAccent : (root.selected ? Theme.ploxenBg850 : Theme.ploxenBgLight)
            border.color: root.selected ? Theme.ploxenAccent : "transparent"
            border.width: root.selected ? 1 : 0

            TapHandler {
                onTapped: root.selectRequested()
            }
            AgentMarkdownView {
                id: reply
                objectName: "assistantReplyMarkdown"
                visible: root.settled
                x: 14
                y: 10
                width: shell.width - 28
                text: root.settled ? root.message.content : ""
            }
            Text {
                id: plain
                objectName: "assistantBubbleText"
                visible: !root.settled
                x: 14
                y: 10
                width: Math.min(shell.maxWidth - 28, implicitWidth)
                text: root.message.pending && root.message.content.length === 0 ? root.message.progressText : root.message.content
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: root.isUser ? "white" : Theme.ploxenText
                opacity: root.message.pending ? 0.65 : 1
                font.pixelSize: 14
            }
        }

        Text {
            visible: root.message.pending && root.message.content.length > 0 && root.message.progressText.length > 0
            text: root.message.progressText
            textFormat: Text.PlainText
            width: parent.width
            elide: Text.ElideRight
            color: Theme.ploxenTextMuted
            font.pixelSize: 12
        }

        Repeater {
            model: root.message.cards
            delegate: AssistantActionCard {
                required property var modelData
                width: column.width
                card: modelData
                onConfirmRequested: nextActionId => root.confirmRequested(modelData.id, nextActionId)
                onRejectRequested: root.rejectRequested(modelData.id)
                onEditRequested: revision => root.reviseRequested(modelData.id, revision)
            }
        }

        Row {
            id: toolbar
            spacing: 6
            x: root.isUser ? column.width - width : 0
            height: 28
            opacity: hover.hovered || root.selected || root.didCopy ? 1 : 0.55
            visible: !root.message.pending
            PloxenButton {
                objectName: "assistantBubbleCopy"
                title: root.didCopy ? qsTr("Copied") : qsTr("Copy")
                size: PloxenButton.Size.Small
                variant: PloxenButton.Variant.Ghost
                onClicked: root.copyRequested()
            }
            PloxenButton {
                visible: root.isUser
                objectName: "assistantBubbleEdit"
                title: qsTr("Edit")
                size: PloxenButton.Size.Small
                variant: PloxenButton.Variant.Ghost
                onClicked: root.editRequested()
            }
            PloxenButton {
                visible: root.isUser
                objectName: "assistantBubbleResend"
                title: qsTr("Resend")
                size: PloxenButton.Size.Small
                variant: PloxenButton.Variant.Ghost
                isDisabled: !root.actionsEnabled
                onClicked: root.resendRequested()
            }
        }
    }
}

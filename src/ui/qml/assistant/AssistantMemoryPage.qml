// The assistant chat as a plain page: the conversation, the cards waiting for the user with
// Confirm and Dismiss, and an input line. Everything goes through `page` (an
// AssistantMemoryPageModel).
import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import "../agent"

Rectangle {
    id: root
    objectName: "assistantMemoryPage"
    required property var page
    color: Theme.ploxenPageBase
    implicitWidth: 900
    implicitHeight: 640

    Column {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12

        Text {
            objectName: "assistantMemoryTitle"
            text: qsTr("Assistant")
            color: Theme.ploxenText
            font.pixelSize: 22
            font.weight: Font.DemiBold
        }

        ListView {
            id: conversation
            objectName: "assistantMemoryMessages"
            width: parent.width
            height: parent.height - 120 - cardList.height
            clip: true
            spacing: 8
            model: root.page.messages
            onCountChanged: positionViewAtEnd()
            delegate: Rectangle {
                id: bubble
                required property var modelData
                // A settled reply shows its Markdown; the user's text and a reply in progress stay plain.
                readonly property bool markdownReply: modelData.role !== "user" && !modelData.pending
                width: markdownReply ? conversation.width * 0.8 : Math.min(conversation.width * 0.8, bubbleText.implicitWidth + 24)
                height: (markdownReply ? replyMarkdown.implicitHeight : bubbleText.implicitHeight) + 16
                x: modelData.role === "user" ? conversation.width - width : 0
                radius: 10
                color: modelData.role === "user" ? Theme.ploxenAccent : Theme.ploxenBgLight
                AgentMarkdownView {
                    id: replyMarkdown
                    objectName: "assistantReplyMarkdown"
                    visible: bubble.markdownReply
                    x: 12
                    y: 8
                    width: bubble.width - 24
                    text: bubble.markdownReply ? bubble.modelData.content : ""
                }
                Text {
                    id: bubbleText
                    visible: !bubble.markdownReply
                    x: 12
                    y: 8
                    width: Math.min(conversation.width * 0.8 - 24, implicitWidth)
                    text: modelData.content
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: modelData.role === "user" ? "white" : Theme.ploxenText
                    opacity: modelData.pending ? 0.6 : 1
                    font.pixelSize: 14
                }
            }
        }

        Column {
            id: cardList
            width: parent.width
            spacing: 8
            Repeater {
                model: root.page.cards
                delegate: Rectangle {
                    required property var modelData
                    objectName: "assistantMemoryCard"
                    width: cardList.width
                    height: 56
                    radius: 10
                    color: Theme.ploxenBgLight
                    border.color: Theme.ploxenBorder
                    Column {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - buttons.width - 36
                        Text {
                            text: modelData.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            width: parent.width
                            color: Theme.ploxenText
                            font.weight: Font.DemiBold
                        }
                        Text {
                            text: modelData.details
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            width: parent.width
                            color: Theme.ploxenTextMuted
                        }
                    }
                    Row {
                        id: buttons
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        PloxenButton {
                            objectName: "assistantMemoryConfirm"
                            title: qsTr("Confirm")
                            isDisabled: modelData.confirming
                            onClicked: root.page.confirm(modelData.id)
                        }
                        PloxenButton {
                            objectName: "assistantMemoryDismiss"
                            title: qsTr("Dismiss")
                            variant: PloxenButton.Variant.Secondary
                            isDisabled: modelData.confirming
                            onClicked: root.page.dismiss(modelData.id)
                        }
                    }
                }
            }
        }

        Row {
            width: parent.width
            spacing: 8
            TextField {
                id: input
                objectName: "assistantMemoryInput"
                width: parent.width - sendButton.width - 8
                placeholderText: root.page.signedIn ? qsTr("Ask anything, or type /new, /clear, /history") : qsTr("Sign in to use the assistant.")
                enabled: root.page.signedIn
                onAccepted: sendButton.send()
            }
            PloxenButton {
                id: sendButton
                objectName: "assistantMemorySend"
                title: qsTr("Send")
                isDisabled: root.page.busy || !root.page.signedIn
                function send() {
                    if (root.page.busy || input.text.trim().length === 0)
                        return
                    root.page.send(input.text)
                    input.text = ""
                }
                onClicked: send()
            }
        }
    }
}

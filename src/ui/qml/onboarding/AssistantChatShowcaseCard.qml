import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// A short scripted preview of the assistant chat, played once each time it shows: the user's
// prompt rises in, the typing dots show from 0.55 s, the assistant's reply replaces them at
// 1.35 s, over a highlighted composer that takes no input. Its script (DemoScript) sets the five
// flags; this card draws them and starts the script when it shows.
Rectangle {
    id: card
    objectName: "chatCard"
    required property var demo
    property string keyName: "fn"
    readonly property var s: demo ? demo.state : ({})
    readonly property bool animateResponse: s.animateResponse === true
    readonly property bool showPrompt: s.showPrompt === true
    readonly property bool showTyping: s.showTyping === true
    readonly property bool showReply: s.showReply === true
    readonly property bool composerGlow: s.composerGlow === true

    implicitHeight: cardColumn.implicitHeight + 40
    radius: 20
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.10)
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.05) }
        GradientStop { position: 1; color: Theme.alpha(Theme.ploxenBlue, 0.08) }
    }
    Component.onCompleted: if (demo) demo.start()

    // One chat bubble: the speaker over the text, at the trailing side for the user and the
    // leading side for the assistant.
    component ShowcaseBubble: Column {
        id: bubble
        property string text
        // "user" or "assistant".
        property string role: "assistant"
        readonly property bool fromUser: role === "user"
        spacing: 6
        Text {
            anchors.right: bubble.fromUser ? parent.right : undefined
            textFormat: Text.PlainText
            text: bubble.fromUser ? "You" : "Ploxen"
            color: Theme.ploxenTextMuted
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        Rectangle {
            anchors.right: bubble.fromUser ? parent.right : undefined
            width: Math.min(bubble.width, bubbleText.implicitWidth + 28)
            height: bubbleText.height + 24
            radius: 16
            color: bubble.fromUser ? Theme.alpha(Theme.ploxenBlue, 0.16) : Qt.rgba(1, 1, 1, 0.05)
            border.width: 1
            border.color: bubble.fromUser ? Theme.alpha(Theme.ploxenBlue, 0.24) : Qt.rgba(1, 1, 1, 0.08)
            Text {
                id: bubbleText
                objectName: "bubbleText"
                x: 14
                y: 12
                width: Math.min(implicitWidth, bubble.width - 28)
                textFormat: Text.PlainText
                text: bubble.text
                color: Theme.ploxenText
                font.pixelSize: 13
                font.weight: Font.Medium
                wrapMode: Text.WordWrap
            }
        }
    }

    // The prompt rises 10 into place and fades in (spring, response 0.42, damping 0.88); the reply
    // moves in from below and fades in (spring, response 0.45, damping 0.9).
    SpringValue { id: promptIn; to: card.showPrompt ? 1 : 0; response: 0.42; dampingFraction: 0.88 }
    SpringValue { id: replyIn; to: card.showReply ? 1 : 0; response: 0.45; dampingFraction: 0.9 }

    Column {
        id: cardColumn
        x: 20
        y: 20
        width: card.width - 40
        spacing: 14

        Row {
            width: parent.width
            spacing: 10
            Symbol { id: headerSymbol; anchors.verticalCenter: parent.verticalCenter; name: "sparkles"; pointSize: 18; color: Theme.ploxenAccent }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - headerSymbol.width - 10
                textFormat: Text.PlainText
                text: "Ploxen Assistant Chat"
                color: Theme.ploxenText
                font.pixelSize: 24
                font.bold: true
                wrapMode: Text.WordWrap
            }
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: "A focused local chat for questions, notes, reminders, and follow-up work."
            color: Theme.ploxenTextMuted
            font.pixelSize: 14
            font.weight: Font.Medium
            wrapMode: Text.WordWrap
        }

        Column {
            objectName: "showcaseChat"
            width: parent.width
            spacing: 12

            ShowcaseBubble {
                objectName: "promptBubble"
                width: parent.width
                role: "user"
                text: "Summarize the key takeaways from today’s product sync."
                opacity: Math.min(1, Math.max(0, promptIn.value))
                transform: Translate { y: 10 * (1 - promptIn.value) }
            }

            // Under the prompt: the reply, or the typing dots while it is on its way; never both.
            Item {
                objectName: "replyRow"
                width: parent.width
                height: 2 + Math.max(reply.visible ? reply.height : 0, typing.visible ? typing.height : 0)

                Rectangle {
                    id: typing
                    objectName: "typingDots"
                    y: 2
                    visible: opacity > 0.001
                    width: dots.implicitWidth + 24
                    height: dots.implicitHeight + 24
                    radius: 16
                    color: Qt.rgba(1, 1, 1, 0.05)
                    opacity: card.showTyping && !card.showReply ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: card.showTyping ? 250 : 200; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
                    Row {
                        id: dots
                        anchors.centerIn: parent
                        spacing: 6
                        Repeater {
                            model: 3
                            // With the response look on, the middle dot is full size and the outer
                            // ones smaller; idle animations are off, so the dots stand still.
                            Rectangle {
                                objectName: "typingDot"
                                width: 5
                                height: 5
                                radius: 2.5
                                color: Theme.alpha(Theme.ploxenBlue, 0.85)
                                opacity: card.animateResponse ? 0.95 : 0.45
                                scale: (index === 1) === card.animateResponse ? 1 : 0.78
                            }
                        }
                    }
                }

                ShowcaseBubble {
                    id: reply
                    objectName: "replyBubble"
                    y: 2
                    width: parent.width
                    visible: card.showReply || replyIn.value > 0.001
                    text: "Sure — three takeaways: onboarding is cleaner, AI research stays in one pill, and local chat is ready for daily use."
                    opacity: Math.min(1, Math.max(0, replyIn.value))
                    transform: Translate { y: 24 * (1 - replyIn.value) }
                }
            }

            // A picture of the composer: nothing in it takes input; its glow changes at once.
            Rectangle {
                objectName: "showcaseComposer"
                width: parent.width
                height: composerRow.implicitHeight + 24
                radius: 16
                color: Qt.rgba(1, 1, 1, card.composerGlow ? 0.08 : 0.04)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, card.composerGlow ? 0.16 : 0.08)
                scale: card.composerGlow ? 1.01 : 1.0
                Row {
                    id: composerRow
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 28
                    spacing: 10
                    Rectangle {
                        id: plusCircle
                        anchors.verticalCenter: parent.verticalCenter
                        width: 28
                        height: 28
                        radius: 14
                        color: Qt.rgba(1, 1, 1, 0.04)
                        Symbol { anchors.centerIn: parent; name: "plus"; pointSize: 14; color: Theme.ploxenTextMuted }
                    }
                    Text {
                        objectName: "composerHint"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - plusCircle.width - sendSymbol.width - 20
                        textFormat: Text.PlainText
                        text: "Ask Ploxen anything, or press Fn + Control to speak".replace("Fn", card.keyName)
                        color: Theme.ploxenTextMuted
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        wrapMode: Text.WordWrap
                    }
                    Symbol { id: sendSymbol; anchors.verticalCenter: parent.verticalCenter; name: "arrow.up.circle.fill"; pointSize: 22; color: Theme.alpha(Theme.ploxenBlue, 0.9) }
                }
            }
        }
    }
}

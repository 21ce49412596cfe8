import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// A feature's self-running demonstration: draws the state its script (DemoScript) sets. Cards come
// and go with a spring and a fade; the script starts when the scene shows.
Item {
    id: scene
    required property var demo
    property string keyName: "fn"
    property string commandChord: keyName + " + Ctrl"
    readonly property var s: demo ? demo.state : ({})
    readonly property string kind: demo ? demo.kind : ""
    readonly property bool textDemo: ["translation", "summarization", "messageWriting"].indexOf(kind) >= 0
    implicitHeight: Math.max(220, content.implicitHeight + 24)
    Component.onCompleted: if (demo) demo.start()
    onDemoChanged: if (demo) demo.start()

    component DemoCard: Rectangle {
        id: card
        property bool shown: false
        property color accent: Theme.ploxenBlue
        default property alias content: inner.data
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        width: Math.min(400, scene.width)
        implicitHeight: inner.implicitHeight + 32
        radius: 14
        color: Theme.ploxenBg850
        border.width: 1
        border.color: Qt.rgba(accent.r, accent.g, accent.b, 0.3)
        visible: opacity > 0
        opacity: shown ? 1 : 0
        scale: shown ? 1 : 0.6
        Behavior on opacity { NumberAnimation { duration: 300 } }
        Behavior on scale { NumberAnimation { duration: 400; easing.type: Easing.OutBack } }
        Column { id: inner; x: 16; y: 16; width: parent.width - 32; spacing: 8 }
    }

    Column {
        id: content
        anchors.centerIn: parent
        width: parent.width
        spacing: 16

        // Voice commands
        DemoCard {
            objectName: "commandBubble"
            visible: scene.demo && scene.demo.kind === "voiceCommands" && opacity > 0
            shown: (scene.s.commandText || "").length > 0
            radius: 20
            Text { width: parent.width; textFormat: Text.PlainText; text: "●  " + (scene.s.commandText || ""); color: Theme.ploxenTextMuted; font.family: "monospace"; font.pixelSize: 14; elide: Text.ElideRight }
        }
        DemoCard {
            objectName: "actionCard"
            visible: scene.demo && scene.demo.kind === "voiceCommands" && opacity > 0
            shown: scene.s.showCommand === true
            accent: Theme.ploxenGreen
            Text { anchors.horizontalCenter: parent.horizontalCenter; textFormat: Text.PlainText; text: scene.s.appIcon === "close" ? "✕" : "↗"; color: Theme.ploxenGreen; font.pixelSize: 36 }
            Text { objectName: "actionText"; anchors.horizontalCenter: parent.horizontalCenter; textFormat: Text.PlainText; text: scene.s.actionText || ""; color: Theme.ploxenText; font.pixelSize: 16; font.weight: Font.DemiBold }
        }

        // Notes and reminders
        DemoCard {
            objectName: "noteCard"
            visible: scene.demo && scene.demo.kind === "notesReminders" && opacity > 0
            shown: scene.s.showNote === true
            Text { text: "Quick Note"; color: Theme.ploxenBlue; font.pixelSize: 12; font.weight: Font.DemiBold }
            Text { width: parent.width; textFormat: Text.PlainText; text: scene.s.noteText || ""; color: Theme.ploxenText; font.pixelSize: 15; wrapMode: Text.WordWrap }
        }
        DemoCard {
            objectName: "reminderCard"
            visible: scene.demo && scene.demo.kind === "notesReminders" && opacity > 0
            shown: scene.s.showReminder === true
            accent: Theme.ploxenGreen
            Text { text: "Reminder in 20 min"; color: Theme.ploxenGreen; font.pixelSize: 12; font.weight: Font.DemiBold }
            Text { width: parent.width; textFormat: Text.PlainText; text: scene.s.reminderText || ""; color: Theme.ploxenText; font.pixelSize: 15; wrapMode: Text.WordWrap }
        }

        // Meetings
        DemoCard {
            objectName: "meetingCard"
            visible: scene.demo && scene.demo.kind === "meetings"
            shown: true
            accent: scene.s.isRecording === true ? Theme.ploxenRed : Theme.ploxenBorder
            Row {
                spacing: 8
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: scene.s.isRecording === true ? 12 : 10
                    height: width
                    radius: width / 2
                    color: scene.s.isRecording === true ? Theme.ploxenRed : Theme.ploxenTextMuted
                }
                Text {
                    objectName: "recordingText"
                    textFormat: Text.PlainText
                    text: scene.s.isRecording === true ? "Recording Meeting..." : "Ready to Record"
                    color: scene.s.isRecording === true ? Theme.ploxenText : Theme.ploxenTextMuted
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }
            Repeater {
                model: scene.s.transcriptLines || []
                Text { width: parent.width; textFormat: Text.PlainText; text: modelData; color: Theme.ploxenTextMuted; font.pixelSize: 12; wrapMode: Text.WordWrap }
            }
        }

        // Research
        DemoCard {
            objectName: "queryPill"
            visible: scene.demo && scene.demo.kind === "aiResearch" && opacity > 0
            shown: (scene.s.query || "").length > 0
            radius: 20
            accent: Theme.ploxenAccent
            Text { textFormat: Text.PlainText; text: "✦  " + (scene.s.query || ""); color: Theme.ploxenText; font.pixelSize: 14; font.weight: Font.Medium }
        }
        DemoCard {
            objectName: "resultsCard"
            visible: scene.demo && scene.demo.kind === "aiResearch" && opacity > 0
            shown: scene.s.showResults === true
            Repeater {
                model: scene.s.results || []
                Text { width: parent.width; textFormat: Text.PlainText; text: "•  " + modelData; color: Theme.ploxenText; font.pixelSize: 12; elide: Text.ElideRight }
            }
        }
        DemoCard {
            objectName: "summaryCard"
            visible: scene.demo && scene.demo.kind === "aiResearch" && opacity > 0
            shown: scene.s.showSummary === true
            accent: Theme.ploxenGreen
            Text { text: "AI Summary"; color: Theme.ploxenText; font.pixelSize: 12; font.weight: Font.DemiBold }
            Text {
                width: parent.width
                text: "Latest AI developments focus on efficiency and accessibility..."
                color: Theme.ploxenTextMuted
                font.pixelSize: 11
                wrapMode: Text.WordWrap
                maximumLineCount: 3
            }
        }

        // The assistant: a short chat, and in the expanded form what else it does
        DemoCard {
            objectName: "chatCard"
            // The chat alone first; the expanded step shows what else the assistant does instead.
            visible: scene.kind === "assistant" && scene.s.expanded !== true
            shown: true
            accent: Theme.ploxenBlue
            Rectangle {
                objectName: "promptBubble"
                anchors.right: parent.right
                width: Math.min(parent.width * 0.8, promptText.implicitWidth + 24)
                height: promptText.implicitHeight + 14
                radius: 12
                color: Qt.rgba(Theme.ploxenBlue.r, Theme.ploxenBlue.g, Theme.ploxenBlue.b, 0.2)
                opacity: scene.s.showPrompt === true ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 300 } }
                Text {
                    id: promptText
                    anchors.centerIn: parent
                    width: parent.width - 24
                    text: "What's on my list for today?"
                    color: Theme.ploxenText
                    font.pixelSize: 13
                    wrapMode: Text.WordWrap
                }
            }
            Row {
                objectName: "typingDots"
                spacing: 4
                visible: scene.s.showTyping === true && scene.s.showReply !== true
                Repeater {
                    model: 3
                    // With the response look on, the middle dot is full size and the outer ones
                    // smaller; idle animations are off, so the dots stand still.
                    Rectangle {
                        objectName: "typingDot"
                        readonly property bool animate: scene.s.animateResponse === true
                        width: 5
                        height: 5
                        radius: 2.5
                        color: Theme.alpha(Theme.ploxenBlue, 0.85)
                        opacity: animate ? 0.95 : 0.45
                        scale: (index === 1) === animate ? 1 : 0.78
                    }
                }
            }
            Rectangle {
                objectName: "replyBubble"
                width: Math.min(parent.width * 0.85, replyText.implicitWidth + 24)
                height: replyText.implicitHeight + 14
                radius: 12
                color: Theme.ploxenBg925
                border.width: 1
                border.color: Qt.rgba(Theme.ploxenBorder.r, Theme.ploxenBorder.g, Theme.ploxenBorder.b, 0.4)
                visible: opacity > 0
                opacity: scene.s.showReply === true ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 300 } }
                Text {
                    id: replyText
                    anchors.centerIn: parent
                    width: parent.width - 24
                    text: "Two tasks and a reminder: review the design at 2 pm, send the invoice, and call Sam at 5."
                    color: Theme.ploxenText
                    font.pixelSize: 13
                    wrapMode: Text.WordWrap
                }
            }
        }
        Grid {
            objectName: "promoGrid"
            visible: scene.kind === "assistant" && scene.s.expanded === true
            anchors.horizontalCenter: parent.horizontalCenter
            columns: 2
            spacing: 12
            Repeater {
                model: [
                    { icon: "checklist", title: "Tasks", summary: "Turn quick asks into concrete action items." },
                    { icon: "note.text", title: "Notes", summary: "Capture thoughts fast and keep them structured." },
                    { icon: "bell.badge.fill", title: "Reminders", summary: "Set reminders in natural language without breaking flow." },
                    { icon: "timer", title: "Work timer", summary: "Start focused sessions from one short command." }
                ]
                Rectangle {
                    objectName: "promoCard"
                    width: Math.min(194, (scene.width - 12) / 2)
                    height: promoColumn.implicitHeight + 24
                    radius: 12
                    color: Theme.ploxenBg850
                    border.width: 1
                    border.color: Theme.alpha(Theme.ploxenBorder, 0.2)
                    Column {
                        id: promoColumn
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 6
                        Row {
                            spacing: 6
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: modelData.icon
                                pointSize: 13
                                color: Theme.ploxenBlue
                            }
                            Text {
                                objectName: "promoTitle"
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: modelData.title
                                color: Theme.ploxenText
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                            }
                        }
                        Text { width: parent.width; textFormat: Text.PlainText; text: modelData.summary; color: Theme.ploxenTextMuted; font.pixelSize: 11; wrapMode: Text.WordWrap }
                    }
                }
            }
        }

        // Translation, summary and message writing: the command, the input, what happens, the result
        Row {
            objectName: "commandChord"
            visible: scene.demo && ["translation", "summarization", "messageWriting"].indexOf(scene.demo.kind) >= 0
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Text {
                textFormat: Text.PlainText
                text: scene.commandChord
                color: Theme.ploxenText
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                textFormat: Text.PlainText
                text: scene.demo && scene.demo.kind === "translation" ? "Translate selected text to " + (scene.s.targetLanguage || "")
                      : scene.demo && scene.demo.kind === "summarization" ? "Summarize selected context"
                      : "Write or rewrite in your preferred tone"
                color: Theme.ploxenTextMuted
                font.pixelSize: 12
                font.weight: Font.Medium
            }
        }
        // What the user starts from, muted; what the feature makes of it, in the demo's colour.
        OnboardingDemoCard {
            objectName: "inputCard"
            visible: scene.textDemo
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(400, scene.width)
            eyebrow: scene.kind === "translation" ? "Selected text" : scene.kind === "summarization" ? "Long content" : "Input"
            icon: scene.kind === "translation" ? "selection.pin.in.out" : scene.kind === "summarization" ? "doc.richtext" : "text.bubble"
            accent: Theme.ploxenTextMuted
            background: Qt.rgba(1, 1, 1, 0.035)
            content: scene.kind === "translation" ? (scene.s.selectedText || "")
                     : scene.kind === "summarization"
                       ? "Artificial intelligence has been transforming industries at an unprecedented pace. From healthcare to finance, AI systems are becoming increasingly sophisticated..."
                       : (scene.s.originalMessage || "")
        }
        Text {
            objectName: "translationStatus"
            visible: scene.demo && scene.demo.kind === "translation"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: scene.s.isTranslating === true ? "Translating into " + scene.s.targetLanguage : "Waiting for command"
            color: Theme.ploxenBlue
            opacity: scene.s.isTranslating === true ? 1 : 0.55
            font.pixelSize: 12
            font.weight: Font.Medium
        }
        Column {
            objectName: "summaryProgress"
            visible: scene.demo && scene.demo.kind === "summarization"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(400, scene.width)
            spacing: 8
            Text {
                textFormat: Text.PlainText
                text: scene.s.showSummary === true ? "Summary ready" : "Condensing the key ideas"
                color: scene.s.showSummary === true ? Theme.ploxenGreen : Theme.ploxenAccent
                font.pixelSize: 12
                font.weight: Font.Medium
            }
            Rectangle {
                width: parent.width
                height: 4
                radius: 2
                color: Qt.rgba(Theme.ploxenBorder.r, Theme.ploxenBorder.g, Theme.ploxenBorder.b, 0.3)
                Rectangle {
                    height: parent.height
                    radius: 2
                    width: parent.width * (scene.s.summaryProgress || 0)
                    color: scene.s.showSummary === true ? Theme.ploxenGreen : Theme.ploxenAccent
                    Behavior on width { NumberAnimation { duration: 2000; easing.type: Easing.InOutQuad } }
                }
            }
        }
        Row {
            objectName: "toneChips"
            visible: scene.demo && scene.demo.kind === "messageWriting"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Repeater {
                model: ["Professional", "Casual", "Friendly", "Formal"]
                Rectangle {
                    width: toneText.implicitWidth + 20
                    height: toneText.implicitHeight + 12
                    radius: height / 2
                    color: modelData === scene.s.selectedTone ? Theme.ploxenAccent : Qt.rgba(0.5, 0.5, 0.5, 0.12)
                    Text {
                        id: toneText
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: modelData
                        color: modelData === scene.s.selectedTone ? "white" : Theme.ploxenTextMuted
                        font.pixelSize: 11
                        font.weight: Font.Medium
                    }
                }
            }
        }
        OnboardingDemoCard {
            id: outputCard
            objectName: "outputCard"
            readonly property bool shown: scene.kind !== "summarization" || scene.s.showSummary === true
            readonly property color tint: scene.kind === "translation" ? Theme.ploxenBlue : scene.kind === "summarization" ? Theme.ploxenGreen : Theme.ploxenAccent
            // Out of the layout while hidden, fading and growing in when it comes.
            visible: scene.textDemo && opacity > 0
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(400, scene.width)
            opacity: shown ? 1 : 0
            scale: shown ? 1 : 0.96
            Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
            Behavior on scale { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
            eyebrow: scene.kind === "translation" ? "Result" : scene.kind === "summarization" ? "Summary" : (scene.s.selectedTone || "") + " output"
            icon: scene.kind === "translation" ? "globe" : scene.kind === "summarization" ? "doc.text.magnifyingglass" : "sparkles"
            accent: tint
            background: Theme.alpha(tint, 0.12)
            content: scene.kind === "summarization"
                     ? "AI is rapidly transforming industries like healthcare and finance with stronger natural language understanding and automated decision support."
                     : ((scene.kind === "translation" ? scene.s.translatedText : scene.s.rewrittenMessage) || "...")
        }

        // Timers
        DemoCard {
            objectName: "countdownCard"
            visible: scene.demo && scene.demo.kind === "timers"
            shown: true
            accent: scene.s.timerActive === true ? Theme.ploxenBlue : Theme.ploxenBorder
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                readonly property int seconds: scene.s.timerSeconds || 0
                textFormat: Text.PlainText
                text: Math.floor(seconds / 60) + ":" + String(seconds % 60).padStart(2, "0")
                color: Theme.ploxenText
                font.family: "monospace"
                font.pixelSize: 36
                font.bold: true
            }
            Text {
                objectName: "timerLabel"
                anchors.horizontalCenter: parent.horizontalCenter
                textFormat: Text.PlainText
                text: scene.s.timerActive === true ? "Countdown Timer" : "5 Minute Timer"
                color: Theme.ploxenTextMuted
                font.pixelSize: 14
                font.weight: Font.Medium
            }
        }
        DemoCard {
            objectName: "workCard"
            visible: scene.demo && scene.demo.kind === "timers" && opacity > 0
            shown: scene.s.workTimerActive === true
            accent: Theme.ploxenGreen
            Text { text: "Work Session · 25:00"; color: Theme.ploxenGreen; font.pixelSize: 12; font.weight: Font.DemiBold }
            Text { width: parent.width; textFormat: Text.PlainText; text: scene.s.workTask || ""; color: Theme.ploxenText; font.pixelSize: 15; wrapMode: Text.WordWrap }
        }
    }
}

import QtQuick
import Ploxen.Theme

// The self-running demonstrations of the voice commands, notes-and-reminders and timers steps:
// draws the state its script (DemoScript) sets. Cards come and go with a spring and a fade; the
// script starts when the scene shows.
Item {
    id: scene
    required property var demo
    readonly property var s: demo ? demo.state : ({})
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

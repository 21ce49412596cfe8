import QtQuick
import Ploxen.Theme

// The meetings step's demo: a status row that switches to recording and a transcript card of a
// fixed size that fills with three lines, one every 1.5 s, then clears; over and over. Its script
// (DemoScript) sets the state; this view only draws it and starts the script when it shows.
Item {
    id: view
    objectName: "meetingsDemoView"
    required property var demo
    readonly property var s: demo ? demo.state : ({})
    readonly property bool isRecording: s.isRecording === true
    readonly property var transcriptLines: s.transcriptLines || []

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    Component.onCompleted: if (demo) demo.start()

    // The card's lines follow the script's list: a line that arrives is added alone (so only it
    // slides in), a list that shrank (the reset) is taken whole.
    ListModel { id: lines }
    onTranscriptLinesChanged: {
        const next = transcriptLines
        let keeps = next.length >= lines.count
        for (let i = 0; keeps && i < lines.count; ++i)
            keeps = lines.get(i).line === next[i]
        if (!keeps)
            lines.clear()
        for (let j = lines.count; j < next.length; ++j)
            lines.append({ line: next[j] })
    }

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 24

        Row {
            objectName: "recordingRow"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            // The recording dot is the desktop's own red, not a palette colour; with idle
            // animations off it changes at once instead of pulsing.
            Rectangle {
                objectName: "recordingDot"
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                radius: 6
                color: view.isRecording ? (Theme.lightMode ? "#ff3b30" : "#ff453a") : Theme.ploxenTextMuted
                scale: view.isRecording ? 1.2 : 1.0
            }
            Text {
                objectName: "recordingText"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: view.isRecording ? "Recording Meeting..." : "Ready to Record"
                color: view.isRecording ? Theme.ploxenText : Theme.ploxenTextMuted
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }

        // The transcript: 300 by 120 whether it holds no line or three, lines from the top left.
        Rectangle {
            objectName: "meetingCard"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 300 + 32
            height: 120 + 32
            radius: 12
            color: Theme.ploxenBg850
            border.width: 1
            border.color: Theme.alpha(Theme.ploxenBorder, 0.2)

            ListView {
                objectName: "transcriptLines"
                x: 16
                y: 16
                width: 300
                height: 120
                clip: true
                interactive: false
                spacing: 8
                model: lines
                delegate: Text {
                    objectName: "transcriptLine"
                    width: 300
                    textFormat: Text.PlainText
                    text: model.line
                    color: Theme.ploxenText
                    font.pixelSize: 13
                    wrapMode: Text.WordWrap
                }
                // A line fades in from the top edge with the demo's spring, and out the same way.
                add: Transition {
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 400; easing.type: Easing.OutCubic }
                    NumberAnimation { property: "y"; from: -16; duration: 400; easing.type: Easing.OutBack; easing.overshoot: 0.8 }
                }
                remove: Transition {
                    NumberAnimation { property: "opacity"; to: 0; duration: 300 }
                    NumberAnimation { property: "y"; to: -16; duration: 300; easing.type: Easing.InOutQuad }
                }
            }
        }
    }
}

import QtQuick
import Ploxen.Theme

// The message step's demo: a casual message, four tone chips with "Professional" chosen, and the
// rewrite typed one character every 0.03 s from 0.5 s. It plays once each time it shows, without
// animation; the finished rewrite stays. Its script is DemoScript's.
TextTransformDemoFrame {
    id: view
    objectName: "messageWritingDemoView"
    required property var demo
    readonly property var s: demo ? demo.state : ({})
    readonly property string selectedTone: s.selectedTone || ""
    readonly property var tones: ["Professional", "Casual", "Friendly", "Formal"]
    Component.onCompleted: if (demo) demo.start()

    commandText: qsTr("Write or rewrite in your preferred tone")
    inputEyebrow: "Input"
    inputIcon: "text.bubble"
    inputContent: s.originalMessage || ""
    outputEyebrow: selectedTone + " output"
    outputIcon: "sparkles"
    outputColor: Theme.ploxenAccent
    outputContent: s.rewrittenMessage || "..."

    // Not buttons: the chosen tone is highlighted, the others muted.
    Row {
        objectName: "toneChips"
        spacing: 8
        Repeater {
            model: view.tones
            Rectangle {
                objectName: "toneChip"
                readonly property bool selected: modelData === view.selectedTone
                readonly property string tone: modelData
                width: toneText.implicitWidth + 20
                height: toneText.implicitHeight + 12
                radius: height / 2
                color: selected ? Theme.ploxenAccent : Qt.rgba(1, 1, 1, 0.05)
                Text {
                    id: toneText
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: modelData
                    color: parent.selected ? "white" : Theme.ploxenTextMuted
                    font.pixelSize: 11
                    font.weight: Font.Medium
                }
            }
        }
    }
}

import QtQuick
import Ploxen.Theme

// The summary step's demo: a long text, a bar that fills over 2 s while "Condensing the key
// ideas", then at 2.2 s "Summary ready" in green and the summary card fading in. It plays once
// each time it shows; the finished state stays. Its script is DemoScript's.
TextTransformDemoFrame {
    id: view
    objectName: "summarizationDemoView"
    required property var demo
    readonly property var s: demo ? demo.state : ({})
    readonly property bool showSummary: s.showSummary === true
    // The fill follows the script's fraction over 2 s, easing in and out.
    property real summaryProgress: s.summaryProgress || 0
    Behavior on summaryProgress { NumberAnimation { duration: 2000; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
    readonly property color stateColor: showSummary ? Theme.ploxenGreen : Theme.ploxenAccent
    Component.onCompleted: if (demo) demo.start()

    commandText: qsTr("Summarize selected context")
    inputEyebrow: "Long content"
    inputIcon: "doc.richtext"
    inputContent: "Artificial intelligence has been transforming industries at an unprecedented pace. From healthcare to finance, AI systems are becoming increasingly sophisticated..."
    outputEyebrow: "Summary"
    outputIcon: "doc.text.magnifyingglass"
    outputColor: Theme.ploxenGreen
    outputContent: "AI is rapidly transforming industries like healthcare and finance with stronger natural language understanding and automated decision support."
    outputShown: showSummary

    Column {
        objectName: "summaryProgress"
        width: parent.width
        spacing: 10
        Text {
            objectName: "summaryStatus"
            textFormat: Text.PlainText
            text: view.showSummary ? qsTr("Summary ready") : qsTr("Condensing the key ideas")
            color: view.stateColor
            Behavior on color { ColorAnimation { duration: 300; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
            font.pixelSize: 12
            font.weight: Font.Medium
        }
        Rectangle {
            objectName: "summaryTrack"
            width: parent.width
            height: 6
            radius: 3
            color: Qt.rgba(1, 1, 1, 0.08)
            Rectangle {
                objectName: "summaryFill"
                width: parent.width * view.summaryProgress
                height: 6
                radius: 3
                color: view.stateColor
            }
        }
    }
}

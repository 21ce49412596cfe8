import QtQuick
import Ploxen.Theme

// The translation step's demo: the selected sentence, a status line that switches to
// "Translating into German" at 0.5 s, and the German result typed one character every 0.05 s.
// It plays once each time it shows; the finished result stays. Its script is DemoScript's.
TextTransformDemoFrame {
    id: view
    objectName: "translationDemoView"
    required property var demo
    readonly property var s: demo ? demo.state : ({})
    readonly property bool isTranslating: s.isTranslating === true
    readonly property string targetLanguage: s.targetLanguage || ""
    Component.onCompleted: if (demo) demo.start()

    commandText: qsTr("Translate selected text to %1").arg(targetLanguage)
    inputEyebrow: "Selected text"
    inputIcon: "selection.pin.in.out"
    inputContent: s.selectedText || ""
    outputEyebrow: "Result"
    outputIcon: "globe"
    outputColor: Theme.ploxenBlue
    outputContent: s.translatedText || "..."

    Row {
        objectName: "translationStatusLine"
        spacing: 10
        Rectangle {
            objectName: "translationBar"
            anchors.verticalCenter: parent.verticalCenter
            width: 34
            height: 4
            radius: 2
            color: Theme.alpha(Theme.ploxenBlue, view.isTranslating ? 0.9 : 0.25)
            Behavior on color { ColorAnimation { duration: 300; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
        }
        Text {
            objectName: "translationStatus"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: view.isTranslating ? qsTr("Translating into %1").arg(view.targetLanguage) : qsTr("Waiting for command")
            color: Theme.ploxenBlue
            opacity: view.isTranslating ? 1 : 0.55
            Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
            font.pixelSize: 12
            font.weight: Font.Medium
        }
    }
}

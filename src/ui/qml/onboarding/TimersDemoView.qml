import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// The timers step's demo: the countdown card switches to running, a work session card springs in
// below it, then the scene returns to idle; over and over. Its script (DemoScript) sets the
// state; this view draws it and starts the script when it shows. With idle animations off the
// clock symbol changes at once; the rest springs (response 0.4, damping 0.7).
Item {
    id: view
    objectName: "timersDemoView"
    required property var demo
    readonly property var s: demo ? demo.state : ({})
    readonly property bool timerActive: s.timerActive === true
    readonly property bool workTimerActive: s.workTimerActive === true
    readonly property int timerSeconds: s.timerSeconds !== undefined ? s.timerSeconds : 300
    // What the work card says while it leaves: its last task.
    property string shownTask: ""
    readonly property string workTask: s.workTask || ""
    onWorkTaskChanged: if (workTask.length > 0) shownTask = workTask

    implicitWidth: column.width
    implicitHeight: column.implicitHeight
    Component.onCompleted: if (demo) demo.start()

    SpringValue { id: workIn; to: view.workTimerActive ? 1 : 0; response: 0.4; dampingFraction: 0.7 }

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(400, view.width)
        spacing: 32

        // Always there, as wide as what it holds.
        Rectangle {
            objectName: "countdownCard"
            anchors.horizontalCenter: parent.horizontalCenter
            width: countdownColumn.implicitWidth + 48
            height: countdownColumn.implicitHeight + 48
            radius: 16
            color: Theme.ploxenBg850
            border.width: 1
            border.color: view.timerActive ? Theme.alpha(Theme.ploxenBlue, 0.3) : Theme.alpha(Theme.ploxenBorder, 0.2)
            Behavior on border.color { ColorAnimation { duration: 400; easing.type: Easing.OutCubic } }
            Column {
                id: countdownColumn
                anchors.centerIn: parent
                spacing: 16
                Symbol {
                    objectName: "timerSymbol"
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "timer"
                    pointSize: 48
                    color: view.timerActive ? Theme.ploxenBlue : Theme.ploxenTextMuted
                    scale: view.timerActive ? 1.1 : 1.0
                }
                Text {
                    objectName: "timerClock"
                    anchors.horizontalCenter: parent.horizontalCenter
                    textFormat: Text.PlainText
                    text: Math.floor(view.timerSeconds / 60) + ":" + String(view.timerSeconds % 60).padStart(2, "0")
                    color: Theme.ploxenText
                    font.family: "monospace"
                    font.pixelSize: 36
                    font.bold: true
                }
                Text {
                    objectName: "timerLabel"
                    anchors.horizontalCenter: parent.horizontalCenter
                    textFormat: Text.PlainText
                    text: view.timerActive ? "Countdown Timer" : "5 Minute Timer"
                    color: Theme.ploxenTextMuted
                    font.pixelSize: 14
                    font.weight: Font.Medium
                }
            }
        }

        Rectangle {
            objectName: "workCard"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: view.workTimerActive || workIn.value > 0.001
            width: column.width
            height: workRow.implicitHeight + 32
            radius: 12
            color: Theme.ploxenBg850
            border.width: 1
            border.color: Theme.alpha(Theme.ploxenGreen, 0.3)
            opacity: Math.min(1, Math.max(0, workIn.value))
            scale: Math.max(0.00001, workIn.value)
            Row {
                id: workRow
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 32
                spacing: 12
                Symbol { id: briefcase; anchors.verticalCenter: parent.verticalCenter; name: "briefcase.fill"; pointSize: 16; color: Theme.ploxenGreen }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - briefcase.width - fixedLength.width - 24
                    spacing: 4
                    Text {
                        textFormat: Text.PlainText
                        text: "Work Session"
                        color: Theme.ploxenTextMuted
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "workTask"
                        width: parent.width
                        textFormat: Text.PlainText
                        text: view.shownTask
                        color: Theme.ploxenText
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        wrapMode: Text.WordWrap
                    }
                }
                Text {
                    id: fixedLength
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: "25:00"
                    color: Theme.ploxenGreen
                    font.family: "monospace"
                    font.pixelSize: 14
                    font.bold: true
                }
            }
        }
    }
}

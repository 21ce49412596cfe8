import QtQuick
import Ploxen.Theme

// The last phase: the orb with a check, "You're all set." and the three main shortcuts. The
// confetti falls once and is gone.
Item {
    id: root
    property string keyName: "fn"
    property string commandChord: keyName + " + Ctrl"
    property string meetingChord: keyName + " + Shift"
    property bool shown: false
    Component.onCompleted: shown = true

    Repeater {
        model: 30
        Rectangle {
            readonly property real startX: (index * 37 % 100) / 100 * root.width
            x: startX
            y: root.shown ? root.height + 20 : -20 - (index * 13 % 60)
            width: 6
            height: 6
            radius: 3
            color: [Theme.ploxenAccent, Theme.ploxenGreen, Theme.ploxenBlue, Theme.ploxenCyan][index % 4]
            opacity: root.shown ? 0 : 0.9
            Behavior on y { NumberAnimation { duration: 2500; easing.type: Easing.InQuad } }
            Behavior on opacity { NumberAnimation { duration: 2500; easing.type: Easing.InQuart } }
        }
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 120
        spacing: 0
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(200, root.height * 0.35)
            height: width
            SetupOrb {
                anchors.fill: parent
                ready: true
                level: 0.3
            }
            Text {
                objectName: "celebrationCheck"
                anchors.centerIn: parent
                text: "✓"
                // White on the green orb: green on green did not show.
                color: "white"
                font.pixelSize: 40
                font.bold: true
                scale: root.shown ? 1 : 0.01
                Behavior on scale { SequentialAnimation { PauseAnimation { duration: 400 } NumberAnimation { duration: 500; easing.type: Easing.OutBack } } }
            }
        }
        Text {
            width: parent.width
            topPadding: 24
            horizontalAlignment: Text.AlignHCenter
            text: "You're all set."
            color: Theme.ploxenText
            font.pixelSize: root.height < 420 ? 32 : 42
            font.bold: true
        }
        Text {
            objectName: "celebrationSubtitle"
            width: parent.width
            topPadding: 10
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: "Press " + root.keyName + " anywhere to start."
            color: Theme.ploxenTextMuted
            font.pixelSize: 18
            wrapMode: Text.WordWrap
        }
        Flow {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, implicitWidth)
            topPadding: 24
            spacing: 10
            Repeater {
                model: [
                    { keys: root.keyName, action: "Dictate" },
                    { keys: root.commandChord, action: "Commands" },
                    { keys: root.meetingChord, action: "Meeting" }
                ]
                Rectangle {
                    width: pillRow.implicitWidth + 24
                    height: pillRow.implicitHeight + 12
                    radius: height / 2
                    color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.05) : Qt.rgba(1, 1, 1, 0.06)
                    Row {
                        id: pillRow
                        anchors.centerIn: parent
                        spacing: 8
                        Text { textFormat: Text.PlainText; text: modelData.keys; color: Theme.ploxenText; font.pixelSize: 12; font.weight: Font.DemiBold }
                        Text { textFormat: Text.PlainText; text: modelData.action; color: Theme.ploxenTextMuted; font.pixelSize: 12 }
                    }
                }
            }
        }
    }
}

import QtQuick
import Ploxen.Theme

// One row of a setup checklist: a mark for its state ("granted"/"complete", "pending",
// "warning"/"problem"), the title, the status on the right and, when given, what to do below.
Rectangle {
    id: row
    property string title
    property string state: "pending"
    property string status
    property string detail
    readonly property bool good: state === "granted" || state === "complete"
    readonly property bool bad: state === "warning" || state === "problem"
    readonly property color markColor: good ? Theme.ploxenGreen : (bad ? Theme.ploxenRed : Theme.ploxenTextMuted)

    implicitHeight: content.implicitHeight + 16
    radius: 10
    color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.04) : Qt.rgba(1, 1, 1, 0.04)

    Column {
        id: content
        x: 12
        y: 8
        width: parent.width - 24
        spacing: 4
        Item {
            width: parent.width
            height: Math.max(titleText.implicitHeight, 18)
            Rectangle {
                id: mark
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                radius: 7
                color: row.good || row.bad ? row.markColor : "transparent"
                border.width: row.good || row.bad ? 0 : 1.5
                border.color: row.markColor
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: row.good ? "✓" : (row.bad ? "!" : "")
                    color: "white"
                    font.pixelSize: 10
                    font.bold: true
                }
            }
            Text {
                id: titleText
                anchors { left: mark.right; leftMargin: 10; right: statusText.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                textFormat: Text.PlainText
                text: row.title
                color: Theme.ploxenTextMuted
                font.pixelSize: 13
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
            Text {
                id: statusText
                objectName: "status"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                textFormat: Text.PlainText
                text: row.status
                // A screen reader names the check with its state ("Microphone: Pending").
                Accessible.name: row.title + ": " + text
                color: row.good ? Theme.ploxenGreen : (row.bad ? Theme.ploxenRed : Theme.ploxenTextMuted)
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
        Text {
            objectName: "detail"
            visible: row.detail.length > 0
            width: parent.width
            leftPadding: 24
            textFormat: Text.PlainText
            text: row.detail
            // What to do is read out as well as the state.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: Theme.ploxenTextMuted
            font.pixelSize: 11
            wrapMode: Text.WordWrap
        }
    }
}

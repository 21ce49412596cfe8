import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// The voice commands step's demo: a spoken command in a bubble, then a card of what it does; two
// commands, over and over. Its script (DemoScript) sets the state; this view draws it and starts
// the script when it shows. Every change springs (response 0.4, damping 0.7).
Item {
    id: view
    objectName: "voiceCommandsDemoView"
    required property var demo
    readonly property var s: demo ? demo.state : ({})
    readonly property string commandText: s.commandText || ""
    readonly property bool showCommand: s.showCommand === true
    // What the bubble says while it leaves: its last command.
    property string shownCommand: ""
    onCommandTextChanged: if (commandText.length > 0) shownCommand = commandText

    implicitWidth: column.width
    implicitHeight: column.implicitHeight
    Component.onCompleted: if (demo) demo.start()

    SpringValue { id: bubbleIn; to: view.commandText.length > 0 ? 1 : 0; response: 0.4; dampingFraction: 0.7 }
    SpringValue { id: cardIn; to: view.showCommand ? 1 : 0; response: 0.4; dampingFraction: 0.7 }

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(400, view.width)
        spacing: 20

        Rectangle {
            objectName: "commandBubble"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: view.commandText.length > 0 || bubbleIn.value > 0.001
            width: Math.min(column.width, bubbleRow.implicitWidth + 32)
            height: bubbleRow.implicitHeight + 20
            radius: 20
            color: Theme.ploxenBg850
            opacity: Math.min(1, Math.max(0, bubbleIn.value))
            scale: Math.max(0.00001, bubbleIn.value)
            Row {
                id: bubbleRow
                anchors.centerIn: parent
                spacing: 8
                Symbol { anchors.verticalCenter: parent.verticalCenter; name: "mic.fill"; pointSize: 14; color: Theme.ploxenBlue }
                Text {
                    objectName: "commandText"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: view.shownCommand
                    color: Theme.ploxenTextMuted
                    font.family: "monospace"
                    font.pixelSize: 14
                }
            }
        }

        Rectangle {
            objectName: "actionCard"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: view.showCommand || cardIn.value > 0.001
            width: Math.min(column.width, actionColumn.implicitWidth + 48)
            height: actionColumn.implicitHeight + 48
            radius: 16
            color: Theme.ploxenBg850
            border.width: 1
            border.color: Theme.alpha(Theme.ploxenGreen, 0.3)
            opacity: Math.min(1, Math.max(0, cardIn.value))
            scale: Math.max(0.00001, cardIn.value)
            Column {
                id: actionColumn
                anchors.centerIn: parent
                spacing: 12
                Symbol {
                    objectName: "actionSymbol"
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: view.s.appIcon || ""
                    pointSize: 48
                    color: Theme.ploxenGreen
                    scale: view.showCommand ? 1.0 : 0.5
                }
                Text {
                    objectName: "actionText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    textFormat: Text.PlainText
                    text: view.s.actionText || ""
                    color: Theme.ploxenText
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}

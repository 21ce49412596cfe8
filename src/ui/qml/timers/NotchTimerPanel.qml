import QtQuick
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The expanded timer card under the notch (NotchTimerPanelViewModel): the title and name, the
// time and state (or "Time Is Up" for a due reminder), and the actions.
Item {
    id: root
    objectName: "notchTimerPanel"
    property QtObject model: null

    width: 360
    height: 182
    clip: true

    function tintColor(tint) {
        return tint === "green" ? Theme.ploxenGreen : tint === "red" ? Theme.ploxenRed : Theme.ploxenBlue
    }

    Rectangle {
        id: card
        objectName: "windowShape"
        anchors.fill: parent
        radius: 18
        color: Theme.alpha(Theme.ploxenBg, 0.96)
    }
    AuroraBorder {
        anchors.fill: card
        cornerRadius: 18
        isActive: false
        lineWidth: 0.9
    }

    Column {
        anchors.fill: parent
        spacing: 0

        Item {
            id: header
            width: parent.width
            height: 12 + Math.max(titles.implicitHeight, 26) + 10
            Column {
                id: titles
                x: 16
                y: 12
                width: parent.width - 32 - 26 - 12
                spacing: 4
                PloxenText {
                    objectName: "panelTitle"
                    textFormat: Text.PlainText
                    text: root.model ? root.model.title : ""
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.ploxenText
                }
                PloxenText {
                    objectName: "panelTaskName"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: root.model ? root.model.taskName : ""
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.ploxenTextMuted
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            TimerCloseButton {
                x: parent.width - 16 - width
                y: 12 + (titles.implicitHeight - height) / 2
                onClicked: if (root.model) root.model.trigger("close")
            }
        }

        Column {
            width: parent.width
            spacing: 14
            padding: 0

            Item {
                id: content
                x: 16
                width: parent.width - 32
                height: dueContent.visible ? dueContent.implicitHeight : timeContent.implicitHeight

                Column {
                    id: dueContent
                    visible: root.model ? root.model.showsTimeIsUp : false
                    width: parent.width
                    spacing: 6
                    Row {
                        spacing: 8
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "bell.badge.fill"
                            pointSize: 12
                            weight: 600
                            color: Theme.ploxenGreen
                        }
                        PloxenText {
                            text: "Time Is Up"
                            font.pixelSize: 14
                            font.weight: Font.Bold
                            color: Theme.ploxenText
                        }
                    }
                    PloxenText {
                        objectName: "dueDetail"
                        width: parent.width
                        textFormat: Text.PlainText
                        text: root.model ? root.model.dueDetailText : ""
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: Theme.ploxenText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
                Column {
                    id: timeContent
                    visible: !dueContent.visible
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 2
                    PloxenText {
                        objectName: "panelTime"
                        anchors.horizontalCenter: parent.horizontalCenter
                        textFormat: Text.PlainText
                        text: root.model ? root.model.timeText : ""
                        // Digits of equal width, so the time does not jitter as it counts.
                        font.family: "monospace"
                        font.pixelSize: 28
                        font.weight: Font.Bold
                        color: Theme.ploxenText
                    }
                    PloxenText {
                        objectName: "panelState"
                        anchors.horizontalCenter: parent.horizontalCenter
                        textFormat: Text.PlainText
                        text: root.model ? root.model.stateLabel : ""
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: Theme.ploxenTextMuted
                    }
                }
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                Repeater {
                    model: root.model ? root.model.buttons : []
                    delegate: TimerActionButton {
                        required property var modelData
                        title: modelData.title
                        symbol: modelData.symbol
                        tint: root.tintColor(modelData.tint)
                        onClicked: if (root.model) root.model.trigger(modelData.action)
                    }
                }
            }
        }
    }
}

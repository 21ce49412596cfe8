import QtQuick
import Ploxen.Theme
import Ploxen.Controls

// The agent's calls as a collapsible box: a label and a success or failure mark per call (six,
// then "+n"); open, one row per call with its arguments and result.
Rectangle {
    id: section

    property string label: ""
    property var traces: []
    property bool expanded: false

    height: sectionColumn.implicitHeight
    radius: 8
    color: Qt.rgba(1, 1, 1, 0.02)
    border.width: 1
    border.color: Theme.alpha(Theme.ploxenText, 0.04)
    clip: true

    Column {
        id: sectionColumn
        width: parent.width

        Item {
            objectName: "agentTraceHeader"
            width: parent.width
            height: headerRow.implicitHeight + 16
            Row {
                id: headerRow
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Text {
                    textFormat: Text.PlainText
                    text: section.expanded ? "\u25be" : "\u25b8"
                    font.pixelSize: 10
                    color: Theme.alpha(Theme.ploxenTextMuted, 0.7)
                }
                Text {
                    textFormat: Text.PlainText
                    text: section.label
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.ploxenTextMuted
                }
                Repeater {
                    model: section.traces.slice(0, 6)
                    delegate: Rectangle {
                        required property var modelData
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: modelData.isError ? Theme.ploxenRed : Theme.ploxenGreen
                    }
                }
                Text {
                    visible: section.traces.length > 6
                    textFormat: Text.PlainText
                    text: "+" + (section.traces.length - 6)
                    font.pixelSize: 9
                    color: Theme.ploxenTextMuted
                }
            }
PloxenPressArea {
                name: section.label
                onActivated: section.expanded = !section.expanded
            }
        }

        Column {
            visible: section.expanded
            width: parent.width
            leftPadding: 6
            rightPadding: 6
            bottomPadding: 8
            spacing: 2
            Repeater {
                model: section.expanded ? section.traces : []
                delegate: AgentToolTraceRow {
                    required property var modelData
                    width: section.width - 12
                    trace: modelData
                }
            }
        }
    }
}

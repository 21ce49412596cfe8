import QtQuick
import Ploxen.Theme
import Ploxen.Controls

// One call: its mark and names; open, its arguments and its result (or error).
Rectangle {
    id: row

    property var trace: ({})
    property bool expanded: false

    height: rowColumn.implicitHeight
    radius: 6
    color: Qt.rgba(1, 1, 1, 0.02)

    Column {
        id: rowColumn
        width: parent.width

        Item {
            width: parent.width
            height: rowHeader.implicitHeight + 12
            Row {
                id: rowHeader
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 16
                spacing: 8
                Text {
                    width: 12
                    textFormat: Text.PlainText
                    text: row.expanded ? "\u25be" : "\u25b8"
                    font.pixelSize: 10
                    color: Theme.alpha(Theme.ploxenTextMuted, 0.7)
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    radius: 5
                    color: row.trace.isError ? Theme.ploxenRed : Theme.ploxenGreen
                }
                Text {
                    textFormat: Text.PlainText
                    text: row.trace.friendlyName || ""
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: Theme.ploxenText
                    elide: Text.ElideRight
                }
                Text {
                    visible: row.trace.showsToolName === true
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: row.trace.toolName || ""
                    font.family: "monospace"
                    font.pixelSize: 10
                    color: Theme.ploxenTextSecondary
                }
            }
PloxenPressArea {
                name: row.trace.friendlyName || ""
                onActivated: row.expanded = !row.expanded
            }
        }

        Column {
            visible: row.expanded
            width: parent.width
            leftPadding: 28
            rightPadding: 8
            bottomPadding: 8
            spacing: 8
            Repeater {
                model: [
                    { label: "ARGUMENTS", content: row.trace.args || "" },
                    { label: row.trace.isError ? "ERROR" : "RESULT", content: row.trace.result || "" }
                ]
                delegate: Column {
                    required property var modelData
                    visible: modelData.content.length > 0
                    width: row.width - 36
                    spacing: 3
                    Text {
                        textFormat: Text.PlainText
                        text: modelData.label
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        color: Theme.ploxenTextMuted
                    }
                    Rectangle {
                        width: parent.width
                        height: detailText.implicitHeight + 12
                        radius: 4
                        color: Qt.rgba(0, 0, 0, 0.2)
                        TextEdit {
                            id: detailText
                            x: 6
                            y: 6
                            width: parent.width - 12
                            readOnly: true
                            selectByMouse: true
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            text: modelData.content.split("\n").slice(0, 20).join("\n")
                            font.family: "monospace"
                            font.pixelSize: 11
                            color: Theme.ploxenTextMuted
                        }
                    }
                }
            }
        }
    }
}

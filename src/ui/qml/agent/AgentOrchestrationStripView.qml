import QtQuick
import Ploxen.Theme
import Ploxen.Controls

// How the agent organised the answer: a header of title, state and summary; open, the subtitle,
// the key figures as pills and the guardrails.
Rectangle {
    id: strip

    property var strip: ({})
    property bool expanded: false

    height: stripColumn.implicitHeight + 24
    radius: 10
    color: Theme.alpha(Theme.ploxenBlue, 0.07)
    border.width: 1
    border.color: Theme.alpha(Theme.ploxenBlue, 0.16)

    Column {
        id: stripColumn
        x: 12
        y: 12
        width: parent.width - 24
        spacing: strip.expanded ? 8 : 0

        Item {
            width: parent.width
            height: stripHeader.implicitHeight
            Row {
                id: stripHeader
                width: parent.width
                spacing: 9
                Text {
                    textFormat: Text.PlainText
                    text: strip.strip.title || ""
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.ploxenText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: strip.strip.state || ""
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: Theme.ploxenBlue
                }
                Text {
                    visible: !strip.expanded && (strip.strip.summary || "").length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, parent.width - x - 16)
                    textFormat: Text.PlainText
                    text: strip.strip.summary || ""
                    elide: Text.ElideRight
                    font.pixelSize: 10
                    color: Theme.ploxenTextMuted
                }
            }
PloxenPressArea {
                name: strip.strip.title || strip.strip.state || ""
                onActivated: strip.expanded = !strip.expanded
            }
        }
        Text {
            visible: strip.expanded
            width: parent.width
            textFormat: Text.PlainText
            text: strip.strip.subtitle || ""
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 11
            color: Theme.ploxenTextMuted
        }
        Flow {
            visible: strip.expanded
            width: parent.width
            spacing: 6
            Repeater {
                model: strip.strip.pills || []
                delegate: Rectangle {
                    required property string modelData
                    width: pillText.implicitWidth + 14
                    height: pillText.implicitHeight + 8
                    radius: 6
                    color: Qt.rgba(1, 1, 1, 0.035)
                    Text {
                        id: pillText
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: modelData
                        font.pixelSize: 10
                        font.weight: Font.Medium
                        color: Theme.ploxenTextSecondary
                    }
                }
            }
        }
        Text {
            visible: strip.expanded && (strip.strip.guardrails || "").length > 0
            width: parent.width
            textFormat: Text.PlainText
            text: strip.strip.guardrails || ""
            elide: Text.ElideRight
            font.pixelSize: 10
            color: Theme.alpha(Theme.ploxenTextMuted, 0.72)
        }
    }
}

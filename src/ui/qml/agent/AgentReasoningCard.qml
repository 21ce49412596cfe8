import QtQuick
import Ploxen.Theme
import Ploxen.Controls

// The agent's reasoning: closed, a one-line snippet; open, the whole text.
Rectangle {
    id: reasoning

    property string snippet: ""
    property string details: ""
    property bool expanded: false

    height: reasoningColumn.implicitHeight + 20
    radius: 10
    color: Qt.rgba(1, 1, 1, 0.018)
    border.width: 1
    border.color: Theme.alpha(Theme.ploxenText, 0.045)

    Column {
        id: reasoningColumn
        x: 10
        y: 10
        width: parent.width - 20
        spacing: reasoning.expanded ? 8 : 0
        Item {
            width: parent.width
            height: reasoningHeader.implicitHeight
            Row {
                id: reasoningHeader
                width: parent.width
                spacing: 8
                Text {
                    textFormat: Text.PlainText
                    text: "REASONING DETAILS"
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    color: Theme.alpha(Theme.ploxenTextMuted, 0.72)
                }
                Text {
                    visible: !reasoning.expanded
                    width: Math.max(0, parent.width - x)
                    textFormat: Text.PlainText
                    text: reasoning.snippet
                    elide: Text.ElideRight
                    font.pixelSize: 11
                    color: Theme.ploxenTextMuted
                }
            }
PloxenPressArea {
                name: "Reasoning details"
                onActivated: reasoning.expanded = !reasoning.expanded
            }
        }
        TextEdit {
            visible: reasoning.expanded
            width: parent.width
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            text: reasoning.details
            font.pixelSize: 12
            color: Theme.ploxenTextMuted
        }
    }
}

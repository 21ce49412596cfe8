import QtQuick
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The agent's reasoning: closed, a chevron pointing right, the label and a snippet of two lines
// at most; open, the chevron pointing down over the whole text, which can be selected.
Rectangle {
    id: reasoning

    property string snippet: ""
    property string details: ""
    property bool expanded: false
    // Only the user's toggle eases; the card's first layout and a new turn's text come in at once.
    property bool toggled: false

    height: reasoningColumn.implicitHeight + 20
    clip: true
    radius: 10
    color: Qt.rgba(1, 1, 1, 0.018)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.045)
    Behavior on height {
        enabled: reasoning.toggled
        NumberAnimation { duration: 180; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut }
    }

    Column {
        id: reasoningColumn
        x: 10
        y: 10
        width: parent.width - 20
        spacing: reasoning.expanded ? 8 : 0
        Item {
            width: parent.width
            height: reasoningHeader.height
            // The chevron and the label stand on the first line of the snippet.
            Item {
                id: reasoningHeader
                width: parent.width
                height: Math.max(label.height, preview.visible ? preview.height : 0)
                Symbol {
                    id: chevron
                    objectName: "agentReasoningChevron"
                    anchors.verticalCenter: label.verticalCenter
                    name: reasoning.expanded ? "chevron.down" : "chevron.right"
                    pointSize: 10
                    weight: 600
                    color: Theme.alpha(Theme.ploxenTextMuted, 0.65)
                }
                Text {
                    id: label
                    x: chevron.width + 8
                    y: preview.visible ? preview.baselineOffset - baselineOffset : 0
                    textFormat: Text.PlainText
                    text: "REASONING DETAILS"
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    color: Theme.alpha(Theme.ploxenTextMuted, 0.72)
                }
                Text {
                    id: preview
                    objectName: "agentReasoningSnippet"
                    visible: !reasoning.expanded
                    x: label.x + label.width + 8
                    width: Math.max(0, parent.width - x)
                    textFormat: Text.PlainText
                    text: reasoning.snippet
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.alpha(Theme.ploxenTextMuted, 0.58)
                }
            }
            PloxenPressArea {
                objectName: "agentReasoningHeader"
                name: "Reasoning details"
                onActivated: {
                    reasoning.toggled = true
                    reasoning.expanded = !reasoning.expanded
                }
            }
        }
        TextEdit {
            objectName: "agentReasoningText"
            visible: reasoning.expanded
            width: parent.width
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            text: reasoning.details
            font.pixelSize: 11
            color: Theme.alpha(Theme.ploxenTextMuted, 0.58)
        }
    }
}

import QtQuick
import Ploxen.Theme

// A file organisation's plan (blue) or receipt (yellow when something needs a look, else green):
// headline and badge, explanation, folder, detail and, on a receipt, its short item lists.
Rectangle {
    id: card

    property var summary: ({})
    readonly property bool isReceipt: card.summary.kind === "receipt"
    readonly property color tint: !card.isReceipt ? Theme.ploxenBlue : card.summary.isWarning ? Theme.ploxenYellow : Theme.ploxenGreen

    function listTint(name) {
        return name === "blue" ? Theme.ploxenBlue : name === "yellow" ? Theme.ploxenYellow
             : name === "red" ? Theme.ploxenRed : Theme.ploxenTextSecondary
    }

    objectName: card.isReceipt ? "agentReceiptCard" : "agentPlanCard"
    height: summaryColumn.implicitHeight + 24
    radius: 12
    color: Theme.alpha(card.tint, card.isReceipt ? 0.08 : 0.1)
    border.width: 1
    border.color: Theme.alpha(card.tint, card.isReceipt ? 0.18 : 0.22)

    Column {
        id: summaryColumn
        x: 12
        y: 12
        width: parent.width - 24
        spacing: card.isReceipt ? 8 : 10
        Row {
            width: parent.width
            spacing: 8
            Text {
                width: parent.width - badgeText.implicitWidth - 8
                textFormat: Text.PlainText
                text: card.summary.title || ""
                elide: Text.ElideRight
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.ploxenText
            }
            Text {
                id: badgeText
                objectName: "agentSummaryBadge"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: card.summary.badge || ""
                font.pixelSize: 10
                font.weight: Font.Medium
                color: card.tint
            }
        }
        Repeater {
            model: [card.summary.subtitle || "", card.summary.path || "", card.summary.detail || ""]
            delegate: Text {
                required property string modelData
                required property int index
                width: summaryColumn.width
                // An empty line keeps its place in the column.
                height: Math.max(implicitHeight, fontMetrics.height)
                textFormat: Text.PlainText
                text: modelData
                elide: index === 1 ? Text.ElideMiddle : Text.ElideRight
                wrapMode: index === 1 ? Text.NoWrap : Text.Wrap
                maximumLineCount: index === 2 ? 2 : (index === 1 ? 1 : 100)
                font.family: index === 1 ? "monospace" : Qt.application.font.family
                font.pixelSize: 11
                color: index === 1 ? Theme.ploxenTextMuted : Theme.ploxenTextSecondary
            }
        }
        FontMetrics { id: fontMetrics; font.pixelSize: 11 }
        Repeater {
            model: card.isReceipt ? (card.summary.lists || []) : []
            delegate: Column {
                id: list
                required property var modelData
                objectName: "agentReceiptList"
                width: summaryColumn.width
                spacing: 4
                Text {
                    textFormat: Text.PlainText
                    text: list.modelData.title.toUpperCase()
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    color: card.listTint(list.modelData.tint)
                }
                Repeater {
                    model: list.modelData.items
                    delegate: Text {
                        required property string modelData
                        width: list.width
                        textFormat: Text.PlainText
                        text: modelData
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: 11
                        color: Theme.ploxenTextSecondary
                    }
                }
                Text {
                    visible: list.modelData.more !== ""
                    textFormat: Text.PlainText
                    text: list.modelData.more
                    font.pixelSize: 10
                    color: Theme.ploxenTextMuted
                }
            }
        }
    }
}

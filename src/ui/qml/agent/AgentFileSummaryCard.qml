import QtQuick
import Ploxen.Theme

// A file organisation's plan or receipt: headline, explanation, folder, detail and a count badge.
Rectangle {
    id: card

    property var summary: ({})

    height: summaryColumn.implicitHeight + 24
    radius: 12
    color: card.summary.isWarning ? Theme.alpha(Theme.ploxenYellow, 0.08) : Qt.rgba(1, 1, 1, 0.045)
    border.width: 1
    border.color: card.summary.isWarning ? Theme.alpha(Theme.ploxenYellow, 0.2) : Theme.alpha(Theme.ploxenText, 0.08)

    Column {
        id: summaryColumn
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 4
        Row {
            width: parent.width
            spacing: 8
            Text {
                width: parent.width - badge.width - 8
                textFormat: Text.PlainText
                text: card.summary.title || ""
                elide: Text.ElideRight
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.ploxenText
            }
            Rectangle {
                id: badge
                width: badgeText.implicitWidth + 16
                height: badgeText.implicitHeight + 8
                radius: height / 2
                color: Theme.alpha(Theme.ploxenBlue, 0.12)
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: card.summary.badge || ""
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    color: Theme.ploxenBlue
                }
            }
        }
        Repeater {
            model: [card.summary.subtitle || "", card.summary.path || "", card.summary.detail || ""]
            delegate: Text {
                required property string modelData
                required property int index
                width: summaryColumn.width
                textFormat: Text.PlainText
                text: modelData
                elide: index === 1 ? Text.ElideMiddle : Text.ElideRight
                wrapMode: index === 1 ? Text.NoWrap : Text.Wrap
                font.family: index === 1 ? "monospace" : Qt.application.font.family
                font.pixelSize: 11
                color: index === 2 ? Theme.ploxenText : Theme.ploxenTextMuted
            }
        }
    }
}

import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// One promoted assistant feature: its symbol and title over a summary that wraps, on a faint
// white-to-blue wash with a hairline edge.
Rectangle {
    id: card
    objectName: "promoCard"
    // {icon, title, summary}
    property var feature: ({})

    implicitHeight: cardColumn.implicitHeight + 32
    height: implicitHeight
    radius: 18
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.10)
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.05) }
        GradientStop { position: 1; color: Theme.alpha(Theme.ploxenBlue, 0.08) }
    }

    Column {
        id: cardColumn
        x: 16
        y: 16
        width: card.width - 32
        spacing: 12
        Row {
            width: parent.width
            spacing: 8
            Symbol { id: featureSymbol; name: card.feature.icon || ""; pointSize: 15; color: Theme.ploxenBlue }
            Text {
                objectName: "promoTitle"
                width: parent.width - featureSymbol.width - 8
                textFormat: Text.PlainText
                text: card.feature.title || ""
                color: Theme.ploxenText
                font.pixelSize: 16
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
            }
        }
        Text {
            objectName: "promoSummary"
            width: parent.width
            textFormat: Text.PlainText
            text: card.feature.summary || ""
            color: Theme.ploxenTextMuted
            font.pixelSize: 13
            wrapMode: Text.WordWrap
        }
    }
}

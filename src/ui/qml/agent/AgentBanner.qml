import QtQuick
import Ploxen.Theme

// A tinted banner of one line and an optional detail: a confirmation the agent reports as done,
// or the safe next step of a repair.
Rectangle {
    id: banner

    property color tint: Theme.ploxenGreen
    property string glyph: ""
    property string title: ""
    property string detail: ""

    height: bannerRow.implicitHeight + 24
    radius: 10
    color: Theme.alpha(banner.tint, 0.08)
    border.width: 1
    border.color: Theme.alpha(banner.tint, 0.2)

    Row {
        id: bannerRow
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 10
        Text {
            textFormat: Text.PlainText
            text: banner.glyph
            font.pixelSize: 15
            font.bold: true
            color: banner.tint
        }
        Column {
            width: parent.width - 25
            spacing: 2
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: banner.title
                wrapMode: Text.Wrap
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.ploxenText
            }
            Text {
                visible: banner.detail.length > 0
                width: parent.width
                textFormat: Text.PlainText
                text: banner.detail
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.pixelSize: 11
                color: Theme.ploxenTextMuted
            }
        }
    }
}

import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// A tinted banner of one line and an optional detail beside its symbol: a confirmation the agent
// reports as done (a green check, the symbol centred on the text), or the safe next step of a
// repair (a yellow triangle at the top of its text, a smaller title).
Rectangle {
    id: banner

    property color tint: Theme.ploxenGreen
    property string symbol: "checkmark.circle.fill"
    property real symbolSize: 16
    property real symbolOpacity: 1
    property bool symbolAtTop: false
    property real titleSize: 13
    property real lineSpacing: 2
    property real borderOpacity: 0.2
    property string title: ""
    property string detail: ""

    height: bannerRow.height + 24
    radius: 10
    color: Theme.alpha(banner.tint, 0.08)
    border.width: 1
    border.color: Theme.alpha(banner.tint, banner.borderOpacity)

    Item {
        id: bannerRow
        x: 12
        y: 12
        width: parent.width - 24
        height: Math.max(icon.height, texts.implicitHeight)
        Symbol {
            id: icon
            objectName: "agentBannerSymbol"
            y: banner.symbolAtTop ? 0 : (parent.height - height) / 2
            name: banner.symbol
            pointSize: banner.symbolSize
            color: Theme.alpha(banner.tint, banner.symbolOpacity)
        }
        Column {
            id: texts
            x: icon.width + 10
            y: banner.symbolAtTop ? 0 : (parent.height - implicitHeight) / 2
            width: parent.width - x
            spacing: banner.lineSpacing
            Text {
                objectName: "agentBannerTitle"
                width: parent.width
                textFormat: Text.PlainText
                text: banner.title
                wrapMode: Text.Wrap
                font.pixelSize: banner.titleSize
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

import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// The captioned text card of the text demos: a symbol and an eyebrow in the accent colour over the
// body text, which wraps to the full width it is given and is never cut. The owner chooses the
// texts and colours and any transition; the hairline edge is white at 8 % in both looks.
Rectangle {
    id: card
    property string eyebrow
    property string icon
    property color accent: Theme.ploxenTextMuted
    property string content
    property color background: Qt.rgba(1, 1, 1, 0.035)

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 28
    radius: 16
    color: card.background
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.08)

    Column {
        id: column
        x: 14
        y: 14
        width: card.width - 28
        spacing: 8
        Row {
            spacing: 8
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: card.icon
                pointSize: 12
                color: card.accent
            }
            Text {
                objectName: "demoCardEyebrow"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: card.eyebrow
                color: card.accent
                font.pixelSize: 12
                font.weight: Font.Medium
            }
        }
        Text {
            objectName: "demoCardContent"
            visible: text.length > 0
            width: parent.width
            text: card.content
            textFormat: Text.PlainText
            color: Theme.ploxenText
            font.pixelSize: 15
            font.weight: Font.Medium
            wrapMode: Text.Wrap
        }
    }
}

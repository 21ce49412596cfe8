import QtQuick
import Ploxen.Theme

// A titled group of settings rows: an upper-case caption over a rounded card. The rows bring
// their own padding; the card adds none and no dividers.
Column {
    id: root
    property string title
    default property alias rows: card.data
    spacing: 12

    Text {
        objectName: "caption"
        textFormat: Text.PlainText
        text: root.title.toLocaleUpperCase()
        font.pixelSize: 10
        font.weight: Font.DemiBold
        font.letterSpacing: 0.5
        color: Theme.ploxenTextMuted
    }
    Rectangle {
        objectName: "card"
        width: root.width
        height: card.implicitHeight
        radius: 10
        antialiasing: true
        color: Theme.ploxenBgLight
        border.width: 1
        border.color: Theme.alpha(Theme.ploxenBorder, 0.5)
        clip: true
        Column {
            id: card
            width: parent.width
        }
    }
}

import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// A figure of the statistics column: its symbol, the value and a caption, brightening its border
// and growing a little under the pointer.
Rectangle {
    id: card
    property string icon
    property string value
    property string label
    readonly property bool isHovered: hover.hovered
    objectName: "statCard"
    implicitHeight: column.implicitHeight + 24
    radius: 6
    color: Theme.ploxenBg850
    border.width: 1
    border.color: isHovered ? Theme.ploxenBorder10 : Theme.ploxenBorder5
    scale: isHovered ? 1.02 : 1
    Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 6
        Symbol { name: card.icon; pointSize: 12; color: Theme.ploxenTextMuted }
        Text { objectName: "statValue"; width: parent.width; textFormat: Text.PlainText; text: card.value; elide: Text.ElideRight; font.pixelSize: 16; font.weight: Font.DemiBold; color: Theme.ploxenText }
        Text { objectName: "statLabel"; width: parent.width; textFormat: Text.PlainText; text: card.label; wrapMode: Text.WordWrap; font.pixelSize: 10; color: Theme.ploxenTextMuted }
    }
    HoverHandler { id: hover }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// A collapsible settings card: a header button with its symbol, title and a chevron that turns
// down while open; the page's content 12 below it while `expanded` (the page owns the flag).
Rectangle {
    id: card
    property string title
    property string symbol
    property bool expanded: false
    default property alias content: body.data

    width: parent ? parent.width : implicitWidth
    implicitHeight: column.implicitHeight + 28
    height: implicitHeight
    radius: 12
    color: Theme.ploxenBg850
    border.width: 1
    border.color: Theme.ploxenBorder5
    clip: true

    Column {
        id: column
        x: 16
        y: 14
        width: card.width - 32
        spacing: 12
        AbstractButton {
            id: header
            objectName: "disclosure-" + card.title
            width: parent.width
            height: 22
            text: card.title
            focusPolicy: Qt.StrongFocus
            Accessible.name: card.title
            Keys.onReturnPressed: clicked()
            onClicked: card.expanded = !card.expanded
            background: Rectangle {
                color: "transparent"
                radius: 6
                border.width: header.visualFocus ? 2 : 0
                border.color: Theme.ploxenBlue
            }
            contentItem: Item {
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Item {
                        width: 16
                        height: 16
                        anchors.verticalCenter: parent.verticalCenter
                        Symbol { anchors.centerIn: parent; name: card.symbol; pointSize: 12; color: Theme.ploxenTextMuted }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: card.title
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: Theme.ploxenText
                    }
                }
                Symbol {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.right"
                    pointSize: 10
                    color: Theme.ploxenTextMuted
                    rotation: card.expanded ? 90 : 0
                    Behavior on rotation { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
                }
            }
        }
        Column {
            id: body
            visible: card.expanded
            width: parent.width
            spacing: 10
        }
    }
}

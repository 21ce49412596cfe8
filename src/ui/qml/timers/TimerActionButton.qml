import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// One action of a timer card: its symbol and title on its tint at 0.2 opacity. Tab reaches it,
// Space and Return press it; the blue ring shows only while it has the focus from the keyboard.
AbstractButton {
    id: root
    property string title
    property string symbol
    property color tint: Theme.ploxenBlue
    property real symbolSize: 11
    property real titleSize: 12
    property real fillOpacity: 0.2

    focusPolicy: Qt.StrongFocus
    // The control's own paddings: the content sits centred inside them.
    padding: 0
    horizontalPadding: 12
    verticalPadding: 8
    implicitWidth: row.implicitWidth + 2 * horizontalPadding
    implicitHeight: row.implicitHeight + 2 * verticalPadding
    Accessible.role: Accessible.Button
    Accessible.name: title
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 9
        color: Theme.alpha(root.tint, root.fillOpacity)
        Rectangle {
            // The keyboard focus ring, only while the focus came from the keyboard.
            anchors.fill: parent
            anchors.margins: -2
            radius: parent.radius + 2
            color: "transparent"
            border.width: 2
            border.color: Theme.ploxenBlue
            visible: root.visualFocus
        }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Symbol {
                visible: root.symbol.length > 0
                anchors.verticalCenter: parent.verticalCenter
                name: root.symbol
                pointSize: root.symbolSize
                weight: 700
                color: Theme.ploxenText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: root.title
                font.pixelSize: root.titleSize
                font.weight: Font.DemiBold
                color: Theme.ploxenText
            }
        }
    }
}

import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// One action of a timer card: its symbol and title on its tint at 0.2 opacity.
Item {
    id: root
    property string title
    property string symbol
    property color tint: Theme.ploxenBlue
    property real symbolSize: 11
    property real titleSize: 12
    property real horizontalPadding: 12
    property real verticalPadding: 8
    property real fillOpacity: 0.2
    signal clicked()

    implicitWidth: row.implicitWidth + 2 * horizontalPadding
    implicitHeight: row.implicitHeight + 2 * verticalPadding
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: root.clicked()

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: Theme.alpha(root.tint, root.fillOpacity)
    }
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
    TapHandler { onTapped: root.clicked() }
}

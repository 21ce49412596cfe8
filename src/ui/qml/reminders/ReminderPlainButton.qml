import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// A plain-style button of the reminders page: an optional symbol and a title on a fill of its
// own, or the symbol alone in a square frame. Space and Return press it from the keyboard; the
// blue ring shows only while it has the focus from the keyboard.
AbstractButton {
    id: button
    property string title: ""
    property string symbol: ""
    property real symbolSize: 11
    property real titleSize: 11
    property color foreground: Theme.ploxenText
    property color fill: "transparent"
    // An outline of its own (none by default).
    property color stroke: "transparent"
    property real strokeWidth: 0
    property real radius: 8
    // A symbol-only button sits centred in a square of this side (0: sized by its padding).
    property real frameSide: 0
    property string help: ""

    focusPolicy: Qt.StrongFocus
    padding: 0
    horizontalPadding: 10
    verticalPadding: 7
    implicitWidth: frameSide > 0 ? frameSide : row.implicitWidth + 2 * horizontalPadding
    implicitHeight: frameSide > 0 ? frameSide : row.implicitHeight + 2 * verticalPadding
    Accessible.role: Accessible.Button
    Accessible.name: title.length > 0 ? title : help
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    hoverEnabled: true
    ToolTip.visible: help.length > 0 && hovered
    ToolTip.text: help
    ToolTip.delay: 600

    background: Rectangle {
        radius: button.radius
        color: button.fill
        border.color: button.stroke
        border.width: button.strokeWidth
        Rectangle {
            // The keyboard focus ring, only while the focus came from the keyboard.
            anchors.fill: parent
            anchors.margins: -2
            radius: parent.radius + 2
            color: "transparent"
            border.width: 2
            border.color: Theme.ploxenBlue
            visible: button.visualFocus
        }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Symbol {
                visible: button.symbol.length > 0
                anchors.verticalCenter: parent.verticalCenter
                name: button.symbol
                pointSize: button.symbolSize
                weight: 600
                color: button.foreground
            }
            Text {
                visible: button.title.length > 0
                anchors.verticalCenter: parent.verticalCenter
                text: button.title
                textFormat: Text.PlainText
                font.pixelSize: button.titleSize
                font.weight: Font.DemiBold
                color: button.foreground
            }
        }
    }
}

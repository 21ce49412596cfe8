import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The guided modal's buttons in the design system's look (primary: a white capsule with dark text;
// ghost: muted text on clear), with an optional symbol before or after the title. A keyboard stop
// with a visible focus ring; drawn at 55 % and deaf while disabled.
AbstractButton {
    id: button
    property string title
    property bool ghost: false
    property string symbol: ""
    property bool symbolTrailing: false

    implicitWidth: content.implicitWidth + 32
    implicitHeight: 36
    opacity: enabled ? 1 : 0.55
    Accessible.name: title
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    scale: pressed ? 0.97 : (hovered && enabled ? 1.02 : 1)
    Behavior on scale { NumberAnimation { duration: 200 } }

    background: Rectangle {
        radius: height / 2
        color: button.ghost ? (button.hovered ? Theme.alpha(Theme.ploxenText, 0.08) : "transparent")
                            : (Theme.lightMode ? "#1c1c20" : "white")
        border.width: button.KeyboardLook.shown ? 2 : 0
        border.color: Theme.ploxenBlue
    }
    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6
            layoutDirection: button.symbolTrailing ? Qt.RightToLeft : Qt.LeftToRight
            Symbol {
                visible: button.symbol.length > 0
                anchors.verticalCenter: parent.verticalCenter
                name: button.symbol
                pointSize: 13
                color: label.color
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: button.title
                color: button.ghost ? (button.hovered ? Theme.ploxenText : Theme.ploxenTextMuted) : (Theme.lightMode ? "white" : "black")
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
    }
}

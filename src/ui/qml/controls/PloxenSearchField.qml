import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// A compact search box: 192 wide, 256 while it has focus (0.3 s), opaque while hovered or
// focused. The text belongs to the owner (`text`); nothing is searched here.
Item {
    id: root
    property alias text: input.text
    property string placeholder: "Search..."
    readonly property bool isFocused: input.activeFocus
    readonly property bool hovered: hoverHandler.hovered
    readonly property real targetWidth: isFocused ? 256 : 192
    readonly property color fillColor: hovered || isFocused ? Theme.ploxenBg : Theme.alpha(Theme.ploxenBg, 0.5)
    readonly property color ringColor: isFocused ? Theme.ploxenBorder10 : "transparent"

    width: targetWidth
    implicitHeight: Math.max(input.implicitHeight, magnifier.height) + 16
    Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }

    Rectangle {
        objectName: "face"
        anchors.fill: parent
        radius: 8
        color: root.fillColor
        border.width: 1
        border.color: root.ringColor
        Behavior on color { ColorAnimation { duration: root.isFocused ? 300 : 200; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
    }
    Symbol {
        id: magnifier
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "magnifyingglass"
        pointSize: 14
        color: Theme.ploxenTextMuted
    }
    TextInput {
        id: input
        objectName: "input"
        x: magnifier.x + magnifier.width + 8
        width: root.width - x - 12
        anchors.verticalCenter: parent.verticalCenter
        font.pixelSize: 14
        color: Theme.ploxenText
        clip: true
        selectByMouse: true
        Text {
            objectName: "prompt"
            anchors.fill: parent
            visible: input.text.length === 0
            textFormat: Text.PlainText
            text: root.placeholder
            font: input.font
            color: Theme.ploxenTextMuted
            elide: Text.ElideRight
        }
    }
    HoverHandler { id: hoverHandler }
}

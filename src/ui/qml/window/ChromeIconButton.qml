import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// A small square icon button of the window's pages: a symbol on a tinted face, a tooltip, the
// keyboard focus ring; Return, Enter and Space press it.
AbstractButton {
    id: button
    property string symbol
    property string tooltip
    property real symbolSize: 11
    property color symbolColor: Theme.ploxenTextMuted
    property color faceColor: Qt.rgba(1, 1, 1, 0.05)
    property real radius: 4
    readonly property bool hovering: hover.hovered

    implicitWidth: 24
    implicitHeight: 24
    padding: 0
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    ToolTip.visible: hovering && tooltip.length > 0
    ToolTip.delay: 600
    ToolTip.text: tooltip

    background: Rectangle {
        radius: button.radius
        color: button.faceColor
        FocusRing { shown: button.visualFocus; inset: -2; radius: button.radius + 2 }
    }
    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: button.symbol
            pointSize: button.symbolSize
            color: button.symbolColor
        }
    }
    HoverHandler { id: hover }
}

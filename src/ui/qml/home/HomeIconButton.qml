import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import "../window"

// A square icon button of the home cards: 30 by 30, a rounded face that lights up under the
// pointer, a hairline edge, a tooltip, and a slight press-in.
AbstractButton {
    id: button
    property string symbol
    property string tooltip
    property color symbolColor: hovered ? Theme.ploxenText : Theme.neutral500
    property bool active: false

    implicitWidth: 30
    implicitHeight: 30
    padding: 0
    focusPolicy: Qt.NoFocus
    scale: pressed ? 0.95 : 1
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    ToolTip.visible: hovered && tooltip.length > 0
    ToolTip.delay: 600
    ToolTip.text: tooltip

    background: Rectangle {
        radius: 8
        color: button.hovered || button.active ? Theme.ploxenSidebarActive : Theme.ploxenSidebarHover
        border.width: 0.8
        border.color: button.hovered || button.active ? Theme.ploxenBorder10 : Theme.ploxenBorder5
        FocusRing { shown: button.visualFocus; inset: -2; radius: 10 }
    }
    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: button.symbol
            pointSize: 12
            color: button.symbolColor
        }
    }
}

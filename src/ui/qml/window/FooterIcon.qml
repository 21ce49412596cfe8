import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// A small icon button of the sidebar's footer, with its tooltip; it grows to 1.05 and fills its
// background while hovered (0.15 s).
AbstractButton {
    id: button
    property string symbol
    property string tooltip
    // False while a layer covers the window: a tooltip left over it would take its Escape.
    property bool tooltipAllowed: true

    readonly property bool hovering: hover.hovered

    implicitWidth: 36
    implicitHeight: 28
    padding: 0
    focusPolicy: Qt.TabFocus
    scale: hovering ? 1.05 : 1.0
    Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    // A click puts the tooltip away until the pointer leaves (it would cover what the click opened
    // and take its Escape).
    property bool tooltipDismissed: false
    onPressed: tooltipDismissed = true
    onHoveringChanged: if (!hovering) tooltipDismissed = false
    ToolTip.visible: hovering && !tooltipDismissed && tooltipAllowed
    ToolTip.delay: 600
    ToolTip.text: tooltip

    background: Rectangle {
        radius: 6
        color: button.hovering ? Theme.ploxenBgLight : "transparent"
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
        FocusRing { shown: button.visualFocus; inset: 0; radius: 6 }
    }
    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: button.symbol
            pointSize: 15
            color: button.hovering ? Theme.ploxenText : Theme.ploxenTextMuted
        }
    }

    HoverHandler { id: hover }
}

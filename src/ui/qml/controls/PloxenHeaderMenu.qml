import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// A circled ellipsis for headers that opens the context menu of `items` in a persistent popover.
Item {
    id: root
    property var items: []
    property bool showMenu: false
    readonly property bool hovered: hoverHandler.hovered
    readonly property real targetScale: hovered ? 1.1 : 1
    implicitWidth: symbol.implicitWidth
    implicitHeight: symbol.implicitHeight
    Symbol {
        id: symbol
        objectName: "symbol"
        anchors.centerIn: parent
        name: "ellipsis.circle"
        pointSize: 18
        color: root.hovered ? Theme.ploxenText : Theme.ploxenTextMuted
        scale: root.targetScale
        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
    }
    HoverHandler { id: hoverHandler }
    TapHandler { onTapped: root.showMenu = !root.showMenu }
    // The popover closes itself; keep the two open states in step.
    onShowMenuChanged: popover.isPresented = showMenu
    PersistentPopover {
        id: popover
        objectName: "popover"
        onIsPresentedChanged: root.showMenu = isPresented
        content: PloxenContextMenu {
            items: root.items
            isShown: root.showMenu
            onIsShownChanged: if (!isShown) root.showMenu = false
        }
    }
}

import QtQuick
import Ploxen.Theme

// Any content on the left and the "more" button on the right, whose menu opens in a persistent
// popover below it.
Item {
    id: root
    property var items: []
    property bool showMenu: false
    default property alias content: holder.data
    // The button, the popover and the menu each write their own open state; keep them in step.
    onShowMenuChanged: {
        button.isMenuShown = showMenu
        popover.isPresented = showMenu
    }
    implicitHeight: Math.max(holder.childrenRect.height, button.height)
    implicitWidth: holder.childrenRect.width + 8 + button.width

    Item {
        id: holder
        width: root.width - button.width - 8
        height: root.height
    }
    PloxenContextMenuButton {
        id: button
        objectName: "moreButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        onIsMenuShownChanged: root.showMenu = isMenuShown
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
}

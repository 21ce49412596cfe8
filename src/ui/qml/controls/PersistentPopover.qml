import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// Shows `content` in a panel hanging below the trigger it is placed in (as a child filling it)
// while `isPresented` is true, and closes it by itself 1.2 s after the pointer has left both the
// trigger and the panel; crossing the gap between them keeps it open. It never opens by itself.
// The panel is at least 250 x 200; transparent space around smaller content counts as the panel.
Item {
    id: root
    property bool isPresented: false
    property Component content
    readonly property bool hoveringTrigger: triggerHover.hovered
    readonly property bool hoveringMenu: menuHover.hovered
    readonly property bool dismissPending: dismissTimer.running
    readonly property Item panelItem: loader.item
    anchors.fill: parent

    function scheduleDismiss() { dismissTimer.restart() }

    HoverHandler {
        id: triggerHover
        onHoveredChanged: {
            if (hovered)
                dismissTimer.stop()
            else if (root.isPresented)
                root.scheduleDismiss()
        }
    }
    UiTimer {
        id: dismissTimer
        interval: 1.2
        // Read when it fires: a pointer back over either keeps the panel.
        onTriggered: if (!root.hoveringTrigger && !root.hoveringMenu) root.isPresented = false
    }
    Popup {
        id: popup
        objectName: "persistentPanel"
        x: (root.width - width) / 2
        y: root.height
        padding: 0
        visible: root.isPresented
        closePolicy: Popup.CloseOnPressOutsideParent | Popup.CloseOnEscape
        background: Item {}
        onClosed: root.isPresented = false
        contentItem: Item {
            // From the content's own size: the loader's follows the width it is given.
            implicitWidth: Math.max(250, loader.item ? loader.item.implicitWidth : 0)
            implicitHeight: Math.max(200, loader.item ? loader.item.implicitHeight : 0)
            HoverHandler {
                id: menuHover
                onHoveredChanged: {
                    if (hovered)
                        dismissTimer.stop()
                    else
                        root.scheduleDismiss()
                }
            }
            Loader {
                id: loader
                anchors.centerIn: parent
                // Content that stretches takes the panel's whole width.
                width: item && item.fillsWidth === true ? parent.width : (item ? item.implicitWidth : 0)
                height: item ? item.implicitHeight : 0
                active: root.isPresented
                sourceComponent: root.content
            }
        }
    }
}

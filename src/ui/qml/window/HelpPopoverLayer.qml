import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls

// The help popover at the sidebar's help button: above it while the sidebar is expanded, beside
// it while collapsed, kept inside the window. Its content is made afresh each time it opens, so
// every showing starts without a status line. A click outside or Escape closes it.
PloxenPopup {
    id: helpLayer
    objectName: "helpPopover"
    title: "Help"
    required property var controller
    property bool besideAnchor: false
    property point anchorPoint
    property size anchorSize

    parent: Overlay.overlay
    modal: true
    dim: false
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: besideAnchor ? anchorPoint.x + anchorSize.width + 8
                    : Math.max(8, Math.min(anchorPoint.x + anchorSize.width / 2 - width / 2, parent.width - width - 8))
    y: besideAnchor ? Math.max(8, Math.min(anchorPoint.y + anchorSize.height - height, parent.height - height - 8))
                    : Math.max(8, anchorPoint.y - height - 8)

    // Opens at `anchor`, or closes when it shows already.
    function toggleAt(anchor, beside) {
        if (visible) {
            close()
            return
        }
        besideAnchor = beside
        anchorPoint = anchor.mapToItem(parent, 0, 0)
        anchorSize = Qt.size(anchor.width, anchor.height)
        open()
    }

    background: Rectangle {
        radius: 12
        color: Theme.ploxenBg
        border.width: 1
        border.color: Theme.alpha(Theme.ploxenBorder, 0.5)
    }
    // The card and its model live while the popover shows.
    onAboutToShow: content.setSource("HelpPopoverContent.qml", { controller: helpLayer.controller })
    // Unloaded on a later turn: a button of the card may be the one that closed it.
    onClosed: Qt.callLater(() => { if (!helpLayer.visible) content.source = "" })
    contentItem: Loader {
        id: content
        focus: true
    }
    Connections {
        target: content.item
        function onTourRequested() {
            helpLayer.controller.openCompactTour()
            helpLayer.close()
        }
        function onGuideRequested(name) {
            helpLayer.controller.helpGuides.show(name)
            helpLayer.close()
        }
    }
}

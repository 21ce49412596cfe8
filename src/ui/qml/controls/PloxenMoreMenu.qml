import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// An ellipsis in a 32-point square that opens a 180-point panel of the caller's content in a
// persistent popover. The square stays highlighted while the panel is open; clicks inside the
// content leave it open.
Item {
    id: root
    property Component content
    property bool isShowing: false
    readonly property bool hovered: hoverHandler.hovered
    readonly property color fillColor: hovered || isShowing ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
    implicitWidth: 32
    implicitHeight: 32
    Rectangle {
        objectName: "face"
        anchors.fill: parent
        radius: 8
        color: root.fillColor
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
        Symbol {
            anchors.centerIn: parent
            name: "ellipsis"
            pointSize: 14
            weight: Font.Medium
            color: Theme.ploxenTextMuted
        }
    }
    HoverHandler { id: hoverHandler }
    TapHandler { onTapped: root.isShowing = !root.isShowing }
    // The popover closes itself; keep the two open states in step.
    onIsShowingChanged: popover.isPresented = isShowing
    PersistentPopover {
        id: popover
        objectName: "popover"
        onIsPresentedChanged: root.isShowing = isPresented
        content: Rectangle {
            objectName: "morePanel"
            width: 180
            implicitWidth: 180
            implicitHeight: inner.implicitHeight + 8
            color: Theme.ploxenBg850
            Loader {
                id: inner
                x: 4
                y: 4
                width: 172
                sourceComponent: root.content
            }
        }
    }
}

import QtQuick
import QtQuick.Window

// The central sign-in panel: the account popover in a window of its own, with the brand logo and
// without the pointing tail. It closes itself once a sign-in succeeded.
Window {
    id: window
    required property var popover
    title: "Ploxen Account"
    width: 280
    height: content.implicitHeight
    color: "#1b1c22"
    flags: Qt.Dialog
    visible: false

    AccountPopoverContent {
        id: content
        objectName: "accountPopover"
        popover: window.popover
        anchors.fill: parent
    }
    Connections {
        target: window.popover
        function onCloseRequested() { window.close() }
    }
    onVisibleChanged: if (visible) window.popover.appear()
}

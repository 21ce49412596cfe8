import QtQuick
import QtQuick.Window

// The account popover opened from the tray: a frameless window that stays over other windows,
// its tail pointing at the tray icon (or the pointer). It goes away on Escape, once a sign-in
// succeeded, and when the user turns to another application, unless a sign-in it started still
// runs (the browser takes the focus then), once it has had the focus. Focus moving to another of our own windows (the main
// window opening as the application becomes active) leaves it open.
Window {
    id: window
    required property var popover
    property alias tailOnTop: content.tailOnTop
    property alias tailX: content.tailX
    title: "Ploxen Account"
    width: 280
    height: content.implicitHeight
    // Opaque: the window is cut to the bubble and its tail (see AccountPanels), and a translucent
    // window shows black wherever no compositor blends it.
    color: content.backgroundColor
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    visible: false

    // Sized by itself, not by the window's content item, which is sized only once the window is
    // mapped: the window's shape is cut from these items before that.
    AccountPopoverContent {
        id: content
        objectName: "accountPopover"
        popover: window.popover
    }
    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: window.close()
    }
    Connections {
        target: window.popover
        function onCloseRequested() { window.close() }
    }
    // Only a popover the user has had in front goes away with the application, and only once the
    // application stays inactive: as the tray menu closes, focus passes through no window of ours
    // for a moment, before and after the popover takes it.
    property bool hasBeenActive: false
    onActiveChanged: if (active) hasBeenActive = true
    Timer {
        id: leftApplication
        interval: 300
        onTriggered: {
            if (Qt.application.state !== Qt.ApplicationActive && window.visible && window.hasBeenActive && !window.popover.isLoading)
                window.close()
        }
    }
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                leftApplication.stop()
            else
                leftApplication.restart()
        }
    }
    onVisibleChanged: if (visible) window.popover.appear()
}

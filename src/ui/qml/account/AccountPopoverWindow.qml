import QtQuick
import QtQuick.Window

// The account popover opened from the tray: a frameless window that stays over other windows,
// its tail pointing at the tray icon (or the pointer). It goes away on Escape, once a sign-in
// succeeded, and when the user turns to another application, unless a sign-in it started still
// runs (the browser takes the focus then). Focus moving to another of our own windows (the main
// window opening as the application becomes active) leaves it open.
Window {
    id: window
    required property var popover
    property alias tailOnTop: content.tailOnTop
    property alias tailX: content.tailX
    title: "Ploxen Account"
    width: 280
    height: content.implicitHeight
    color: "transparent"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    visible: false

    AccountPopover {
        id: content
        objectName: "accountPopover"
        popover: window.popover
        anchors.fill: parent
    }
    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: window.close()
    }
    Connections {
        target: window.popover
        function onCloseRequested() { window.close() }
    }
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state !== Qt.ApplicationActive && window.visible && !window.popover.isLoading)
                window.close()
        }
    }
    onVisibleChanged: if (visible) window.popover.appear()
}

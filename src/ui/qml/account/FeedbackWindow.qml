import QtQuick
import QtQuick.Window
import Ploxen.Theme

// The feedback form opened from the tray: a frameless window over other windows next to the tray
// icon (or the pointer). Escape, or turning to another application, closes it.
Window {
    id: window
    required property var feedback
    title: "Ploxen Feedback"
    width: 320
    height: form.implicitHeight
    color: Theme.ploxenBg
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    visible: false

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Theme.ploxenBorder10
    }
    FeedbackForm {
        id: form
        objectName: "feedbackForm"
        feedback: window.feedback
        anchors.fill: parent
    }
    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: window.close()
    }
    // Only once it has had the focus, and only once the application stays inactive: as the tray
    // menu closes, focus passes through no window of ours for a moment.
    property bool hasBeenActive: false
    onActiveChanged: if (active) hasBeenActive = true
    Timer {
        id: leftApplication
        interval: 300
        onTriggered: {
            if (Qt.application.state !== Qt.ApplicationActive && window.visible && window.hasBeenActive && !window.feedback.isSending)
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
}

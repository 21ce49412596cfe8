import QtQuick
import QtQuick.Window

// The main window's frame. Its pages come later; until then it shows which section was asked
// for, so that navigation can be seen working. It can go full screen (F11 or Ctrl+Meta+F toggles)
// and, like any ordinary window, moves only by its title bar, never by dragging its background.
Window {
    id: root
    // "home", "notes", "reminders", "assistant" or "workTimer".
    property string section: "home"
    // The note or reminder to open in that section; empty for none.
    property string selectedItemId: ""
    // Retries a research history question: `researchRetry.retryAnswer(question)` returns a request
    // id; the answer comes later through its `answerRetried(requestId, answer)` signal, a failure
    // through `answerRetryFailed(requestId, message)`. Set by the application.
    property QtObject researchRetry: null
    readonly property color ploxenBg: "#111216"

    // Full screen and back to the size it had before.
    function toggleFullScreen() {
        visibility = visibility === Window.FullScreen ? Window.Windowed : Window.FullScreen
    }

    title: "Ploxen"
    width: 1200
    height: 800
    minimumWidth: 1040
    minimumHeight: 720
    visible: false
    color: ploxenBg
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowSystemMenuHint | Qt.WindowMinMaxButtonsHint
           | Qt.WindowCloseButtonHint | Qt.WindowFullscreenButtonHint

    Shortcut {
        sequences: ["F11", "Ctrl+Meta+F"]
        onActivated: root.toggleFullScreen()
    }

    Text {
        anchors.centerIn: parent
        color: "#e8e8ec"
        font.pixelSize: 18
        text: root.selectedItemId.length > 0 ? root.section + " · " + root.selectedItemId : root.section
    }
}

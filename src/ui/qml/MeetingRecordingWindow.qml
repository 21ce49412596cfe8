import QtQuick
import QtQuick.Window

// The meeting recording window's frame; the meeting screen fills it later. Closing it asks the
// application to hide it instead of closing on its own, so that everyone hears it went away.
Window {
    id: root
    signal closeRequested()
    readonly property color ploxenBg: "#111216"

    title: "Meeting Recording"
    width: 900
    height: 700
    visible: false
    color: ploxenBg
    flags: Qt.Window | Qt.WindowStaysOnTopHint

    onClosing: function(close) {
        close.accepted = false
        root.closeRequested()
    }
}

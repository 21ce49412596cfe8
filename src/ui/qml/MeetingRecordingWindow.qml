import QtQuick
import QtQuick.Window
import Ploxen.Theme

// The floating meeting window: the meeting screen of its own, with the same controls as the main
// window's Meetings section. `page` (a MeetingScreenController) is set by the application when
// the window is asked for. Closing it asks the application to hide it instead of closing on its
// own, so that everyone hears it went away.
Window {
    id: root
    signal closeRequested()
    property QtObject page: null

    title: "Meeting Recording"
    // The floating window's own size; the meeting screen inside fits itself to it.
    width: 900
    height: 700
    visible: false
    color: Theme.ploxenPageBase
    flags: Qt.Window | Qt.WindowStaysOnTopHint

    onClosing: function(close) {
        close.accepted = false
        root.closeRequested()
    }

    // The screen is made once its controller is known.
    onPageChanged: if (root.page !== null) screen.setSource("qrc:/qml/meetings/MeetingRecordingView.qml", {page: root.page})

    Loader {
        id: screen
        objectName: "meetingScreenLoader"
        anchors.fill: parent
        focus: true
    }
}

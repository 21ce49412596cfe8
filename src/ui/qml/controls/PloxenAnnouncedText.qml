import QtQuick

// A text that comes up to tell the user what they did not look for: why what they asked was
// refused or went wrong, or how it went. A screen reader announces it as it shows, in the words it
// shows, and again each time it comes to say something else while it shows; hidden or empty, it
// says nothing. It is a notification on the accessibility bus: this desktop's bridge (Qt 6.4's
// AT-SPI) puts no element of the alert message role on the bus at all, and a reader announces a
// notification as it comes to show, not when its words change.
Text {
    id: shown
    textFormat: Text.PlainText
    Accessible.role: Accessible.Notification
    Accessible.name: visible ? text : ""

    // The words the text's own showing said, until they change; and whether it came to show
    // since the last look. Its words and its visibility follow a change in either order, so the
    // look comes once both have.
    property string shownWith: ""
    property bool cameToShow: visible
    function look() {
        if (!visible || text.length === 0) {
            shownWith = ""
            again.clear()
        } else if (cameToShow) {
            shownWith = text
            again.clear()
        } else if (text !== shownWith) {
            shownWith = ""
            if (again.words !== text)
                again.announce(text)
        }
        cameToShow = false
    }
    onVisibleChanged: {
        if (visible)
            cameToShow = true
        Qt.callLater(look)
    }
    onTextChanged: Qt.callLater(look)
    Component.onCompleted: look()

    PloxenAnnouncement { id: again }
}

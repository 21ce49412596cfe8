import QtQuick
import QtQuick.Window

// A text that comes up to tell the user what they did not look for: why what they asked was
// refused or went wrong, or how it went. A screen reader announces it as it shows, in the words it
// shows, and again each time it comes to say something else while it shows; hidden or empty, it
// says nothing. It is a notification on the accessibility bus: this desktop's bridge (Qt 6.4's
// AT-SPI) puts no element of the alert message role on the bus at all, and a reader announces a
// notification as it comes to show, not when its words change. Words it has said are said once:
// shown again as what it lies in shows again (its page after a sheet over it, its step), it is
// a text a reader reads where it is, and so is one without words.
Text {
    id: shown
    textFormat: Text.PlainText
    // The words this text said, once it stopped showing them with the words still there.
    property string said: ""
    // Whether its window is up. Words that come while it is down are said as it comes up, once:
    // the first time by this text coming to show with its window, later as news.
    readonly property bool windowShows: Window.window ? Window.window.visible : false
    property bool windowShownOnce: false
    Accessible.role: text.length > 0 && text !== said ? Accessible.Notification : Accessible.StaticText
    Accessible.name: visible ? text : ""

    // The words the text said as it showed or as they changed; and whether it came to show since
    // the last look. Its words and its visibility follow a change in either order, so the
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
        } else if (!windowShows) {
            // Said as the window comes up.
        } else if (text !== shownWith) {
            if (again.words !== text)
                again.announce(text)
            shownWith = text
        }
        cameToShow = false
    }
    onVisibleChanged: {
        if (visible)
            cameToShow = true
        else if (shownWith.length > 0 && text === shownWith)
            said = shownWith
        Qt.callLater(look)
    }
    onWindowShowsChanged: {
        if (!windowShows)
            return
        if (!windowShownOnce) {
            windowShownOnce = true
            shownWith = visible ? text : ""
            return
        }
        Qt.callLater(look)
    }
    onTextChanged: {
        // The words it said are gone: any that come now are news, the same ones again too.
        if (shown.said.length > 0 && shown.text !== shown.said)
            shown.said = ""
        Qt.callLater(look)
    }
    Component.onCompleted: look()

    PloxenAnnouncement { id: again }
}

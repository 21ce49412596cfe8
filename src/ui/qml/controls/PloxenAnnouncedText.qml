import QtQuick
import QtQuick.Window

// A text that comes up to tell the user what they did not look for: why what they asked was
// refused or went wrong, or how it went. A screen reader hears its words as they come to show,
// and again each time it comes to say something else; it is read where it stands as a text.
// Words it has said are said once: shown again as what it lies in shows again (its page after a
// sheet over it, its step), it says nothing; once its words went, the same words coming back (a
// new search with the same outcome) are news again.
// Its role never changes (a reader keeps the role it first read, and hears a notification each
// time it shows): the words are said by a notification of its own (PloxenAnnouncement). Words
// that come while its window is down are said as the window comes up, once.
Text {
    id: shown
    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: visible ? text : ""

    // The words this text said last; empty once its words went.
    property string said: ""
    // Where its page keeps what it shows across the user's visits elsewhere (a search's outcome):
    // a key under which the words it said outlive it, so that the page made again showing them
    // says nothing of them.
    property string keptAs: ""
    readonly property bool windowShows: Window.window ? Window.window.visible : false
    // Its words and its visibility follow a change in either order, so the look comes once both
    // have.
    function look() {
        if (text.length === 0) {
            news.clear()
        } else if (visible && windowShows && text !== said) {
            said = text
            if (keptAs.length > 0)
                PloxenHeardWords.remember(keptAs, text)
            news.announce(text)
        }
    }
    onVisibleChanged: Qt.callLater(look)
    onWindowShowsChanged: Qt.callLater(look)
    onTextChanged: {
        // The words it said are gone: any that come now are news, the same ones again too.
        if (shown.text !== shown.said) {
            if (shown.keptAs.length > 0 && shown.said.length > 0)
                PloxenHeardWords.forget(shown.keptAs)
            shown.said = ""
        }
        Qt.callLater(shown.look)
    }
    Component.onCompleted: {
        if (keptAs.length > 0)
            said = PloxenHeardWords.said(keptAs)
        look()
    }

    PloxenAnnouncement { id: news; objectName: "announcedTextNews" }
}

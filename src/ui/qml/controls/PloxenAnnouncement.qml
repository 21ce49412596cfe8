import QtQuick
import QtQuick.Window

// What a screen reader says unasked, once, as it happens: `announce(words)` puts the words on the
// accessibility bus as a notification that comes to show, which a reader (Orca) reads out at once
// whichever window has the keyboard; the same words again are said again. Qt 6.4's AT-SPI bridge
// has no announcement of its own: a notification coming to show is what it can send. Nothing of
// it is drawn; it lasts until the next words, `clear()`, its window going, or what it lies in
// (its page, its step) hiding or going. A reader reads the words a moment after they show: the
// next words show in a second notification, so that words followed quickly by others (a
// recording's start, then its end) are each read as they were.
// A reader keeps an element's role and name as it first read them, and hears a notification each
// time it comes to show, even as it goes: Qt Quick shows every item of a page once more as it
// takes the page apart, and shows a page's items again as the page shows again after a sheet. So
// the notifications stand at the root of the window, which never hides, and come to show there
// only with new words.
Item {
    id: root
    // The words said last, while on the bus; empty: none.
    readonly property string words: (first.latest ? first.said : second.said)

    // Words said each time the window this is in comes up, and again when they change while it
    // is up: a window that comes up by itself (a card, a panel) says what it came to say.
    property string sayWhenShown: ""
    readonly property var shownIn: Window.window
    readonly property Item stage: shownIn && shownIn.contentItem ? shownIn.contentItem : root
    function sayShownWords() {
        // Words already on the bus are not said twice while the window stays up.
        if (shownIn && shownIn.visible && visible && sayWhenShown.length > 0 && sayWhenShown !== words)
            announce(sayWhenShown)
    }
    onSayWhenShownChanged: Qt.callLater(sayShownWords)
    Connections {
        target: root.shownIn
        ignoreUnknownSignals: true
        function onVisibleChanged() {
            if (root.shownIn.visible)
                root.sayShownWords()
            else
                root.clear()
        }
    }
    // Hidden with what it lies in, what it said is done: shown again, it would be said again.
    // Shown (a card's content once its window is up), it says what it came to say.
    onVisibleChanged: {
        if (visible)
            sayShownWords()
        else
            clear()
    }
    Component.onDestruction: clear()

    function announce(text) {
        const next = first.latest ? second : first
        const previous = first.latest ? first : second
        next.said = ""
        next.said = text ? String(text) : ""
        next.latest = true
        previous.latest = false
    }
    function clear() {
        first.said = ""
        second.said = ""
    }

    width: 1
    height: 1
    component Notice: Item {
        property string said: ""
        property bool latest: false
        width: 1
        height: 1
        visible: said.length > 0
        Accessible.role: Accessible.Notification
        Accessible.name: said
        // Moved to the window's root once it is made hidden: moved before, it would show there
        // for a moment without words.
        Component.onCompleted: parent = Qt.binding(() => root.stage)
    }
    Notice { id: first; objectName: "announcement"; latest: true }
    Notice { id: second; objectName: "announcement" }
}

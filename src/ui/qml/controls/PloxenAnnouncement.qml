import QtQuick
import QtQuick.Window

// What a screen reader says unasked, once, as it happens: `announce(words)` puts the words on the
// accessibility bus as a notification that comes to show, which a reader (Orca) reads out at once
// whichever window has the keyboard; the same words again are said again. Qt 6.4's AT-SPI bridge
// has no announcement of its own: a notification coming to show is what it can send. Nothing of
// it is drawn; it lasts until the next words, `clear()`, its window going, or what it lies in
// (its page, its step) hiding: words once said never come to show again as that shows again. A
// reader reads the words a moment after they show: the next words show in a second notification,
// so that words followed quickly by others (a recording's start, then its end) are each read as
// they were.
Item {
    id: root
    // The words said last, while on the bus; empty: none.
    readonly property string words: (first.latest ? first.said : second.said)

    // Words said each time the window this is in comes up, and again when they change while it
    // is up: a window that comes up by itself (a card, a panel) says what it came to say.
    property string sayWhenShown: ""
    readonly property var shownIn: Window.window
    function sayShownWords() {
        // Words already on the bus are not said twice while the window stays up.
        if (shownIn && shownIn.visible && sayWhenShown.length > 0 && sayWhenShown !== words)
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
        anchors.fill: parent
        visible: said.length > 0
        // Hidden with what it lies in, it is done: said, its words would show again with it.
        onVisibleChanged: if (!visible) said = ""
        Accessible.role: Accessible.Notification
        Accessible.name: said
    }
    Notice { id: first; objectName: "announcement"; latest: true }
    Notice { id: second; objectName: "announcement" }
}

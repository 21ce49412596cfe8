import QtQuick
import QtQuick.Window

// What a screen reader says unasked, once, as it happens: `announce(words)` puts the words on the
// accessibility bus as a notification that comes to show, which a reader (Orca) reads out at once
// whichever window has the keyboard; the same words again are said again. Qt 6.4's AT-SPI bridge
// has no announcement of its own: a notification coming to show is what it can send. Nothing of
// it is drawn; it lasts until the next words, `clear()`, or its window going.
Item {
    id: root
    // The words on the bus now; empty: none.
    readonly property alias words: notice.said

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
        notice.said = ""
        notice.said = text ? String(text) : ""
    }
    function clear() { notice.said = "" }

    width: 1
    height: 1
    Item {
        id: notice
        objectName: "announcement"
        property string said: ""
        anchors.fill: parent
        visible: said.length > 0
        Accessible.role: Accessible.Notification
        Accessible.name: said
    }
}

import QtQuick
import Ploxen.Theme

// The one-line "working" label: a playful word and an ellipsis under the shimmer. Each showing
// starts at a random word; where repeating idle animations are allowed the word moves on every
// `interval` seconds (slide up and fade, 0.45 s), otherwise it stays.
Item {
    id: root
    readonly property var words: ["Thinking", "Pondering", "Noodling", "Mulling", "Percolating", "Synthesizing",
                                  "Composing", "Distilling", "Untangling", "Finagling", "Polishing", "Connecting"]
    property font font: Qt.font({ pixelSize: 12, weight: Font.DemiBold })
    property color color: Theme.ploxenTextMuted
    property real interval: 2.4
    property bool cycles: Theme.allowsIdleRepeatAnimations
    property int index: 0
    readonly property string word: words[((index % words.length) + words.length) % words.length]
    readonly property string shownText: word + "\u2026"
    readonly property bool cycling: timer.running

    function advance() { index = index + 1 }
    function appear() {
        index = Math.floor(Math.random() * words.length)
        timer.stop()
        if (cycles)
            timer.start()
    }

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    clip: true

    onVisibleChanged: if (visible) appear(); else timer.stop()
    Component.onCompleted: if (visible) appear()

    Timer {
        id: timer
        interval: root.interval * 1000
        repeat: true
        onTriggered: root.advance()
    }

    Text {
        id: label
        objectName: "label"
        textFormat: Text.PlainText
        text: root.shownText
        font: root.font
        color: root.color
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        onTextChanged: if (root.cycles) slide.restart()
        ParallelAnimation {
            id: slide
            NumberAnimation { target: label; property: "y"; from: label.height; to: 0; duration: 450; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut }
            NumberAnimation { target: label; property: "opacity"; from: 0; to: 1; duration: 450; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut }
        }
    }
    PloxenShimmer { source: label }
}

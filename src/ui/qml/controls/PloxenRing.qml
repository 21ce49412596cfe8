import QtQuick

// The ring laid behind an element. Repeating idle animations are off on this platform, so its
// expanded look is never reached and the ring stays at opacity 0: the element looks exactly as
// without it. `ringScale`, `ringOpacity` and `duration` are kept for callers only.
Rectangle {
    property color ringColor: "white"
    property real ringScale: 1
    property real ringOpacity: 0
    property real duration: 1
    anchors.fill: parent
    z: -1
    radius: Math.min(width, height) / 2
    color: "transparent"
    border.width: 2
    border.color: ringColor
    opacity: 0
}

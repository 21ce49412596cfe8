import QtQuick

// The steady 2-point ring laid over a small element (the status dot). Repeating idle animations
// are off on this platform, so the expanded look is never reached: the ring sits on the
// element's outline at full opacity. `duration` and `maxScale` are kept for callers only.
Rectangle {
    property color ringColor: "white"
    property real duration: 1.5
    property real maxScale: 2
    anchors.fill: parent
    radius: Math.min(width, height) / 2
    color: "transparent"
    border.width: 2
    border.color: ringColor
}

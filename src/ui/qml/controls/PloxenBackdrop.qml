import QtQuick

// The frosted backdrop behind floating pills and panels. X11 has no backdrop blur of what lies
// behind a window, so the tint at 0.8 of its own opacity stands in for the material; without a
// tint nothing is drawn.
Rectangle {
    property color tint: "transparent"
    readonly property color shownColor: Qt.rgba(tint.r, tint.g, tint.b, tint.a * 0.8)
    color: shownColor
}

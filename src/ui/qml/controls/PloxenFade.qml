import QtQuick

// An edge fade for scrolling content: black at 0.2 fading to clear, from the bottom edge up
// ("bottom", the default) or from the top edge down ("top"). The same in both appearances.
Rectangle {
    property string edge: "bottom"
    readonly property color topColor: edge === "top" ? Qt.rgba(0, 0, 0, 0.2) : "transparent"
    readonly property color bottomColor: edge === "top" ? "transparent" : Qt.rgba(0, 0, 0, 0.2)
    gradient: Gradient {
        GradientStop { position: 0; color: topColor }
        GradientStop { position: 1; color: bottomColor }
    }
}

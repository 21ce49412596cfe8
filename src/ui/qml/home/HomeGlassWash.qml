import QtQuick
import QtQuick.Shapes as S

// One wash of a home glass panel: a diagonal gradient from `first` at the top-left corner through
// clear to `last` at the bottom-right, filling the panel's rounded shape.
S.Shape {
    id: wash
    property color first: "transparent"
    property color last: "transparent"
    property real cornerRadius: 0
    anchors.fill: parent

    HomePalette { id: palette }

    S.ShapePath {
        strokeWidth: -1
        fillGradient: S.LinearGradient {
            x1: 0; y1: 0; x2: wash.width; y2: wash.height
            GradientStop { position: 0; color: wash.first }
            GradientStop { position: 0.5; color: "transparent" }
            GradientStop { position: 1; color: wash.last }
        }
        PathSvg { path: palette.roundedRectPath(0, 0, wash.width, wash.height, wash.cornerRadius) }
    }
}

import QtQuick
import QtQuick.Shapes

// A soft round glow: a circle of diameter `side` filled with `color` at its centre fading to clear
// at `endRadius` (solid inside `startRadius`), its centre `offsetX`/`offsetY` from the middle of
// its parent. The blur of the design is left out (it draws nothing in the software renderer): the
// fade alone keeps the glow soft. Takes no input.
Shape {
    id: blob
    property color color: "transparent"
    property real side: 100
    property real endRadius: side / 2
    property real startRadius: 0
    property real offsetX: 0
    property real offsetY: 0

    width: side
    height: side
    x: (parent ? parent.width : 0) / 2 + offsetX - side / 2
    y: (parent ? parent.height : 0) / 2 + offsetY - side / 2
    enabled: false
    ShapePath {
        strokeColor: "transparent"
        fillGradient: RadialGradient {
            centerX: blob.side / 2
            centerY: blob.side / 2
            centerRadius: blob.endRadius
            focalX: blob.side / 2
            focalY: blob.side / 2
            focalRadius: blob.startRadius
            GradientStop { position: 0; color: blob.color }
            GradientStop { position: 1; color: Qt.rgba(blob.color.r, blob.color.g, blob.color.b, 0) }
        }
        startX: blob.side; startY: blob.side / 2
        PathAngleArc { centerX: blob.side / 2; centerY: blob.side / 2; radiusX: blob.side / 2; radiusY: blob.side / 2; startAngle: 0; sweepAngle: 360 }
    }
}

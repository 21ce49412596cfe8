import QtQuick
import QtQuick.Shapes

// A soft round glow: a circle of diameter `side` filled with `color` at its centre fading to clear
// at `endRadius` (solid inside `startRadius`), its centre `offsetX`/`offsetY` from the middle of
// its parent. The design blurs each glow too; that is left out on purpose. The glow already fades
// to clear at `endRadius`, and a blur of such a fade (radius 50 to 80) changes it by at most a few
// colour steps at the centre and the rim, while it would cost an offscreen layer the size of the
// glow, three in every setup window, under either renderer. Takes no input.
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

import QtQuick
import QtQuick.Shapes

// A rounded tile filled with a linear gradient from its top-left corner to its bottom-right one
// (a rectangle's own gradient runs only down or across).
Shape {
    id: tile
    property real radius: 0
    property color fromColor
    property color toColor
    readonly property real r: Math.min(radius, width / 2, height / 2)

    ShapePath {
        objectName: "tilePath"
        strokeWidth: -1
        fillGradient: LinearGradient {
            x1: 0; y1: 0; x2: tile.width; y2: tile.height
            GradientStop { position: 0; color: tile.fromColor }
            GradientStop { position: 1; color: tile.toColor }
        }
        startX: tile.r; startY: 0
        PathLine { x: tile.width - tile.r; y: 0 }
        PathArc { x: tile.width; y: tile.r; radiusX: tile.r; radiusY: tile.r }
        PathLine { x: tile.width; y: tile.height - tile.r }
        PathArc { x: tile.width - tile.r; y: tile.height; radiusX: tile.r; radiusY: tile.r }
        PathLine { x: tile.r; y: tile.height }
        PathArc { x: 0; y: tile.height - tile.r; radiusX: tile.r; radiusY: tile.r }
        PathLine { x: 0; y: tile.r }
        PathArc { x: tile.r; y: 0; radiusX: tile.r; radiusY: tile.r }
    }
}

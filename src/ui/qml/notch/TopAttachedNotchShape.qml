import QtQuick
import QtQuick.Shapes

// The outline of a panel hanging from the top screen edge around the notch: the top edge flush
// with the screen edge, the top corners flaring outward into it, the bottom corners rounded. The
// visible body is 2 × topCornerRadius narrower than the item; both radii animate.
Shape {
    id: shape
    property real topCornerRadius: 6
    property real bottomCornerRadius: 14
    property color fillColor: "black"
    readonly property real t: topCornerRadius
    readonly property real b: bottomCornerRadius
    antialiasing: true

    // Without a compositor the window is cut to this outline.
    Item {
        objectName: "windowShape"
        anchors.fill: parent
        property real flareRadius: shape.t
        property real radius: shape.b
    }

    ShapePath {
        fillColor: shape.fillColor
        strokeColor: "transparent"
        strokeWidth: 0
        startX: 0
        startY: 0
        PathQuad { x: shape.t; y: shape.t; controlX: shape.t; controlY: 0 }
        PathLine { x: shape.t; y: shape.height - shape.b }
        PathQuad { x: shape.t + shape.b; y: shape.height; controlX: shape.t; controlY: shape.height }
        PathLine { x: shape.width - shape.t - shape.b; y: shape.height }
        PathQuad { x: shape.width - shape.t; y: shape.height - shape.b; controlX: shape.width - shape.t; controlY: shape.height }
        PathLine { x: shape.width - shape.t; y: shape.t }
        PathQuad { x: shape.width; y: 0; controlX: shape.width - shape.t; controlY: 0 }
        PathLine { x: 0; y: 0 }
    }
}

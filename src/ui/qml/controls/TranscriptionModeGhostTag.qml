import QtQuick
import QtQuick.Shapes
import Ploxen.Theme

// A small capsule naming the route dictation takes ("Local", "Cloud"), with a faint aurora edge.
// It does nothing when clicked.
Item {
    id: tag
    property string text

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 10
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.ploxenSidebarHover
    }
    // The edge: a capsule outline 0.8 wide, its colour running from the leading to the trailing
    // end (contrast, aurora teal, soft purple). Drawn as the ring between the capsule and the same
    // capsule 0.8 inside it: a stroke takes no gradient here.
    Shape {
        id: edge
        objectName: "edge"
        anchors.fill: parent
        readonly property real line: 0.8
        readonly property real r: height / 2
        readonly property real inner: Math.max(0, r - line)
        ShapePath {
            objectName: "edgePath"
            strokeWidth: -1
            fillRule: ShapePath.OddEvenFill
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: edge.width; y2: 0
                GradientStop { position: 0; color: Theme.alpha(Theme.ploxenContrast, 0.16) }
                GradientStop { position: 0.5; color: Theme.alpha(Qt.color("#2ECFB3"), 0.22) }
                GradientStop { position: 1; color: Theme.alpha(Qt.color("#907EE2"), 0.16) }
            }
            // The capsule.
            startX: edge.r; startY: 0
            PathLine { x: edge.width - edge.r; y: 0 }
            PathArc { x: edge.width - edge.r; y: edge.height; radiusX: edge.r; radiusY: edge.r }
            PathLine { x: edge.r; y: edge.height }
            PathArc { x: edge.r; y: 0; radiusX: edge.r; radiusY: edge.r }
            // The same capsule, 0.8 inside.
            PathMove { x: edge.r; y: edge.line }
            PathLine { x: edge.width - edge.r; y: edge.line }
            PathArc { x: edge.width - edge.r; y: edge.height - edge.line; radiusX: edge.inner; radiusY: edge.inner }
            PathLine { x: edge.r; y: edge.height - edge.line }
            PathArc { x: edge.r; y: edge.line; radiusX: edge.inner; radiusY: edge.inner }
        }
    }
    Text {
        id: label
        objectName: "label"
        anchors.centerIn: parent
        text: tag.text
        textFormat: Text.PlainText
        font.pixelSize: 10
        font.weight: Font.Medium
        color: Theme.alpha(Theme.ploxenText, 0.82)
    }
}

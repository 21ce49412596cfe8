import QtQuick
import QtQuick.Shapes
import Ploxen.Theme

// The layered, glass-like look of the meeting panels and cards: a near-opaque base in the meeting
// card colour, a faint white wash, an optional faint grey diagonal tint, a dark veil and a thin
// white gradient border, all clipped to one rounded shape. This is the plain-layer look: X11
// cannot blur what lies behind a window, and the software renderer draws no shader effects, so
// no blur layer exists. The border is a ring filled with the gradient (Qt Quick Shapes 6.4 has no
// gradient stroke); its width is the visible inner half of a 0.75-point stroke.
Item {
    id: panel
    property real cornerRadius: 16
    property real whiteOverlay: 0.04
    property real borderOpacity: 0.5
    property bool includeTint: false
    default property alias content: contentHolder.data

    // Exposed for the views and their tests: the layer opacities the panel draws with.
    readonly property real whiteLayerOpacity: whiteOverlay <= 0.01 ? 0.005 : Math.min(whiteOverlay * 0.5, 1)
    readonly property var borderStops: [Math.min(borderOpacity * 1.15 * 0.5, 1), Math.min(borderOpacity * 0.68 * 0.5, 1),
                                        Math.min(borderOpacity * 0.5, 1)]

    // A rounded rectangle as an SVG path, inset by `inset` on every side.
    function roundedPath(inset, w, h, r) {
        const x0 = inset, y0 = inset, x1 = w - inset, y1 = h - inset
        const rr = Math.max(0, Math.min(r - inset, (x1 - x0) / 2, (y1 - y0) / 2))
        return "M " + (x0 + rr) + " " + y0 + " L " + (x1 - rr) + " " + y0
             + " A " + rr + " " + rr + " 0 0 1 " + x1 + " " + (y0 + rr) + " L " + x1 + " " + (y1 - rr)
             + " A " + rr + " " + rr + " 0 0 1 " + (x1 - rr) + " " + y1 + " L " + (x0 + rr) + " " + y1
             + " A " + rr + " " + rr + " 0 0 1 " + x0 + " " + (y1 - rr) + " L " + x0 + " " + (y0 + rr)
             + " A " + rr + " " + rr + " 0 0 1 " + (x0 + rr) + " " + y0 + " Z"
    }

    Rectangle {
        id: clipShape
        anchors.fill: parent
        radius: panel.cornerRadius
        color: "transparent"
        clip: true

        Rectangle { anchors.fill: parent; radius: panel.cornerRadius; color: Theme.ploxenHomeMeetingBase; opacity: 0.992 }
        Rectangle { anchors.fill: parent; radius: panel.cornerRadius; color: "white"; opacity: panel.whiteLayerOpacity }
        // The faint grey tint runs from the top-left corner to the bottom-right one.
        Shape {
            objectName: "meetingGlassTint"
            anchors.fill: parent
            visible: panel.includeTint
            ShapePath {
                strokeWidth: -1
                fillGradient: LinearGradient {
                    x1: 0; y1: 0
                    x2: panel.width; y2: panel.height
                    GradientStop { position: 0.0; color: Qt.rgba(25 / 255, 25 / 255, 25 / 255, 0.011) }
                    GradientStop { position: 0.5; color: "transparent" }
                    GradientStop { position: 1.0; color: Qt.rgba(22 / 255, 22 / 255, 22 / 255, 0.009) }
                }
                PathSvg { path: panel.roundedPath(0, panel.width, panel.height, panel.cornerRadius) }
            }
        }
        Rectangle { anchors.fill: parent; radius: panel.cornerRadius; color: "black"; opacity: 0.24 }

        Item {
            id: contentHolder
            anchors.fill: parent
        }

        Shape {
            anchors.fill: parent
            visible: panel.borderOpacity > 0
            ShapePath {
                strokeWidth: -1
                fillRule: ShapePath.OddEvenFill
                fillGradient: LinearGradient {
                    x1: 0; y1: 0
                    x2: panel.width; y2: panel.height
                    GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, panel.borderStops[0]) }
                    GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, panel.borderStops[1]) }
                    GradientStop { position: 1.0; color: Qt.rgba(1, 1, 1, panel.borderStops[2]) }
                }
                PathSvg { path: panel.roundedPath(0, panel.width, panel.height, panel.cornerRadius) }
                PathSvg { path: panel.roundedPath(0.375, panel.width, panel.height, panel.cornerRadius) }
            }
        }
    }
}

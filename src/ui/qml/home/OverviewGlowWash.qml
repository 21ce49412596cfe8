import QtQuick
import QtQuick.Shapes as S

// A rounded rectangle washed diagonally with three colours: the hover glow of a figure tile.
S.Shape {
    id: wash
    property real cornerRadius: 18
    property color first
    property color middle
    property color last

    S.ShapePath {
        strokeWidth: -1
        fillGradient: S.LinearGradient {
            x1: 0; y1: 0; x2: wash.width; y2: wash.height
            GradientStop { position: 0; color: wash.first }
            GradientStop { position: 0.5; color: wash.middle }
            GradientStop { position: 1; color: wash.last }
        }
        PathSvg { path: wash.outline() }
    }

    function outline() {
        const w = width, h = height
        if (w <= 0 || h <= 0)
            return ""
        const r = Math.max(0, Math.min(cornerRadius, w / 2, h / 2))
        return "M " + r + " 0 L " + (w - r) + " 0 A " + r + " " + r + " 0 0 1 " + w + " " + r
            + " L " + w + " " + (h - r) + " A " + r + " " + r + " 0 0 1 " + (w - r) + " " + h
            + " L " + r + " " + h + " A " + r + " " + r + " 0 0 1 0 " + (h - r)
            + " L 0 " + r + " A " + r + " " + r + " 0 0 1 " + r + " 0 Z"
    }
}

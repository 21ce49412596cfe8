import QtQuick
import Ploxen.Theme

// The home page's palette: the aurora colours, the same in light and dark, and the home neutrals,
// which are the theme's tokens under the names the home cards use.
QtObject {
    readonly property color auroraTeal: "#2ECFB3"
    readonly property color auroraMint: "#61DEC4"
    readonly property color auroraCyan: "#58BFEB"
    readonly property color auroraPurpleSoft: "#907EE2"
    readonly property color auroraIndigoSoft: "#6A76BE"
    readonly property color auroraTealDeep: "#1E1F1F"
    readonly property color auroraTealNight: "#171717"
    readonly property color auroraPurpleDeep: "#201F21"
    readonly property color auroraIndigoNight: "#171718"

    readonly property color homeNeutral950: Theme.ploxenHomeMeetingBase
    readonly property color homeNeutral925: Theme.neutral925
    readonly property color homeNeutral900: Theme.neutral900
    readonly property color homeNeutral850: Theme.neutral850
    readonly property color homeNeutral700: Theme.neutral700

    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    // An SVG path of a rectangle with rounded corners (the radius kept within half of each side).
    function roundedRectPath(x, y, w, h, r) {
        if (w <= 0 || h <= 0)
            return ""
        r = Math.max(0, Math.min(r, w / 2, h / 2))
        return "M " + (x + r) + " " + y
            + " L " + (x + w - r) + " " + y + " A " + r + " " + r + " 0 0 1 " + (x + w) + " " + (y + r)
            + " L " + (x + w) + " " + (y + h - r) + " A " + r + " " + r + " 0 0 1 " + (x + w - r) + " " + (y + h)
            + " L " + (x + r) + " " + (y + h) + " A " + r + " " + r + " 0 0 1 " + x + " " + (y + h - r)
            + " L " + x + " " + (y + r) + " A " + r + " " + r + " 0 0 1 " + (x + r) + " " + y + " Z"
    }
}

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
}

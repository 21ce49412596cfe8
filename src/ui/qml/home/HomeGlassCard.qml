import QtQuick
import QtQuick.Shapes as S
import Ploxen.Theme
import Ploxen.Controls

// The surface the home cards share, in the look the platform switch chooses, so that every card
// of a page takes the same one as the other home views:
// - flat (the switch on, the look this platform has): a nearly opaque deep-surface fill with a
//   faint contrast tint, an aurora wash and a scheme tint, and a small fixed shadow; a card that
//   responds to the pointer grows by 0.8 % under it, at once;
// - translucent (the switch off, reached only where tests force it): a lighter fill with stronger
//   washes, and a shadow that grows and turns teal under the pointer while the card grows, over
//   0.18 s. The system's translucent material of that look has no counterpart on X11 (no backdrop
//   blur), so its layer is left out.
// Both have the hairline gradient edge. The shadows are drawn, not a shader effect, so the
// software renderer shows them. Children go into the card's content, inset by `padding`.
Item {
    id: card
    property real padding: 0
    property real radius: 20
    property bool respondsToHover: false
    default property alias content: inner.data

    readonly property bool flat: Theme.prefersReducedCompositorEffects
    readonly property bool isHovered: respondsToHover && hover.hovered
    // The drop shadow of the look and the pointer: colour, blur radius and how far down.
    readonly property color shadowColor: flat || !isHovered ? Qt.rgba(0, 0, 0, flat ? 0.12 : 0.18)
                                                            : palette.alpha(palette.auroraTeal, 0.12)
    readonly property real shadowRadius: flat ? 4 : (isHovered ? 16 : 10)
    readonly property real shadowY: flat ? 2 : (isHovered ? 8 : 5)

    HomePalette { id: palette }

    scale: isHovered ? 1.008 : 1
    Behavior on scale { enabled: !card.flat; NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
    HoverHandler { id: hover; enabled: card.respondsToHover }

    // The shadow, lowered under the panel and blurred over its radius.
    PloxenDrawnBlur {
        objectName: "homeGlassShadow"
        color: card.shadowColor
        radius: card.radius
        blur: card.shadowRadius
        yOffset: card.shadowY
        still: true
    }
    Rectangle {
        id: panel
        objectName: card.flat ? "homeGlassPanelFlat" : "homeGlassPanelTranslucent"
        anchors.fill: parent
        radius: card.radius
        color: palette.alpha(Theme.trueBlack, card.flat ? 0.992 : 0.965)
        clip: true
        // The translucent look's scheme tint lies under its washes, the flat one's over them. The
        // parts of the look not shown are not built.
        Loader {
            active: !card.flat
            anchors.fill: parent
            sourceComponent: Rectangle {
                radius: card.radius
                color: Theme.lightMode ? palette.alpha(Theme.ploxenContrast, 0.02) : Qt.rgba(0, 0, 0, 0.34)
            }
        }
        Rectangle { anchors.fill: parent; radius: card.radius; color: palette.alpha(Theme.ploxenContrast, 0.00616) }
        HomeGlassWash {
            first: palette.alpha(palette.auroraTealDeep, card.flat ? 0.00968 : 0.01496)
            last: palette.alpha(palette.auroraPurpleDeep, card.flat ? 0.00792 : 0.0132)
            cornerRadius: card.radius
        }
        Loader {
            active: !card.flat
            anchors.fill: parent
            sourceComponent: HomeGlassWash {
                first: palette.alpha(Theme.ploxenContrast, 0.00528)
                last: palette.alpha(Theme.ploxenContrast, 0.00176)
                cornerRadius: card.radius
            }
        }
        Rectangle {
            visible: card.flat
            anchors.fill: parent
            radius: card.radius
            color: Theme.lightMode ? palette.alpha(Theme.ploxenContrast, 0.015) : Qt.rgba(0, 0, 0, 0.24)
        }
        Item {
            id: inner
            anchors.fill: parent
            anchors.margins: card.padding
        }
    }
    // The hairline edge, a contrast gradient from the top-left corner to the bottom-right: only the
    // inner half of its line shows inside the clip.
    S.Shape {
        id: edge
        anchors.fill: panel
        readonly property real lineWidth: 0.5
        S.ShapePath {
            strokeWidth: -1
            fillRule: S.ShapePath.OddEvenFill
            fillGradient: S.LinearGradient {
                x1: 0; y1: 0; x2: edge.width; y2: edge.height
                GradientStop { position: 0; color: palette.alpha(Theme.ploxenContrast, 0.033) }
                GradientStop { position: 0.5; color: palette.alpha(Theme.ploxenContrast, 0.01936) }
                GradientStop { position: 1; color: palette.alpha(Theme.ploxenContrast, 0.02728) }
            }
            PathSvg {
                path: palette.roundedRectPath(0, 0, edge.width, edge.height, card.radius) + " "
                      + palette.roundedRectPath(edge.lineWidth, edge.lineWidth, edge.width - 2 * edge.lineWidth,
                                                edge.height - 2 * edge.lineWidth, card.radius - edge.lineWidth)
            }
        }
    }
}

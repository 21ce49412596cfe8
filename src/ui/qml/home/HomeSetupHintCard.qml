import QtQuick
import QtQuick.Shapes as S
import Ploxen.Theme

// The dark card of a setup hint: a diagonal deep-neutral fill, a teal-edged hairline and a soft
// cyan glow spilling past its top-right corner. Children go into its content, inset by 14.
Item {
    id: card
    default property alias content: inner.data
    implicitHeight: inner.childrenRect.height + 28
    readonly property bool reduced: Theme.prefersReducedCompositorEffects

    HomePalette { id: palette }

    Rectangle {
        anchors.fill: parent
        radius: 14
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: palette.alpha(palette.homeNeutral900, 0.94) }
            GradientStop { position: 1; color: palette.alpha(palette.homeNeutral850, card.reduced ? 0.88 : 0.84) }
        }
        border.width: 1
        border.color: Theme.alpha(palette.auroraTeal, 0.34)
    }
    // The glow: a radial fade standing in for a blurred circle, 14 right and 22 up of the corner.
    S.Shape {
        id: glow
        readonly property real core: card.reduced ? 62 : 74
        readonly property real blur: card.reduced ? 12 : 20
        width: core + 2 * blur
        height: width
        x: card.width - core / 2 + 14 - width / 2
        y: core / 2 - 22 - height / 2
        S.ShapePath {
            strokeWidth: -1
            fillGradient: S.RadialGradient {
                centerX: glow.width / 2; centerY: glow.height / 2; centerRadius: glow.width / 2
                focalX: centerX; focalY: centerY
                GradientStop { position: 0; color: palette.alpha(palette.auroraCyan, card.reduced ? 0.09 : 0.12) }
                GradientStop { position: 0.55; color: palette.alpha(palette.auroraCyan, card.reduced ? 0.05 : 0.06) }
                GradientStop { position: 1; color: "transparent" }
            }
            startX: 0; startY: 0
            PathLine { x: glow.width; y: 0 }
            PathLine { x: glow.width; y: glow.height }
            PathLine { x: 0; y: glow.height }
            PathLine { x: 0; y: 0 }
        }
    }
    Item {
        id: inner
        x: 14
        y: 14
        width: card.width - 28
        height: childrenRect.height
    }
}

import QtQuick
import Qt5Compat.GraphicalEffects as GE

// The aurora glow behind an OverviewMetricCard (`card`), blurred. In a file of its own for the
// reason OverviewSymbolGradient gives.
Item {
    property Item card

    OverviewGlowWash {
        id: wash
        anchors.fill: parent
        visible: false
        first: card ? card.glowFirst : "transparent"
        middle: card ? card.glowMiddle : "transparent"
        last: card ? card.glowLast : "transparent"
    }
    GE.GaussianBlur {
        anchors.fill: wash
        source: wash
        radius: card && card.reduced ? 18 : 20
        samples: 2 * Math.ceil(radius) + 1
        transparentBorder: true
    }
}

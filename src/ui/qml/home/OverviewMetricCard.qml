import QtQuick
import QtQuick.Shapes as S
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// One usage figure of the overview column: a round badge with the figure's symbol, the value over
// its caption, on a home glass card. Under the pointer the card grows a little, an aurora glow
// rises behind it, its edge turns into a teal-to-violet line and the badge steps up and left. It
// arrives faded and 12 points low, `animationDelay` seconds after `animateOverview` turns true.
// Gradient fills of glyphs and the glow's blur need shader effects; without them (the software
// renderer this platform draws with) the symbol and the value keep a plain colour and the glow's
// soft edge is built in steps.
Item {
    id: card
    required property string icon
    required property string title
    required property string value
    property bool animateOverview: true
    property real animationDelay: 0
    // A card that leads somewhere (the reminders figure opens the Reminders page) is a button: it
    // takes clicks, and Tab, Space and Return.
    property bool opensPage: false
    signal activated()

    // Follows the pointer; starts false with each card.
    readonly property bool isHovered: hover.hovered
    readonly property bool reduced: Theme.prefersReducedCompositorEffects
    readonly property bool compactCaption: title === "Research Requests"
    readonly property bool gradients: Theme.shaderEffectsAvailable
    readonly property color glowFirst: homePalette.alpha(homePalette.auroraTeal, reduced ? 0.36 : 0.26)
    readonly property color glowMiddle: homePalette.alpha(homePalette.auroraCyan, reduced ? 0.18 : 0.14)
    readonly property color glowLast: homePalette.alpha(homePalette.auroraPurpleSoft, reduced ? 0.24 : 0.18)
    // How far below its place the card stands during its entrance, and how far the badge has
    // stepped up and left.
    readonly property real rise: 12 * (1 - entrance.value)
    readonly property real badgeShift: badgeSpring.value

    implicitHeight: row.implicitHeight + 24
    implicitWidth: 150

    // A figure is read as its text; one that leads somewhere as the button over it.
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ": " + value
    Accessible.ignored: opensPage

    HomePalette { id: homePalette }

    // 0 at rest, 1 hovered: scale, glow and edge move together on one spring; reduced effects
    // show the change at once.
    SpringValue {
        id: hoverSpring
        to: card.isHovered ? 1 : 0
        response: 0.35
        dampingFraction: 0.8
        enabled: !card.reduced
    }
    // The badge's step keeps its own spring in either mode.
    SpringValue {
        id: badgeSpring
        to: card.isHovered ? 1 : 0
        response: 0.25
        dampingFraction: 0.8
    }
    // The entrance: `arrived` follows each change of `animateOverview` after the delay; a card
    // made with it already true is in place at once.
    property bool arrived: false
    onAnimateOverviewChanged: {
        if (animationDelay > 0) {
            entranceDelay.interval = animationDelay
            entranceDelay.restart()
        } else {
            arrived = animateOverview
        }
    }
    Component.onCompleted: {
        if (animateOverview && !arrived && !entranceDelay.running) {
            entrance.enabled = false
            arrived = true
            entrance.enabled = true
        }
    }
    UiTimer {
        id: entranceDelay
        onTriggered: card.arrived = card.animateOverview
    }
    SpringValue {
        id: entrance
        to: card.arrived ? 1 : 0
        response: 0.55
        dampingFraction: 0.82
    }

    HoverHandler { id: hover; cursorShape: card.opensPage ? Qt.PointingHandCursor : Qt.ArrowCursor }
    PloxenPressArea {
        objectName: "metricPress"
        // Over the drawn card, its focus ring too.
        z: 1
        visible: card.opensPage
        enabled: card.opensPage
        name: card.title + ": " + card.value
        ringRadius: 14
        onActivated: card.activated()
    }

    // The whole card, scaled about its centre while hovered (never with reduced effects).
    Item {
        id: body
        objectName: "metricBody"
        width: card.width
        height: card.height
        opacity: Math.max(0, Math.min(1, entrance.value))
        transform: Translate { y: card.rise }
        scale: card.reduced ? 1 : 1 + 0.012 * hoverSpring.value

        // Behind the card: a rounded aurora wash, stretched, lowered and blurred.
        Item {
            id: glow
            objectName: "metricGlow"
            readonly property real strength: card.reduced ? (card.isHovered ? 1 : 0) : hoverSpring.value
            width: parent.width
            height: parent.height
            y: card.reduced ? 9 : 8
            visible: strength > 0.001
            opacity: (card.reduced ? 0.9 : 0.78) * Math.min(1, strength)
            transform: Scale { origin.x: glow.width / 2; origin.y: glow.height / 2; xScale: 1.08; yScale: 1.18 }
            Loader {
                anchors.fill: parent
                active: glow.visible && !card.gradients
                sourceComponent: steppedGlow
            }
            // By address: the effects' module is imported only once a blur is drawn.
            Loader {
                anchors.fill: parent
                active: glow.visible && card.gradients
                Component.onCompleted: setSource(Qt.resolvedUrl("OverviewBlurredGlow.qml"), {card: card})
            }
        }

        HomeGlassCard {
            anchors.fill: parent
            padding: 12
            radius: 16

            Row {
                id: row
                width: parent.width
                spacing: 10

                // The badge: the symbol on a round ground with a thin ring.
                Rectangle {
                    id: badge
                    objectName: "metricBadge"
                    width: symbol.width + 16
                    height: width
                    radius: width / 2
                    color: Theme.ploxenOverviewIconBackground
                    border.width: 1
                    border.color: Theme.lightMode ? Theme.ploxenOverviewBorder : homePalette.homeNeutral700
                    transform: Translate { x: -card.badgeShift; y: -card.badgeShift }
                    Symbol {
                        id: symbol
                        anchors.centerIn: parent
                        name: card.icon
                        pointSize: 13
                        color: homePalette.auroraTeal
                        layer.enabled: card.gradients
                        // By address: the effects' module is imported only once a gradient is drawn.
                        layer.effect: card.gradients ? Qt.createComponent("OverviewSymbolGradient.qml") : null
                    }
                }

                Column {
                    width: parent.width - badge.width - parent.spacing
                    spacing: 3
                    Text {
                        id: valueText
                        objectName: "overviewMetricValue"
                        width: parent.width
                        textFormat: Text.PlainText
                        text: card.value
                        font.pixelSize: 19
                        font.weight: Font.DemiBold
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 18
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.alpha(Theme.ploxenText, 0.94)
                        layer.enabled: card.gradients
                        layer.effect: card.gradients ? Qt.createComponent("OverviewValueGradient.qml") : null
                    }
                    Text {
                        objectName: "overviewMetricTitle"
                        width: parent.width
                        textFormat: Text.PlainText
                        text: card.title
                        font.pixelSize: card.compactCaption ? 9 : 10
                        font.weight: Font.Medium
                        // Tightening: a touch less space between letters for the long caption.
                        font.letterSpacing: card.compactCaption ? -0.2 : 0
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: card.compactCaption ? 7 : 9
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.ploxenOverviewMutedText
                    }
                }
            }
        }

        // The edge over the card, drawn inside its outline: a hairline at rest, a thinner
        // teal-to-violet line under the pointer.
        Rectangle {
            objectName: "metricRestingBorder"
            anchors.fill: parent
            radius: 16
            color: "transparent"
            border.width: 1.1
            border.color: Theme.ploxenOverviewBorder
            opacity: 1 - glow.strength
        }
        S.Shape {
            id: hoverBorder
            objectName: "metricHoverBorder"
            anchors.fill: parent
            visible: glow.visible
            opacity: Math.min(1, glow.strength)
            readonly property real lineWidth: 0.95
            S.ShapePath {
                strokeWidth: -1
                fillRule: S.ShapePath.OddEvenFill
                fillGradient: S.LinearGradient {
                    x1: 0; y1: 0; x2: hoverBorder.width; y2: hoverBorder.height
                    GradientStop { position: 0; color: homePalette.alpha(homePalette.auroraTeal, 0.42) }
                    GradientStop { position: 1; color: homePalette.alpha(homePalette.auroraPurpleSoft, 0.34) }
                }
                PathSvg {
                    path: card.roundedRect(0, 0, hoverBorder.width, hoverBorder.height, 16) + " "
                          + card.roundedRect(hoverBorder.lineWidth, hoverBorder.lineWidth,
                                             hoverBorder.width - 2 * hoverBorder.lineWidth,
                                             hoverBorder.height - 2 * hoverBorder.lineWidth, 16 - hoverBorder.lineWidth)
                }
            }
        }
    }

    // Elsewhere the blur's soft edge is built from five washes, each a step wider and fainter
    // where they do not overlap.
    Component {
        id: steppedGlow
        Item {
            readonly property real step: (card.reduced ? 18 : 20) / 5
            Repeater {
                model: 5
                OverviewGlowWash {
                    required property int index
                    first: card.glowFirst
                    middle: card.glowMiddle
                    last: card.glowLast
                    x: -index * parent.step
                    y: -index * parent.step
                    width: parent.width + 2 * index * parent.step
                    height: parent.height + 2 * index * parent.step
                    cornerRadius: 18 + index * parent.step
                    opacity: 0.35
                }
            }
        }
    }

    // An SVG path of a rounded rectangle.
    function roundedRect(x, y, w, h, r) {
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

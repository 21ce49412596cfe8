import QtQuick
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// One card of the setup's tour: the feature's symbol over its accent, its title and its tagline,
// floating on the backdrop (no background of its own). `feature` is one entry of the tour's list.
Item {
    id: card
    required property var feature
    // Its texts are on the accessibility bus while it is the card on show, not as it fades out.
    property bool read: true
    // How far the accent has grown (0 to 1). Idle repeating animations are off on this platform,
    // so a card that comes on screen sets it to 1 at once and the accent stands at its full size.
    property real accentPhase: 0
    Component.onCompleted: accentPhase = 1

    // The first colour of the feature's gradient tints the accent; no colour, no accent.
    readonly property color tintBase: feature.gradientColors.length > 0 ? feature.gradientColors[0] : "transparent"
    function tint(opacity) { return Theme.alpha(card.tintBase, opacity) }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width, 420)
        spacing: 24

        Item {
            objectName: "featureEmblem"
            width: parent.width
            height: 120

            Item {
                id: accentView
                objectName: "featureAccent"
                readonly property string style: card.feature.accentAnimation
                readonly property color color: card.tint(style === "pulse" ? 0.08 : style === "glow" ? 0.12 : 0.15)
                anchors.centerIn: parent
                width: 100
                height: 100

                // A circle of the tint, blurred by 20, swelling to 1.3: the blur drawn as the edge
                // it leaves, the tint falling from full 20 inside the circle to clear 20 outside.
                GlowBlob {
                    objectName: "pulseAccent"
                    visible: accentView.style === "pulse"
                    side: 140
                    startRadius: 30
                    endRadius: 70
                    color: accentView.color
                    scale: 1 + 0.3 * card.accentPhase
                }
                // A circle lit from its middle: the tint fading to clear at 60, swelling to 1.15.
                GlowBlob {
                    objectName: "glowAccent"
                    visible: accentView.style === "glow"
                    side: 100
                    endRadius: 60
                    color: accentView.color
                    scale: 1 + 0.15 * card.accentPhase
                }
                // Five bars 3 apart, blurred by 8, their heights rising with the phase.
                Row {
                    objectName: "waveAccent"
                    visible: accentView.style === "wave"
                    anchors.centerIn: parent
                    spacing: 3
                    Repeater {
                        model: 5
                        Item {
                            required property int index
                            objectName: "waveBar"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 3
                            height: 10 + 8 * (index % 3 + 1) * card.accentPhase
                            PloxenDrawnBlur {
                                color: accentView.color
                                radius: 2
                                blur: 8
                            }
                        }
                    }
                }
            }
            // The card's symbol in its first colour (the software renderer fills no glyph with a
            // gradient).
            Symbol {
                objectName: "featureIcon"
                anchors.centerIn: parent
                name: card.feature.icon
                pointSize: 48
                weight: 300
                color: card.tintBase.a > 0 ? card.tintBase : Theme.ploxenText
            }
        }
        PloxenText {
            objectName: "featureTitle"
            Accessible.ignored: !card.read
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: card.feature.title
            color: Theme.ploxenText
            font.pixelSize: 24
            font.weight: Font.DemiBold
        }
        PloxenText {
            objectName: "featureTagline"
            Accessible.ignored: !card.read
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 340)
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: card.feature.tagline
            color: Theme.ploxenTextMuted
            font.pixelSize: 16
            wrapMode: Text.WordWrap
        }
    }
}

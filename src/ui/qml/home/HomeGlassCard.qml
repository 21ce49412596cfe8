import QtQuick
import QtQuick.Shapes as S
import Ploxen.Theme

// The surface the home cards share, in its flat look (the one this platform has): a nearly
// opaque deep-surface fill with a faint contrast tint, an aurora wash and a scheme tint, a
// hairline gradient edge, and a small fixed shadow. A card that responds to the pointer grows by
// 0.8 % under it, at once. Children go into the card's content, inset by `padding`.
Item {
    id: card
    property real padding: 0
    property real radius: 20
    property bool respondsToHover: false
    default property alias content: inner.data

    HomePalette { id: palette }

    scale: respondsToHover && hover.hovered ? 1.008 : 1
    HoverHandler { id: hover; enabled: card.respondsToHover }

    // Shadow: black at 0.12, 4 blur, 2 down (a soft band under the panel).
    Rectangle {
        anchors.fill: panel
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        radius: card.radius
        color: Qt.rgba(0, 0, 0, 0.12)
    }
    Rectangle {
        id: panel
        anchors.fill: parent
        radius: card.radius
        color: palette.alpha(Theme.trueBlack, 0.992)
        clip: true
        Rectangle { anchors.fill: parent; radius: card.radius; color: palette.alpha(Theme.ploxenContrast, 0.00616) }
        S.Shape {
            anchors.fill: parent
            S.ShapePath {
                strokeWidth: -1
                fillGradient: S.LinearGradient {
                    x1: 0; y1: 0; x2: panel.width; y2: panel.height
                    GradientStop { position: 0; color: palette.alpha(palette.auroraTealDeep, 0.00968) }
                    GradientStop { position: 0.5; color: "transparent" }
                    GradientStop { position: 1; color: palette.alpha(palette.auroraPurpleDeep, 0.00792) }
                }
                startX: 0; startY: 0
                PathLine { x: panel.width; y: 0 }
                PathLine { x: panel.width; y: panel.height }
                PathLine { x: 0; y: panel.height }
                PathLine { x: 0; y: 0 }
            }
        }
        Rectangle {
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
    // The hairline edge: only its inner half shows inside the clip.
    Rectangle {
        anchors.fill: panel
        radius: card.radius
        color: "transparent"
        border.width: 1
        border.color: palette.alpha(Theme.ploxenContrast, 0.033)
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Shapes as S
import Ploxen.Theme
import "../window"

// The home page: the recorder card with its quick settings bar, on the home backdrop (a diagonal
// base gradient and two faint aurora glows). `page` is a HomePageModel, made anew on every entry.
Item {
    id: root
    required property var page

    HomePalette { id: palette }

    // --- Backdrop -----------------------------------------------------------------------------
    S.Shape {
        anchors.fill: parent
        S.ShapePath {
            strokeWidth: -1
            fillGradient: S.LinearGradient {
                x1: 0; y1: 0; x2: root.width; y2: root.height
                GradientStop { position: 0; color: palette.homeNeutral950 }
                GradientStop { position: 1; color: Theme.trueBlack }
            }
            startX: 0; startY: 0
            PathLine { x: root.width; y: 0 }
            PathLine { x: root.width; y: root.height }
            PathLine { x: 0; y: root.height }
            PathLine { x: 0; y: 0 }
        }
    }
    Repeater {
        // The two glows, so widely blurred they read as a tint: teal left of centre, purple right.
        model: [
            { size: 520 + 2 * 160, dx: -220, dy: -190, inner: palette.alpha(palette.auroraTealDeep, 0.0484), outer: palette.alpha(palette.auroraTealNight, 0.0066) },
            { size: 500 + 2 * 156, dx: 270, dy: -170, inner: palette.alpha(palette.auroraPurpleDeep, 0.044), outer: palette.alpha(palette.auroraIndigoNight, 0.0066) }
        ]
        delegate: S.Shape {
            required property var modelData
            width: modelData.size
            height: modelData.size
            x: root.width / 2 + modelData.dx - width / 2
            y: root.height / 2 + modelData.dy - height / 2
            S.ShapePath {
                strokeWidth: -1
                fillGradient: S.RadialGradient {
                    centerX: modelData.size / 2; centerY: modelData.size / 2; centerRadius: modelData.size / 2
                    focalX: centerX; focalY: centerY
                    GradientStop { position: 0; color: modelData.inner }
                    GradientStop { position: 0.6; color: modelData.outer }
                    GradientStop { position: 1; color: "transparent" }
                }
                startX: 0; startY: 0
                PathLine { x: modelData.size; y: 0 }
                PathLine { x: modelData.size; y: modelData.size }
                PathLine { x: 0; y: modelData.size }
                PathLine { x: 0; y: 0 }
            }
        }
    }

    // --- Content --------------------------------------------------------------------------------
    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(column.height, overviewLoader.height) + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        // The left column takes what the 320-wide overview column leaves.
        Column {
            id: column
            x: 24
            y: 24
            width: root.width - 48 - (root.page.overview !== null ? 320 + 24 : 0)
            spacing: 16
            // The recorder takes what the history card leaves, at least 340.
            RedesignedRecorderCard {
                objectName: "recorderCard"
                page: root.page
                width: parent.width
                height: Math.max(340, root.height - 48 - column.spacing - (historyCard.visible ? historyCard.height : 0))
            }
            Loader {
                id: historyCard
                active: root.page.history !== null
                visible: active
                width: parent.width
                height: item ? item.implicitHeight : 0
                sourceComponent: RedesignedHistoryCard {
                    objectName: "recentHistoryCard"
                    history: root.page.history
                }
            }
        }
        Loader {
            id: overviewLoader
            active: root.page.overview !== null
            x: root.width - 24 - 320
            y: 24
            width: 320
            height: item ? item.implicitHeight : 0
            sourceComponent: RedesignedOverviewColumn {
                objectName: "overviewColumn"
                overview: root.page.overview
            }
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The home page's right column, 320 wide: "Overview" with the tag of the route dictation takes,
// the words card (the lifetime words dictated and the number of sessions) and four figures in two
// columns. `overview` is a HomeOverviewModel.
Column {
    id: column
    required property var overview
    spacing: 12

    HomePalette { id: palette }

    // --- Header -----------------------------------------------------------------------------
    Item {
        width: parent.width
        height: Math.max(overviewTitle.implicitHeight, routeTag.height) + 2
        Text {
            id: overviewTitle
            objectName: "overviewTitle"
            anchors { left: parent.left; bottom: parent.bottom }
            text: "Overview"
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.ploxenText
        }
        TranscriptionModeGhostTag {
            id: routeTag
            objectName: "overviewRouteTag"
            visible: column.overview.routeTag.length > 0
            anchors { right: parent.right; verticalCenter: overviewTitle.verticalCenter }
            text: column.overview.routeTag
        }
    }

    // --- Words card ---------------------------------------------------------------------------
    HomeGlassCard {
        objectName: "overviewWordsCard"
        width: parent.width
        height: wordsContent.implicitHeight + 28
        padding: 14
        radius: 18
        Column {
            id: wordsContent
            width: parent.width
            spacing: 10
            Row {
                spacing: 8
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "sparkles"
                    pointSize: 10
                    color: palette.alpha(palette.auroraTeal, 0.92)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "WORDS DICTATED"
                    font.pixelSize: 9
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1.2
                    color: Theme.ploxenOverviewMutedText
                }
            }
            Row {
                spacing: 8
                Text {
                    id: wordsFigure
                    objectName: "overviewWords"
                    text: column.overview.words
                    font.pixelSize: 32
                    font.weight: Font.DemiBold
                    color: Theme.ploxenText
                }
                Text {
                    anchors.baseline: wordsFigure.baseline
                    text: "words"
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.neutral400
                }
            }
            Rectangle {
                objectName: "overviewSessions"
                width: sessionsText.implicitWidth + 22
                height: sessionsText.implicitHeight + 10
                radius: height / 2
                color: Theme.ploxenSidebarHover
                border.width: 0.8
                border.color: palette.alpha(palette.auroraTeal, 0.2)
                Text {
                    id: sessionsText
                    anchors.centerIn: parent
                    text: column.overview.sessions
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: palette.alpha(Theme.ploxenText, 0.82)
                }
            }
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -14
            radius: 18
            color: "transparent"
            border.width: 1.1
            border.color: Theme.ploxenOverviewBorder
        }
    }

    // --- Figures ------------------------------------------------------------------------------
    GridLayout {
        objectName: "overviewMetrics"
        width: parent.width
        columns: Math.max(1, Math.floor((width + 10) / 160))
        rowSpacing: 10
        columnSpacing: 10
        Repeater {
            model: [
                { icon: "magnifyingglass", title: "Research Requests", value: column.overview.researchRequests },
                { icon: "clock.fill", title: "Total dictation time", value: column.overview.dictationTime },
                { icon: "stopwatch", title: "Time saved", value: column.overview.timeSaved },
                { icon: "bell.badge.fill", title: "Active reminders", value: column.overview.activeReminders }
            ]
            delegate: HomeGlassCard {
                required property var modelData
                objectName: "overviewMetric"
                Layout.fillWidth: true
                Layout.preferredHeight: tile.implicitHeight + 24
                padding: 12
                radius: 14
                Column {
                    id: tile
                    width: parent.width
                    spacing: 8
                    Row {
                        spacing: 6
                        width: parent.width
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: modelData.icon
                            pointSize: 10
                            color: Theme.neutral400
                        }
                        Text {
                            objectName: "overviewMetricTitle"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 16
                            text: modelData.title
                            font.pixelSize: 10
                            font.weight: Font.Medium
                            color: Theme.neutral400
                            elide: Text.ElideRight
                        }
                    }
                    Text {
                        objectName: "overviewMetricValue"
                        text: modelData.value
                        font.pixelSize: 18
                        font.weight: Font.DemiBold
                        color: Theme.ploxenText
                    }
                }
            }
        }
    }

    // --- Setup ----------------------------------------------------------------------------------
    Item { width: 1; height: 10 - column.spacing }
    Loader {
        width: parent.width
        active: column.overview.quickActions !== null
        height: item ? item.implicitHeight : 0
        sourceComponent: QuickActionsPanel {
            objectName: "quickActionsPanel"
            actions: column.overview.quickActions
        }
    }
}

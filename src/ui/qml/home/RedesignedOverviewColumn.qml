import QtQuick
import QtQuick.Layouts
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The home page's right column, 320 wide: "Overview" with the tag of the route dictation takes,
// the words card (the lifetime words dictated and the number of sessions), four figures in two
// columns, the quick actions with the setup cards that apply, and the feedback box. The blocks
// fade and rise into place once, staggered, where the platform's effects are not reduced.
// `overview` is a HomeOverviewModel.
Column {
    id: column
    required property var overview
    spacing: 12
    // False until the column is shown; where it starts true nothing animates.
    property bool revealed: Theme.prefersReducedCompositorEffects
    Component.onCompleted: revealed = true

    HomePalette { id: palette }

    // One block's entrance: opacity and a rise of `rise` points, after `delay` ms.
    component Entrance: Translate {
        id: entrance
        property real rise: 8
        property int delay: 0
        y: column.revealed ? 0 : rise
        Behavior on y { SequentialAnimation { PauseAnimation { duration: entrance.delay } NumberAnimation { duration: 550; easing.type: Easing.OutCubic } } }
    }

    // --- Header -----------------------------------------------------------------------------
    Item {
        id: headerBlock
        width: parent.width
        height: Math.max(overviewTitle.implicitHeight, routeTag.height) + 2
        opacity: column.revealed ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 550; easing.type: Easing.OutCubic } }
        transform: Entrance { rise: 8 }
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
        opacity: column.revealed ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 550; easing.type: Easing.OutCubic } }
        transform: Entrance { rise: 8 }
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
                    textFormat: Text.PlainText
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
                    textFormat: Text.PlainText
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
        OverviewCornerPulse {
            objectName: "overviewCornerPulse"
            anchors { right: parent.right; top: parent.top; rightMargin: 12 - 14; topMargin: 10 - 14 }
        }
    }

    // --- Figures ------------------------------------------------------------------------------
    GridLayout {
        objectName: "overviewMetrics"
        width: parent.width
        opacity: column.revealed ? 1 : 0
        Behavior on opacity { SequentialAnimation { PauseAnimation { duration: 60 } NumberAnimation { duration: 550; easing.type: Easing.OutCubic } } }
        columns: Math.max(1, Math.floor((width + 10) / 160))
        rowSpacing: 10
        columnSpacing: 10
        Repeater {
            // The tiles stay while their figures change: a model holding the figures was made
            // anew at every change, and the Repeater built all four tiles again (their glass,
            // glows and bindings) after each dictation.
            model: [
                { icon: "magnifyingglass", title: "Research Requests", figure: "researchRequests" },
                { icon: "clock.fill", title: "Total dictation time", figure: "dictationTime" },
                { icon: "stopwatch", title: "Time saved", figure: "timeSaved" },
                { icon: "bell.badge.fill", title: "Active reminders", figure: "activeReminders", opensReminders: true }
            ]
            // Each tile arrives 0.05 s after the one before it.
            delegate: OverviewMetricCard {
                required property var modelData
                required property int index
                objectName: "overviewMetric"
                icon: modelData.icon
                title: modelData.title
                value: column.overview[modelData.figure]
                animateOverview: column.revealed
                animationDelay: index * 0.05
                opensPage: modelData.opensReminders === true
                onActivated: column.overview.openReminders()
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                // A hovered tile's glow spreads over its neighbours.
                z: isHovered ? 1 : 0
            }
        }
    }

    // --- Setup ----------------------------------------------------------------------------------
    Column {
        objectName: "overviewSetup"
        width: parent.width
        topPadding: 10
        spacing: 10
        opacity: column.revealed ? 1 : 0
        Behavior on opacity { SequentialAnimation { PauseAnimation { duration: 100 } NumberAnimation { duration: 550; easing.type: Easing.OutCubic } } }
        transform: Entrance { rise: 12; delay: 100 }
        Loader {
            width: parent.width
            active: column.overview.quickActions !== null
            height: item ? item.implicitHeight : 0
            sourceComponent: QuickActionsPanel {
                objectName: "quickActionsPanel"
                actions: column.overview.quickActions
            }
        }
        Loader {
            width: parent.width
            active: column.overview.setupCards !== null
            height: item ? item.implicitHeight : 0
            sourceComponent: SetupCards {
                objectName: "setupCards"
                cards: column.overview.setupCards
            }
        }
    }

    // --- Feedback -------------------------------------------------------------------------------
    Item { width: 1; height: 14 }
    Loader {
        width: parent.width
        active: column.overview.feedback !== null
        height: item ? item.implicitHeight + 10 : 0
        // The box stays at half strength once shown.
        opacity: column.revealed ? 0.5 : 0
        Behavior on opacity { SequentialAnimation { PauseAnimation { duration: 150 } NumberAnimation { duration: 550; easing.type: Easing.OutCubic } } }
        transform: Entrance { rise: 12; delay: 150 }
        sourceComponent: Item {
            implicitHeight: box.implicitHeight
            FeedbackBox {
                id: box
                objectName: "feedbackBox"
                y: 10
                width: parent.width
                feedback: column.overview.feedback
            }
        }
    }
}

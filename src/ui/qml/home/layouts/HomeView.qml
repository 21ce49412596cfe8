import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The classic home layout: the recording card (status badge, record button, quick settings bar)
// above the recent-dictations card, beside the 320-wide statistics column. `page` is an
// EarlierHomeModel.
Item {
    id: root
    required property var page

    // The status badge on a line of its own: a dot and the phase's word.
    component RefinedStatusBadge: Rectangle {
        id: badge
        property string appState
        readonly property var phaseTexts: ({ recording: "Recording", processing: "Processing", success: "Complete", error: "Error" })
        objectName: "classicStatusBadge"
        width: badgeRow.implicitWidth + 20
        height: badgeRow.implicitHeight + 10
        radius: 4
        color: Qt.rgba(Theme.ploxenBgLight.r, Theme.ploxenBgLight.g, Theme.ploxenBgLight.b, 0.5)
        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 8
            Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 4; height: 4; radius: 2; color: Theme.ploxenTextMuted }
            Text {
                objectName: "classicStatusText"
                textFormat: Text.PlainText
                text: badge.phaseTexts[badge.appState] || "Ready"
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.ploxenTextMuted
            }
        }
    }

    // The quick settings bar: the dictation language and the microphone.
    component RefinedQuickSettingsBar: Rectangle {
        id: bar
        required property var page
        objectName: "classicQuickSettings"
        height: languageChip.implicitHeight + 12
        radius: 6
        color: Qt.rgba(Theme.ploxenBgLight.r, Theme.ploxenBgLight.g, Theme.ploxenBgLight.b, 0.3)
        Chip {
            id: languageChip
            objectName: "classicLanguageChip"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            symbol: "globe"
            text: bar.page.languageName
            accessibleName: "Dictation language"
            onClicked: languageMenu.opened ? languageMenu.close() : languageMenu.open()
            ChoiceMenu {
                id: languageMenu
                objectName: "classicLanguageMenu"
                y: languageChip.height + 4
                namePrefix: "language_"
                choices: bar.page.languageChoices
                onChosen: (code) => bar.page.chooseLanguage(code)
            }
        }
        Chip {
            objectName: "classicMicrophoneChip"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            symbol: "mic.fill"
            text: "Default"
            showsChevron: false
            focusPolicy: Qt.NoFocus
            accessibleName: "Microphone: the system's default"
        }
    }

    // The recording card: the status badge, the record button and the quick settings bar.
    component RefinedRecordingCard: PloxenCard {
        id: card
        required property var page
        readonly property var discOpacities: ({ recording: 0.12, processing: 0.15, success: 0.12, error: 0.12 })
        objectName: "classicRecordingCard"
        padding: 24
        implicitHeight: cardColumn.implicitHeight + 48
        Column {
            id: cardColumn
            width: parent.width
            spacing: 20
            RefinedStatusBadge { appState: card.page.appState }
            RefinedRecordingButton {
                objectName: "classicRecordButton"
                anchors.horizontalCenter: parent.horizontalCenter
                page: card.page
                discOpacity: card.discOpacities[card.page.appState] || 0.08
            }
            RefinedQuickSettingsBar {
                width: parent.width
                page: card.page
            }
        }
    }

    FocusFollower { flickable: scroller }
    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(left.implicitHeight, dashboard.implicitHeight) + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: left
            x: 20
            y: 20
            width: root.width - 40 - 20 - 320
            spacing: 16

            RefinedRecordingCard {
                width: parent.width
                page: root.page
            }
            RefinedHistoryCard {
                width: parent.width
                page: root.page
            }
        }
        PloxenOverviewDashboard {
            id: dashboard
            objectName: "overviewDashboard"
            x: root.width - 20 - 320
            y: 20
            width: 320
            height: Math.max(implicitHeight, root.height - 40)
            dashboard: root.page.dashboard
        }
    }
}

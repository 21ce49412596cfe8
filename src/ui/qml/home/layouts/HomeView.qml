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
    readonly property var phaseTexts: ({ recording: "Recording", processing: "Processing", success: "Complete", error: "Error" })
    readonly property var discOpacities: ({ recording: 0.12, processing: 0.15, success: 0.12, error: 0.12 })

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

            PloxenCard {
                objectName: "classicRecordingCard"
                width: parent.width
                padding: 24
                implicitHeight: cardColumn.implicitHeight + 48
                Column {
                    id: cardColumn
                    width: parent.width
                    spacing: 20
                    // The status badge on a line of its own.
                    Rectangle {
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
                                text: root.phaseTexts[root.page.appState] || "Ready"
                                font.pixelSize: 11
                                font.weight: Font.Medium
                                color: Theme.ploxenTextMuted
                            }
                        }
                    }
                    RefinedRecordingButton {
                        objectName: "classicRecordButton"
                        anchors.horizontalCenter: parent.horizontalCenter
                        page: root.page
                        discOpacity: root.discOpacities[root.page.appState] || 0.08
                    }
                    // The quick settings bar: the dictation language and the microphone.
                    Rectangle {
                        objectName: "classicQuickSettings"
                        width: parent.width
                        height: languageChip.implicitHeight + 12
                        radius: 6
                        color: Qt.rgba(Theme.ploxenBgLight.r, Theme.ploxenBgLight.g, Theme.ploxenBgLight.b, 0.3)
                        Chip {
                            id: languageChip
                            objectName: "classicLanguageChip"
                            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                            symbol: "globe"
                            text: root.page.languageName
                            accessibleName: "Dictation language"
                            onClicked: languageMenu.opened ? languageMenu.close() : languageMenu.open()
                            ChoiceMenu {
                                id: languageMenu
                                objectName: "classicLanguageMenu"
                                y: languageChip.height + 4
                                namePrefix: "language_"
                                choices: root.page.languageChoices
                                onChosen: (code) => root.page.chooseLanguage(code)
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
                }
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

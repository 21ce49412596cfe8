import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The compact home layout: the recording card (status pill, record button, language and
// microphone) above the compact recent-history card, beside the 320-wide statistics column.
// `page` is an EarlierHomeModel.
Item {
    id: root
    required property var page
    readonly property var phaseTexts: ({ recording: "Recording", processing: "Processing", success: "Complete", error: "Error" })
    readonly property var discOpacities: ({ recording: 0.14, processing: 0.16, success: 0.12, error: 0.12 })

    FocusFollower { flickable: scroller }
    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(left.implicitHeight, dashboard.implicitHeight) + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: left
            x: 24
            y: 24
            width: root.width - 48 - 24 - 320
            spacing: 20

            PloxenCard {
                objectName: "compactRecordingCard"
                width: parent.width
                padding: 28
                implicitHeight: cardColumn.implicitHeight + 56
                Column {
                    id: cardColumn
                    width: parent.width
                    spacing: 20
                    Rectangle {
                        objectName: "compactStatusPill"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: pillRow.implicitWidth + 20
                        height: pillRow.implicitHeight + 10
                        radius: 6
                        color: Theme.ploxenBgLight
                        Row {
                            id: pillRow
                            anchors.centerIn: parent
                            spacing: 6
                            readonly property color tone: root.page.appState === "recording" ? Theme.ploxenText : Theme.ploxenTextMuted
                            Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 6; height: 6; radius: 3; color: pillRow.tone }
                            Text {
                                objectName: "compactStatusText"
                                textFormat: Text.PlainText
                                text: root.phaseTexts[root.page.appState] || "Ready"
                                font.pixelSize: 12
                                font.weight: Font.Medium
                                color: pillRow.tone
                            }
                        }
                    }
                    RefinedRecordingButton {
                        objectName: "compactRecordButton"
                        anchors.horizontalCenter: parent.horizontalCenter
                        page: root.page
                        ringSize: 130
                        discSize: 104
                        symbolSize: 26
                        discOpacity: root.discOpacities[root.page.appState] || 0.08
                        Accessible.description: root.page.isRecording ? "Click to stop" : "Click to start voice transcription"
                    }
                    Item {
                        objectName: "compactQuickSettings"
                        width: parent.width
                        height: Math.max(languageButton.implicitHeight, micRow.implicitHeight)
                        PlainButton {
                            id: languageButton
                            objectName: "compactLanguageButton"
                            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                            text: root.page.languageName
                            Accessible.name: "Dictation language: " + root.page.languageName
                            implicitWidth: languageRow.implicitWidth + 20
                            implicitHeight: languageRow.implicitHeight + 12
                            background: Rectangle {
                                radius: 6
                                color: Theme.ploxenBgLight
                                border.width: languageButton.visualFocus ? 2 : 0
                                border.color: Theme.ploxenBlue
                            }
                            contentItem: Item {
                                Row {
                                    id: languageRow
                                    anchors.centerIn: parent
                                    spacing: 6
                                    Symbol { anchors.verticalCenter: parent.verticalCenter; name: "globe"; pointSize: 12; color: Theme.ploxenTextMuted }
                                    Text { anchors.verticalCenter: parent.verticalCenter; text: languageButton.text; textFormat: Text.PlainText; font.pixelSize: 12; color: Theme.ploxenTextMuted }
                                    Symbol { anchors.verticalCenter: parent.verticalCenter; name: "chevron.down"; pointSize: 9; color: Theme.ploxenTextMuted }
                                }
                            }
                            onClicked: languageMenu.opened ? languageMenu.close() : languageMenu.open()
                            ChoiceMenu {
                                id: languageMenu
                                objectName: "compactLanguageMenu"
                                y: languageButton.height + 4
                                namePrefix: "language_"
                                choices: root.page.languageChoices
                                onChosen: (code) => root.page.chooseLanguage(code)
                            }
                        }
                        Item {
                            id: micRow
                            objectName: "compactMicrophone"
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            width: Math.min(micSymbol.width + 6 + micName.implicitWidth, parent.width - languageButton.width - 12)
                            height: Math.max(micSymbol.height, micName.implicitHeight)
                            Symbol { id: micSymbol; anchors.verticalCenter: parent.verticalCenter; name: "mic.fill"; pointSize: 11; color: Theme.ploxenTextMuted }
                            Text {
                                id: micName
                                objectName: "compactMicrophoneName"
                                x: micSymbol.width + 6
                                anchors.verticalCenter: parent.verticalCenter
                                width: micRow.width - x
                                text: root.page.microphoneName
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: 11
                                color: Theme.ploxenTextMuted
                            }
                        }
                    }
                }
            }
            MiniHistoryCard {
                width: parent.width
                page: root.page
            }
        }
        PloxenOverviewDashboard {
            id: dashboard
            objectName: "overviewDashboard"
            x: root.width - 24 - 320
            y: 24
            width: 320
            height: Math.max(implicitHeight, root.height - 48)
            dashboard: root.page.dashboard
        }
    }
}

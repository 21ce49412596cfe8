import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The professional home layout: "Home" with a status pill, the recording card with its large
// record button and hint, and the five newest dictations, beside the 320-wide statistics column.
// `page` is an EarlierHomeModel.
Item {
    id: root
    required property var page
    RoleColor { id: roles }
    readonly property var pagePill: page.appState === "recording" ? { text: "Recording", color: "green" }
                                   : page.appState === "processing" ? { text: "Processing", color: "cyan" }
                                   : { text: "Ready", color: "muted" }
    readonly property var sectionPill: page.appState === "recording" ? { text: "RECORDING", color: "green", opacity: 1 }
                                      : page.appState === "processing" ? { text: "PROCESSING", color: "cyan", opacity: 1 }
                                      : { text: "READY", color: "muted", opacity: 0.5 }

    Rectangle { anchors.fill: parent; color: Theme.ploxenBg }

    FocusFollower { flickable: scroller }
    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(left.implicitHeight, dashboard.implicitHeight + 24)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: left
            width: root.width - 24 - 20 - 320
            // Title bar.
            Item {
                width: parent.width
                height: Math.max(homeTitle.implicitHeight, pill.height) + 40
                Text {
                    id: homeTitle
                    objectName: "professionalTitle"
                    x: 24
                    y: 24
                    text: "Home"
                    font.pixelSize: 24
                    font.bold: true
                    color: Theme.ploxenText
                }
                Rectangle {
                    id: pill
                    objectName: "professionalPagePill"
                    anchors { right: parent.right; rightMargin: 24; verticalCenter: homeTitle.verticalCenter }
                    width: pillRow.implicitWidth + 24
                    height: pillRow.implicitHeight + 12
                    radius: 8
                    color: Theme.ploxenBg850
                    Row {
                        id: pillRow
                        anchors.centerIn: parent
                        spacing: 8
                        Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 8; height: 8; radius: 4; color: roles.of(root.pagePill.color) }
                        Text { objectName: "professionalPageStatus"; textFormat: Text.PlainText; text: root.pagePill.text; font.pixelSize: 13; color: Theme.ploxenTextMuted }
                    }
                }
            }
            // The recording card.
            Item {
                width: parent.width
                height: card.height + 20
                Rectangle {
                    id: card
                    objectName: "professionalRecordingCard"
                    x: 24
                    width: parent.width - 48
                    height: cardColumn.implicitHeight + 56
                    radius: 12
                    color: Theme.ploxenBg850
                    border.width: 1
                    border.color: Theme.ploxenBorder5
                    Column {
                        id: cardColumn
                        y: 28
                        width: parent.width
                        spacing: 24
                        Rectangle {
                            objectName: "professionalSectionPill"
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: sectionRow.implicitWidth + 24
                            height: sectionRow.implicitHeight + 12
                            radius: 6
                            color: Theme.ploxenBg
                            Row {
                                id: sectionRow
                                anchors.centerIn: parent
                                spacing: 8
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 6; height: 6; radius: 3
                                    color: roles.of(root.sectionPill.color)
                                    opacity: root.sectionPill.opacity
                                }
                                Text {
                                    objectName: "professionalSectionStatus"
                                    textFormat: Text.PlainText
                                    text: root.sectionPill.text
                                    font.pixelSize: 11
                                    font.weight: Font.Medium
                                    font.letterSpacing: 0.3
                                    color: Theme.ploxenTextMuted
                                }
                            }
                        }
                        PlainButton {
                            id: recordButton
                            objectName: "professionalRecordButton"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: root.page.isRecording ? "Stop recording" : "Start recording"
                            ringRadius: 42
                            implicitWidth: 84
                            implicitHeight: 84
                            onClicked: root.page.toggleRecording()
                            contentItem: Item {
                                Rectangle {
                                    anchors.centerIn: parent
                                    width: 84; height: 84; radius: 42
                                    color: "transparent"
                                    border.width: 1
                                    border.color: Qt.rgba(Theme.ploxenContrast.r, Theme.ploxenContrast.g, Theme.ploxenContrast.b, 0.05)
                                }
                                Rectangle {
                                    objectName: "professionalDisc"
                                    anchors.centerIn: parent
                                    width: 80; height: 80; radius: 40
                                    color: root.page.isRecording ? Qt.rgba(Theme.ploxenRed.r, Theme.ploxenRed.g, Theme.ploxenRed.b, 0.9) : Theme.ploxenBgLight
                                    border.width: 1
                                    border.color: Qt.rgba(Theme.ploxenContrast.r, Theme.ploxenContrast.g, Theme.ploxenContrast.b, recordButton.hovered ? 0.15 : 0.08)
                                    Behavior on border.color { ColorAnimation { duration: 150 } }
                                }
                                Symbol {
                                    anchors.centerIn: parent
                                    name: root.page.isRecording ? "stop.fill" : "mic.fill"
                                    pointSize: 28
                                    weight: Font.Medium
                                    color: root.page.isRecording ? "white" : Theme.ploxenText
                                }
                            }
                        }
                        Column {
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 4
                            Text {
                                objectName: "professionalHint"
                                anchors.horizontalCenter: parent.horizontalCenter
                                textFormat: Text.PlainText
                                text: root.page.isRecording ? "Recording in progress..." : "Tap %1 to lock dictation".arg(root.page.lockKeyCaption)
                                font.pixelSize: 12
                                color: Theme.ploxenTextMuted
                            }
                            Row {
                                anchors.horizontalCenter: parent.horizontalCenter
                                spacing: 4
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: keyCap.implicitWidth + 12
                                    height: keyCap.implicitHeight + 4
                                    radius: 4
                                    color: Theme.ploxenBgLight
                                    Text { id: keyCap; objectName: "professionalKeyCap"; anchors.centerIn: parent; textFormat: Text.PlainText; text: root.page.lockKeyCaption; font.pixelSize: 10; font.weight: Font.Medium; color: Theme.ploxenTextSecondary }
                                }
                                Text { anchors.verticalCenter: parent.verticalCenter; text: "to lock dictation"; font.pixelSize: 10; color: Theme.ploxenTextSecondary }
                            }
                        }
                    }
                }
            }
            RecentHistorySection {
                x: 24
                width: parent.width - 48
                page: root.page
            }
            Item { width: 1; height: 24 }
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

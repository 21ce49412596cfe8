import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The statistics column beside the earlier layouts: "OVERVIEW", four figures, the privacy line
// (only while dictation stays on this computer), and the feedback section with the last
// transcript. `dashboard` is an OverviewDashboardModel.
Rectangle {
    id: root
    required property var dashboard
    implicitHeight: column.implicitHeight + 48
    radius: 12
    color: Theme.ploxenBg850
    border.width: 1
    border.color: Theme.ploxenBorder5

    Column {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 16
        Text {
            objectName: "overviewHeading"
            text: "OVERVIEW"
            font.pixelSize: 9
            font.weight: Font.DemiBold
            font.letterSpacing: 0.5
            color: Theme.ploxenTextMuted
        }
        Grid {
            objectName: "statGrid"
            columns: 2
            spacing: 10
            width: parent.width
            PloxenStatCard { width: (parent.width - 10) / 2; icon: "clock.fill"; value: root.dashboard.totalDictationTime; label: "Total dictation time" }
            PloxenStatCard { width: (parent.width - 10) / 2; icon: "mic.fill"; value: root.dashboard.wordsDictated; label: "Words dictated" }
            PloxenStatCard { width: (parent.width - 10) / 2; icon: "hourglass"; value: root.dashboard.timeSaved; label: "Time saved" }
            PloxenStatCard { width: (parent.width - 10) / 2; icon: "bolt.fill"; value: root.dashboard.averageLatency; label: "Average processing time" }
        }
        Row {
            objectName: "privacyLine"
            visible: root.dashboard.dictationStaysLocal
            spacing: 8
            topPadding: 4
            bottomPadding: 4
            Symbol { anchors.verticalCenter: parent.verticalCenter; name: "lock.fill"; pointSize: 11; color: Theme.ploxenTextMuted }
            Text { anchors.verticalCenter: parent.verticalCenter; text: "Your data stays private."; font.pixelSize: 11; color: Theme.ploxenTextMuted }
        }
        Column {
            width: parent.width
            spacing: 10
            Text {
                text: "Give feedback"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.ploxenText
            }
            Rectangle {
                objectName: "lastTranscriptCard"
                width: parent.width
                height: transcriptColumn.implicitHeight + 24
                radius: 8
                color: Theme.ploxenBg850
                border.width: 1
                border.color: Theme.ploxenBorder5
                Column {
                    id: transcriptColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 8
                    Item {
                        width: parent.width
                        height: lastTitle.implicitHeight
                        Text { id: lastTitle; text: "Last transcript"; font.pixelSize: 11; font.weight: Font.Medium; color: Theme.ploxenTextSecondary }
                        Symbol {
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            visible: root.dashboard.lastTranscript.length > 0
                            name: "chevron.down"
                            pointSize: 9
                            color: Theme.ploxenTextMuted
                        }
                    }
                    Row {
                        visible: root.dashboard.lastRecordingSilent
                        spacing: 6
                        Symbol { anchors.verticalCenter: parent.verticalCenter; name: "info.circle"; pointSize: 10; color: Theme.ploxenTextMuted }
                        Text { objectName: "silentRecording"; text: "Audio is silent."; font.pixelSize: 11; color: Theme.ploxenTextMuted }
                    }
                    Text {
                        objectName: "lastTranscriptText"
                        visible: !root.dashboard.lastRecordingSilent
                        width: parent.width
                        text: root.dashboard.lastTranscript.length > 0 ? root.dashboard.lastTranscript : "No transcriptions yet"
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: 11
                        color: root.dashboard.lastTranscript.length > 0 ? Theme.ploxenTextSecondary : Theme.ploxenTextMuted
                    }
                }
            }
            FeedbackTextEditor {
                width: parent.width
                dashboard: root.dashboard
            }
        }
    }
}

import QtQuick
import QtQuick.Window
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls

// The meeting recording window: whether meetings can be transcribed now, the status line, the
// recorded time and the live transcript, with Start/Stop, Summarize and Export. Everything comes
// from `meeting` (MeetingRecordingViewModel), set by the application. Closing it asks the
// application to hide it instead of closing on its own, so that everyone hears it went away.
Window {
    id: root
    signal closeRequested()
    property QtObject meeting: null
    readonly property color ploxenBg: Theme.ploxenBg

    title: "Meeting Recording"
    width: 900
    height: 700
    visible: false
    color: ploxenBg
    flags: Qt.Window | Qt.WindowStaysOnTopHint

    onClosing: function(close) {
        close.accepted = false
        root.closeRequested()
    }

    Column {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
        spacing: 10

        Text {
            objectName: "meetingReadinessTitle"
            text: root.meeting ? root.meeting.readinessTitle : ""
            textFormat: Text.PlainText
            color: Theme.ploxenText
            font.pixelSize: 20
            font.bold: true
        }
        Text {
            objectName: "meetingReadinessBody"
            width: parent.width
            text: root.meeting ? root.meeting.readinessBody : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.ploxenTextMuted
            font.pixelSize: 13
        }
        Row {
            spacing: 16
            Text {
                objectName: "meetingStatus"
                text: root.meeting ? root.meeting.statusText : ""
                textFormat: Text.PlainText
                color: Theme.ploxenCyan
                font.pixelSize: 15
            }
            Text {
                objectName: "meetingElapsed"
                text: root.meeting ? root.meeting.elapsedText : "00:00:00"
                textFormat: Text.PlainText
                color: Theme.ploxenText
                font.family: "monospace"
                font.pixelSize: 15
            }
        }
        Text {
            objectName: "meetingError"
            width: parent.width
            visible: text.length > 0
            text: root.meeting ? root.meeting.errorMessage : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.ploxenRed
            font.pixelSize: 13
        }
        Row {
            spacing: 10
            PloxenButton {
                objectName: "meetingRecordButton"
                title: root.meeting && root.meeting.isRecording ? "Stop" : "Start"
                isDisabled: !root.meeting || root.meeting.isBusy
                onClicked: root.meeting.toggleRecording()
            }
            PloxenButton {
                objectName: "meetingSummarizeButton"
                title: "Summarize"
                variant: PloxenButton.Variant.Secondary
                isDisabled: !root.meeting || !root.meeting.canExport || root.meeting.isPostProcessing
                onClicked: root.meeting.requestSummaryGeneration()
            }
            PloxenButton {
                objectName: "meetingExportButton"
                title: "Export"
                variant: PloxenButton.Variant.Secondary
                isDisabled: !root.meeting || !root.meeting.canExport
                onClicked: root.meeting.exportTranscriptFromView()
            }
        }
    }

    MeetingGlassPanel {
        objectName: "meetingTranscriptPanel"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; margins: 24 }
        cornerRadius: 14
        whiteOverlay: 0.04
        borderOpacity: 0.5
        includeTint: true

        Flickable {
            id: scroller
            anchors.fill: parent
            anchors.margins: 16
            contentHeight: body.height
            clip: true

            Column {
                id: body
                width: scroller.width
                spacing: 12
                Text {
                    objectName: "meetingSummaryOverview"
                    width: parent.width
                    visible: text.length > 0
                    text: root.meeting ? root.meeting.summaryOverview : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.ploxenText
                    font.pixelSize: 14
                }
                Repeater {
                    model: root.meeting ? root.meeting.summaryActionItems : []
                    delegate: Text {
                        required property string modelData
                        width: body.width
                        text: "\u2022 " + modelData
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.ploxenText
                        font.pixelSize: 13
                    }
                }
                Text {
                    objectName: "meetingTranscript"
                    width: parent.width
                    text: root.meeting ? root.meeting.transcript : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.ploxenTextMuted
                    font.pixelSize: 14
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The large card of the meeting screen: the timed transcript rows, kept scrolled to the newest
// when their number changes, or one of three empty states (the error, the orb with the start hint
// or "Recording in progress", the orb with the readiness). Display only.
MeetingGlassPanel {
    id: card
    property string shows: "orbHint"
    property var rows: []
    property bool isRecording: false
    property double audioLevel: 0
    property string errorMessage: ""
    property string readinessTitle: ""
    property string readinessBody: ""
    property string readinessIcon: ""
    // The meeting shortcut's keys as the user's binding names them ("Right Ctrl", "Shift").
    property var shortcutKeys: []

    cornerRadius: 16
    whiteOverlay: 0.008
    borderOpacity: 0.042
    includeTint: true

    component KeyCap: Rectangle {
        property alias label: capText.text
        width: capText.implicitWidth + 8
        height: capText.implicitHeight + 4
        radius: 4
        color: Qt.rgba(1, 1, 1, 0.05)
        border.width: 0.75
        border.color: Qt.rgba(1, 1, 1, 0.06)
        PloxenText {
            id: capText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.family: "monospace"
            color: Theme.ploxenTextMuted
        }
    }

    // Rows come and go whole; the scroll follows the count, not a text edit within a row.
    property int shownCount: rows.length
    property bool countSeen: false
    onShownCountChanged: {
        if (!countSeen) { countSeen = true; return }
        if (shownCount > 0)
            Qt.callLater(card.scrollToBottom)
    }
    Component.onCompleted: countSeen = true
    function scrollToBottom() {
        const bottom = Math.max(0, scroller.contentHeight - scroller.height)
        scrollAnimation.to = bottom
        scrollAnimation.restart()
    }

    Flickable {
        id: scroller
        objectName: "meetingTranscriptScroll"
        anchors { fill: parent; bottomMargin: 96 }
        contentWidth: width
        contentHeight: stack.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        NumberAnimation { id: scrollAnimation; target: scroller; property: "contentY"; duration: 200; easing.type: Easing.OutQuad }

        Column {
            id: stack
            x: 22
            y: 22
            width: scroller.width - 44
            spacing: 12
            visible: card.shows === "rows"
            height: visible ? implicitHeight + 44 : 0

            Repeater {
                model: card.shows === "rows" ? card.rows : []
                delegate: Row {
                    required property var modelData
                    required property int index
                    objectName: "meetingTranscriptRow" + index
                    width: stack.width
                    spacing: 14
                    topPadding: 4
                    bottomPadding: 4
                    opacity: modelData.isLast ? 1 : 0.9
                    PloxenText {
                        width: 76
                        text: modelData.time
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        font.family: "monospace"
                        color: Theme.alpha(Theme.ploxenCyan, 0.9)
                    }
                    Column {
                        width: parent.width - 76 - 14
                        spacing: 3
                        PloxenText {
                            visible: modelData.speaker !== ""
                            text: modelData.speaker
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: Theme.alpha(Theme.ploxenCyan, 0.82)
                        }
                        TextEdit {
                            width: parent.width
                            text: modelData.text
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            activeFocusOnPress: false
                            Accessible.role: Accessible.StaticText
                            Accessible.name: modelData.text
                            wrapMode: TextEdit.Wrap
                            font.pixelSize: 15
                            color: Theme.ploxenText
                            selectionColor: Theme.alpha(Theme.ploxenCyan, 0.35)
                        }
                    }
                }
            }
            Item { objectName: "bottom"; width: 1; height: 1 }
        }

        // The empty states.
        Column {
            objectName: "meetingTranscriptEmpty"
            visible: card.shows !== "rows"
            width: scroller.width
            y: Math.max(60, (scroller.height - implicitHeight) / 2)
            spacing: 0

            Column {
                visible: card.shows === "error"
                anchors.horizontalCenter: parent.horizontalCenter
                Symbol { anchors.horizontalCenter: parent.horizontalCenter; name: "exclamationmark.triangle.fill"; pointSize: 40; color: Theme.ploxenRed }
                PloxenText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Transcript unavailable"
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: Theme.ploxenText
                }
                PloxenText {
                    objectName: "meetingTranscriptError"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(360, scroller.width - 40)
                    text: card.errorMessage
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 13
                    color: Theme.ploxenTextMuted
                }
            }

            Item {
                visible: card.shows === "orbHint" || card.shows === "orbReadiness"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 160
                height: 160
                // The orb's rings and glow reach well past its frame: drawn on a larger canvas.
                RecorderOrb {
                    anchors.centerIn: parent
                    width: 366
                    height: 366
                    Accessible.ignored: true
                    audioLevel: card.audioLevel
                    isRecording: card.isRecording
                }
            }

            // The hint sits well below the orb's frame, clear of its glow.
            Item {
                visible: card.shows === "orbHint"
                width: 1
                height: Math.min(274, Math.max(24, scroller.height - 160 - 120))
            }
            Row {
                objectName: "meetingStartHint"
                visible: card.shows === "orbHint"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 4
                PloxenText {
                    visible: card.isRecording
                    text: "Recording in progress"
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.ploxenTextMuted
                }
                PloxenText { visible: !card.isRecording; text: "Press"; textFormat: Text.PlainText; font.pixelSize: 12; color: Theme.ploxenTextMuted }
                Repeater {
                    model: card.isRecording ? [] : card.shortcutKeys
                    Row {
                        required property string modelData
                        required property int index
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        PloxenText { visible: index > 0; anchors.verticalCenter: parent.verticalCenter; text: "+"; textFormat: Text.PlainText; font.pixelSize: 12; color: Theme.ploxenTextMuted }
                        KeyCap { anchors.verticalCenter: parent.verticalCenter; label: modelData }
                    }
                }
                PloxenText { visible: !card.isRecording; text: "to start meeting recording"; textFormat: Text.PlainText; font.pixelSize: 12; color: Theme.ploxenTextMuted }
            }

            Column {
                objectName: "meetingReadinessBlock"
                visible: card.shows === "orbReadiness"
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: Math.min(260, Math.max(24, scroller.height - 160 - 140))
                spacing: 8
                Symbol { anchors.horizontalCenter: parent.horizontalCenter; name: card.readinessIcon; pointSize: 18; weight: 600; color: Theme.ploxenYellow }
                PloxenText {
                    objectName: "meetingReadinessTitle"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: card.readinessTitle
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.ploxenText
                }
                PloxenText {
                    objectName: "meetingReadinessBody"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(420, scroller.width - 40)
                    text: card.readinessBody
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 12
                    color: Theme.ploxenTextMuted
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls
import "../window"

// A saved meeting on the history page's meetings tab: its title, date and time, duration, a short
// overview (or the start of its transcript) and at most two key points. A click opens it; the bin,
// shown under the pointer or with the keyboard focus, deletes it (with a moment to undo); from
// the keyboard Return opens the card and Delete deletes it.
AbstractButton {
    id: card
    required property var page
    required property var meeting
    readonly property bool hovering: hover.hovered

    implicitHeight: column.implicitHeight + 26
    padding: 0
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: meeting.title
    Keys.onReturnPressed: clicked()
    Keys.onDeletePressed: page.removeMeeting(meeting.id)
    onClicked: page.openMeeting(meeting.id)

    // The card is dark in both looks, so its texts take the dark look's colours.
    background: Rectangle {
        radius: 16
        color: Qt.rgba(11 / 255, 11 / 255, 13 / 255, 0.84)
        border.width: 1
        border.color: Theme.alpha(Theme.darkColors.ploxenCyan, card.hovering ? 0.12 : 0.04)
        FocusRing { shown: card.visualFocus; inset: -2; radius: 18 }
    }

    contentItem: Item {
        Column {
            id: column
            x: 13
            y: 13
            width: card.width - 26
            spacing: 12

            Item {
                width: parent.width
                height: Math.max(titles.implicitHeight, pill.height, bin.height)
                Column {
                    id: titles
                    width: parent.width - pill.width - bin.width - 20
                    spacing: 4
                    PloxenText {
                        objectName: "meetingTitle"
                        width: parent.width
                        textFormat: Text.PlainText
                        text: card.meeting.title
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: "white"
                        elide: Text.ElideRight
                    }
                    PloxenText {
                        textFormat: Text.PlainText
                        text: card.meeting.date
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: Theme.alpha(Theme.darkColors.ploxenCyan, 0.78)
                    }
                }
                Rectangle {
                    id: pill
                    anchors { right: bin.left; rightMargin: 10; top: parent.top }
                    width: durationText.implicitWidth + 20
                    height: durationText.implicitHeight + 10
                    radius: height / 2
                    color: Theme.alpha(Theme.darkColors.ploxenCyan, 0.08)
                    border.width: 0.75
                    border.color: Theme.alpha(Theme.darkColors.ploxenCyan, 0.22)
                    PloxenText {
                        id: durationText
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: card.meeting.duration
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: Theme.alpha(Theme.darkColors.ploxenCyan, 0.9)
                    }
                }
                ChromeIconButton {
                    id: bin
                    objectName: "meetingDelete"
                    anchors { right: parent.right; top: parent.top }
                    width: 28
                    height: 28
                    radius: 8
                    opacity: card.hovering || card.activeFocus ? 1 : 0
                    enabled: opacity > 0
                    focusPolicy: Qt.NoFocus
                    symbol: "trash"
                    tooltip: "Delete meeting"
                    faceColor: Qt.rgba(1, 1, 1, 0.02)
                    symbolColor: Theme.darkColors.neutral400
                    onClicked: card.page.removeMeeting(card.meeting.id)
                }
            }

            Column {
                visible: card.meeting.overview.length > 0
                width: parent.width
                spacing: 8
                PloxenText {
                    text: "OVERVIEW"
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1
                    color: Theme.darkColors.ploxenCyan
                }
                PloxenText {
                    objectName: "meetingOverview"
                    width: parent.width
                    text: card.meeting.overview
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.darkColors.neutral300
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }
            PloxenText {
                objectName: "meetingTranscript"
                visible: card.meeting.overview.length === 0
                width: parent.width
                text: card.meeting.transcriptPreview
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.darkColors.neutral500
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            Column {
                visible: card.meeting.keyPoints.length > 0
                width: parent.width
                spacing: 8
                PloxenText {
                    text: "TOP KEY POINTS"
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1
                    color: Theme.darkColors.ploxenCyan
                }
                Repeater {
                    model: card.meeting.keyPoints
                    delegate: Row {
                        required property int index
                        required property string modelData
                        width: parent.width
                        spacing: 10
                        Rectangle {
                            y: 4
                            width: 6
                            height: 6
                            radius: 3
                            gradient: MeetingAurora {}
                        }
                        Column {
                            width: parent.width - 16
                            spacing: 3
                            PloxenText {
                                width: parent.width
                                text: modelData
                                textFormat: Text.PlainText
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                                color: Theme.darkColors.neutral200
                                wrapMode: Text.Wrap
                            }
                            PloxenText {
                                objectName: "meetingKeyPointDetail"
                                readonly property string detail: card.meeting.keyPointDetails[index] || ""
                                visible: detail.length > 0
                                width: parent.width
                                text: detail
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                color: Theme.darkColors.neutral500
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }
    }
    HoverHandler { id: hover }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals
import "../window"

// "FEEDBACK" at the foot of the overview column: one line of text and Send, with the last
// dictation shown under it and a check to send it along; the thank-you line once the feedback is
// stored. `feedback` is a FeedbackBoxModel.
Column {
    id: box
    required property var feedback
    spacing: 8

    HomePalette { id: palette }

    Text {
        text: "FEEDBACK"
        font.pixelSize: 9
        font.weight: Font.DemiBold
        font.letterSpacing: 1.2
        color: Theme.alpha(Theme.ploxenTextMuted, 0.72)
    }
    HomeGlassCard {
        width: parent.width
        height: panelContent.implicitHeight + 24
        radius: 16
        Column {
            id: panelContent
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8
            Row {
                objectName: "feedbackThanks"
                visible: box.feedback.showSuccess
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: 6
                bottomPadding: 6
                spacing: 8
                Symbol { anchors.verticalCenter: parent.verticalCenter; name: "checkmark.circle.fill"; pointSize: 12; color: Theme.ploxenGreen }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Feedback sent! Thank you 🙏"
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: Theme.neutral200
                }
            }
            Row {
                visible: !box.feedback.showSuccess
                width: parent.width
                spacing: 8
                TextField {
                    id: field
                    objectName: "feedbackField"
                    width: parent.width - send.width - 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: box.feedback.text
                    onTextEdited: box.feedback.text = text
                    placeholderText: "Share quick feedback..."
                    placeholderTextColor: Theme.neutral700
                    color: Theme.ploxenText
                    font.pixelSize: 12
                    padding: 0
                    leftPadding: 0
                    background: Item {}
                    Accessible.name: "Share quick feedback"
                    onAccepted: box.feedback.send()
                }
                AbstractButton {
                    id: send
                    objectName: "feedbackSend"
                    enabled: box.feedback.canSend
                    padding: 0
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 4
                    bottomPadding: 4
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: "Send"
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: box.feedback.send()
                    contentItem: Text {
                        text: "Send"
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        color: send.enabled ? Theme.ploxenText : Theme.neutral500
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: send.enabled ? Theme.ploxenSidebarActive : Theme.ploxenSidebarHover
                        FocusRing { shown: send.visualFocus; radius: parent.radius }
                    }
                }
            }
            // The last dictation goes along only as shown here and while its check stays on.
            CheckBox {
                id: include
                objectName: "feedbackIncludeTranscript"
                visible: !box.feedback.showSuccess && box.feedback.hasTranscript
                width: parent.width
                checked: box.feedback.includeTranscript
                onToggled: box.feedback.includeTranscript = checked
                padding: 0
                spacing: 6
                Accessible.name: "Include my last dictation"
                indicator: Rectangle {
                    x: 0
                    y: 1
                    width: 12
                    height: 12
                    radius: 3
                    color: include.checked ? Theme.ploxenSidebarActive : "transparent"
                    border.width: 1
                    border.color: Theme.neutral500
                    Symbol { anchors.centerIn: parent; visible: include.checked; name: "checkmark"; pointSize: 8; color: Theme.ploxenText }
                    FocusRing { shown: include.visualFocus; radius: 4 }
                }
                contentItem: Column {
                    leftPadding: 18
                    spacing: 2
                    Text {
                        text: "Include my last dictation"
                        font.pixelSize: 10
                        font.weight: Font.Medium
                        color: Theme.neutral400
                    }
                    Text {
                        objectName: "feedbackTranscript"
                        width: include.width - 18
                        text: box.feedback.transcript
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        color: Theme.neutral500
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
            }
            PloxenAnnouncedText {
                objectName: "feedbackError"
                visible: box.feedback.errorText.length > 0
                width: parent.width
                textFormat: Text.PlainText
                text: box.feedback.errorText
                font.pixelSize: 10
                color: Theme.ploxenRed
                wrapMode: Text.Wrap
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The transcript feedback box: what could have been better, sent with the last transcript while
// that is shown and left ticked. The button tells how far the feedback got: "Sent!", "Saved"
// (kept on this computer, the upload failed) or why it could not be kept.
Column {
    id: root
    required property var dashboard
    readonly property string outcome: dashboard.outcome
    spacing: 10

    Text {
        width: parent.width
        text: "How can this transcript be improved? Tip: You can speak your feedback to save time."
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.pixelSize: 10
        color: Theme.ploxenTextMuted
    }
    Rectangle {
        width: parent.width
        height: 80
        radius: 6
        color: Theme.ploxenBg
        border.width: editor.activeFocus ? 2 : 1
        border.color: editor.activeFocus ? Theme.ploxenBlue : Theme.ploxenBorder5
        ScrollView {
            anchors.fill: parent
            anchors.margins: 1
            TextArea {
                id: editor
                objectName: "feedbackEditor"
                Accessible.name: "Transcript feedback"
                text: root.dashboard.feedbackText
                onTextChanged: if (text !== root.dashboard.feedbackText) root.dashboard.feedbackText = text
                wrapMode: TextEdit.Wrap
                font.pixelSize: 11
                color: Theme.ploxenText
                padding: 8
                background: null
            }
        }
        Text {
            objectName: "feedbackPlaceholder"
            visible: editor.text.length === 0
            x: 12
            y: 8
            text: "Type your feedback here..."
            font.pixelSize: 11
            color: Qt.rgba(Theme.ploxenTextMuted.r, Theme.ploxenTextMuted.g, Theme.ploxenTextMuted.b, 0.5)
        }
    }
    CheckBox {
        id: attach
        objectName: "attachTranscript"
        visible: root.dashboard.lastTranscript.length > 0 && !root.dashboard.lastRecordingSilent
        checked: root.dashboard.attachTranscript
        onToggled: root.dashboard.attachTranscript = checked
        text: "Attach the last transcript"
        padding: 0
        spacing: 6
        indicator: Rectangle {
            x: attach.leftPadding
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            radius: 3
            color: attach.checked ? Theme.ploxenAccent : "transparent"
            border.width: attach.visualFocus ? 2 : 1
            border.color: attach.visualFocus ? Theme.ploxenBlue : Theme.ploxenTextMuted
            Symbol { anchors.centerIn: parent; visible: attach.checked; name: "checkmark"; pointSize: 9; color: "white" }
        }
        contentItem: Text {
            leftPadding: attach.indicator.width + attach.spacing
            textFormat: Text.PlainText
            text: attach.text
            font.pixelSize: 10
            color: Theme.ploxenTextSecondary
            verticalAlignment: Text.AlignVCenter
        }
    }
    PlainButton {
        id: sendButton
        objectName: "sendFeedback"
        width: parent.width
        enabled: root.dashboard.canSend
        text: root.outcome === "sent" ? "Sent!" : root.outcome === "saved" ? "Saved" : root.outcome === "failed" ? "Couldn't save your feedback" : "Send feedback"
        implicitHeight: Math.max(label.implicitHeight, 14) + 16
        background: Rectangle {
            radius: 6
            color: Qt.rgba(Theme.ploxenBg850.r, Theme.ploxenBg850.g, Theme.ploxenBg850.b, root.dashboard.feedbackText.length === 0 ? 0.5 : 1)
            border.width: sendButton.visualFocus ? 2 : 1
            border.color: sendButton.visualFocus ? Theme.ploxenBlue : Theme.ploxenBorder5
        }
        contentItem: Item {
            BusyIndicator {
                anchors.centerIn: parent
                visible: root.dashboard.isSending
                running: visible
                width: 24
                height: 24
                scale: 0.6
            }
            Row {
                anchors.centerIn: parent
                visible: !root.dashboard.isSending
                spacing: 6
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.outcome === "sent" || root.outcome === "saved"
                    name: "checkmark"
                    pointSize: 10
                    color: Theme.ploxenGreen
                }
                Text {
                    id: label
                    objectName: "sendFeedbackLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: sendButton.text
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: root.outcome === "failed" ? Theme.ploxenRed
                         : root.outcome.length > 0 ? Theme.ploxenGreen : Theme.ploxenTextSecondary
                }
            }
        }
        onClicked: root.dashboard.sendFeedback()
    }
}

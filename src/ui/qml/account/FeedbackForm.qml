import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The feedback form: one to five stars, an optional comment, the last transcript when the user
// ticks it, and what became of the feedback once sent. Driven by `feedback` (FeedbackFormModel).
Item {
    id: root
    required property var feedback
    readonly property color textColor: "#f0f0f4"
    readonly property color mutedColor: "#9a9aa6"
    readonly property color accentColor: "#7c5cff"

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 16

        ColumnLayout {
            objectName: "doneState"
            visible: root.feedback.submitted
            Layout.fillWidth: true
            spacing: 8
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: root.feedback.outcomeFailed ? "!" : "✓"
                color: root.feedback.outcomeFailed ? "#ff5c5c" : "#35c46a"
                font.pixelSize: 32
            }
            Text {
                objectName: "outcomeText"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: root.feedback.outcomeText
                color: root.textColor
                font.pixelSize: 14
                font.weight: Font.Medium
            }
        }

        ColumnLayout {
            objectName: "formState"
            visible: !root.feedback.submitted
            Layout.fillWidth: true
            spacing: 16
            ColumnLayout {
                spacing: 8
                Text { text: "How was your experience?"; color: root.textColor; font.pixelSize: 13; font.weight: Font.Medium }
                Row {
                    spacing: 4
                    Repeater {
                        model: 5
                        delegate: Text {
                            required property int index
                            objectName: "star" + (index + 1)
                            text: index + 1 <= root.feedback.rating ? "★" : "☆"
                            color: index + 1 <= root.feedback.rating ? root.accentColor : root.mutedColor
                            font.pixelSize: 20
                            MouseArea { anchors.fill: parent; onClicked: root.feedback.rating = index + 1 }
                        }
                    }
                }
            }
            ColumnLayout {
                spacing: 6
                Layout.fillWidth: true
                Text { text: "Comments (optional)"; color: root.mutedColor; font.pixelSize: 12 }
                TextArea {
                    objectName: "commentField"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 80
                    text: root.feedback.comment
                    onTextChanged: root.feedback.comment = text
                    font.pixelSize: 13
                    wrapMode: TextEdit.Wrap
                }
            }
            Text {
                objectName: "failureText"
                visible: root.feedback.outcomeFailed
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: root.feedback.outcomeText
                color: "#ff5c5c"
                font.pixelSize: 12
            }
            CheckBox {
                objectName: "includeTranscript"
                visible: root.feedback.hasTranscript
                text: "Include last transcript for context"
                checked: root.feedback.includeTranscript
                onToggled: root.feedback.includeTranscript = checked
            }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "submitFeedback"
                    text: root.feedback.isSending ? "Sending…" : "Submit Feedback"
                    enabled: root.feedback.submitEnabled
                    opacity: enabled ? 1.0 : 0.5
                    onClicked: root.feedback.submit()
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// The feedback form: one to five stars, an optional comment, the last transcript when the user
// ticks it, and what became of the feedback once sent. Driven by `feedback` (FeedbackFormModel).
Item {
    id: root
    required property var feedback
    readonly property color textColor: Theme.ploxenText
    readonly property color mutedColor: Theme.ploxenTextMuted
    readonly property color accentColor: Theme.ploxenAccent

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 16

        // The thanks come in with a 0.3 s ease-in-out fade once the feedback went out.
        ColumnLayout {
            objectName: "doneState"
            visible: root.feedback.submitted
            opacity: root.feedback.submitted ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.bottomMargin: 20
            spacing: 8
            Symbol {
                objectName: "doneSymbol"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                name: root.feedback.outcomeFailed ? "xmark.circle.fill" : "checkmark.circle.fill"
                pointSize: 32
                color: root.feedback.outcomeFailed ? Theme.ploxenRed : Theme.ploxenGreen
            }
            Text {
                objectName: "outcomeText"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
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
                        // Each star is a button, so the rating can be given from the keyboard too.
                        delegate: AbstractButton {
                            id: star
                            required property int index
                            objectName: "star" + (index + 1)
                            width: 22; height: 22
                            padding: 0
                            focusPolicy: Qt.StrongFocus
                            Accessible.name: index === 0 ? "1 star" : (index + 1) + " stars"
                            // The symbol the star shows: filled up to the rating.
                            readonly property string name: index + 1 <= root.feedback.rating ? "star.fill" : "star"
                            onClicked: root.feedback.rating = index + 1
                            Keys.onReturnPressed: clicked()
                            Keys.onEnterPressed: clicked()
                            contentItem: Symbol {
                                name: star.name
                                pointSize: 20
                                color: star.index + 1 <= root.feedback.rating ? root.accentColor : root.mutedColor
                            }
                            background: Rectangle {
                                color: "transparent"
                                radius: 4
                                border.width: star.visualFocus ? 1 : 0
                                border.color: root.accentColor
                            }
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
                    color: root.textColor
                    placeholderTextColor: root.mutedColor
                    padding: 8
                    background: Rectangle {
                        radius: 8
                        color: Theme.ploxenBg850
                        border.width: 1
                        border.color: Theme.ploxenBorder5
                    }
                    // Tab moves on to the next control instead of typing a tab into the comment.
                }
            }
            Text {
                objectName: "failureText"
                visible: root.feedback.outcomeFailed
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: root.feedback.outcomeText
                color: Theme.ploxenRed
                font.pixelSize: 12
            }
            CheckBox {
                objectName: "includeTranscript"
                visible: root.feedback.hasTranscript
                text: "Include last transcript for context"
                checked: root.feedback.includeTranscript
                onToggled: root.feedback.includeTranscript = checked
                font.pixelSize: 12
                contentItem: Text {
                    leftPadding: parent.indicator.width + parent.spacing
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                    text: parent.text
                    font: parent.font
                    color: root.mutedColor
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                PloxenButton {
                    objectName: "submitFeedback"
                    title: root.feedback.isSending ? "Sending…" : "Submit Feedback"
                    variant: PloxenButton.Variant.Primary
                    enabled: root.feedback.submitEnabled
                    isDisabled: !root.feedback.submitEnabled
                    opacity: enabled ? 1.0 : 0.5
                    onClicked: root.feedback.submit()
                }
            }
        }
    }
}

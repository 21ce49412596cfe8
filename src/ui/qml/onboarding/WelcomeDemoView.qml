import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// The welcome's try-it-now: "Hold <key> and speak | release to insert" over a field to dictate
// into. Clicking the field gives it the keyboard, so the dictated text lands there; the field
// shows three to five lines and forgets its text when the step goes.
Item {
    id: demo
    property string keyName: "Fn"
    implicitWidth: 440
    implicitHeight: column.implicitHeight + 40

    Column {
        id: column
        y: 20
        width: parent.width
        spacing: 20

        Row {
            objectName: "instructionRow"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            Text { anchors.verticalCenter: parent.verticalCenter; text: "Hold"; color: Theme.ploxenTextMuted; font.pixelSize: 13 }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: keyCap.implicitWidth + 20
                height: keyCap.implicitHeight + 8
                radius: height / 2
                color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.08) : Qt.rgba(1, 1, 1, 0.08)
                Text {
                    id: keyCap
                    objectName: "welcomeKeyCap"
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: demo.keyName
                    color: Theme.ploxenText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
            Text { anchors.verticalCenter: parent.verticalCenter; text: "and speak"; color: Theme.ploxenTextMuted; font.pixelSize: 13 }
            Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 1; height: 16; color: Theme.alpha(Theme.ploxenBorder, 0.5) }
            Text { anchors.verticalCenter: parent.verticalCenter; text: "release to insert"; color: Theme.ploxenTextMuted; font.pixelSize: 13 }
        }

        Item {
            width: Math.min(440, parent.width)
            height: field.height
            TextArea {
                id: field
                objectName: "sampleInput"
                readonly property real lineStep: fontMetrics.lineSpacing
                width: parent.width
                height: Math.max(3, Math.min(5, lineCount)) * lineStep + topPadding + bottomPadding
                leftPadding: 14
                rightPadding: 14
                topPadding: 12
                bottomPadding: 12
                wrapMode: TextEdit.Wrap
                clip: true
                font.pixelSize: 15
                font.weight: Font.Medium
                color: Theme.ploxenText
                Accessible.name: "Sample text"
                FontMetrics { id: fontMetrics; font: field.font }
                background: Rectangle {
                    radius: 12
                    color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.03) : Qt.rgba(1, 1, 1, 0.04)
                    border.width: 1
                    border.color: field.activeFocus ? Theme.ploxenBlue : (Theme.lightMode ? Qt.rgba(0, 0, 0, 0.16) : Qt.rgba(1, 1, 1, 0.16))
                }
            }
            // Shown while the field is empty and not focused; clicks go through to the field.
            Text {
                objectName: "samplePlaceholder"
                visible: field.length === 0 && !field.activeFocus
                x: 14
                y: 12
                width: parent.width - 28
                text: "Try this now: Hi, this is Ploxen."
                color: Theme.alpha(Theme.ploxenText, 0.2)
                font: field.font
                wrapMode: Text.Wrap
            }
        }
    }
}

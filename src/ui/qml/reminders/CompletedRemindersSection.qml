import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// The completed reminders: a header that folds and unfolds the list (with the count of all of
// them), then, unfolded, every completed reminder struck through with when it was completed and
// "Clear completed". `page` is a RemindersViewModel.
Rectangle {
    id: section
    required property var page
    objectName: "completedSection"
    height: column.implicitHeight + 24
    radius: 12
    color: Theme.alpha(Theme.neutral850, 0.45)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.07)
    clip: true
    Behavior on height { NumberAnimation { duration: 160; easing.type: Easing.InOutQuad } }

    Column {
        id: column
        x: 12
        y: 12
        width: section.width - 24
        spacing: 10

        AbstractButton {
            id: header
            objectName: "completedHeader"
            width: parent.width
            implicitHeight: headerRow.implicitHeight + 4
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: "Completed (" + section.page.completedCount + ")"
            Keys.onReturnPressed: clicked()
            onClicked: section.page.toggleCompleted()
            background: Rectangle {
                radius: 6
                color: "transparent"
                border.width: 2
                border.color: Theme.ploxenBlue
                visible: header.visualFocus
            }
            contentItem: Item {
                Row {
                    id: headerRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: section.page.completedExpanded ? "chevron.down" : "chevron.right"
                        pointSize: 10
                        weight: 600
                        color: Theme.neutral400
                    }
                    PloxenText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Completed"
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: Theme.neutral300
                    }
                    PloxenText {
                        objectName: "completedCount"
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: "(" + section.page.completedCount + ")"
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: Theme.neutral500
                    }
                }
            }
        }

        Column {
            id: list
            objectName: "completedList"
            visible: section.page.completedExpanded
            width: parent.width
            spacing: 8
            opacity: visible ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 160; easing.type: Easing.InOutQuad } }

            Repeater {
                model: section.page.completed
                delegate: Rectangle {
                    required property var modelData
                    objectName: "completedRow"
                    width: list.width
                    height: completedTexts.implicitHeight + 20
                    radius: 10
                    color: Theme.alpha(Theme.neutral850, 0.72)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.06)
                    Row {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 24
                        spacing: 10
                        Symbol {
                            id: tick
                            anchors.verticalCenter: parent.verticalCenter
                            name: "checkmark.circle.fill"
                            pointSize: 14
                            color: Theme.alpha(Theme.ploxenGreen, 0.9)
                        }
                        Column {
                            id: completedTexts
                            width: parent.width - tick.width - parent.spacing
                            spacing: 4
                            PloxenText {
                                objectName: "completedText"
                                width: parent.width
                                text: modelData.text
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: 13
                                font.weight: Font.Medium
                                font.strikeout: true
                                color: Theme.neutral400
                            }
                            PloxenText {
                                objectName: "completedWhen"
                                textFormat: Text.PlainText
                                text: modelData.completedLine
                                font.pixelSize: 11
                                color: Theme.neutral500
                            }
                        }
                    }
                }
            }

            Item {
                width: parent.width
                height: clearButton.implicitHeight
                ReminderPlainButton {
                    id: clearButton
                    objectName: "clearCompleted"
                    anchors.right: parent.right
                    title: "Clear completed"
                    foreground: Theme.neutral300
                    fill: Qt.rgba(1, 1, 1, 0.05)
                    verticalPadding: 6
                    onClicked: section.page.requestClearCompleted()
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// One active reminder: the completion circle, the text (a double click edits it in place) over
// its due line, the hover hint, then "Snooze 10m" (the save checkmark while editing), "Done" and
// delete. It keeps no state: `page` (a RemindersViewModel) holds the editing and hover ids. From
// the keyboard the text is a stop of the Tab chain where Return (or F2) edits it; Return saves
// and Escape cancels, the focus back on the text. Each button is named with what it does and the
// reminder it does it to, as a row of buttons alike would read the same.
Rectangle {
    id: row
    required property var page
    required property var reminder
    readonly property bool editing: page.editingReminderId === reminder.id
    readonly property bool hintVisible: page.hoveredReminderId === reminder.id && !editing
    // "Done: call the plumber".
    function named(action) { return action + ": " + reminder.text }
    function startEditing() {
        page.startEditing(reminder.id)
        Qt.callLater(function() { editor.forceActiveFocus() })
    }
    // Back to the text once the editor closes by a key, so Tab goes on from the row.
    function endEditing(save) {
        const fromKeyboard = editor.activeFocus
        if (save)
            page.commitEdit(reminder.id)
        else
            page.cancelEdit()
        if (fromKeyboard)
            title.forceActiveFocus(Qt.TabFocusReason)
    }

    objectName: "reminderRow"
    height: content.implicitHeight + 28
    radius: 12
    color: editing ? Theme.alpha(Theme.ploxenBlue, 0.12) : Theme.alpha(Theme.neutral850, 0.7)
    border.width: 1
    border.color: editing ? Theme.alpha(Theme.ploxenBlue, 0.38) : Qt.rgba(1, 1, 1, 0.08)

    HoverHandler {
        onHoveredChanged: hovered ? row.page.hoverEntered(row.reminder.id) : row.page.hoverExited(row.reminder.id)
    }

    Row {
        id: content
        x: 14
        y: 14
        width: row.width - 28
        spacing: 12

        ReminderPlainButton {
            id: circle
            objectName: "reminderCircle"
            anchors.verticalCenter: parent.verticalCenter
            symbol: "circle"
            symbolSize: 14
            frameSide: 22
            foreground: Theme.neutral500
            help: "Mark done"
            Accessible.name: row.named("Mark done")
            onClicked: row.page.markDone(row.reminder.id)
        }

        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - circle.width - hint.width - actions.width - 3 * content.spacing
            spacing: 4

            PloxenText {
                id: title
                objectName: "reminderTitle"
                visible: !row.editing
                width: parent.width
                text: row.reminder.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.neutral200
                activeFocusOnTab: !row.editing
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.description: "Press Return to edit the title."
                Keys.onPressed: (event) => {
                    if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_F2)
                            && (event.modifiers & ~Qt.KeypadModifier) === Qt.NoModifier) {
                        event.accepted = true
                        row.startEditing()
                    }
                }
                TapHandler {
                    onDoubleTapped: row.startEditing()
                }
                Rectangle {
                    objectName: "focusRing"
                    anchors.fill: parent
                    anchors.margins: -3
                    radius: 5
                    color: "transparent"
                    border.width: 2
                    border.color: Theme.ploxenBlue
                    visible: title.KeyboardLook.shown
                }
            }

            Rectangle {
                objectName: "reminderEditor"
                visible: row.editing
                width: parent.width
                height: editorRow.implicitHeight + 12
                radius: 7
                color: Theme.alpha(Theme.ploxenBlue, 0.12)
                border.width: 1
                border.color: Theme.alpha(Theme.ploxenBlue, 0.35)
                Row {
                    id: editorRow
                    x: 8
                    y: 6
                    width: parent.width - 16
                    spacing: 8
                    TextField {
                        id: editor
                        objectName: "reminderEditorField"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - badge.width - parent.spacing
                        placeholderText: "Reminder text"
                        text: row.editing ? row.page.editingText : ""
                        onTextEdited: row.page.editingText = text
                        onAccepted: row.endEditing(true)
                        Keys.onEscapePressed: row.endEditing(false)
                        padding: 0
                        background: null
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: Theme.neutral200
                        Accessible.name: "Reminder text"
                        onVisibleChanged: if (visible) forceActiveFocus()
                    }
                    Rectangle {
                        id: badge
                        anchors.verticalCenter: parent.verticalCenter
                        width: badgeText.implicitWidth + 16
                        height: badgeText.implicitHeight + 8
                        radius: height / 2
                        color: Theme.alpha(Theme.ploxenBlue, 0.18)
                        border.width: 1
                        border.color: Theme.alpha(Theme.ploxenBlue, 0.35)
                        PloxenText {
                            id: badgeText
                            anchors.centerIn: parent
                            text: "Editing"
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                            color: Theme.alpha(Theme.ploxenBlue, 0.95)
                        }
                    }
                }
            }

            PloxenText {
                objectName: "reminderDueLine"
                width: parent.width
                text: row.reminder.dueLine
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 12
                color: Theme.neutral500
            }
        }

        PloxenText {
            id: hint
            objectName: "reminderHint"
            anchors.verticalCenter: parent.verticalCenter
            text: "Double-click to edit title"
            font.pixelSize: 10
            font.weight: Font.Medium
            color: Theme.alpha(Theme.neutral500, 0.7)
            opacity: row.hintVisible ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 160; easing.type: Easing.OutQuad } }
        }

        Row {
            id: actions
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            ReminderPlainButton {
                objectName: "reminderSave"
                visible: row.editing
                anchors.verticalCenter: parent.verticalCenter
                symbol: "checkmark"
                frameSide: 24
                foreground: Theme.ploxenGreen
                help: "Save"
                Accessible.name: row.named("Save")
                onClicked: row.page.commitEdit(row.reminder.id)
            }
            ReminderPlainButton {
                objectName: "reminderSnooze"
                visible: !row.editing
                anchors.verticalCenter: parent.verticalCenter
                title: "Snooze 10m"
                foreground: Theme.neutral400
                fill: Theme.alpha(Theme.ploxenBlue, 0.16)
                Accessible.name: row.named("Snooze 10m")
                onClicked: row.page.snooze(row.reminder.id)
            }
            ReminderPlainButton {
                objectName: "reminderDone"
                anchors.verticalCenter: parent.verticalCenter
                title: "Done"
                foreground: Theme.ploxenText
                fill: Theme.alpha(Theme.ploxenGreen, 0.24)
                Accessible.name: row.named("Done")
                onClicked: row.page.markDone(row.reminder.id)
            }
            ReminderPlainButton {
                objectName: "reminderDelete"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "trash"
                frameSide: 26
                foreground: Theme.neutral400
                fill: Qt.rgba(1, 1, 1, 0.05)
                help: row.reminder.deleteHelp
                Accessible.name: row.named(row.reminder.deleteHelp)
                onClicked: row.page.requestDelete(row.reminder.id)
            }
        }
    }
}

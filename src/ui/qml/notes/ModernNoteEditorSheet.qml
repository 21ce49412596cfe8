import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls
import "../reminders"

// The note editor card: "New Note" or "Edit Note", the creation date and the category, the text
// (dictation lands here while it has the focus) with its character count, the tasks, then the
// connector buttons, Cancel, delete and Create or Save. It keeps its dark look in either
// appearance. `model` is a NoteEditorModel.
FocusScope {
    id: sheet
    required property var model
    objectName: "noteEditorSheet"
    // A dialog over the page: the keyboard stays in it (ui/theme/KeyboardFocus).
    Accessible.role: Accessible.Dialog
    Accessible.name: model.title
    Accessible.description: model.subtitle

    // The dark look, whatever the application's appearance; opaque, as the page beneath is not
    // drawn while the card shows.
    readonly property color cardFill: "#121212"
    function white(opacity) { return Qt.rgba(1, 1, 1, opacity) }

    implicitWidth: 700
    implicitHeight: 820

    Connections {
        target: sheet.model
        function onFocusEditorRequested() { editor.forceActiveFocus() }
    }

    // No shader shadow under the software renderer: a soft dark band below the card stands in.
    Rectangle {
        x: card.x + 8
        y: card.y + 20
        width: card.width - 16
        height: card.height
        radius: 30
        color: Qt.rgba(0, 0, 0, 0.35)
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(parent.width, 700)
        height: Math.min(parent.height, 820)
        radius: 30
        color: sheet.cardFill
        border.width: 1
        border.color: sheet.white(0.08)
        clip: true

        Column {
            id: headerBlock
            x: 32
            y: 28
            width: card.width - 64
            spacing: 16
            z: 5

            Item {
                width: parent.width
                height: Math.max(titles.implicitHeight, 34)
                Column {
                    id: titles
                    width: parent.width - 34 - 20
                    spacing: 10
                    Text {
                        objectName: "noteEditorTitle"
                        textFormat: Text.PlainText
                        text: sheet.model.title
                        font.pixelSize: 34
                        font.weight: Font.Light
                        color: sheet.white(0.96)
                    }
                    Text {
                        objectName: "noteEditorSubtitle"
                        width: parent.width
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: sheet.model.subtitle
                        font.pixelSize: 14
                        color: sheet.white(0.45)
                    }
                }
                ReminderPlainButton {
                    objectName: "noteEditorClose"
                    anchors.right: parent.right
                    symbol: "xmark"
                    symbolSize: 13
                    frameSide: 34
                    radius: 17
                    foreground: sheet.white(0.62)
                    fill: sheet.white(0.05)
                    help: "Close"
                    onClicked: sheet.model.dismiss()
                }
            }

            Row {
                spacing: 14
                z: 10
                Text {
                    objectName: "noteEditorDate"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: sheet.model.createdAtText
                    font.family: "monospace"
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: sheet.white(0.42)
                }
                Rectangle { width: 1; height: 14; color: sheet.white(0.1); anchors.verticalCenter: parent.verticalCenter }
                NoteCategoryDropdown {
                    anchors.verticalCenter: parent.verticalCenter
                    model: sheet.model
                }
            }
        }

        Flickable {
            id: scroller
            x: 0
            y: headerBlock.y + headerBlock.height + 18
            width: card.width
            height: footer.y - y
            contentHeight: scrollColumn.implicitHeight + 30
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: scrollColumn
                x: 32
                width: card.width - 64
                spacing: 26

                Column {
                    width: parent.width
                    spacing: 12
                    Item {
                        width: parent.width
                        height: noteLabel.implicitHeight
                        Text {
                            id: noteLabel
                            text: "NOTE"
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            font.letterSpacing: 1
                            color: sheet.white(0.46)
                        }
                        Text {
                            objectName: "noteCharCount"
                            anchors.right: parent.right
                            textFormat: Text.PlainText
                            text: sheet.model.charCountText
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: sheet.white(0.28)
                        }
                    }
                    Rectangle {
                        width: parent.width
                        // Room below the text for the tidy button.
                        height: Math.max(240, editor.implicitHeight + 36 + 34)
                        radius: 22
                        color: sheet.white(0.035)
                        border.width: 1
                        border.color: sheet.white(0.06)
                        TextArea {
                            id: editor
                            objectName: "noteEditorText"
                            // The card opens ready for typing: the text takes the scope's focus.
                            focus: true
                            x: 18
                            y: 18
                            width: parent.width - 36
                            height: parent.height - 36 - 34
                            text: sheet.model.text
                            onTextChanged: if (text !== sheet.model.text) sheet.model.text = text
                            onActiveFocusChanged: sheet.model.setEditorFocused(activeFocus)
                            onSelectionStartChanged: sheet.model.setSelection(selectionStart, selectionEnd)
                            onSelectionEndChanged: sheet.model.setSelection(selectionStart, selectionEnd)
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.PlainText
                            background: null
                            padding: 0
                            font.pixelSize: 17
                            color: sheet.white(0.82)
                            selectionColor: Theme.alpha(Theme.ploxenBlue, 0.5)
                            placeholderText: "Write a note…"
                            placeholderTextColor: sheet.white(0.3)
                            Accessible.name: "Note text"
                        }
                        // The tidy-up, in the bottom trailing corner. Under the software renderer no
                        // shimmer draws: the spinner alone says it runs.
                        ReminderPlainButton {
                            objectName: "noteTidyButton"
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.margins: 12
                            symbol: sheet.model.isFormattingNote ? "" : "sparkles"
                            symbolSize: 11
                            frameSide: 30
                            radius: 15
                            enabled: !sheet.model.isFormattingNote
                            foreground: sheet.white(0.8)
                            fill: sheet.white(0.05)
                            help: "Clean up and summarize this note"
                            onClicked: sheet.model.formatNoteWithAI()
                            BusyIndicator {
                                anchors.centerIn: parent
                                width: 20
                                height: 20
                                visible: sheet.model.isFormattingNote
                                running: visible
                            }
                        }
                    }
                    Text {
                        objectName: "noteFormattingStatus"
                        textFormat: Text.PlainText
                        visible: text.length > 0
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: sheet.model.noteFormattingStatusMessage
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: sheet.white(sheet.model.isFormattingNote ? 0.6 : 0.56)
                    }
                    Text {
                        objectName: "noteEditorStatus"
                        visible: text.length > 0
                        width: parent.width
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: sheet.model.statusMessage
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: Theme.ploxenYellow
                    }
                }

                Column {
                    width: parent.width
                    spacing: 12
                    Item {
                        width: parent.width
                        height: generateChip.implicitHeight
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "TASKS"
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            font.letterSpacing: 1
                            color: sheet.white(0.46)
                        }
                        EditorAIChip {
                            id: generateChip
                            objectName: "generateTasksChip"
                            anchors.right: parent.right
                            title: sheet.model.isGeneratingTasks ? "Generating\u2026" : "AI Generate Tasks"
                            busy: sheet.model.isGeneratingTasks
                            onClicked: sheet.model.generateTasksWithAI()
                        }
                    }
                    // While a run goes on its own progress row shows, whatever the message holds.
                    Row {
                        objectName: "taskGenerationProgress"
                        visible: sheet.model.isGeneratingTasks
                        spacing: 8
                        BusyIndicator {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 24
                            height: 24
                            scale: 0.6
                            running: parent.visible
                            palette.dark: sheet.white(0.72)
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Analyzing note and generating tasks\u2026"
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: sheet.white(0.6)
                        }
                    }
                    Text {
                        objectName: "taskGenerationStatus"
                        visible: !sheet.model.isGeneratingTasks && text.length > 0
                        width: parent.width
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: sheet.model.taskGenerationStatusMessage
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: sheet.model.taskGenerationStatusTone === "success" ? Theme.alpha(Theme.ploxenGreen, 0.92)
                             : sheet.model.taskGenerationStatusTone === "warning" ? Theme.alpha(Theme.ploxenYellow, 0.92)
                             : sheet.white(0.6)
                    }
                    Column {
                        objectName: "suggestedTasks"
                        visible: sheet.model.suggestedTasks.length > 0
                        width: parent.width
                        spacing: 8
                        Item {
                            width: parent.width
                            height: suggestionActions.implicitHeight
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Suggested tasks"
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: sheet.white(0.68)
                            }
                            Row {
                                id: suggestionActions
                                anchors.right: parent.right
                                spacing: 6
                                ReminderPlainButton {
                                    objectName: "addAllSuggestions"
                                    title: "Add all"
                                    foreground: Theme.alpha(Theme.ploxenBlue, 0.95)
                                    onClicked: sheet.model.addAllSuggestedTasks()
                                }
                                ReminderPlainButton {
                                    objectName: "dismissSuggestions"
                                    title: "Dismiss"
                                    foreground: sheet.white(0.55)
                                    onClicked: sheet.model.dismissSuggestedTasks()
                                }
                            }
                        }
                        Column {
                            width: parent.width
                            spacing: 6
                            Repeater {
                                model: sheet.model.suggestedTasks
                                delegate: Rectangle {
                                    required property var modelData
                                    objectName: "suggestedTask"
                                    width: scrollColumn.width
                                    height: suggestionRow.implicitHeight + 16
                                    radius: 8
                                    color: sheet.white(0.03)
                                    border.width: 1
                                    border.color: sheet.white(0.05)
                                    Row {
                                        id: suggestionRow
                                        x: 10
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: parent.width - 20
                                        spacing: 10
                                        Symbol { name: "sparkles"; pointSize: 10; weight: 600; color: Theme.alpha(Theme.ploxenBlue, 0.9); anchors.verticalCenter: parent.verticalCenter }
                                        Text {
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: parent.width - 20 - addSuggestion.width - 20
                                            text: modelData.text
                                            textFormat: Text.PlainText
                                            wrapMode: Text.Wrap
                                            font.pixelSize: 13
                                            font.weight: Font.Medium
                                            color: sheet.white(0.82)
                                        }
                                        ReminderPlainButton {
                                            id: addSuggestion
                                            anchors.verticalCenter: parent.verticalCenter
                                            title: "Add"
                                            horizontalPadding: 4
                                            foreground: Theme.alpha(Theme.ploxenBlue, 0.95)
                                            onClicked: sheet.model.addSuggestedTask(modelData.id)
                                        }
                                    }
                                }
                            }
                        }
                    }
                    // The checklist card: the tasks with a divider after each but the last, then
                    // the row that adds one by hand.
                    Rectangle {
                        objectName: "taskChecklist"
                        width: parent.width
                        height: checklist.implicitHeight + 36
                        radius: 22
                        color: sheet.white(0.035)
                        border.width: 1
                        border.color: sheet.white(0.06)
                        Column {
                            id: checklist
                            x: 18
                            y: 18
                            width: parent.width - 36
                            spacing: 0
                            Text {
                                visible: sheet.model.tasks.length === 0
                                width: parent.width
                                bottomPadding: 8
                                wrapMode: Text.Wrap
                                text: "No tasks yet. Add one manually or generate them from the note."
                                font.pixelSize: 14
                                color: sheet.white(0.42)
                            }
                            Repeater {
                                model: sheet.model.tasks
                                delegate: Column {
                                    required property var modelData
                                    required property int index
                                    width: checklist.width
                                    Item {
                                        objectName: "editorTask"
                                        width: parent.width
                                        height: Math.max(taskText.implicitHeight, 28) + 24
                                        AbstractButton {
                                            id: check
                                            objectName: "editorTaskCheck"
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: 20
                                            height: 20
                                            focusPolicy: Qt.StrongFocus
                                            Accessible.role: Accessible.CheckBox
                                            Accessible.name: modelData.isDone ? "Mark not done" : "Mark done"
                                            Keys.onReturnPressed: clicked()
                                            onClicked: sheet.model.toggleTask(modelData.id)
                                            background: Rectangle {
                                                radius: 10
                                                color: modelData.isDone ? Theme.alpha(Theme.ploxenBlue, 0.75) : "transparent"
                                                border.width: check.visualFocus ? 2 : (modelData.isDone ? 0 : 1)
                                                border.color: check.visualFocus ? Theme.ploxenBlue : sheet.white(0.18)
                                            }
                                            contentItem: Item {
                                                Symbol { anchors.centerIn: parent; visible: modelData.isDone; name: "checkmark"; pointSize: 9; weight: 700; color: "white" }
                                            }
                                        }
                                        Text {
                                            id: taskText
                                            anchors.left: check.right
                                            anchors.leftMargin: 14
                                            anchors.right: removeTask.left
                                            anchors.rightMargin: 14
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: modelData.text
                                            textFormat: Text.PlainText
                                            wrapMode: Text.Wrap
                                            font.pixelSize: 15
                                            font.strikeout: modelData.isDone
                                            color: sheet.white(modelData.isDone ? 0.38 : 0.82)
                                        }
                                        ReminderPlainButton {
                                            id: removeTask
                                            anchors.right: parent.right
                                            anchors.verticalCenter: parent.verticalCenter
                                            symbol: "trash"
                                            symbolSize: 13
                                            frameSide: 28
                                            radius: 14
                                            foreground: sheet.white(0.28)
                                            fill: sheet.white(0.03)
                                            help: "Remove task"
                                            onClicked: sheet.model.removeTask(modelData.id)
                                        }
                                    }
                                    Rectangle {
                                        visible: index < sheet.model.tasks.length - 1
                                        x: 34
                                        width: parent.width - 34
                                        height: 1
                                        color: sheet.white(0.04)
                                    }
                                }
                            }
                            Item { width: 1; height: sheet.model.tasks.length > 0 ? 6 : 0 }
                            Rectangle { x: 34; width: parent.width - 34; height: 1; color: sheet.white(0.04) }
                            Item { width: 1; height: 8 }
                            Item {
                                width: parent.width
                                height: Math.max(newTask.implicitHeight, 28) + 6
                                Rectangle {
                                    id: plusDecoration
                                    y: 6 + (parent.height - 6 - height) / 2
                                    width: 20
                                    height: 20
                                    radius: 10
                                    color: "transparent"
                                    border.width: 1
                                    border.color: sheet.white(0.12)
                                    Symbol { anchors.centerIn: parent; name: "plus"; pointSize: 9; weight: 700; color: sheet.white(0.34) }
                                }
                                TextField {
                                    id: newTask
                                    objectName: "newTaskField"
                                    anchors.left: plusDecoration.right
                                    anchors.leftMargin: 14
                                    anchors.right: addTaskButton.left
                                    anchors.rightMargin: 14
                                    y: 6 + (parent.height - 6 - height) / 2
                                    padding: 0
                                    background: null
                                    placeholderText: "Add a task\u2026"
                                    placeholderTextColor: sheet.white(0.3)
                                    color: sheet.white(0.8)
                                    font.pixelSize: 15
                                    Accessible.name: "New task"
                                    text: sheet.model.newTaskText
                                    onTextEdited: sheet.model.newTaskText = text
                                    onAccepted: {
                                        if (text.trim().length === 0)
                                            return
                                        sheet.model.addTask(text)
                                        sheet.model.newTaskText = ""
                                    }
                                }
                                ReminderPlainButton {
                                    id: addTaskButton
                                    objectName: "addTaskButton"
                                    anchors.right: parent.right
                                    y: 6 + (parent.height - 6 - height) / 2
                                    title: "Add"
                                    titleSize: 12
                                    horizontalPadding: 4
                                    enabled: newTask.text.trim().length > 0
                                    foreground: sheet.white(enabled ? 0.72 : 0.28)
                                    onClicked: {
                                        sheet.model.addTask(newTask.text)
                                        sheet.model.newTaskText = ""
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            id: footer
            y: card.height - height
            width: card.width
            height: footerRow.implicitHeight + 44
            color: sheet.white(0.012)
            Rectangle { width: parent.width; height: 1; color: sheet.white(0.05) }
            // A little tighter than the rest of the card, so that the research chip, the three
            // connector buttons, Cancel, delete and Save fit the card's 700 points.
            Row {
                id: footerRow
                x: 24
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 48
                spacing: 8

                EditorAIChip {
                    id: researchChip
                    objectName: "researchChip"
                    anchors.verticalCenter: parent.verticalCenter
                    title: sheet.model.isResearchingNote ? "Researching\u2026" : "AI Research This Topic"
                    busy: sheet.model.isResearchingNote
                    onClicked: sheet.model.researchCurrentNote()
                }
                Row {
                    id: connectors
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    visible: !sheet.model.isCreatingNewNote
                    Repeater {
                        model: [["Notion", "doc.text", "Send to Notion"], ["Slack", "bubble.left.and.bubble.right", "Share to Slack"],
                                ["Event", "calendar.badge.plus", "Create calendar event"]]
                        delegate: ReminderPlainButton {
                            required property var modelData
                            required property int index
                            objectName: "connector_" + modelData[0]
                            title: modelData[0]
                            symbol: modelData[1]
                            help: modelData[2]
                            titleSize: 11.5
                            radius: height / 2
                            foreground: sheet.white(0.72)
                            fill: sheet.white(0.04)
                            onClicked: index === 0 ? sheet.model.sendToNotion() : (index === 1 ? sheet.model.shareToSlack() : sheet.model.createCalendarEvent())
                        }
                    }
                }
                Item {
                    width: footerRow.width - researchChip.width - connectors.width * (connectors.visible ? 1 : 0) - trailing.width
                           - (connectors.visible ? 3 : 2) * footerRow.spacing
                    height: 1
                }
                Row {
                    id: trailing
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    ReminderPlainButton {
                        objectName: "noteEditorCancel"
                        anchors.verticalCenter: parent.verticalCenter
                        title: "Cancel"
                        titleSize: 14
                        horizontalPadding: 12
                        verticalPadding: 10
                        foreground: sheet.white(0.52)
                        onClicked: sheet.model.dismiss()
                    }
                    ReminderPlainButton {
                        objectName: "noteEditorDelete"
                        visible: !sheet.model.isCreatingNewNote
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "trash"
                        symbolSize: 12
                        frameSide: 34
                        radius: 17
                        foreground: sheet.white(0.62)
                        fill: sheet.white(0.03)
                        help: "Delete note"
                        onClicked: sheet.model.requestDelete()
                    }
                    ReminderPlainButton {
                        objectName: "noteEditorPrimary"
                        anchors.verticalCenter: parent.verticalCenter
                        title: sheet.model.primaryTitle
                        titleSize: 14
                        horizontalPadding: 24
                        verticalPadding: 10
                        radius: height / 2
                        foreground: Qt.rgba(0, 0, 0, 0.82)
                        fill: sheet.white(0.92)
                        onClicked: sheet.model.saveNote()
                    }
                }
            }
        }

        // The delete question, over the card.
        Rectangle {
            objectName: "noteDeleteQuestion"
            visible: sheet.model.confirmingDelete
            Accessible.role: Accessible.Dialog
            Accessible.name: "Delete this note?"
            Accessible.description: "The note and its tasks will be removed. This cannot be undone."
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.6)
            radius: 30
            onVisibleChanged: if (visible) keepNote.forceActiveFocus()
            TapHandler {}
            Rectangle {
                anchors.centerIn: parent
                width: 360
                height: questionColumn.implicitHeight + 40
                radius: 16
                color: "#1D1D1D"
                border.width: 1
                border.color: sheet.white(0.1)
                Column {
                    id: questionColumn
                    x: 20
                    y: 20
                    width: parent.width - 40
                    spacing: 14
                    PloxenText { text: "Delete this note?"; font.pixelSize: 15; font.bold: true; color: sheet.white(0.95) }
                    PloxenText {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: "The note and its tasks will be removed. This cannot be undone."
                        font.pixelSize: 13
                        color: sheet.white(0.6)
                    }
                    Item {
                        width: parent.width
                        height: deleteAnswer.implicitHeight
                        ReminderPlainButton {
                            id: keepNote
                            objectName: "noteDeleteCancel"
                            title: "Cancel"
                            titleSize: 13
                            horizontalPadding: 14
                            foreground: sheet.white(0.7)
                            fill: sheet.white(0.06)
                            onClicked: sheet.model.cancelDelete()
                            Keys.onEscapePressed: sheet.model.cancelDelete()
                        }
                        ReminderPlainButton {
                            id: deleteAnswer
                            objectName: "noteDeleteConfirm"
                            anchors.right: parent.right
                            title: "Delete"
                            titleSize: 13
                            horizontalPadding: 18
                            foreground: "white"
                            fill: Theme.ploxenRed
                            onClicked: sheet.model.confirmDelete()
                            Keys.onEscapePressed: sheet.model.cancelDelete()
                        }
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// One finished session: what was worked on, its project and category, when it started and how
// long it ran, with edit and delete; in edit state a small form that Return or Save stores and
// Escape or Cancel abandons. At most one row edits at a time (the page's editingSessionId).
Rectangle {
    id: row
    required property var page
    required property var session
    readonly property bool editing: page.editingSessionId === session.id
    // The row's first control, where the keyboard comes to it from outside.
    readonly property Item firstControl: editAction.control

    objectName: "session:" + session.taskName
    height: (editing ? editor.implicitHeight : display.implicitHeight) + (editing ? 32 : 24)
    radius: 12
    color: editing ? Theme.alpha(Theme.ploxenBlue, 0.09) : Theme.alpha(Theme.ploxenBg850, 0.55)
    border.width: 1
    border.color: editing ? Theme.alpha(Theme.ploxenBlue, 0.34) : Qt.rgba(1, 1, 1, 0.06)

    function beginEditing() {
        const values = page.startEditing(session.id)
        taskField.text = values.taskName || ""
        projectField.text = values.projectName || ""
        editCategory.selection = values.categoryName || ""
        editCategory.newCategoryName = ""
        editCategory.isExpanded = false
        taskField.forceActiveFocus()
    }
    function save() { page.commitEdit(session.id, taskField.text, projectField.text, editCategory.selection) }
    // What the fields hold goes to the page as it is typed, so that an edit left for another page
    // comes back as it was.
    function typed() {
        if (editing)
            page.editValues(taskField.text, projectField.text, editCategory.selection, editCategory.newCategoryName)
    }
    Component.onCompleted: {
        if (!editing)
            return
        const values = page.editingValues
        taskField.text = values.taskName || ""
        projectField.text = values.projectName || ""
        editCategory.selection = values.categoryName || ""
        editCategory.newCategoryName = values.newCategoryName || ""
    }

    component Chip: Rectangle {
        property string title
        property string icon
        property bool emphasis: false
        width: chipRow.implicitWidth + 12
        height: chipRow.implicitHeight + 6
        radius: 6
        color: emphasis ? Theme.alpha(Theme.ploxenBlue, 0.18) : Theme.alpha(Theme.ploxenBg850, 0.55)
        border.width: 1
        border.color: emphasis ? Theme.alpha(Theme.ploxenBlue, 0.26) : Qt.rgba(1, 1, 1, 0.08)
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 4
            Symbol { name: icon; pointSize: 9; color: emphasis ? Qt.rgba(1, 1, 1, 0.84) : Theme.ploxenTextMuted; anchors.verticalCenter: parent.verticalCenter }
            PloxenText { textFormat: Text.PlainText; text: title; font.pixelSize: 10; font.weight: Font.Medium; color: emphasis ? Qt.rgba(1, 1, 1, 0.84) : Theme.ploxenTextMuted }
        }
    }
    component ActionButton: Rectangle {
        property string icon
        property color accent
        property string label
        readonly property Item control: press
        signal clicked()
        width: 28
        height: 28
        radius: 8
        color: Qt.rgba(1, 1, 1, 0.04)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.07)
        Symbol { anchors.centerIn: parent; name: icon; pointSize: 11; color: accent }
        PloxenPressArea { id: press; name: parent.label; onActivated: parent.clicked() }
    }

    // --- Display ------------------------------------------------------------------------------
    Item {
        id: display
        visible: !row.editing
        x: 12
        y: 12
        width: row.width - 24
        implicitHeight: Math.max(left.implicitHeight, right.implicitHeight)
        Column {
            id: left
            width: parent.width - right.width - 24
            spacing: 8
            PloxenText {
                objectName: "sessionTask"
                width: parent.width
                textFormat: Text.PlainText
                text: row.session.taskName
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.ploxenText
                elide: Text.ElideRight
                TapHandler {
                    acceptedButtons: Qt.LeftButton
                    onDoubleTapped: row.beginEditing()
                }
            }
            Row {
                spacing: 6
                Chip { title: row.session.projectName; icon: "briefcase" }
                Chip { title: row.session.categoryName; icon: row.session.categoryIcon; emphasis: row.session.categoryEmphasised }
            }
            PloxenText { textFormat: Text.PlainText; text: row.session.startText; font.pixelSize: 11; font.weight: Font.Medium; color: Theme.ploxenTextMuted }
        }
        Row {
            id: right
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            PloxenText {
                objectName: "sessionDuration"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: row.session.durationText
                font.family: "monospace"
                font.pixelSize: 12
                font.bold: true
                color: Theme.ploxenText
            }
            ActionButton { id: editAction; icon: "square.and.pencil"; accent: Theme.ploxenBlue; label: "Edit session"; onClicked: row.beginEditing() }
            // Asks first (the page's question).
            ActionButton { icon: "trash"; accent: Theme.ploxenTextMuted; label: "Delete session"; onClicked: row.page.requestDeleteSession(row.session.id) }
        }
    }

    // --- Edit -----------------------------------------------------------------------------------
    Column {
        id: editor
        visible: row.editing
        x: 16
        y: 16
        width: row.width - 32
        spacing: 14
        Keys.onEscapePressed: row.page.clearEditingState()

        Item {
            width: parent.width
            height: editHeader.implicitHeight
            Column {
                id: editHeader
                spacing: 5
                Row {
                    spacing: 6
                    Symbol { name: "square.and.pencil"; pointSize: 11; color: Theme.alpha(Theme.ploxenBlue, 0.96); anchors.verticalCenter: parent.verticalCenter }
                    PloxenText { text: "Editing session"; font.pixelSize: 11; font.weight: Font.DemiBold; color: Theme.alpha(Theme.ploxenBlue, 0.96) }
                }
                PloxenText { textFormat: Text.PlainText; text: row.session.startText; font.pixelSize: 11; font.weight: Font.Medium; color: Theme.ploxenTextMuted }
            }
            PloxenText {
                anchors.right: parent.right
                textFormat: Text.PlainText
                text: row.session.durationText
                font.family: "monospace"
                font.pixelSize: 13
                font.bold: true
                color: Theme.ploxenText
            }
        }

        Rectangle {
            width: parent.width
            height: taskBox.implicitHeight + 22
            radius: 10
            color: Theme.alpha(Theme.ploxenBg850, 0.8)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.06)
            Column {
                id: taskBox
                x: 12
                y: 11
                width: parent.width - 24
                spacing: 8
                Row {
                    spacing: 6
                    Symbol { name: "text.alignleft"; pointSize: 10; color: Theme.ploxenTextMuted; anchors.verticalCenter: parent.verticalCenter }
                    PloxenText { text: "What were you working on?"; font.pixelSize: 11; font.weight: Font.DemiBold; color: Theme.ploxenTextMuted }
                }
                TextField {
                    id: taskField
                    objectName: "editTaskField"
                    Accessible.name: "Task name"
                    width: parent.width
                    placeholderText: "Task name"
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    color: Theme.ploxenText
                    background: null
                    padding: 0
                    onAccepted: row.save()
                    onTextEdited: row.typed()
                    Keys.onEscapePressed: row.page.clearEditingState()
                }
            }
        }

        Row {
            width: parent.width
            spacing: 12
            z: 10
            Rectangle {
                width: (parent.width - 12) / 2
                height: projectBox.implicitHeight + 22
                radius: 10
                color: Theme.alpha(Theme.ploxenBg850, 0.8)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.06)
                Column {
                    id: projectBox
                    x: 12
                    y: 11
                    width: parent.width - 24
                    spacing: 8
                    Row {
                        spacing: 6
                        Symbol { name: "briefcase"; pointSize: 10; color: Theme.ploxenTextMuted; anchors.verticalCenter: parent.verticalCenter }
                        PloxenText { text: "Project"; font.pixelSize: 11; font.weight: Font.DemiBold; color: Theme.ploxenTextMuted }
                    }
                    TextField {
                        id: projectField
                        objectName: "editProjectField"
                        Accessible.name: "Project"
                        width: parent.width
                        placeholderText: "Project"
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: Theme.ploxenText
                        background: null
                        padding: 0
                        onAccepted: row.save()
                        onTextEdited: row.typed()
                        Keys.onEscapePressed: row.page.clearEditingState()
                    }
                }
            }
            Rectangle {
                width: (parent.width - 12) / 2
                height: categoryBox.implicitHeight + 22
                radius: 10
                color: Theme.alpha(Theme.ploxenBg850, 0.8)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.06)
                Column {
                    id: categoryBox
                    x: 12
                    y: 11
                    width: parent.width - 24
                    spacing: 8
                    Row {
                        spacing: 6
                        Symbol { name: row.page.categoryIcon(editCategory.selection); pointSize: 10; color: Theme.ploxenTextMuted; anchors.verticalCenter: parent.verticalCenter }
                        PloxenText { text: "Category"; font.pixelSize: 11; font.weight: Font.DemiBold; color: Theme.ploxenTextMuted }
                    }
                    WorkTimerCategoryDropdown {
                        id: editCategory
                        page: row.page
                        width: parent.width
                        onSelectionChanged: row.typed()
                        onNewCategoryNameChanged: row.typed()
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: 28
            PloxenText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Return saves, Escape cancels."
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.ploxenTextMuted
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                PloxenButton {
                    title: "Cancel"
                    variant: PloxenButton.Variant.Ghost
                    size: PloxenButton.Size.Small
                    onClicked: row.page.clearEditingState()
                }
                PloxenButton {
                    objectName: "saveSession"
                    title: "Save"
                    variant: PloxenButton.Variant.Primary
                    size: PloxenButton.Size.Small
                    icon: "checkmark"
                    onClicked: row.save()
                }
            }
        }
    }
}

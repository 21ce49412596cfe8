import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import "../reminders"

// One note on the board: its category icon, date and category, on hover copy, edit and delete;
// its text (at most 12 lines), up to four tasks that tick in place and its tags. A double click
// (or Return) opens the editor; the right button (or the Menu key, or Shift+F10) asks the page for
// the menu that moves the note to a category. While the keyboard is on the card or on one of its
// controls, the card shows as hovered and its buttons take Tab; a click on them leaves the focus
// where it was, so the hover ends as the pointer leaves. It tells the page when it comes near the
// visible part of the board, for paging.
Rectangle {
    id: card

    // One task of the card: its tick and its text; a click reports it.
    component NoteTaskRow: AbstractButton {
        id: taskRow
        required property var modelData
        signal toggled(var taskId)
        objectName: "noteTask"
        padding: 0
        topPadding: 4
        bottomPadding: 4
        // A click ticks it and leaves the focus where it was: the card is hovered only while the
        // pointer is over it, or the keyboard is on it.
        focusPolicy: Qt.TabFocus
        hoverEnabled: true
        scale: hovered ? 1.01 : 1
        Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
        Accessible.role: Accessible.CheckBox
        Accessible.name: modelData.text
        Accessible.checked: modelData.isDone
        Keys.onReturnPressed: clicked()
        onClicked: taskRow.toggled(modelData.id)
        background: Rectangle {
            radius: 4
            color: "transparent"
            border.width: taskRow.visualFocus ? 2 : 0
            border.color: Theme.ploxenBlue
        }
        contentItem: Row {
            spacing: 10
            Symbol {
                objectName: "noteTaskTick"
                anchors.verticalCenter: parent.verticalCenter
                name: taskRow.modelData.isDone ? "checkmark.circle.fill" : "circle"
                pointSize: 13
                weight: 600
                color: taskRow.modelData.isDone ? Theme.ploxenGreen : Theme.ploxenTextMuted
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: taskRow.availableWidth - 28
                text: taskRow.modelData.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 12
                color: taskRow.modelData.isDone ? Theme.ploxenTextMuted : Theme.ploxenText
            }
        }
    }

    // The card's tasks in their box under a heading, one row each.
    component NoteTaskList: Rectangle {
        id: taskList
        required property var tasks
        signal toggleTask(var taskId)
        height: taskColumn.implicitHeight + 24
        opacity: 0.7
        radius: 8
        color: Theme.ploxenBg850
        border.width: 1
        border.color: Theme.alpha(Theme.ploxenBorder, 0.2)
        Column {
            id: taskColumn
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8
            Row {
                spacing: 6
                Symbol { anchors.verticalCenter: parent.verticalCenter; name: "checklist"; pointSize: 11; weight: 600; color: Theme.ploxenGreen }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "TASKS"
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: Theme.ploxenTextMuted
                }
            }
            Repeater {
                model: taskList.tasks
                delegate: NoteTaskRow {
                    width: taskColumn.width
                    onToggled: (taskId) => taskList.toggleTask(taskId)
                }
            }
        }
    }
    required property var page
    required property var note
    // Whether the card lies within one screen of the board's visible part.
    property bool nearView: false
    // The keyboard's focus on the card or on one of its own controls. Kept as it was while the
    // focus is in a popup over the page or on nothing (the delete question its button opened, as
    // it opens and closes): the button is still there for the focus to come back to.
    property bool focusWithin: false
    readonly property Item focusedItem: Window.activeFocusItem
    onFocusedItemChanged: {
        const overlay = card.Overlay.overlay
        if (!focusedItem || focusedItem === card.Window.contentItem)
            return
        for (let item = focusedItem; item; item = item.parent) {
            if (item === card) {
                focusWithin = true
                return
            }
            if (item === overlay)
                return
        }
        focusWithin = false
    }
    readonly property bool hovered: hover.hovered || focusWithin
    readonly property bool selected: page.selectedIds.indexOf(note.id) >= 0
    readonly property bool dragging: page.draggingNoteId === note.id
    property bool everHovered: false
    onHoveredChanged: if (hovered) everHovered = true
    // The right button: the page shows its one menu for this card.
    signal menuRequested()
    // The pointer of a drag, in scene coordinates.
    signal dragMoved(point scenePosition)
    signal dragEnded(point scenePosition)

    objectName: "noteCard"
    implicitHeight: body.implicitHeight + 32
    radius: 12
    color: selected ? Theme.ploxenBg850 : Theme.alpha(Theme.ploxenBg850, hovered ? 0.9 : 0.7)
    border.width: dragging ? 1.5 : (KeyboardLook.shown ? 2 : 1)
    border.color: dragging ? Theme.alpha(Theme.ploxenBlue, 0.72)
                : KeyboardLook.shown ? Theme.ploxenBlue
                : selected ? Theme.alpha(Theme.ploxenBlue, 0.3) : Theme.alpha(Theme.ploxenBorder, 0.2)
    opacity: dragging ? 0.42 : 1
    scale: dragging ? 0.985 : (hovered && !selected ? 1.004 : 1)
    Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
    Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: "Note: " + note.text
    // What its keys do: a reader of the bus works the card from the keyboard, not with the pointer.
    Accessible.description: "Return to edit, Delete to delete, Space to select, the Menu key to move it to another category."
    Keys.onReturnPressed: page.openNote(note.id)
    Keys.onEnterPressed: page.openNote(note.id)
    Keys.onDeletePressed: page.requestDelete(note.id)
    Keys.onSpacePressed: page.handleSelectionClick(note.id, false, true)
    Keys.onMenuPressed: card.menuRequested()
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            event.accepted = true
            card.menuRequested()
        }
    }

    onNearViewChanged: if (nearView) page.noteAppeared(note.id)
    Component.onCompleted: if (nearView) page.noteAppeared(note.id)

    HoverHandler { id: hover }
    property int pendingModifiers: 0
    TapHandler {
        acceptedButtons: Qt.LeftButton
        // The press is the card's: the board behind it (which clears the selection) gets none.
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onSingleTapped: function(eventPoint) {
            // A double click opens the editor instead: the single click waits it out.
            card.pendingModifiers = point.modifiers
            singleClick.restart()
        }
        onDoubleTapped: {
            singleClick.stop()
            card.page.openNote(card.note.id)
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: card.menuRequested()
    }
    // Dragging the card onto a category chip; no system drag and drop: the page follows the
    // pointer and draws the ghost.
    DragHandler {
        id: drag
        target: null
        dragThreshold: 4
        onActiveChanged: {
            if (active) {
                singleClick.stop()
                card.dragMoved(centroid.scenePosition)
            } else {
                card.dragEnded(centroid.scenePosition)
            }
        }
        onCentroidChanged: if (active) card.dragMoved(centroid.scenePosition)
    }
    Timer {
        id: singleClick
        interval: Qt.styleHints.mouseDoubleClickInterval
        onTriggered: card.page.handleSelectionClick(card.note.id, (card.pendingModifiers & Qt.ShiftModifier) !== 0,
                                                    (card.pendingModifiers & Qt.ControlModifier) !== 0)
    }

    component CardIconButton: ReminderPlainButton {
        // A click presses it and leaves the focus where it was, as a toolbar's button: the card
        // is hovered only while the pointer is over it, or the keyboard is on it.
        focusPolicy: Qt.TabFocus
        frameSide: 24
        radius: 6
        symbolSize: 13
        fill: Qt.rgba(1, 1, 1, card.hovered ? 0.08 : 0.04)
    }

    Column {
        id: body
        x: 16
        y: 16
        width: card.width - 32
        spacing: 12

        Item {
            objectName: "noteCategory"
            width: parent.width
            height: Math.max(headerTexts.implicitHeight, actions.height)
            Symbol {
                id: categorySymbol
                anchors.verticalCenter: parent.verticalCenter
                name: card.note.categoryIcon
                pointSize: 14
                color: Theme.ploxenBlue
            }
            Column {
                id: headerTexts
                anchors.left: categorySymbol.right
                anchors.leftMargin: 8
                anchors.right: actions.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    id: dateText
                    objectName: "noteDate"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: card.note.date
                    elide: Text.ElideRight
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 10
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.alpha(Theme.ploxenTextMuted, 0.5)
                }
                Text {
                    id: categoryName
                    objectName: "noteCategoryName"
                    width: parent.width
                    elide: Text.ElideRight
                    text: card.note.categoryName
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    color: Theme.alpha(Theme.ploxenBlue, 0.9)
                }
            }
            // Shown while the pointer is over the card; clicks pass only then. Made the first time
            // the card is hovered: most cards of a board never are.
            Loader {
                id: actions
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 84
                height: 24
                active: card.everHovered
                sourceComponent: Row {
                    objectName: "noteActions"
                    spacing: 6
                    opacity: 0
                    enabled: card.hovered
                    Behavior on opacity { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
                    Component.onCompleted: opacity = Qt.binding(function() { return card.hovered ? 1 : 0 })
                    CardIconButton {
                        objectName: "noteCopy"
                        symbol: "doc.on.doc"
                        foreground: Theme.ploxenBlue
                        help: "Copy note"
                        onClicked: card.page.copyNote(card.note.id)
                    }
                    CardIconButton {
                        objectName: "noteEdit"
                        symbol: "pencil"
                        foreground: Theme.ploxenTextMuted
                        help: "Edit note"
                        onClicked: card.page.openNote(card.note.id)
                    }
                    CardIconButton {
                        objectName: "noteDelete"
                        symbol: "trash"
                        foreground: Theme.alpha(Theme.ploxenRed, 0.8)
                        help: "Delete note"
                        onClicked: card.page.requestDelete(card.note.id)
                    }
                }
            }
        }

        Text {
            objectName: "noteText"
            width: parent.width
            text: card.note.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 12
            elide: Text.ElideRight
            font.pixelSize: 14
            lineHeight: 1.2
            color: Theme.ploxenText
        }

        // The first four tasks in their box; a click on a row ticks it or opens it again.
        NoteTaskList {
            visible: card.note.tasks.length > 0
            width: parent.width
            tasks: card.note.tasks
            onToggleTask: (taskId) => card.page.toggleTask(card.note.id, taskId)
        }

        // The tags in one row that scrolls sideways.
        Flickable {
            visible: card.note.tags.length > 0
            width: parent.width
            height: tagStrip.implicitHeight + 4
            contentWidth: tagStrip.implicitWidth
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentWidth > width
            clip: true
            Row {
                id: tagStrip
                y: 2
                spacing: 8
                Repeater {
                    model: card.note.tags
                    delegate: AbstractButton {
                        id: tagButton
                        required property var modelData
                        readonly property var look: ({
                            "shopping": ["cart", Theme.alpha(Theme.ploxenYellow, 0.16)],
                            "link": ["link", Theme.alpha(Theme.ploxenBlue, 0.14)],
                            "reminder": ["bell", Theme.alpha(Theme.ploxenGreen, 0.16)]
                        })[modelData.type] || ["sparkles", Qt.rgba(1, 1, 1, 0.08)]
                        objectName: "noteTag"
                        width: tagRow.implicitWidth + 16
                        height: tagRow.implicitHeight + 10
                        // Tab reaches it; a click leaves the focus where it was.
                        focusPolicy: Qt.TabFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.label
                        Keys.onReturnPressed: clicked()
                        onClicked: card.page.openTag(card.note.id, modelData.id)
                        background: Rectangle {
                            radius: height / 2
                            color: tagButton.look[1]
                            border.width: tagButton.visualFocus ? 2 : 1
                            border.color: tagButton.visualFocus ? Theme.ploxenBlue : Qt.rgba(1, 1, 1, 0.12)
                        }
                        contentItem: Item {
                            Row {
                                id: tagRow
                                anchors.centerIn: parent
                                spacing: 6
                                Symbol { name: tagButton.look[0]; pointSize: 9; weight: 600; color: Theme.neutral200; anchors.verticalCenter: parent.verticalCenter }
                                Text {
                                    objectName: "noteTagLabel"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Math.min(implicitWidth, 220)
                                    text: tagButton.modelData.label
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.pixelSize: 10
                                    font.weight: Font.Medium
                                    color: Theme.neutral200
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

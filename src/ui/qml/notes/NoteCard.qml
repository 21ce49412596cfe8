import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import "../reminders"

// One note on the board: its category, date and text (at most 12 lines), up to four tasks that
// tick in place, its tags, and on hover copy, edit and delete. A double click (or Return) opens
// the editor; the right button asks the page for the menu with the same actions and "Move to". It tells the
// page when it comes near the visible part of the board, for paging.
Rectangle {
    id: card
    required property var page
    required property var note
    // Whether the card lies within one screen of the board's visible part.
    property bool nearView: false
    readonly property bool hovered: hover.hovered || activeFocus
    readonly property bool selected: page.selectedIds.indexOf(note.id) >= 0
    // The right button: the page shows its one menu for this card.
    signal menuRequested()
    // The pointer of a drag, in scene coordinates.
    signal dragMoved(point scenePosition)
    signal dragEnded(point scenePosition)
    opacity: page.draggingNoteId === note.id ? 0.45 : 1

    objectName: "noteCard"
    implicitHeight: body.implicitHeight + 36
    radius: 16
    color: Theme.alpha(Theme.neutral850, 0.7)
    border.width: activeFocus || selected ? 2 : 1
    border.color: activeFocus || selected ? Theme.ploxenBlue : Qt.rgba(1, 1, 1, hovered ? 0.12 : 0.06)
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: "Note: " + note.text
    Keys.onReturnPressed: page.openNote(note.id)
    Keys.onEnterPressed: page.openNote(note.id)
    Keys.onDeletePressed: page.requestDelete(note.id)
    Keys.onSpacePressed: page.handleSelectionClick(note.id, false, true)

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

    Column {
        id: body
        x: 18
        y: 18
        width: card.width - 36
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(categoryPill.height, actions.height)
            Rectangle {
                id: categoryPill
                objectName: "noteCategory"
                // Leaves room for the date or the actions beside it.
                width: Math.min(categorySymbol.width + 5 + categoryName.implicitWidth + 16,
                                parent.width - (actions.visible ? actions.width : dateText.implicitWidth) - 10)
                height: categoryRow.implicitHeight + 8
                radius: height / 2
                color: Qt.rgba(1, 1, 1, 0.05)
                clip: true
                Row {
                    id: categoryRow
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    Symbol { id: categorySymbol; name: card.note.categoryIcon; pointSize: 10; color: Theme.neutral400; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        id: categoryName
                        objectName: "noteCategoryName"
                        width: Math.min(implicitWidth, categoryPill.width - 16 - categorySymbol.width - 5)
                        elide: Text.ElideRight
                        text: card.note.categoryName
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: Theme.neutral400
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            Text {
                id: dateText
                objectName: "noteDate"
                visible: !actions.visible
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: card.note.date
                font.pixelSize: 11
                color: Theme.neutral500
            }
            Row {
                id: actions
                objectName: "noteActions"
                visible: card.hovered
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                ReminderPlainButton {
                    objectName: "noteCopy"
                    symbol: "doc.on.doc"
                    frameSide: 26
                    foreground: Theme.neutral400
                    fill: Qt.rgba(1, 1, 1, 0.05)
                    help: "Copy"
                    onClicked: card.page.copyNote(card.note.id)
                }
                ReminderPlainButton {
                    objectName: "noteEdit"
                    symbol: "pencil"
                    frameSide: 26
                    foreground: Theme.neutral400
                    fill: Qt.rgba(1, 1, 1, 0.05)
                    help: "Edit"
                    onClicked: card.page.openNote(card.note.id)
                }
                ReminderPlainButton {
                    objectName: "noteDelete"
                    symbol: "trash"
                    frameSide: 26
                    foreground: Theme.neutral400
                    fill: Qt.rgba(1, 1, 1, 0.05)
                    help: "Delete"
                    onClicked: card.page.requestDelete(card.note.id)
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
            color: Theme.neutral200
        }

        Column {
            visible: card.note.tasks.length > 0
            width: parent.width
            spacing: 6
            Repeater {
                model: card.note.tasks
                delegate: Row {
                    required property var modelData
                    objectName: "noteTask"
                    width: parent.width
                    spacing: 8
                    ReminderPlainButton {
                        objectName: "noteTaskTick"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: modelData.isDone ? "checkmark.circle.fill" : "circle"
                        symbolSize: 13
                        frameSide: 20
                        foreground: modelData.isDone ? Theme.ploxenGreen : Theme.neutral500
                        help: modelData.isDone ? "Mark not done" : "Mark done"
                        onClicked: card.page.toggleTask(card.note.id, modelData.id)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 28
                        text: modelData.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        font.strikeout: modelData.isDone
                        color: modelData.isDone ? Theme.neutral500 : Theme.neutral300
                    }
                }
            }
            Text {
                visible: card.note.moreTasks > 0
                textFormat: Text.PlainText
                text: "+" + card.note.moreTasks + " more"
                font.pixelSize: 11
                color: Theme.neutral500
            }
        }

        Flow {
            visible: card.note.tags.length > 0
            width: parent.width
            spacing: 6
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
                    width: Math.min(tagRow.implicitWidth + 16, body.width)
                    height: tagRow.implicitHeight + 10
                    focusPolicy: Qt.StrongFocus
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
                                width: Math.min(implicitWidth, body.width - 40)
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

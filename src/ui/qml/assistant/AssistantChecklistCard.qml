import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The task list of a reply ("- [ ] " and "- [x] " lines) as a framed card of rows the user ticks
// off and on. An item is drawn done when it arrived done or its id is among the ticked ones; a tap
// flips its id in `toggledItemIDs` (so an item that arrived done stays done). The ticks belong to
// the bubble that hosts the card and go when its view is made afresh; the message never changes.
// `items` holds {id, text, isDone} in message order; `toggledItemIDs` is a set of ids (an object
// whose keys are the ids), handed back whole through `toggledItemIDsEdited` after each tap.
Rectangle {
    id: card
    property var items: []
    property var toggledItemIDs: ({})
    signal toggledItemIDsEdited(var ids)

    function isDone(item) { return item.isDone || card.toggledItemIDs[item.id] === true }
    function toggle(id) {
        const ids = Object.assign({}, card.toggledItemIDs)
        if (ids[id] === true)
            delete ids[id]
        else
            ids[id] = true
        card.toggledItemIDsEdited(ids)
    }

    implicitHeight: column.implicitHeight + 24
    radius: 8
    color: Theme.ploxenBg850
    border.width: 1
    border.color: Theme.alpha(Theme.ploxenBorder, 0.2)

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8
        Row {
            spacing: 6
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "checklist"
                pointSize: 11
                weight: Font.DemiBold
                color: Theme.ploxenGreen
            }
            Text {
                objectName: "assistantChecklistHeader"
                anchors.verticalCenter: parent.verticalCenter
                text: "TASKS"
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: Theme.ploxenTextMuted
            }
        }
        Repeater {
            model: card.items
            delegate: AbstractButton {
                id: row
                required property var modelData
                readonly property bool done: card.isDone(modelData)
                objectName: "assistantChecklistItem"
                width: column.width
                implicitHeight: Math.max(mark.implicitHeight, label.implicitHeight) + 6
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.CheckBox
                Accessible.name: modelData.text
                Accessible.checkable: true
                Accessible.checked: done
                onClicked: card.toggle(modelData.id)
                background: Rectangle {
                    radius: 4
                    color: "transparent"
                    border.width: row.visualFocus ? 1 : 0
                    border.color: Theme.ploxenAccent
                }
                contentItem: Item {
                    Symbol {
                        id: mark
                        objectName: "assistantChecklistMark"
                        y: 3
                        name: row.done ? "checkmark.circle.fill" : "circle"
                        pointSize: 13
                        weight: Font.DemiBold
                        color: row.done ? Theme.ploxenGreen : Theme.ploxenTextMuted
                    }
                    Text {
                        id: label
                        objectName: "assistantChecklistText"
                        x: mark.width + 10
                        y: 3
                        width: parent.width - x
                        text: row.modelData.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        font.strikeout: row.done
                        color: row.done ? Theme.ploxenTextMuted : Theme.ploxenText
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The classic recent-dictations card: "HISTORY" with the count of the whole history, "Show more"
// from four dictations on, "Clear" (asked first), and the rows (three, or all once opened) in a
// list at most 200 high (420 opened).
PloxenCard {
    id: card
    required property var page
    objectName: "classicHistoryCard"
    padding: 16
    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        width: parent.width
        spacing: 12
        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, toggle.implicitHeight, clear.implicitHeight)
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Text {
                    id: title
                    objectName: "classicHistoryTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "HISTORY"
                    font.pixelSize: 9
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.5
                    color: Theme.ploxenTextMuted
                }
                Rectangle {
                    objectName: "classicHistoryCount"
                    visible: card.page.totalCount > 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: countText.implicitWidth + 12
                    height: countText.implicitHeight + 4
                    radius: 4
                    color: Theme.ploxenBgLight
                    Text { id: countText; anchors.centerIn: parent; textFormat: Text.PlainText; text: card.page.totalCount; font.pixelSize: 9; color: Theme.ploxenTextMuted }
                }
            }
            Row {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: 12
                PlainButton {
                    id: toggle
                    objectName: "classicHistoryToggle"
                    visible: card.page.totalCount >= 4
                    text: card.page.expanded ? "Show less" : "Show more"
                    implicitWidth: toggleRow.implicitWidth + 4
                    implicitHeight: toggleRow.implicitHeight + 4
                    contentItem: Item {
                        Row {
                            id: toggleRow
                            anchors.centerIn: parent
                            spacing: 4
                            Text { anchors.verticalCenter: parent.verticalCenter; textFormat: Text.PlainText; text: toggle.text; font.pixelSize: 9; font.weight: Font.Medium; color: Theme.ploxenTextSecondary }
                            Symbol { anchors.verticalCenter: parent.verticalCenter; name: card.page.expanded ? "chevron.up" : "chevron.down"; pointSize: 7; color: Theme.ploxenTextSecondary }
                        }
                    }
                    onClicked: card.page.toggleExpanded()
                }
                PlainButton {
                    id: clear
                    objectName: "classicHistoryClear"
                    visible: card.page.totalCount > 0
                    text: "Clear"
                    implicitWidth: clearText.implicitWidth + 4
                    implicitHeight: clearText.implicitHeight + 4
                    contentItem: Text { id: clearText; text: "Clear"; font.pixelSize: 9; font.weight: Font.Medium; color: Theme.ploxenTextMuted; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                    onClicked: confirm.open()
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.ploxenBorder5 }
        FocusFollower { flickable: list }
        Flickable {
            id: list
            visible: rowsColumn.height > 0 && card.page.totalCount > 0
            width: parent.width
            height: Math.min(rowsColumn.implicitHeight + 8, card.page.expanded ? 420 : 200)
            contentHeight: rowsColumn.implicitHeight + 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
            Column {
                id: rowsColumn
                y: 4
                width: list.width
                Repeater {
                    id: rows
                    model: card.page.rows
                    delegate: Column {
                        required property int index
                        required property string entryId
                        required property string text
                        required property int wordCount
                        width: rowsColumn.width
                        HomeHistoryRow {
                            x: 4
                            width: parent.width - 8 - (list.contentHeight > list.height ? 10 : 0)
                            page: card.page
                            entryId: parent.entryId
                            rowText: parent.text
                            wordCount: parent.wordCount
                            // A long opened list is read with the pointer; collapsed, Tab visits each row.
                            focusPolicy: card.page.expanded ? Qt.NoFocus : Qt.StrongFocus
                        }
                        Item { width: 1; height: 6 }
                        Rectangle {
                            visible: index < rows.count - 1
                            x: 8
                            width: parent.width - 16
                            height: 1
                            color: Qt.rgba(Theme.ploxenBorder5.r, Theme.ploxenBorder5.g, Theme.ploxenBorder5.b, Theme.ploxenBorder5.a * 0.5)
                        }
                        Item { width: 1; height: index < rows.count - 1 ? 6 : 0 }
                    }
                }
            }
        }
        Text {
            objectName: "classicHistoryEmpty"
            visible: card.page.totalCount === 0
            width: parent.width
            height: 120
            text: "No transcriptions yet"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 11
            color: Theme.ploxenTextMuted
        }
        UndoBar {
            width: parent.width
            message: card.page.undoText.length > 0 ? card.page.undoText : card.page.statusText
            undoable: card.page.undoText.length > 0
            onUndoRequested: card.page.undo()
        }
    }
    ClearHistoryConfirm {
        id: confirm
        count: card.page.totalCount
        onConfirmed: card.page.clearHistory()
    }
}

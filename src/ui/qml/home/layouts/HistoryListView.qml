import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls

// The dashboard layout's recent history: "HISTORY" with the count of the whole history and the
// lifetime words, "show full history"/"collapse" from four dictations on, "clear" (asked
// first), and the compact rows (three, or all once opened) in a scrolling list.
Rectangle {
    id: card
    required property var page
    objectName: "historyListCard"
    radius: 16
    color: Qt.rgba(Theme.ploxenContrast.r, Theme.ploxenContrast.g, Theme.ploxenContrast.b, 0.03)
    clip: true
    function faded(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    Item {
        id: header
        width: parent.width
        height: Math.max(title.implicitHeight, clear.implicitHeight) + 24
        Row {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Text {
                id: title
                objectName: "historyListTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: "HISTORY"
                font.pixelSize: 10
                font.weight: Font.DemiBold
                font.letterSpacing: 1
                color: card.faded(Theme.ploxenTextMuted, 0.6)
            }
            Rectangle {
                objectName: "historyListCount"
                visible: card.page.totalCount > 0
                anchors.verticalCenter: parent.verticalCenter
                width: countText.implicitWidth + 12
                height: countText.implicitHeight + 4
                radius: height / 2
                color: card.faded(Theme.ploxenContrast, 0.1)
                Text { id: countText; anchors.centerIn: parent; textFormat: Text.PlainText; text: card.page.totalCount; font.pixelSize: 10; font.weight: Font.Medium; color: card.faded(Theme.ploxenTextMuted, 0.5) }
            }
            Text {
                objectName: "historyListWords"
                visible: card.page.totalCount > 0
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: card.page.lifetimeWords + " words"
                font.pixelSize: 9
                color: card.faded(Theme.ploxenTextMuted, 0.4)
            }
            PlainButton {
                id: toggle
                objectName: "historyListToggle"
                visible: card.page.totalCount >= 4
                anchors.verticalCenter: parent.verticalCenter
                text: card.page.expanded ? "collapse" : "show full history"
                implicitWidth: toggleText.implicitWidth + 4
                implicitHeight: toggleText.implicitHeight + 4
                contentItem: Text { id: toggleText; textFormat: Text.PlainText; text: toggle.text; font.pixelSize: 10; color: toggle.hovered ? Theme.ploxenCyan : card.faded(Theme.ploxenTextMuted, 0.6); horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                onClicked: card.page.toggleExpanded()
            }
        }
        PlainButton {
            id: clear
            objectName: "historyListClear"
            visible: card.page.totalCount > 0
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            text: "clear"
            implicitWidth: clearText.implicitWidth + 4
            implicitHeight: clearText.implicitHeight + 4
            contentItem: Text { id: clearText; text: "clear"; font.pixelSize: 10; color: clear.hovered ? card.faded(Theme.ploxenRed, 0.8) : card.faded(Theme.ploxenTextMuted, 0.5); horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
            onClicked: confirm.open()
        }
    }
    FocusFollower { flickable: list }
    Flickable {
        id: list
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: undo.top }
        contentHeight: rowsColumn.implicitHeight + 12
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
        Column {
            id: rowsColumn
            x: 12
            width: list.width - 24 - (list.contentHeight > list.height ? 8 : 0)
            spacing: 8
            Text {
                objectName: "historyListEmpty"
                visible: card.page.totalCount === 0
                width: parent.width
                topPadding: 40
                bottomPadding: 40
                horizontalAlignment: Text.AlignHCenter
                text: "transcriptions appear here"
                font.pixelSize: 12
                color: card.faded(Theme.ploxenTextMuted, 0.4)
            }
            Repeater {
                model: card.page.rows
                delegate: Item {
                    id: slot
                    required property string entryId
                    required property string text
                    required property int originalWordCount
                    required property string relativeDate
                    width: rowsColumn.width
                    height: compactRow.implicitHeight
                    CompactHistoryRow {
                        id: compactRow
                        width: parent.width
                        page: card.page
                        entryId: slot.entryId
                        rowText: slot.text
                        originalWordCount: slot.originalWordCount
                        relativeDate: slot.relativeDate
                        // A long opened list is read with the pointer; collapsed, Tab visits each row.
                        focusPolicy: card.page.expanded ? Qt.NoFocus : Qt.StrongFocus
                    }
                }
            }
        }
    }
    UndoBar {
        id: undo
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: visible ? 12 : 0 }
        message: card.page.undoText.length > 0 ? card.page.undoText : card.page.statusText
        undoable: card.page.undoText.length > 0
        onUndoRequested: card.page.undo()
    }
    ClearHistoryConfirm {
        id: confirm
        count: card.page.totalCount
        onConfirmed: card.page.clearHistory()
    }
}

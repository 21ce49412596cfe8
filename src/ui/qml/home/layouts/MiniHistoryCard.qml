import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls

// The compact recent-history card: "RECENT HISTORY", "Show more"/"Show less" once there is any
// history, and three rows (ten once opened).
PloxenCard {
    id: card
    required property var page
    objectName: "miniHistoryCard"
    padding: 16
    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        width: parent.width
        spacing: 12
        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, toggle.implicitHeight)
            Text {
                id: title
                objectName: "miniHistoryTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: "RECENT HISTORY"
                font.pixelSize: 10
                font.weight: Font.DemiBold
                font.letterSpacing: 0.5
                color: Theme.ploxenTextMuted
            }
            PlainButton {
                id: toggle
                objectName: "miniHistoryToggle"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                visible: card.page.totalCount > 0
                text: card.page.expanded ? "Show less" : "Show more"
                implicitWidth: toggleText.implicitWidth + 4
                implicitHeight: toggleText.implicitHeight + 4
                contentItem: Text { id: toggleText; textFormat: Text.PlainText; text: toggle.text; font.pixelSize: 10; font.weight: Font.Medium; color: Theme.ploxenTextSecondary; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                onClicked: card.page.toggleExpanded()
            }
        }
        Column {
            width: parent.width
            visible: card.page.totalCount > 0
            Repeater {
                model: card.page.rows
                delegate: Item {
                    id: slot
                    required property string entryId
                    required property string text
                    required property int spaceWordCount
                    required property bool canRetry
                    width: column.width
                    height: miniRow.implicitHeight
                    MiniHistoryRow {
                        id: miniRow
                        width: parent.width
                        page: card.page
                        entryId: slot.entryId
                        rowText: slot.text
                        spaceWordCount: slot.spaceWordCount
                        canRetry: slot.canRetry
                    }
                }
            }
        }
        Text {
            objectName: "miniHistoryEmpty"
            visible: card.page.totalCount === 0
            width: parent.width
            topPadding: 24
            bottomPadding: 24
            horizontalAlignment: Text.AlignHCenter
            text: "Transcriptions will appear here"
            font.pixelSize: 12
            color: Theme.ploxenTextSecondary
        }
        UndoBar {
            width: parent.width
            message: card.page.undoText.length > 0 ? card.page.undoText : card.page.statusText
            undoable: card.page.undoText.length > 0
            onUndoRequested: card.page.undo()
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// One dictation of the dashboard layout's history: its text (two lines at most), word count and
// day or time; a click copies it as one line and shows "Copied" once the clipboard holds it;
// under the pointer "Copy" and a trash button.
PlainButton {
    id: row
    required property var page
    required property string entryId
    required property string rowText
    required property int originalWordCount
    required property string relativeDate
    readonly property bool copied: page.copiedId === entryId
    function faded(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    objectName: "compactRow"
    text: rowText
    ringRadius: 12
    implicitHeight: Math.max(textColumn.implicitHeight, 16) + 24
    onClicked: page.copy(entryId)
    Keys.onDeletePressed: page.remove(entryId)

    background: Rectangle {
        radius: 12
        color: row.faded(Theme.ploxenContrast, row.hovered ? 0.12 : 0.05)
        Behavior on color { ColorAnimation { duration: 150 } }
        border.width: row.visualFocus ? 2 : 0
        border.color: Theme.ploxenBlue
    }
    contentItem: Item {
        Column {
            id: textColumn
            x: 12
            y: 12
            width: parent.width - 24 - 60 - 12
            spacing: 6
            Text {
                objectName: "compactRowText"
                width: parent.width
                text: row.rowText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 12
                color: row.faded(Theme.ploxenText, row.hovered ? 0.95 : 0.75)
            }
            Row {
                spacing: 8
                Text { objectName: "compactRowWords"; textFormat: Text.PlainText; text: Theme.countText(row.originalWordCount, "word", "words"); font.pixelSize: 9; color: row.faded(Theme.ploxenTextMuted, 0.5) }
                Text { text: "•"; font.pixelSize: 9; color: row.faded(Theme.ploxenTextMuted, 0.3) }
                Text { objectName: "compactRowDate"; textFormat: Text.PlainText; text: row.relativeDate; font.pixelSize: 9; color: row.faded(Theme.ploxenTextMuted, 0.5) }
            }
        }
        Row {
            anchors { right: parent.right; rightMargin: 12; top: parent.top; topMargin: 12 }
            spacing: 6
            Row {
                objectName: "compactCopied"
                visible: row.copied
                spacing: 4
                Symbol { anchors.verticalCenter: parent.verticalCenter; name: "checkmark"; pointSize: 9; weight: Font.DemiBold; color: row.faded(Theme.ploxenGreen, 0.9) }
                Text { anchors.verticalCenter: parent.verticalCenter; text: "Copied"; font.pixelSize: 10; font.weight: Font.Medium; color: row.faded(Theme.ploxenGreen, 0.9) }
            }
            Text {
                objectName: "compactCopyLabel"
                visible: !row.copied && row.hovered
                anchors.verticalCenter: parent.verticalCenter
                text: "Copy"
                font.pixelSize: 10
                color: copyHover.hovered ? Theme.ploxenCyan : row.faded(Theme.ploxenTextMuted, 0.7)
                HoverHandler { id: copyHover }
            }
            PlainButton {
                id: trash
                objectName: "compactDelete"
                visible: row.hovered && !row.copied
                focusPolicy: Qt.NoFocus
                text: "Delete"
                implicitWidth: 16
                implicitHeight: 16
                contentItem: Item { Symbol { anchors.centerIn: parent; name: "trash"; pointSize: 10; color: trash.hovered ? row.faded(Theme.ploxenRed, 0.9) : row.faded(Theme.ploxenTextMuted, 0.6) } }
                onClicked: row.page.remove(row.entryId)
            }
        }
    }
}

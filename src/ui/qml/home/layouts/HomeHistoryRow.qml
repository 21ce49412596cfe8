import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// One dictation of the classic history card: its text on one line and its word count; under the
// pointer "Copy" and "Delete"; a click copies and shows "Copied!" for a moment.
PlainButton {
    id: row
    required property var page
    required property string entryId
    required property string rowText
    required property int wordCount
    readonly property bool copied: page.copiedId === entryId

    objectName: "classicRow"
    text: rowText
    implicitHeight: 44
    onClicked: page.copy(entryId)
    Keys.onDeletePressed: page.remove(entryId)

    background: Rectangle {
        radius: 6
        color: Qt.rgba(Theme.ploxenBgLight.r, Theme.ploxenBgLight.g, Theme.ploxenBgLight.b, row.hovered ? 0.6 : 0.25)
        border.width: row.visualFocus ? 2 : 0
        border.color: Theme.ploxenBlue
    }
    contentItem: Item {
        Text {
            objectName: "classicRowText"
            anchors { left: parent.left; leftMargin: 10; right: words.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            text: row.rowText
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: 11
            color: Theme.ploxenText
        }
        Text {
            id: words
            objectName: "classicRowWords"
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            width: 60
            visible: !row.copied && !row.hovered
            horizontalAlignment: Text.AlignRight
            textFormat: Text.PlainText
            text: Theme.countText(row.wordCount, "word", "words")
            font.pixelSize: 9
            color: Theme.ploxenTextMuted
        }
        Rectangle {
            objectName: "classicCopied"
            visible: row.copied
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            width: copiedText.implicitWidth + 16
            height: copiedText.implicitHeight + 8
            radius: 4
            color: Theme.ploxenBgLight
            Text { id: copiedText; anchors.centerIn: parent; text: "Copied!"; font.pixelSize: 9; font.weight: Font.Medium; color: Theme.ploxenTextMuted }
        }
        Row {
            visible: row.hovered && !row.copied
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            spacing: 12
            PlainButton {
                text: "Copy"
                focusPolicy: Qt.NoFocus
                contentItem: Text { text: "Copy"; font.pixelSize: 9; font.weight: Font.Medium; color: Theme.ploxenTextMuted }
                onClicked: row.page.copy(row.entryId)
            }
            PlainButton {
                text: "Delete"
                focusPolicy: Qt.NoFocus
                contentItem: Text { text: "Delete"; font.pixelSize: 9; font.weight: Font.Medium; color: Qt.rgba(Theme.ploxenRed.r, Theme.ploxenRed.g, Theme.ploxenRed.b, 0.6) }
                onClicked: row.page.remove(row.entryId)
            }
        }
    }
}

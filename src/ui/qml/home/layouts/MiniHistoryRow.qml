import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// One dictation of the compact card: its text (two lines at most) and word count; a click copies
// it as one line and shows "Copied"; under the pointer a delete button and a menu (Copy, Retry
// when the recording was kept, Delete).
PlainButton {
    id: row
    required property var page
    required property string entryId
    required property string rowText
    required property int spaceWordCount
    required property bool canRetry
    readonly property bool copied: page.copiedId === entryId
    readonly property bool showsActions: (hovered || menu.opened) && !copied

    objectName: "miniRow"
    text: rowText
    implicitHeight: Math.max(textColumn.implicitHeight, 28) + 24
    onClicked: page.copy(entryId)
    Keys.onDeletePressed: page.remove(entryId)

    background: Rectangle {
        radius: 8
        color: row.hovered ? Qt.rgba(Theme.ploxenContrast.r, Theme.ploxenContrast.g, Theme.ploxenContrast.b, 0.07) : "transparent"
        border.width: row.visualFocus ? 2 : 0
        border.color: Theme.ploxenBlue
    }
    contentItem: Item {
        Column {
            id: textColumn
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 28 - 70 - 12
            spacing: 4
            Text {
                objectName: "miniRowText"
                width: parent.width
                text: row.rowText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 13
                color: Qt.rgba(Theme.ploxenText.r, Theme.ploxenText.g, Theme.ploxenText.b, 0.9)
            }
            Text {
                objectName: "miniRowWords"
                textFormat: Text.PlainText
                text: Theme.countText(row.spaceWordCount, "word", "words")
                font.pixelSize: 10
                color: Qt.rgba(Theme.ploxenTextMuted.r, Theme.ploxenTextMuted.g, Theme.ploxenTextMuted.b, 0.65)
            }
        }
        Item {
            anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
            width: 70
            height: 28
            Rectangle {
                objectName: "miniCopied"
                visible: row.copied
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: copiedText.implicitWidth + 20
                height: copiedText.implicitHeight + 10
                radius: 6
                color: Qt.rgba(Theme.ploxenGreen.r, Theme.ploxenGreen.g, Theme.ploxenGreen.b, 0.12)
                Text { id: copiedText; anchors.centerIn: parent; text: "Copied"; font.pixelSize: 11; font.weight: Font.Medium; color: Theme.ploxenGreen }
            }
            Row {
                visible: row.showsActions
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: 6
                Repeater {
                    model: [{ name: "trash", label: "Delete" }, { name: "ellipsis", label: "More actions" }]
                    delegate: PlainButton {
                        required property var modelData
                        focusPolicy: Qt.NoFocus
                        text: modelData.label
                        implicitWidth: 28
                        implicitHeight: 24
                        background: Rectangle { radius: 6; color: Qt.rgba(Theme.ploxenContrast.r, Theme.ploxenContrast.g, Theme.ploxenContrast.b, 0.04) }
                        contentItem: Item {
                            Symbol { anchors.centerIn: parent; name: modelData.name; pointSize: 11; weight: Font.Medium; color: Qt.rgba(Theme.ploxenTextMuted.r, Theme.ploxenTextMuted.g, Theme.ploxenTextMuted.b, 0.8) }
                        }
                        onClicked: modelData.name === "trash" ? row.page.remove(row.entryId) : menu.open()
                    }
                }
            }
            PloxenPopup {
                id: menu
                objectName: "miniRowMenu"
                role: Accessible.PopupMenu
                y: 28
                x: parent.width - width
                width: 180
                padding: 6
                focus: true
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                background: Rectangle { radius: 10; color: Theme.ploxenBg850; border.width: 1; border.color: Theme.ploxenBorder10 }
                contentItem: Column {
                    spacing: 2
                    ContextMenuItem { icon: "doc.on.doc"; title: "Copy"; action: () => { menu.close(); row.page.copy(row.entryId) } }
                    ContextMenuItem { visible: row.canRetry; icon: "arrow.clockwise"; title: "Retry"; action: () => { menu.close(); row.page.retry(row.entryId) } }
                    PloxenDivider { x: 8; width: parent.width - 16; color: Theme.ploxenBorder5 }
                    ContextMenuItem { icon: "trash"; title: "Delete"; isDestructive: true; action: () => { menu.close(); row.page.remove(row.entryId) } }
                }
            }
        }
    }
}

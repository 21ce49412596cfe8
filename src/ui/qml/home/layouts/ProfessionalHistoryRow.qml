import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// One dictation of the professional history: its text (two lines at most), time, word count and
// processing time; under the pointer a copy button and a "more" menu (retry from the kept
// recording, delete).
Item {
    id: row
    required property var page
    required property string entryId
    required property string rowText
    required property string clockTime
    required property int wordCount
    required property int latencyMs
    required property bool canRetry
    readonly property bool isHovered: hover.hovered || menu.opened

    objectName: "professionalRow"
    implicitHeight: Math.max(textColumn.implicitHeight, 24) + 24

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: row.isHovered ? Qt.rgba(Theme.ploxenContrast.r, Theme.ploxenContrast.g, Theme.ploxenContrast.b, 0.05) : "transparent"
    }
    Column {
        id: textColumn
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 24 - 60 - 12
        spacing: 6
        Text {
            objectName: "professionalRowText"
            width: parent.width
            text: row.rowText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 13
            color: Theme.ploxenText
        }
        Row {
            spacing: 8
            Text { textFormat: Text.PlainText; text: row.clockTime; font.pixelSize: 11; color: Theme.ploxenTextMuted }
            Text { text: "•"; font.pixelSize: 11; color: Theme.ploxenTextMuted }
            Text { textFormat: Text.PlainText; text: Theme.countText(row.wordCount, "word", "words"); font.pixelSize: 11; color: Theme.ploxenTextMuted }
            Text { visible: row.latencyMs >= 1; text: "•"; font.pixelSize: 11; color: Theme.ploxenTextMuted }
            Text { visible: row.latencyMs >= 1; textFormat: Text.PlainText; text: "%1ms".arg(row.latencyMs); font.pixelSize: 11; color: Theme.ploxenTextMuted }
        }
    }
    Row {
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        spacing: 4
        visible: row.isHovered
        PlainButton {
            objectName: "professionalCopy"
            text: "Copy"
            focusPolicy: Qt.NoFocus
            implicitWidth: 24
            implicitHeight: 24
            ToolTip.visible: hovered
            ToolTip.text: "Copy"
            contentItem: Item { Symbol { anchors.centerIn: parent; name: "doc.on.doc"; pointSize: 12; color: Theme.ploxenTextMuted } }
            onClicked: row.page.copy(row.entryId)
        }
        PlainButton {
            id: more
            objectName: "professionalMore"
            text: "More actions"
            focusPolicy: Qt.NoFocus
            implicitWidth: 24
            implicitHeight: 24
            background: Rectangle { radius: 12; color: menu.opened ? Qt.rgba(Theme.ploxenContrast.r, Theme.ploxenContrast.g, Theme.ploxenContrast.b, 0.1) : "transparent" }
            contentItem: Item { Symbol { anchors.centerIn: parent; name: "ellipsis"; pointSize: 12; color: Theme.ploxenTextMuted } }
            onClicked: menu.opened ? menu.close() : menu.open()
            PloxenPopup {
                id: menu
                objectName: "professionalRowMenu"
                role: Accessible.PopupMenu
                y: more.height + 4
                x: more.width - width
                width: 180
                padding: 6
                focus: true
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                background: Rectangle { radius: 10; color: Theme.ploxenBg850; border.width: 1; border.color: Theme.ploxenBorder10 }
                contentItem: Column {
                    spacing: 2
                    ContextMenuItem {
                        visible: row.canRetry
                        icon: "arrow.clockwise"
                        title: "Retry transcript"
                        action: () => { menu.close(); row.page.retry(row.entryId) }
                    }
                    PloxenDivider { visible: row.canRetry; x: 8; width: parent.width - 16; color: Theme.ploxenBorder5 }
                    ContextMenuItem {
                        icon: "trash"
                        title: "Delete transcript"
                        isDestructive: true
                        action: () => { menu.close(); row.page.remove(row.entryId) }
                    }
                }
            }
        }
    }
    HoverHandler { id: hover }
}

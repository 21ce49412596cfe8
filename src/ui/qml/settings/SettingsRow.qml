import QtQuick
import Ploxen.Theme
import Ploxen.Controls

// A row of a settings card: the title and, when given, a wrapping subtitle on the leading side;
// the page's control on the trailing side, vertically centred, never over the text.
SettingsCardItem {
    id: row
    property string title
    property string subtitle
    property color subtitleColor: Theme.ploxenTextMuted
    property string subtitleName: "rowSubtitle"
    // Why the row's control cannot do what it is set to, under the subtitle; a screen reader
    // announces it as it shows.
    property string note
    property string noteName: "rowNote"
    // The trailing control.
    property alias trailing: trailingBox.data
    readonly property real trailingWidth: trailingBox.childrenRect.width

    Item {
        width: row.contentWidth
        height: Math.max(texts.implicitHeight, trailingBox.childrenRect.height)
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, parent.width - row.trailingWidth - 16)
            spacing: 3
            // The row's control carries its title as its name.
            Text {
                objectName: "rowTitle"
                width: parent.width
                textFormat: Text.PlainText
                text: row.title
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Theme.ploxenText
                wrapMode: Text.Wrap
            }
            PloxenText {
                objectName: row.subtitleName
                visible: row.subtitle.length > 0
                width: parent.width
                textFormat: Text.PlainText
                text: row.subtitle
                font.pixelSize: 12
                color: row.subtitleColor
                wrapMode: Text.Wrap
            }
            PloxenAnnouncedText {
                objectName: row.noteName
                visible: row.note.length > 0
                width: parent.width
                text: row.note
                font.pixelSize: 12
                color: Theme.ploxenRed
                wrapMode: Text.Wrap
            }
        }
        Item {
            id: trailingBox
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }
}

// One dictionary word: its origin mark, the word on one line, and edit and delete buttons that
// appear while the pointer is over the card or the keyboard is on one of them.
import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

Rectangle {
    id: root
    property string word
    property int cardWidth: 200
    property bool isAutoAdded: false
    property bool isHovered: hover.containsMouse || editButton.keyboardFocused || deleteButton.keyboardFocused
    signal edit()
    signal remove()
    width: cardWidth
    height: content.implicitHeight + 22
    radius: 12
    color: Qt.rgba(1, 1, 1, isHovered ? 0.045 : 0.028)
    border.width: 1
    border.color: isHovered ? Qt.rgba(Theme.ploxenAccent.r, Theme.ploxenAccent.g, Theme.ploxenAccent.b, 0.34) : Qt.rgba(Theme.ploxenBorder5.r, Theme.ploxenBorder5.g, Theme.ploxenBorder5.b, 0.35)
    clip: true
    // The fill, the outline and the action pair follow the pointer together.
    Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.OutQuad } }
    Behavior on border.color { ColorAnimation { duration: 140; easing.type: Easing.OutQuad } }

    MouseArea { id: hover; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }

    Row {
        id: content
        x: 12; y: 11
        width: root.width - 24
        spacing: 10
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            width: 12; height: 12
            name: root.isAutoAdded ? "sparkles" : "pencil"
            pointSize: 12
            color: root.isAutoAdded ? Theme.ploxenAccent : Theme.ploxenTextMuted
        }
        Text {
            objectName: "word"
            width: content.width - 90
            textFormat: Text.PlainText
            text: root.word
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 14; font.weight: Font.Medium
            color: Theme.ploxenText
        }
        Row {
            objectName: "actionPair"
            spacing: 6
            // Away from the pointer the pair takes no clicks; away from the pointer and the keyboard
            // it is invisible and 6 to the right. Tab reaches its buttons either way.
            readonly property bool takesClicks: root.isHovered
            opacity: root.isHovered ? 1 : 0
            transform: Translate {
                x: root.isHovered ? 0 : 6
                Behavior on x { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }
            }
            Behavior on opacity { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }
            HoverActionButton {
                id: editButton
                objectName: "editButton"
                icon: "pencil"
                iconColor: Theme.ploxenText
                name: "Edit word"
                description: root.word
                takesClicks: parent.takesClicks
                onClicked: root.edit()
            }
            HoverActionButton {
                id: deleteButton
                objectName: "deleteButton"
                icon: "trash"
                iconColor: Theme.ploxenRed
                name: "Delete word"
                description: root.word
                takesClicks: parent.takesClicks
                onClicked: root.remove()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// The line that offers to undo a deletion for a few seconds, or says why a copy failed.
Rectangle {
    id: bar
    property string message
    property bool undoable: false
    signal undoRequested()
    visible: message.length > 0
    implicitHeight: visible ? Math.max(text.implicitHeight, undoButton.implicitHeight) + 12 : 0
    radius: 8
    color: Theme.ploxenBgLight
    Text {
        id: text
        objectName: "undoMessage"
        anchors { left: parent.left; leftMargin: 12; right: undoButton.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        textFormat: Text.PlainText
        text: bar.message
        font.pixelSize: 11
        color: Theme.ploxenTextMuted
        elide: Text.ElideRight
    }
    PlainButton {
        id: undoButton
        objectName: "undoDelete"
        visible: bar.undoable
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        text: "Undo"
        implicitWidth: undoLabel.implicitWidth + 12
        implicitHeight: undoLabel.implicitHeight + 6
        contentItem: Text { id: undoLabel; text: "Undo"; font.pixelSize: 11; font.weight: Font.DemiBold; color: Theme.ploxenCyan; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
        onClicked: bar.undoRequested()
    }
}

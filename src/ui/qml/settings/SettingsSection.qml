import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls

// A titled group of a settings page: the title in capitals and, when the page gives a reset
// action (`resettable`), a "Reset" button; below, the page's content.
Column {
    id: section
    property string title
    property bool resettable: false
    signal reset()
    default property alias content: body.data

    spacing: 10
    width: parent ? parent.width : implicitWidth

    Item {
        width: parent.width
        height: Math.max(header.implicitHeight, resetButton.visible ? resetButton.implicitHeight : 0)
        PloxenText {
            id: header
            objectName: "sectionTitle"
            x: 2
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: section.title.toUpperCase()
            // Read in its own case: in capitals a reader spells it out.
            Accessible.name: section.title
            font.pixelSize: 11
            font.weight: Font.DemiBold
            font.letterSpacing: 1.1
            color: Theme.alpha(Theme.ploxenTextMuted, 0.85)
        }
        AbstractButton {
            id: resetButton
            objectName: "sectionReset"
            visible: section.resettable
            anchors.right: parent.right
            anchors.rightMargin: 2
            anchors.verticalCenter: parent.verticalCenter
            text: "Reset"
            Accessible.name: section.title + " Reset"
            focusPolicy: Qt.TabFocus
            padding: 2
            contentItem: Text {
                textFormat: Text.PlainText
                text: resetButton.text
                font.pixelSize: 11
                font.weight: Font.Medium
                color: resetButton.hovered || resetButton.visualFocus ? Theme.ploxenText : Theme.ploxenTextMuted
                Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }
            }
            background: Item {}
            Keys.onReturnPressed: clicked()
            onClicked: section.reset()
        }
    }
    Column {
        id: body
        width: parent.width
        spacing: 0
    }
}

import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// Fills an empty list or page: a large symbol, a title, a wrapped centred description and, when
// both an action title and a handler are given, one primary button. At most 400 wide, padded 40.
Item {
    id: root
    property string icon
    property string title
    property string description
    property string actionTitle
    property bool hasAction: false
    signal action()
    readonly property bool showsButton: hasAction && actionTitle.length > 0

    implicitWidth: column.width + 80
    implicitHeight: column.implicitHeight + 80

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(400, Math.max(root.width - 80, 0))
        spacing: 24
        Symbol {
            objectName: "icon"
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.icon
            pointSize: 48
            color: Theme.ploxenTextMuted
        }
        Column {
            width: parent.width
            spacing: 8
            Text {
                objectName: "title"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: root.title
                font.pixelSize: 18
                font.bold: true
                color: Theme.ploxenText
            }
            Text {
                objectName: "description"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: root.description
                font.pixelSize: 14
                color: Theme.ploxenTextMuted
            }
        }
        PloxenButton {
            objectName: "actionButton"
            visible: root.showsButton
            anchors.horizontalCenter: parent.horizontalCenter
            title: root.actionTitle
            onClicked: root.action()
        }
    }
}

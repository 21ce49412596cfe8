import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// One entry of the settings modal's sidebar: symbol and title, filled while selected and
// highlighted while hovered (0.15 s).
AbstractButton {
    id: item
    property string symbol
    property bool selected: false
    readonly property color foreground: selected ? Theme.ploxenText : Theme.ploxenTextMuted

    width: parent ? parent.width : implicitWidth
    implicitHeight: 34
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.PageTab
    Accessible.name: text
    Accessible.selected: selected
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 8
        color: item.selected ? Theme.ploxenSidebarActive : (item.hovered ? Theme.ploxenSidebarHover : "transparent")
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }
        border.width: item.visualFocus ? 2 : 0
        border.color: Theme.ploxenBlue
    }
    contentItem: Item {
        Row {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Item {
                width: 20
                height: 20
                Symbol {
                    anchors.centerIn: parent
                    name: item.symbol
                    pointSize: 14
                    color: item.foreground
                }
            }
            Text {
                objectName: "navTitle"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: item.text
                font.pixelSize: 13
                font.weight: item.selected ? Font.Medium : Font.Normal
                color: item.foreground
            }
        }
    }
}

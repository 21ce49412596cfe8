import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// A small filled button of the settings pages ("Re-run", "Test", "Download"...).
AbstractButton {
    id: button
    property color fill: Theme.ploxenSidebarActive
    property color textColor: Theme.ploxenText
    focusPolicy: Qt.StrongFocus
    leftPadding: 14
    rightPadding: 14
    topPadding: 7
    bottomPadding: 7
    opacity: enabled ? 1 : 0.55
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        font.pixelSize: 12
        font.weight: Font.Medium
        color: button.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 8
        color: button.hovered ? Qt.lighter(button.fill, Theme.lightMode ? 0.96 : 1.25) : button.fill
        Rectangle {
            visible: button.visualFocus
            anchors.fill: parent
            anchors.margins: -2
            radius: 10
            color: "transparent"
            border.width: 2
            border.color: Theme.ploxenBlue
        }
    }
}

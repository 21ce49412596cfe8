// The origin filter: one tab per case; the selected tab is black text on a white pill.
import QtQuick
import Ploxen.Theme

Rectangle {
    id: root
    property var tabs: []
    property string selection: "all"
    signal selected(string raw)
    width: row.implicitWidth + 8
    height: row.implicitHeight + 8
    radius: 12
    color: Theme.ploxenBg850

    Row {
        id: row
        x: 4; y: 4
        spacing: 4
        Repeater {
            model: root.tabs
            delegate: Rectangle {
                required property var modelData
                readonly property bool isSelection: modelData.raw === root.selection
                objectName: "tab_" + modelData.raw
                width: label.implicitWidth + 22
                height: label.implicitHeight + 14
                radius: 8
                color: isSelection ? "white" : "transparent"
                Behavior on color { ColorAnimation { duration: 260 } }
                Text {
                    id: label
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: modelData.title
                    font.pixelSize: 13; font.weight: Font.Medium
                    color: parent.isSelection ? "black" : Theme.ploxenTextMuted
                }
                MouseArea { anchors.fill: parent; onClicked: root.selected(modelData.raw) }
            }
        }
    }
}

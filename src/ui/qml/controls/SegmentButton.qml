import QtQuick
import Ploxen.Theme

// One segment of a segmented picker: its own accent fill and outline when selected or hovered.
Item {
    id: root
    property string title
    property bool isSelected: false
    signal clicked()
    readonly property bool hovered: hoverHandler.hovered
    readonly property color textColor: isSelected ? Theme.ploxenText
                                                  : (hovered ? Theme.alpha(Theme.ploxenText, 0.9) : Theme.ploxenTextMuted)
    readonly property color fillColor: Theme.alpha(Theme.ploxenAccent, isSelected ? 0.2 : (hovered ? 0.1 : 0))
    readonly property color strokeColor: Theme.alpha(Theme.ploxenAccent, isSelected ? 0.5 : (hovered ? 0.3 : 0))
    implicitWidth: label.implicitWidth + 24
    implicitHeight: label.implicitHeight + 12

    Rectangle {
        objectName: "face"
        anchors.fill: parent
        radius: 6
        color: root.fillColor
        border.width: 1
        border.color: root.strokeColor
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
        Behavior on border.color { ColorAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
    }
    Text {
        id: label
        objectName: "label"
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: root.title
        font.pixelSize: 11
        font.weight: root.isSelected ? Font.DemiBold : Font.Medium
        color: root.textColor
    }
    HoverHandler { id: hoverHandler }
    PloxenPressArea {
        name: root.title
        Accessible.checkable: true
        Accessible.checked: root.isSelected
        onActivated: root.clicked()
    }
}

import QtQuick
import Ploxen.Theme

// One text tab of a settings page header; the owner decides which tab is selected.
Item {
    id: root
    property string title
    property bool isSelected: false
    signal clicked()
    readonly property bool hovered: hoverHandler.hovered
    readonly property color textColor: isSelected ? Theme.ploxenText
                                                  : (hovered ? Theme.alpha(Theme.ploxenText, 0.9) : Theme.ploxenTextMuted)
    readonly property color fillColor: isSelected ? Theme.ploxenBgLight
                                                  : (hovered ? Theme.alpha(Theme.ploxenBgLight, 0.5) : "transparent")
    implicitWidth: label.implicitWidth + 24
    implicitHeight: label.implicitHeight + 12

    Rectangle {
        objectName: "face"
        anchors.fill: parent
        radius: 6
        color: root.fillColor
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
    }
    Text {
        id: label
        objectName: "label"
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: root.title
        font.pixelSize: 12
        font.weight: root.isSelected ? Font.DemiBold : Font.Medium
        color: root.textColor
    }
    HoverHandler { id: hoverHandler }
    PloxenPressArea {
        name: root.title
        Accessible.role: Accessible.PageTab
        Accessible.checkable: true
        Accessible.checked: root.isSelected
        onActivated: root.clicked()
    }
}

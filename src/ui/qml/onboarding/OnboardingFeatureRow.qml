import QtQuick
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// One row of a feature list: a symbol in a tinted circle, a title and a short description. It
// lifts itself and shows a chevron while the pointer is over it; it has no action.
Item {
    id: root
    property string icon
    property string title
    property string description
    readonly property bool isHovered: hover.hovered

    implicitWidth: 400
    implicitHeight: Math.max(44, texts.implicitHeight) + 28
    scale: isHovered ? 1.02 : 1
    Behavior on scale { NumberAnimation { duration: 300; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }

    HoverHandler { id: hover }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: root.isHovered ? Theme.ploxenBgLight : Theme.ploxenBg850
        border.width: 1
        border.color: root.isHovered ? Theme.ploxenBorder10 : "transparent"
        Behavior on color { ColorAnimation { duration: 300 } }
    }

    Rectangle {
        id: badge
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        radius: 22
        color: Theme.alpha(Theme.ploxenBlue, 0.1)
        Symbol {
            anchors.centerIn: parent
            name: root.icon
            pointSize: 20
            weight: Font.Medium
            color: Theme.ploxenBlue
        }
    }
    Column {
        id: texts
        anchors { left: badge.right; leftMargin: 16; right: chevron.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 2
        PloxenText {
            objectName: "featureRowTitle"
            width: parent.width
            textFormat: Text.PlainText
            text: root.title
            color: Theme.ploxenText
            font.pixelSize: 14
            font.weight: Font.DemiBold
            wrapMode: Text.WordWrap
        }
        PloxenText {
            objectName: "featureRowDescription"
            width: parent.width
            textFormat: Text.PlainText
            text: root.description
            color: Theme.ploxenTextMuted
            font.pixelSize: 13
            wrapMode: Text.WordWrap
        }
    }
    Symbol {
        id: chevron
        objectName: "featureRowChevron"
        anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
        name: "chevron.right"
        pointSize: 12
        weight: Font.DemiBold
        color: Theme.ploxenTextMuted
        visible: opacity > 0
        opacity: root.isHovered ? 1 : 0
        scale: root.isHovered ? 1 : 0.8
        Behavior on opacity { NumberAnimation { duration: 300 } }
        Behavior on scale { NumberAnimation { duration: 300 } }
    }
}

import QtQuick
import Ploxen.Theme

// A settings row: a title, an optional smaller subtitle and a switch tinted with the accent on
// the trailing edge. `isOn` is the owner's setting; the switch writes it.
Item {
    id: root
    property string title
    property string subtitle
    property bool isOn: false
    signal toggled(bool on)
    readonly property color trackColor: isOn ? Theme.ploxenAccent : Theme.alpha(Theme.ploxenTextMuted, 0.35)
    implicitWidth: texts.implicitWidth + 8 + track.width + 28
    implicitHeight: Math.max(texts.implicitHeight, track.height) + 24

    Column {
        id: texts
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "title"
            textFormat: Text.PlainText
            text: root.title
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Theme.ploxenText
        }
        Text {
            objectName: "subtitle"
            visible: root.subtitle.length > 0
            textFormat: Text.PlainText
            text: root.subtitle
            font.pixelSize: 11
            color: Theme.ploxenTextMuted
        }
    }
    Rectangle {
        id: track
        objectName: "switch"
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 18
        radius: 9
        color: root.trackColor
        Behavior on color { ColorAnimation { duration: 150 } }
        Rectangle {
            objectName: "knob"
            width: 14
            height: 14
            radius: 7
            y: 2
            x: root.isOn ? track.width - width - 2 : 2
            color: "white"
            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
        }
        PloxenPressArea {
            name: root.title
            Accessible.role: Accessible.CheckBox
            Accessible.checkable: true
            Accessible.checked: root.isOn
            onActivated: {
                root.isOn = !root.isOn
                root.toggled(root.isOn)
            }
        }
    }
}

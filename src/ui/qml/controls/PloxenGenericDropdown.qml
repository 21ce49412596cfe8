import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// A single-choice picker whose list opens inline under its trigger and pushes what follows down.
// Options are distinct values; `displayText` gives each one's text; `icon` is an optional leading
// symbol. Only the trigger and a row fold it.
Column {
    id: root
    property var options: []
    property var selection
    property var displayText: function(option) { return String(option) }
    property string icon: ""
    property string placeholder: "Select..."
    property bool isExpanded: false
    signal selected(var option)
    readonly property bool hovered: hoverHandler.hovered
    spacing: 0

    Rectangle {
        objectName: "trigger"
        width: root.width
        height: triggerRow.implicitHeight + 16
        radius: 6
        color: root.hovered ? Theme.ploxenBgLight : Theme.ploxenBg850
        border.width: 1
        border.color: Theme.ploxenBorder5
        Row {
            id: triggerRow
            x: 12
            width: parent.width - 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Symbol {
                objectName: "icon"
                visible: root.icon.length > 0
                name: root.icon
                pointSize: 11
                color: Theme.ploxenTextMuted
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "triggerText"
                width: triggerRow.width - (root.icon.length > 0 ? 19 : 0) - 18
                textFormat: Text.PlainText
                text: root.displayText(root.selection)
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: Theme.ploxenText
            }
        }
        Symbol {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.down"
            pointSize: 10
            color: Theme.ploxenTextMuted
            rotation: root.isExpanded ? 180 : 0
            Behavior on rotation { NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
        }
        HoverHandler { id: hoverHandler }
        TapHandler { onTapped: root.isExpanded = !root.isExpanded }
    }
    Item {
        objectName: "list"
        visible: root.isExpanded
        width: root.width
        height: visible ? list.height + 4 : 0
        z: 100
        Rectangle {
            id: list
            y: 4
            width: parent.width
            height: rows.height
            radius: 8
            color: Theme.ploxenBg850
            border.width: 1
            border.color: Theme.ploxenBorder10
            clip: true
            Column {
                id: rows
                width: parent.width
                topPadding: 4
                bottomPadding: 4
                spacing: 2
                Repeater {
                    model: root.options
                    delegate: Rectangle {
                        id: row
                        required property var modelData
                        readonly property bool isSelected: modelData === root.selection
                        objectName: "option:" + root.displayText(modelData)
                        width: rows.width
                        height: rowText.implicitHeight + 16
                        color: isSelected ? Theme.alpha(Theme.ploxenBgLight, 0.5) : "transparent"
                        Text {
                            id: rowText
                            x: 12
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: root.displayText(row.modelData)
                            font.pixelSize: 13
                            color: Theme.ploxenText
                        }
                        Symbol {
                            objectName: "checkmark"
                            visible: row.isSelected
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            name: "checkmark"
                            pointSize: 11
                            color: Theme.ploxenCyan
                        }
                        TapHandler {
                            onTapped: {
                                root.selection = row.modelData
                                root.isExpanded = false
                                root.selected(row.modelData)
                            }
                        }
                    }
                }
            }
        }
    }
}

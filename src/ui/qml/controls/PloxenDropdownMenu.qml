import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// The plain text picker of the settings pages: a full-width field with the chosen text (or the
// muted placeholder while nothing is chosen) that unfolds an inline list of texts below it,
// pushing what follows down. Matching is exact text equality.
Column {
    id: root
    property string selection
    property var options: []
    property string icon: ""
    property string placeholder: "Select..."
    property bool isExpanded: false
    signal selected(string option)
    readonly property bool hovered: hoverHandler.hovered
    spacing: 0

    Rectangle {
        objectName: "field"
        width: root.width
        height: fieldRow.implicitHeight + 16
        radius: 6
        color: root.hovered ? Theme.ploxenBgLight : Theme.ploxenBg850
        border.width: 1
        border.color: Theme.ploxenBorder5
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
        Row {
            id: fieldRow
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Symbol {
                visible: root.icon.length > 0
                name: root.icon
                pointSize: 14
                color: Theme.ploxenTextMuted
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "fieldText"
                textFormat: Text.PlainText
                text: root.selection.length > 0 ? root.selection : root.placeholder
                font.pixelSize: 14
                color: root.selection.length > 0 ? Theme.ploxenText : Theme.ploxenTextMuted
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
            Behavior on rotation { NumberAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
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
                        required property string modelData
                        readonly property bool isSelected: modelData === root.selection
                        objectName: "option:" + modelData
                        width: rows.width
                        height: rowText.implicitHeight + 16
                        color: isSelected ? Theme.alpha(Theme.ploxenBgLight, 0.5) : "transparent"
                        Text {
                            id: rowText
                            x: 12
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: row.modelData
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

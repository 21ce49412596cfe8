import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// The context menu panel: one row per item ({icon, title, color, isDestructive, action}); a click
// runs the item's action first, then closes the menu (`isShown` false). Rows stretch to the
// panel's width; a destructive item is red, a custom colour tints only the symbol.
Rectangle {
    id: root
    property var items: []
    property bool isShown: true
    readonly property bool fillsWidth: true
    // From the rows' own widths, not the column's (which follows the panel's width).
    implicitWidth: {
        let widest = 180
        for (let i = 0; i < repeater.count; ++i) {
            const row = repeater.itemAt(i)
            if (row)
                widest = Math.max(widest, row.implicitWidth + 12)
        }
        return widest
    }
    implicitHeight: rows.implicitHeight + 12
    radius: 10
    color: Theme.ploxenBg850
    border.width: 1
    border.color: Theme.ploxenBorder10
    clip: true

    Column {
        id: rows
        x: 6
        y: 6
        width: root.width - 12
        spacing: 2
        Repeater {
            id: repeater
            model: root.items
            delegate: Rectangle {
                id: row
                required property var modelData
                required property int index
                readonly property bool destructive: modelData.isDestructive === true
                objectName: "menuItem" + index
                width: rows.width
                implicitWidth: rowContent.implicitWidth + 20
                height: rowContent.implicitHeight + 16
                radius: 6
                color: rowHover.hovered ? Theme.ploxenBgLight : "transparent"
                Row {
                    id: rowContent
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Item {
                        width: 16
                        height: icon.height
                        anchors.verticalCenter: parent.verticalCenter
                        Symbol {
                            id: icon
                            objectName: "icon"
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: row.modelData.icon || ""
                            pointSize: 13
                            color: row.destructive ? Theme.ploxenRed : (row.modelData.color || Theme.ploxenText)
                        }
                    }
                    Text {
                        objectName: "title"
                        textFormat: Text.PlainText
                        text: row.modelData.title
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: row.destructive ? Theme.ploxenRed : Theme.ploxenText
                    }
                }
                HoverHandler { id: rowHover }
                TapHandler {
                    onTapped: {
                        if (row.modelData.action)
                            row.modelData.action()
                        root.isShown = false
                    }
                }
            }
        }
    }
}

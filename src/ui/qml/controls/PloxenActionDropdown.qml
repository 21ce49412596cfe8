import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// A menu of commands under a caller-drawn trigger (`trigger`, a component that reads `isExpanded`
// from the dropdown). Items are {id, title, systemImage, destructive, action}; a destructive item
// after the first is set apart by a thin line and drawn in red. Choosing an item closes the panel,
// then runs its action; `expansionChanged` follows every change after the first showing.
PloxenAnchoredDropdown {
    id: root
    property var items: []
    property Component trigger
    // What the trigger is called on the accessibility bus.
    property string accessibleName: "More"
    signal expansionChanged(bool expanded)
    keyboardTrigger: triggerPress

    panelEstimatedHeight: 40 * Math.max(items.length, 1) + 18
    implicitWidth: triggerLoader.implicitWidth
    implicitHeight: triggerLoader.implicitHeight
    onIsExpandedChanged: {
        const expanded = isExpanded
        // Told once the change has taken effect: a chosen item's action has run by then.
        Qt.callLater(function() { root.expansionChanged(expanded) })
    }

    function choose(item) {
        isExpanded = false
        if (item.action)
            item.action()
    }

    Loader {
        id: triggerLoader
        sourceComponent: root.trigger
        PloxenPressArea {
            id: triggerPress
            objectName: "trigger"
            name: root.accessibleName
            onActivated: root.isExpanded = !root.isExpanded
        }
    }

    content: Rectangle {
        width: root.panelWidth
        height: rows.height
        radius: 14
        color: Theme.alpha(Theme.ploxenBg850, 0.96)
        border.width: 1
        border.color: Theme.alpha(Theme.ploxenText, 0.08)
        Column {
            id: rows
            objectName: "rows"
            width: parent.width
            padding: 10
            spacing: 4
            Repeater {
                model: root.items
                delegate: Column {
                    id: entry
                    required property var modelData
                    required property int index
                    readonly property bool destructive: modelData.destructive === true
                    width: rows.width - 20
                    Item {
                        objectName: "separator" + entry.index
                        visible: entry.index > 0 && entry.destructive
                        width: parent.width
                        height: visible ? 9 : 0
                        Rectangle { y: 4; width: parent.width; height: 1; color: Theme.alpha(Theme.ploxenText, 0.06) }
                    }
                    Rectangle {
                        objectName: "item:" + entry.modelData.id
                        width: parent.width
                        height: itemRow.implicitHeight + 16
                        radius: 8
                        color: itemHover.hovered ? Theme.alpha(Theme.ploxenText, 0.06) : "transparent"
                        Row {
                            id: itemRow
                            x: 10
                            width: parent.width - 20
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 10
                            Symbol {
                                visible: (entry.modelData.systemImage || "").length > 0
                                name: entry.modelData.systemImage || ""
                                pointSize: 12
                                color: entry.destructive ? Theme.ploxenRed : Theme.alpha(Theme.ploxenText, 0.56)
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                objectName: "title"
                                width: itemRow.width - 22
                                textFormat: Text.PlainText
                                text: entry.modelData.title
                                wrapMode: Text.Wrap
                                font.pixelSize: 13
                                font.weight: Font.Medium
                                color: entry.destructive ? Theme.ploxenRed : Theme.alpha(Theme.ploxenText, 0.84)
                            }
                        }
                        HoverHandler { id: itemHover }
                        PloxenPressArea {
                            name: entry.modelData.title
                            Accessible.role: Accessible.MenuItem
                            onActivated: root.choose(entry.modelData)
                        }
                    }
                }
            }
        }
    }
}

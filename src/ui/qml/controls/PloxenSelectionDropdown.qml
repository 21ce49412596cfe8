import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// A single-choice picker with a caller-drawn trigger (`trigger`, a component that reads
// `selection` and `isExpanded` from the dropdown) and its options in the anchored panel: rows with
// a title, optional second line, badge and symbol, the chosen one marked. Row texts use the text
// token (not fixed white) so they stay readable on the light panel. The trigger is a combo box of
// the keyboard and the bus named `accessibleName`: Space, Return or Down opens the panel on the
// chosen row; a row is chosen only when pressed.
PloxenAnchoredDropdown {
    id: root
    property var options: []
    property var selection
    property var displayText: function(option) { return String(option) }
    property var detailText: null
    property var trailingText: null
    property var optionIcon: null
    property real maxHeight: 220
    property Component trigger
    property string accessibleName: displayText(selection)
    signal selected(var option)
    keyboardTrigger: triggerPress

    readonly property real rowHeight: detailText || trailingText ? 56 : 40
    panelEstimatedHeight: Math.min(rowHeight * Math.max(options.length, 1) + 16, maxHeight)
    implicitWidth: triggerLoader.implicitWidth
    implicitHeight: triggerLoader.implicitHeight

    function choose(option) {
        selection = option
        isExpanded = false
        selected(option)
    }

    Loader {
        id: triggerLoader
        sourceComponent: root.trigger
        PloxenPressArea {
            id: triggerPress
            objectName: "trigger"
            name: root.accessibleName
            Accessible.role: Accessible.ComboBox
            // Its value is read from its name alone: a reader keeps a description as it first read
            // it, and would say the value chosen before once the choice changed.
            onActivated: root.isExpanded = !root.isExpanded
            Keys.onDownPressed: {
                byKeyboard = true
                root.isExpanded = true
            }
        }
    }
    // Its rows take the focus themselves: the bus hears the panel open and close.
    AccessibleChoiceList {
        control: triggerPress
        expanded: root.isExpanded
    }

    content: Rectangle {
        width: root.panelWidth
        height: Math.min(root.maxHeight, rows.height)
        radius: 14
        color: Theme.alpha(Theme.ploxenBg850, 0.96)
        border.width: 1
        border.color: Theme.alpha(Theme.ploxenText, 0.08)
        clip: true
        Flickable {
            anchors.fill: parent
            contentHeight: rows.height
            Column {
                id: rows
                objectName: "rows"
                width: parent.width
                padding: 10
                spacing: 4
                Repeater {
                    model: root.options
                    delegate: Rectangle {
                        id: row
                        required property var modelData
                        readonly property bool isSelected: modelData === root.selection
                        readonly property string subtitle: root.detailText ? (root.detailText(modelData) || "") : ""
                        readonly property string badge: root.trailingText ? (root.trailingText(modelData) || "") : ""
                        readonly property string icon: root.optionIcon ? (root.optionIcon(modelData) || "") : ""
                        objectName: "option:" + root.displayText(modelData)
                        width: rows.width - 20
                        height: content.implicitHeight + 16
                        radius: 8
                        color: isSelected ? Theme.alpha(Theme.ploxenBlue, 0.3)
                                          : (rowHover.hovered ? Theme.alpha(Theme.ploxenText, 0.06) : "transparent")
                        Row {
                            id: content
                            x: 10
                            width: parent.width - 20
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 10
                            Symbol {
                                visible: row.icon.length > 0
                                name: row.icon
                                pointSize: 12
                                color: Theme.alpha(Theme.ploxenText, row.isSelected ? 0.92 : 0.45)
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Column {
                                spacing: row.subtitle.length > 0 ? 2 : 0
                                width: content.width - (row.icon.length > 0 ? 22 : 0) - badgeBox.width - check.width - 20
                                anchors.verticalCenter: parent.verticalCenter
                                Text {
                                    objectName: "title"
                                    width: parent.width
                                    textFormat: Text.PlainText
                                    text: root.displayText(row.modelData)
                                    font.pixelSize: 13
                                    font.weight: Font.Medium
                                    color: Theme.alpha(Theme.ploxenText, row.isSelected ? 0.92 : 0.75)
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                Text {
                                    objectName: "subtitle"
                                    visible: row.subtitle.length > 0
                                    width: parent.width
                                    textFormat: Text.PlainText
                                    text: row.subtitle
                                    font.pixelSize: 11
                                    font.weight: Font.Medium
                                    color: Theme.alpha(Theme.ploxenText, row.isSelected ? 0.62 : 0.48)
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                            }
                            Rectangle {
                                id: badgeBox
                                objectName: "badge"
                                visible: row.badge.length > 0
                                width: visible ? badgeText.implicitWidth + 12 : 0
                                height: badgeText.implicitHeight + 6
                                radius: height / 2
                                color: Theme.alpha(Theme.ploxenGreen, 0.14)
                                anchors.verticalCenter: parent.verticalCenter
                                Text { id: badgeText; anchors.centerIn: parent; textFormat: Text.PlainText; text: row.badge; font.pixelSize: 10; font.bold: true; color: Theme.ploxenGreen }
                            }
                            Symbol {
                                id: check
                                objectName: "checkmark"
                                visible: row.isSelected
                                width: visible ? implicitWidth : 0
                                name: "checkmark"
                                pointSize: 11
                                color: Theme.ploxenBlue
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                        HoverHandler { id: rowHover }
                        PloxenPressArea {
                            readonly property bool chosenOption: row.isSelected
                            name: root.displayText(row.modelData)
                            Accessible.role: Accessible.MenuItem
                            Accessible.checkable: true
                            Accessible.checked: row.isSelected
                            onActivated: root.choose(row.modelData)
                        }
                    }
                }
            }
        }
    }
}

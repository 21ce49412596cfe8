import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The category dropdown of the start popover and the row editor: the known categories (their
// symbol, the chosen one marked), then a field and "Add" for a new one. `selection` is the
// caller's text; choosing or adding writes it and closes the panel.
PloxenAnchoredDropdown {
    id: root
    required property var page
    property string selection: ""
    property string newCategoryName: ""
    readonly property string resolved: page.resolvedCategoryName(selection)
    readonly property int rows: Math.min(Math.max(page.categoryOptions.length, 1), 6)

    panelWidth: 260
    panelEstimatedHeight: rows * 36 + 96
    implicitWidth: trigger.implicitWidth
    implicitHeight: trigger.implicitHeight
    keyboardTrigger: triggerPress

    function add() {
        selection = page.canonicalCategoryName(newCategoryName)
        newCategoryName = ""
        isExpanded = false
    }

    Rectangle {
        id: trigger
        objectName: "categoryTrigger"
        implicitWidth: Math.max(160, triggerRow.implicitWidth + 24)
        implicitHeight: triggerRow.implicitHeight + 16
        width: root.width > 0 ? root.width : implicitWidth
        radius: 8
        color: Qt.rgba(1, 1, 1, 0.04)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.05)
        Row {
            id: triggerRow
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 24
            spacing: 8
            Symbol { name: root.page.categoryIcon(root.resolved); pointSize: 12; color: Qt.rgba(1, 1, 1, 0.62); anchors.verticalCenter: parent.verticalCenter }
            Text {
                objectName: "categoryTriggerText"
                width: parent.width - 12 - 10 - 16
                textFormat: Text.PlainText
                text: root.resolved
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.82)
                elide: Text.ElideRight
                anchors.verticalCenter: parent.verticalCenter
            }
            Symbol { name: root.isExpanded ? "chevron.up" : "chevron.down"; pointSize: 10; color: Qt.rgba(1, 1, 1, 0.4); anchors.verticalCenter: parent.verticalCenter }
        }
        PloxenPressArea {
            id: triggerPress
            name: "Category: " + root.resolved
            Accessible.role: Accessible.ComboBox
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
        height: panelColumn.implicitHeight + 20
        radius: 14
        color: Theme.ploxenBg925
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.07)
        Column {
            id: panelColumn
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 10
            Flickable {
                width: parent.width
                height: root.rows * 36
                contentHeight: optionRows.implicitHeight
                clip: true
                Column {
                    id: optionRows
                    width: parent.width
                    spacing: 4
                    Repeater {
                        model: root.page.categoryOptions
                        delegate: Rectangle {
                            required property var modelData
                            readonly property bool isSelected: root.page.resolvedCategoryName(modelData.name).toLowerCase() === root.resolved.toLowerCase()
                            objectName: "category:" + modelData.name
                            width: optionRows.width
                            height: 32
                            radius: 8
                            color: isSelected ? Theme.alpha(Theme.ploxenBlue, 0.3) : "transparent"
                            Row {
                                x: 10
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 10
                                Symbol { name: modelData.icon; pointSize: 12; color: Qt.rgba(1, 1, 1, isSelected ? 0.92 : 0.45); anchors.verticalCenter: parent.verticalCenter }
                                Text { textFormat: Text.PlainText; text: modelData.name; font.pixelSize: 13; font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, isSelected ? 0.92 : 0.75) }
                            }
                            PloxenPressArea {
                                readonly property bool chosenOption: parent.isSelected
                                name: modelData.name
                                Accessible.role: Accessible.MenuItem
                                Accessible.checkable: true
                                Accessible.checked: parent.isSelected
                                onActivated: {
                                    root.selection = modelData.name
                                    root.isExpanded = false
                                }
                            }
                        }
                    }
                }
            }
            Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.05) }
            Row {
                width: parent.width
                spacing: 8
                TextField {
                    id: newField
                    objectName: "newCategoryField"
                    width: parent.width - addButton.width - 8
                    placeholderText: "New topic"
                    text: root.newCategoryName
                    onTextEdited: root.newCategoryName = text
                    onAccepted: root.add()
                    font.pixelSize: 13
                    color: Qt.rgba(1, 1, 1, 0.82)
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 9
                    bottomPadding: 9
                    background: Rectangle { radius: 8; color: Qt.rgba(1, 1, 1, 0.04) }
                }
                Text {
                    id: addButton
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Add"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.alpha(Theme.ploxenBlue, 0.92)
                    PloxenPressArea { name: "Add"; ringRadius: 4; onActivated: root.add() }
                }
            }
        }
    }
}

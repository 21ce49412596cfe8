import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The editor's category: a trigger with the chosen category's symbol, its name and a chevron,
// opening a panel with every category (six rows show, more scroll) and a field that creates a new
// one and selects it. `model` is a NoteEditorModel, which owns whether the panel is open. Dark in
// either appearance, as the card is. A combo box of the keyboard and the bus: Space, Return or
// Down opens the panel on the chosen category, Up and Down walk its rows, Return picks one, and
// Escape closes it forgetting a new topic typed; a click outside closes it and keeps that text.
PloxenAnchoredDropdown {
    id: dropdown
    required property var model
    readonly property int rows: Math.min(Math.max(dropdown.model.categoryOptions.length, 1), 6)
    function white(opacity) { return Qt.rgba(1, 1, 1, opacity) }
    function isSelected(name) { return name.toLowerCase() === dropdown.model.selectedCategoryName.toLowerCase() }

    implicitWidth: trigger.implicitWidth
    implicitHeight: trigger.implicitHeight
    panelWidth: 260
    panelEstimatedHeight: rows * 36 + 96
    keyboardTrigger: triggerPress
    // Its keys act in the panel however it opened: Escape there is the panel's, never the
    // editor's behind it.
    keyboardOnClick: true
    tabWraps: true
    panelClosePolicy: Popup.CloseOnPressOutsideParent
    // The model's flag is the one owner: the panel follows it, and tells it when it closes.
    Binding on isExpanded { value: dropdown.model.isCategoryDropdownOpen }
    onIsExpandedChanged: dropdown.model.isCategoryDropdownOpen = isExpanded

    Item {
        id: trigger
        implicitWidth: triggerRow.implicitWidth + 24
        implicitHeight: triggerRow.implicitHeight + 16
        readonly property bool hovered: triggerHover.hovered
        HoverHandler { id: triggerHover }
        ToolTip.visible: hovered
        ToolTip.text: "Category"
        ToolTip.delay: 600
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: dropdown.white(trigger.hovered ? 0.07 : 0.04)
            border.width: 1
            border.color: dropdown.white(0.05)
            Behavior on color { ColorAnimation { duration: 120 } }
        }
        Row {
            id: triggerRow
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: dropdown.model.selectedCategoryIcon
                pointSize: 12
                weight: 500
                color: dropdown.white(0.62)
            }
            Text {
                objectName: "noteCategoryName"
                anchors.verticalCenter: parent.verticalCenter
                text: dropdown.model.selectedCategoryName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                width: Math.min(implicitWidth, 180)
                font.pixelSize: 12
                font.weight: Font.Medium
                color: dropdown.white(0.82)
            }
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: dropdown.isExpanded ? "chevron.up" : "chevron.down"
                pointSize: 10
                weight: 600
                color: dropdown.white(0.4)
            }
        }
        // A press here is the box's alone: the dimmed page behind the editor closes it on a tap.
        TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds }
        // A combo box whose name carries the category chosen, as a screen reader reads a box's value.
        PloxenPressArea {
            id: triggerPress
            objectName: "noteCategoryTrigger"
            name: "Category: " + dropdown.model.selectedCategoryName
            Accessible.role: Accessible.ComboBox
            // Its value is read from its name alone: a reader keeps a description as it first read
            // it, and would say the value chosen before once the choice changed.
            onActivated: dropdown.isExpanded = !dropdown.isExpanded
            Keys.onDownPressed: {
                byKeyboard = true
                dropdown.isExpanded = true
            }
        }
    }
    // Its rows take the focus themselves: the bus hears the panel open and close.
    AccessibleChoiceList {
        control: triggerPress
        expanded: dropdown.isExpanded
    }

    content: Item {
        objectName: "noteCategoryPanel"
        implicitWidth: dropdown.panelWidth
        implicitHeight: panelColumn.implicitHeight + 20
        // Escape forgets the new topic typed; a click outside closes and keeps it.
        Keys.onEscapePressed: dropdown.model.cancelCategoryDropdown()
        // No shader shadow under the software renderer: a soft dark band below the panel stands in.
        Rectangle { x: 4; y: 10; width: parent.width - 8; height: parent.height; radius: 14; color: Qt.rgba(0, 0, 0, 0.28) }
        Rectangle { objectName: "noteCategoryList"; anchors.fill: parent; radius: 14; color: "#161616"; border.width: 1; border.color: dropdown.white(0.07) }
        Column {
            id: panelColumn
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 10
            Flickable {
                id: options
                width: 240
                height: dropdown.rows * 36
                contentHeight: optionRows.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: dropdown.model.categoryOptions.length > 6 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
                // The row the keyboard is on shows whole.
                function reveal(row) {
                    const top = row.mapToItem(optionRows, 0, 0).y
                    if (top < contentY)
                        contentY = top
                    else if (top + row.height > contentY + height)
                        contentY = top + row.height - height
                }
                Column {
                    id: optionRows
                    width: options.width - (dropdown.model.categoryOptions.length > 6 ? 10 : 0)
                    spacing: 4
                    Repeater {
                        model: dropdown.model.categoryOptions
                        // A choice of the list: the chosen category is the one checked on the bus.
                        delegate: Item {
                            id: row
                            required property var modelData
                            readonly property bool selected: dropdown.isSelected(modelData.name)
                            readonly property bool hovered: rowHover.hovered
                            objectName: "categoryOption"
                            width: optionRows.width
                            height: 32
                            HoverHandler { id: rowHover }
                            // A press here is the row's alone.
                            TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds }
                            Rectangle {
                                anchors.fill: parent
                                radius: 8
                                color: row.selected ? Theme.alpha(Theme.ploxenBlue, 0.3) : (row.hovered ? dropdown.white(0.06) : "transparent")
                                Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.InOutQuad } }
                            }
                            Row {
                                x: 10
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 10
                                Symbol {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: row.modelData.icon
                                    pointSize: 12
                                    weight: 500
                                    color: dropdown.white(row.selected ? 0.92 : 0.45)
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: row.width - 20 - 22
                                    text: row.modelData.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.pixelSize: 13
                                    font.weight: Font.Medium
                                    color: dropdown.white(row.selected ? 0.92 : 0.75)
                                }
                            }
                            PloxenPressArea {
                                readonly property bool chosenOption: row.selected
                                name: row.modelData.name
                                Accessible.role: Accessible.MenuItem
                                Accessible.checkable: true
                                Accessible.checked: row.selected
                                onActiveFocusChanged: if (activeFocus) options.reveal(row)
                                onActivated: {
                                    dropdown.model.selectedCategoryName = row.modelData.name
                                    dropdown.isExpanded = false
                                }
                            }
                        }
                    }
                }
            }
            Rectangle { width: 240; height: 1; color: dropdown.white(0.05) }
            Row {
                spacing: 8
                TextField {
                    id: newCategory
                    objectName: "newCategoryField"
                    width: 240 - addCategory.width - 8
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 9
                    bottomPadding: 9
                    placeholderText: "New topic"
                    placeholderTextColor: dropdown.white(0.3)
                    color: dropdown.white(0.82)
                    font.pixelSize: 13
                    background: Rectangle {
                        radius: 8
                        color: dropdown.white(0.04)
                        border.width: newCategory.activeFocus ? 1 : 0
                        border.color: Theme.alpha(Theme.ploxenBlue, 0.6)
                    }
                    Accessible.name: "New topic"
                    text: dropdown.model.newCategoryName
                    onTextEdited: dropdown.model.newCategoryName = text
                    onAccepted: dropdown.model.addInlineCategory(text)
                }
                AbstractButton {
                    id: addCategory
                    objectName: "addInlineCategory"
                    anchors.verticalCenter: parent.verticalCenter
                    focusPolicy: Qt.StrongFocus
                    padding: 4
                    Accessible.role: Accessible.Button
                    Accessible.name: "Add"
                    Keys.onReturnPressed: clicked()
                    onClicked: dropdown.model.addInlineCategory(newCategory.text)
                    contentItem: Text {
                        text: "Add"
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: Theme.alpha(Theme.ploxenBlue, 0.92)
                    }
                    background: Rectangle { radius: 6; color: "transparent"; border.width: addCategory.visualFocus ? 2 : 0; border.color: Theme.ploxenBlue }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The editor's category: a trigger with the chosen category's symbol, its name and a chevron,
// opening a panel with every category (six rows show, more scroll) and a field that creates a new
// one and selects it. `model` is a NoteEditorModel. Dark in either appearance, as the card is.
Item {
    id: dropdown
    required property var model
    implicitWidth: trigger.implicitWidth
    implicitHeight: trigger.implicitHeight
    function white(opacity) { return Qt.rgba(1, 1, 1, opacity) }
    function isSelected(name) { return name.toLowerCase() === dropdown.model.selectedCategoryName.toLowerCase() }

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
                name: list.opened ? "chevron.up" : "chevron.down"
                pointSize: 10
                weight: 600
                color: dropdown.white(0.4)
            }
        }
        // A press here is the box's alone: the dimmed page behind the editor closes it on a tap.
        TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds }
        // A combo box whose name carries the category chosen, as a screen reader reads a box's value.
        PloxenPressArea {
            objectName: "noteCategoryTrigger"
            name: "Category: " + dropdown.model.selectedCategoryName
            Accessible.role: Accessible.ComboBox
            Accessible.description: dropdown.model.selectedCategoryName
            onActivated: dropdown.model.isCategoryDropdownOpen = !list.opened
        }
    }

    Popup {
        id: list
        y: 46
        width: 260
        padding: 10
        focus: true
        // Escape forgets the new topic typed (below); a click outside closes and keeps it.
        closePolicy: Popup.CloseOnPressOutsideParent
        visible: dropdown.model.isCategoryDropdownOpen
        onOpened: newCategory.forceActiveFocus()
        onClosed: dropdown.model.isCategoryDropdownOpen = false
        // No shader shadow under the software renderer: a soft dark band below the panel stands in.
        background: Item {
            Rectangle { x: 4; y: 10; width: parent.width - 8; height: parent.height; radius: 14; color: Qt.rgba(0, 0, 0, 0.28) }
            Rectangle { objectName: "noteCategoryList"; anchors.fill: parent; radius: 14; color: "#161616"; border.width: 1; border.color: dropdown.white(0.07) }
        }
        contentItem: Column {
            spacing: 10
            Keys.onEscapePressed: dropdown.model.cancelCategoryDropdown()
            ListView {
                id: options
                width: 240
                height: Math.min(Math.max(count, 1), 6) * 36
                clip: true
                spacing: 4
                boundsBehavior: Flickable.StopAtBounds
                model: dropdown.model.categoryOptions
                ScrollBar.vertical: ScrollBar { policy: options.count > 6 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
                // A choice of the list: the chosen category is the one checked on the bus.
                delegate: Item {
                    id: row
                    required property var modelData
                    readonly property bool selected: dropdown.isSelected(modelData.name)
                    readonly property bool hovered: rowHover.hovered
                    objectName: "categoryOption"
                    width: options.width - (options.count > 6 ? 10 : 0)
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
                        name: row.modelData.name
                        Accessible.role: Accessible.MenuItem
                        Accessible.checkable: true
                        Accessible.checked: row.selected
                        onActivated: {
                            dropdown.model.selectedCategoryName = row.modelData.name
                            dropdown.model.isCategoryDropdownOpen = false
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

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import "../reminders"

// The editor's category: a capsule with the chosen category that opens a list of every category
// and a field for a new one. `model` is a NoteEditorModel.
Item {
    id: dropdown
    required property var model
    implicitWidth: trigger.implicitWidth
    implicitHeight: trigger.implicitHeight
    function white(opacity) { return Qt.rgba(1, 1, 1, opacity) }

    ReminderPlainButton {
        id: trigger
        objectName: "noteCategoryTrigger"
        symbol: dropdown.model.selectedCategoryIcon
        title: dropdown.model.selectedCategoryName.length > 0 ? dropdown.model.selectedCategoryName : "Inbox"
        titleSize: 12
        radius: height / 2
        foreground: dropdown.white(0.78)
        fill: dropdown.white(0.05)
        help: "Category"
        onClicked: list.open()
    }

    Popup {
        id: list
                y: trigger.height + 8
        width: 260
        padding: 6
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle { objectName: "noteCategoryList"; radius: 14; color: "#1D1D1D"; border.width: 1; border.color: dropdown.white(0.1) }
        contentItem: Column {
            spacing: 2
            ListView {
                id: options
                width: 248
                height: Math.min(contentHeight, 6 * 36)
                clip: true
                model: dropdown.model.categoryOptions
                delegate: ReminderPlainButton {
                    required property var modelData
                    objectName: "categoryOption"
                    width: 248
                    height: 36
                    symbol: modelData.icon
                    title: modelData.name
                    titleSize: 13
                    foreground: dropdown.white(modelData.name === dropdown.model.selectedCategoryName ? 0.95 : 0.7)
                    fill: modelData.name === dropdown.model.selectedCategoryName ? dropdown.white(0.08) : "transparent"
                    onClicked: {
                        dropdown.model.selectedCategoryName = modelData.name
                        list.close()
                    }
                }
            }
            TextField {
                id: newCategory
                objectName: "newCategoryField"
                width: 248
                placeholderText: "New category"
                placeholderTextColor: dropdown.white(0.3)
                color: dropdown.white(0.85)
                font.pixelSize: 13
                background: Rectangle { radius: 8; color: dropdown.white(0.04); border.width: 1; border.color: dropdown.white(0.08) }
                Accessible.name: "New category"
                onAccepted: {
                    if (text.trim().length === 0)
                        return
                    dropdown.model.selectedCategoryName = text.trim()
                    text = ""
                    list.close()
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls

// A small pull-down list under its owner: one plain row per choice {code, name}; choosing one
// runs `chosen(code)` and closes. Escape or a click elsewhere closes it too.
PloxenPopup {
    id: menu
    role: Accessible.PopupMenu
    property var choices: []
    property string namePrefix: "choice_"
    signal chosen(string code)
    padding: 6
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    background: Rectangle { radius: 8; color: Theme.ploxenBg850; border.width: 1; border.color: Theme.ploxenBorder10 }
    contentItem: Column {
        spacing: 2
        // Rows only while the menu shows: laid out while closed, the names in other scripts
        // (Japanese, Chinese) would load a fallback font of several megabytes for nothing drawn.
        Repeater {
            model: menu.visible ? menu.choices : []
            delegate: PlainButton {
                id: item
                required property var modelData
                objectName: menu.namePrefix + modelData.code
                text: modelData.name
                width: Math.max(implicitWidth, 140)
                implicitWidth: label.implicitWidth + 20
                implicitHeight: label.implicitHeight + 12
                background: Rectangle {
                    radius: 6
                    color: item.hovered ? Qt.rgba(Theme.ploxenContrast.r, Theme.ploxenContrast.g, Theme.ploxenContrast.b, 0.08) : "transparent"
                    border.width: item.visualFocus ? 2 : 0
                    border.color: Theme.ploxenBlue
                }
                contentItem: Text {
                    id: label
                    leftPadding: 10
                    text: item.modelData.name
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.ploxenText
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: {
                    menu.close()
                    menu.chosen(modelData.code)
                }
            }
        }
    }
    // The first row takes the keyboard focus as the menu opens.
    onOpened: {
        for (let i = 0; i < contentItem.children.length; ++i) {
            const child = contentItem.children[i]
            if (child.visible && (child.activeFocusOnTab || child.focusPolicy !== undefined)) {
                child.forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
    }
}

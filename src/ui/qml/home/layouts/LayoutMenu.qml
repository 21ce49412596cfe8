import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The "Layout" pill and its menu: one row per home layout, the one showing marked with a tick.
// Choosing a row shows that layout (and keeps the choice); Escape or a click elsewhere closes.
PlainButton {
    id: button
    required property var layouts  // a HomeLayoutsModel
    objectName: "homeLayoutButton"
    text: "Layout"
    ringRadius: 14
    implicitWidth: row.implicitWidth + 20
    implicitHeight: 28
    onClicked: menu.opened ? menu.close() : menu.open()

    background: Rectangle {
        radius: 14
        color: button.hovered || menu.opened ? Theme.ploxenBgLight : Theme.ploxenBg850
        border.width: button.visualFocus ? 2 : 1
        border.color: button.visualFocus ? Theme.ploxenBlue : Theme.ploxenBorder5
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Symbol { anchors.verticalCenter: parent.verticalCenter; name: "square.grid.2x2"; pointSize: 11; color: Theme.ploxenTextMuted }
            Text {
                objectName: "homeLayoutTitle"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: "Layout: " + button.layouts.layoutTitle
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.ploxenText
            }
            Symbol { anchors.verticalCenter: parent.verticalCenter; name: "chevron.down"; pointSize: 8; color: Theme.ploxenTextMuted }
        }
    }

    PloxenPopup {
        id: menu
        objectName: "homeLayoutMenu"
        role: Accessible.PopupMenu
        y: button.height + 6
        x: button.width - width
        width: 200
        padding: 6
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: Rectangle { radius: 10; color: Theme.ploxenBg850; border.width: 1; border.color: Theme.ploxenBorder10 }
        contentItem: Column {
            spacing: 2
            Repeater {
                model: button.layouts.layouts
                delegate: ContextMenuItem {
                    required property var modelData
                    objectName: "layout_" + modelData.id
                    icon: modelData.id === button.layouts.layout ? "checkmark" : modelData.icon
                    title: modelData.title
                    action: () => {
                        menu.close()
                        button.layouts.choose(modelData.id)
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
}

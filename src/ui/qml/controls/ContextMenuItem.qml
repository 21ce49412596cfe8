import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// One row of a small dark pop-up menu: a symbol in a fixed 16-wide frame (so the titles of a menu
// line up), the title, red when destructive, and a faint hover wash. Choosing it only runs
// `action`; closing the menu is the caller's business.
Item {
    id: root
    property string icon
    property string title
    property bool isDestructive: false
    property var action: null
    readonly property bool isHovered: hoverHandler.hovered

    signal clicked()
    activeFocusOnTab: true
    Accessible.role: Accessible.MenuItem
    Accessible.name: title
    width: parent ? parent.width : implicitWidth
    implicitWidth: row.implicitWidth + 20
    implicitHeight: Math.max(row.implicitHeight, 16) + 16
    // Space, Return and keypad Enter choose it, as a click does.
    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return
        if ((event.modifiers & ~Qt.KeypadModifier) !== Qt.NoModifier)
            return
        event.accepted = true
        if (!event.isAutoRepeat)
            root.clicked()
    }
    onClicked: if (typeof action === "function") action()

    Rectangle {
        objectName: "highlight"
        anchors.fill: parent
        radius: 6
        color: Qt.rgba(1, 1, 1, root.isHovered ? 0.08 : 0)
        Behavior on color { ColorAnimation { duration: 100; easing.type: Easing.InOutQuad } }
    }
    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        radius: 6
        color: "transparent"
        border.width: 2
        border.color: Theme.ploxenBlue
        visible: root.KeyboardLook.shown
    }
    Item {
        anchors.fill: parent
        Row {
            id: row
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Item {
                objectName: "iconFrame"
                width: 16
                height: symbol.implicitHeight
                anchors.verticalCenter: parent.verticalCenter
                Symbol {
                    id: symbol
                    objectName: "icon"
                    anchors.centerIn: parent
                    name: root.icon
                    pointSize: 13
                    color: root.isDestructive ? Theme.ploxenRed : Theme.ploxenTextMuted
                }
            }
            Text {
                objectName: "title"
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: root.isDestructive ? Theme.ploxenRed : Theme.ploxenText
            }
        }
    }
    HoverHandler { id: hoverHandler }
    TapHandler { onTapped: root.clicked() }
}

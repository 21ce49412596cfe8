import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// One row of the sidebar's section list: the section's symbol and, while the sidebar is expanded,
// its title; filled while selected, highlighted while hovered (0.15 s).
AbstractButton {
    id: row
    property string symbol
    property string title
    // The section's name for a screen reader, shown or not (collapsed, the row shows its symbol
    // alone); the title when not given.
    property string sectionName: title
    property bool active: false

    readonly property bool hovering: hover.hovered
    readonly property color foreground: active ? Theme.ploxenText : Theme.ploxenTextMuted

    implicitHeight: label.implicitHeight + 16
    implicitWidth: label.implicitWidth + 24
    padding: 0
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.PageTab
    Accessible.name: sectionName.length > 0 ? sectionName : symbol
    Accessible.selected: active
    Keys.onReturnPressed: row.clicked()
    Keys.onEnterPressed: row.clicked()

    background: Rectangle {
        radius: 8
        color: row.active ? Theme.ploxenSidebarActive : (row.hovering ? Theme.ploxenSidebarHover : "transparent")
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
        FocusRing { shown: row.visualFocus; inset: 0 }
    }

    contentItem: Item {
        Row {
            id: label
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Item {
                width: 20
                height: 20
                Symbol {
                    objectName: "rowIcon"
                    anchors.centerIn: parent
                    name: row.symbol
                    pointSize: 15
                    color: row.foreground
                }
            }
            Text {
                objectName: "rowTitle"
                visible: row.title.length > 0
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: row.title
                color: row.foreground
                font.pixelSize: 14
                font.weight: row.active ? Font.Medium : Font.Normal
            }
        }
    }

    HoverHandler { id: hover }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The small how-to tag beside a page title: a faint question mark that shows the page's steps in
// a popover, numbered.
Item {
    id: root
    property var steps: []
    visible: steps.length > 0
    implicitWidth: 22
    implicitHeight: 22

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: hover.hovered || tips.visible ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(1, 1, 1, 0.04)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }
    Symbol {
        anchors.centerIn: parent
        name: "questionmark.circle"
        pointSize: 13
        color: Theme.ploxenTextMuted
    }
    HoverHandler { id: hover }
    PloxenPressArea { name: "How to"; ringRadius: width / 2 + 3; onActivated: tips.visible ? tips.close() : tips.open() }

    PloxenPopup {
        id: tips
        title: "How to use this feature"
        question: root.steps.map((step, index) => (index + 1) + ". " + step).join(" ")
        y: root.height + 8
        width: 280
        padding: 14
        // Takes the keys while open, so Escape closes it.
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle { radius: 12; color: Theme.ploxenBg925; border.width: 1; border.color: Qt.rgba(1, 1, 1, 0.08) }
        contentItem: Column {
            objectName: "howToPopover"
            spacing: 8
            Repeater {
                model: root.steps
                delegate: Row {
                    required property string modelData
                    required property int index
                    spacing: 8
                    PloxenText { textFormat: Text.PlainText; text: (index + 1) + "."; font.pixelSize: 12; font.weight: Font.DemiBold; color: Theme.ploxenTextMuted }
                    PloxenText { width: 230; textFormat: Text.PlainText; text: modelData; wrapMode: Text.Wrap; font.pixelSize: 12; color: Theme.ploxenText }
                }
            }
        }
    }
}

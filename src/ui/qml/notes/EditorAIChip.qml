import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The capsule of one AI action of the note editor: "sparkles" and the title, or a small spinner
// while the action runs, when the chip is disabled. No shimmer draws under the software renderer:
// the spinner alone says it runs.
AbstractButton {
    id: chip
    property string title: ""
    property bool busy: false
    property string help: ""

    enabled: !busy
    focusPolicy: Qt.StrongFocus
    padding: 0
    horizontalPadding: 11
    verticalPadding: 7
    implicitWidth: row.implicitWidth + 2 * horizontalPadding
    implicitHeight: row.implicitHeight + 2 * verticalPadding
    Accessible.role: Accessible.Button
    Accessible.name: title
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    hoverEnabled: true
    ToolTip.visible: hovered
    ToolTip.text: help.length > 0 ? help : title
    ToolTip.delay: 600

    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(1, 1, 1, chip.hovered && !chip.busy ? 0.08 : 0.04)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
        Behavior on color { ColorAnimation { duration: 120 } }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -2
            radius: height / 2
            color: "transparent"
            border.width: 2
            border.color: Theme.ploxenBlue
            visible: chip.visualFocus
        }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Item {
                width: 14
                height: 14
                anchors.verticalCenter: parent.verticalCenter
                Symbol {
                    anchors.centerIn: parent
                    visible: !chip.busy
                    name: "sparkles"
                    pointSize: 11
                    weight: 600
                    color: Qt.rgba(1, 1, 1, 0.76)
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    scale: 0.64
                    visible: chip.busy
                    running: visible
                    palette.dark: Qt.rgba(1, 1, 1, 0.78)
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.title
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.76)
            }
        }
    }
}

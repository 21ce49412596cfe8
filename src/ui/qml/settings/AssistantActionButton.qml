import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// One agent action: its symbol and title while idle, a spinner and the progress word while it
// runs (pressing then does nothing), "Done" or "Error" for a moment after. `actionState` is
// {kind, text, label}; the page says the carried text beside the buttons.
AbstractButton {
    id: button
    property string symbol
    property var actionState: ({kind: "idle", text: "", label: ""})
    readonly property string kind: actionState.kind
    readonly property color tint: kind === "running" ? Theme.ploxenBlue
                                  : kind === "success" ? Theme.ploxenGreen
                                  : kind === "failure" ? Theme.ploxenYellow : Theme.ploxenText

    enabled: kind !== "running"
    opacity: kind === "running" ? 0.92 : 1
    focusPolicy: Qt.StrongFocus
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    leftPadding: 10
    rightPadding: 10
    implicitWidth: Math.max(134, label.implicitWidth + leftPadding + rightPadding)
    implicitHeight: 34

    contentItem: Item {
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 8
            Item {
                width: 14
                height: 14
                anchors.verticalCenter: parent.verticalCenter
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: button.kind === "running"
                    running: visible
                    width: 16
                    height: 16
                }
                Symbol {
                    anchors.centerIn: parent
                    visible: button.kind !== "running"
                    name: button.kind === "success" ? "checkmark.circle.fill"
                          : button.kind === "failure" ? "exclamationmark.triangle.fill" : button.symbol
                    pointSize: 12
                    color: button.tint
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: button.kind === "idle" ? button.text : button.actionState.label
                font.pixelSize: 12
                font.weight: Font.Medium
                color: button.tint
            }
        }
    }
    background: Rectangle {
        radius: 10
        color: Theme.alpha(button.tint, 0.10)
        border.width: 1
        border.color: Theme.alpha(button.tint, 0.22)
        Rectangle {
            visible: button.visualFocus
            anchors.fill: parent
            anchors.margins: -2
            radius: 12
            color: "transparent"
            border.width: 2
            border.color: Theme.ploxenBlue
        }
    }
}

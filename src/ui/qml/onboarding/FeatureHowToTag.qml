import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The feature's "How to" tag: a click opens a 280-wide popover under it with the numbered
// instructions (long ones wrap and make it taller), a second click or a click outside closes it.
// It starts closed each time its step shows.
AbstractButton {
    id: tag
    property var steps: []

    objectName: "howToTag"
    padding: 0
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    Accessible.role: Accessible.Button
    Accessible.name: "How to"
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: popover.visible ? popover.close() : popover.open()
    // The owner's step changed: the tag starts closed again.
    function closePopover() { popover.close() }

    background: Rectangle {
        radius: height / 2
        color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.05) : Qt.rgba(1, 1, 1, 0.04)
        border.width: tag.KeyboardLook.shown ? 1 : 0
        border.color: Theme.ploxenBlue
    }
    contentItem: Row {
        spacing: 4
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "info.circle"
            pointSize: 11
            color: Theme.ploxenTextMuted
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "How to"
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Theme.ploxenTextMuted
        }
    }

    PloxenPopup {
        id: popover
        objectName: "howToPopover"
        title: "How to use this feature"
        question: tag.steps.map((step, index) => (index + 1) + ". " + step).join(" ")
        y: tag.height + 6
        width: 280
        padding: 16
        // Holds the keyboard while open, so Escape closes the instructions and not the modal.
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: Rectangle {
            radius: 10
            color: Theme.ploxenBg
            border.width: 1
            border.color: Theme.ploxenBorder10
        }
        contentItem: Column {
            objectName: "howToSteps"
            spacing: 10
            PloxenText {
                text: "How to use this feature"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.ploxenText
            }
            Repeater {
                model: tag.steps
                delegate: Row {
                    required property int index
                    required property string modelData
                    spacing: 8
                    PloxenText {
                        id: number
                        objectName: "howToStepNumber"
                        textFormat: Text.PlainText
                        text: (index + 1) + "."
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: Theme.ploxenBlue
                    }
                    PloxenText {
                        objectName: "howToStepText"
                        width: popover.availableWidth - number.width - 8
                        text: modelData
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: Theme.ploxenTextMuted
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}

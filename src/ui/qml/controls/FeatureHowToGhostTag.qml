import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// "How to" beside a page title: a click opens a popover under it with the feature's steps,
// numbered from 1; a click outside or Escape closes it.
AbstractButton {
    id: tag
    property var steps: []

    padding: 0
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: "How to"
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: popover.visible ? popover.close() : popover.open()

    background: Rectangle {
        radius: height / 2
        color: Theme.ploxenSidebarHover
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
        title: "How to use this feature"
        question: tag.steps.map((step, index) => (index + 1) + ". " + step).join(" ")
        y: tag.height + 6
        width: 300
        padding: 16
        // Takes the keys while open, so Escape closes it.
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: Rectangle {
            radius: 10
            color: Theme.ploxenBg
            border.width: 1
            border.color: Theme.ploxenBorder10
        }
        contentItem: Column {
            objectName: "howToPopover"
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
                        objectName: "howToStepNumber"
                        textFormat: Text.PlainText
                        text: (index + 1) + "."
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: Theme.ploxenBlue
                    }
                    PloxenText {
                        objectName: "howToStepText"
                        width: 300 - 32 - 8 - 20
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

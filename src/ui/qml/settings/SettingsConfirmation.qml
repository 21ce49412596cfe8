import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls

// A confirmation over the window, a dialog named by its title: a title, a message, "Cancel" and
// the confirming button. Escape or Cancel close it and do nothing else.
PloxenPopup {
    id: dialog
    property string message
    property string confirmText: "OK"
    property bool destructive: false
    signal confirmed()
    question: message

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 360
    modal: true
    focus: true
    padding: 20
    closePolicy: Popup.CloseOnEscape
    onOpened: cancelButton.forceActiveFocus()
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.3) }
    background: Rectangle {
        radius: 12
        color: Theme.ploxenBg850
        border.width: 1
        border.color: Theme.ploxenBorder5
    }
    contentItem: Column {
        spacing: 12
        PloxenText {
            objectName: "confirmationTitle"
            width: parent.width
            textFormat: Text.PlainText
            text: dialog.title
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.ploxenText
            wrapMode: Text.Wrap
        }
        PloxenText {
            objectName: "confirmationMessage"
            width: parent.width
            textFormat: Text.PlainText
            text: dialog.message
            font.pixelSize: 12
            color: Theme.ploxenTextMuted
            wrapMode: Text.Wrap
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            SettingsButton {
                id: cancelButton
                objectName: "confirmationCancel"
                text: "Cancel"
                onClicked: dialog.close()
            }
            SettingsButton {
                objectName: "confirmationConfirm"
                text: dialog.confirmText
                fill: dialog.destructive ? Theme.ploxenRed : Theme.ploxenAccent
                textColor: "white"
                onClicked: {
                    dialog.close()
                    dialog.confirmed()
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// The question asked before something that cannot be taken back (a deletion, a clearing), over
// the window: a dialog on the accessibility bus named by its question (`title`) and described by
// what it says of it (`message`), read as it opens; the focus starts on "Cancel", so a second
// Return keeps everything. Escape and Cancel close it and do nothing else; the confirming button
// (`confirmText`, red) closes it and says `confirmed`. `closed` comes either way. Once it has
// closed the keyboard goes back to the control that opened it, or, when what it asked about went
// with that control, to `focusGoesTo` (ui/theme/KeyboardFocus), which the page names.
PloxenPopup {
    id: dialog
    property string message
    property string confirmText: "Delete"
    property Item focusGoesTo: null
    signal confirmed()
    question: message

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 380
    modal: true
    focus: true
    padding: 20
    closePolicy: Popup.CloseOnEscape
    onOpened: cancelButton.forceActiveFocus()
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }
    background: Rectangle {
        radius: 12
        color: Theme.ploxenBg
        border.width: 1
        border.color: Theme.ploxenBorder10
    }
    contentItem: Column {
        readonly property Item focusGoesTo: dialog.focusGoesTo
        spacing: 14
        PloxenText {
            objectName: "questionTitle"
            width: parent.width
            textFormat: Text.PlainText
            text: dialog.title
            font.pixelSize: 15
            font.bold: true
            color: Theme.ploxenText
            wrapMode: Text.Wrap
        }
        PloxenText {
            objectName: "questionMessage"
            visible: dialog.message.length > 0
            width: parent.width
            textFormat: Text.PlainText
            text: dialog.message
            font.pixelSize: 13
            color: Theme.ploxenTextMuted
            wrapMode: Text.Wrap
        }
        Row {
            anchors.right: parent.right
            spacing: 10
            PloxenButton {
                id: cancelButton
                objectName: "questionCancel"
                title: "Cancel"
                variant: PloxenButton.Variant.Outline
                onClicked: dialog.close()
            }
            PloxenButton {
                objectName: "questionConfirm"
                title: dialog.confirmText
                variant: PloxenButton.Variant.Danger
                // Said while the question is still open: a page that closes it itself as it acts
                // hears no Cancel first.
                onClicked: {
                    dialog.confirmed()
                    dialog.close()
                }
            }
        }
    }
}

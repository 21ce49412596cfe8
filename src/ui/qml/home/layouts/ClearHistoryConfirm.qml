import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls

// Asks before the whole history goes: it cannot be brought back.
PloxenPopup {
    id: popup
    property int count: 0
    signal confirmed()
    title: asked.text
    question: "This cannot be undone."
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 20
    width: 320
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: 12; color: Theme.ploxenBg850; border.width: 1; border.color: Theme.ploxenBorder10 }
    contentItem: Column {
        spacing: 12
        PloxenText {
            id: asked
            objectName: "clearHistoryQuestion"
            width: parent.width
            textFormat: Text.PlainText
            text: popup.count === 1 ? "Delete the 1 dictation of your history?" : "Delete all %1 dictations of your history?".arg(popup.count)
            wrapMode: Text.WordWrap
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.ploxenText
        }
        PloxenText {
            width: parent.width
            text: "This cannot be undone."
            wrapMode: Text.WordWrap
            font.pixelSize: 11
            color: Theme.ploxenTextMuted
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            PlainButton {
                objectName: "clearHistoryCancel"
                text: "Cancel"
                implicitWidth: cancelLabel.implicitWidth + 24
                implicitHeight: 28
                background: Rectangle { radius: 6; color: Theme.ploxenBgLight; border.width: parent.visualFocus ? 2 : 0; border.color: Theme.ploxenBlue }
                contentItem: Text { id: cancelLabel; text: "Cancel"; font.pixelSize: 12; color: Theme.ploxenText; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                onClicked: popup.close()
            }
            PlainButton {
                objectName: "clearHistoryConfirm"
                text: "Delete All"
                implicitWidth: deleteLabel.implicitWidth + 24
                implicitHeight: 28
                background: Rectangle { radius: 6; color: Theme.ploxenRed; border.width: parent.visualFocus ? 2 : 0; border.color: Theme.ploxenBlue }
                contentItem: Text { id: deleteLabel; text: "Delete All"; font.pixelSize: 12; font.weight: Font.DemiBold; color: "white"; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                onClicked: { popup.close(); popup.confirmed() }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Ploxen.Theme

// A question of a workspace export: its message, its informative text and its buttons, the first
// one accepting. Escape, closing the window or the last button decline.
Window {
    id: window
    property string message
    property string informativeText
    property var buttons: []
    signal answered(int index)

    title: message
    width: 420
    height: 190
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: Theme.ploxenBg850
    flags: Qt.Dialog | Qt.WindowStaysOnTopHint
    modality: Qt.ApplicationModal
    visible: false

    Dialog {
        id: dialog
        objectName: "workspaceExportDialog"
        x: 0
        y: 0
        width: window.width
        height: window.height
        title: window.message
        modal: false
        closePolicy: Popup.CloseOnEscape
        visible: window.visible
        contentItem: Text {
            objectName: "informativeText"
            text: window.informativeText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.ploxenText
            font.pixelSize: 13
        }
        footer: Row {
            spacing: 10
            padding: 12
            layoutDirection: Qt.RightToLeft
            Repeater {
                model: window.buttons
                delegate: Button {
                    objectName: "alertButton" + index
                    text: modelData
                    onClicked: window.answered(index)
                }
            }
        }
        onRejected: window.answered(-1)
    }
}

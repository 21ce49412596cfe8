import QtQuick
import QtQuick.Window
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// The consent alert before a native tool action: "Ploxen", the action's message, then "Confirm"
// and "Cancel". Cancel holds the focus and is the default, so Return or Escape (or closing the
// window) never approves; only Confirm, clicked or chosen with Tab then Return or Space, does.
Window {
    id: window
    property string message
    signal answered(bool confirmed)

    title: "Ploxen"
    // Sized from the texts themselves (not from positioners, which lay out only once shown), so
    // the window opens at its full height and is centred on it.
    readonly property real margin: 20
    width: 420
    height: buttons.y + buttons.height + margin
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    color: Theme.ploxenBg850
    flags: Qt.Dialog | Qt.WindowStaysOnTopHint
    modality: Qt.ApplicationModal
    visible: false

    FocusScope {
        id: content
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: window.answered(false)
        // Return with the focus nowhere else takes the default button.
        Keys.onReturnPressed: window.answered(false)
        Keys.onEnterPressed: window.answered(false)

        Rectangle {
            id: badge
            objectName: "badge"
            x: window.margin
            y: window.margin
            width: 36
            height: 36
            radius: 18
            color: Theme.alpha(Theme.ploxenAccent, 0.18)
            Symbol {
                anchors.centerIn: parent
                name: "sparkles"
                pointSize: 18
                color: Theme.ploxenAccent
            }
        }
        Item {
            id: texts
            x: badge.x + badge.width + 14
            y: window.margin
            width: window.width - x - window.margin
            height: messageText.implicitHeight + 6 + informativeText.implicitHeight
            PloxenText {
                id: messageText
                objectName: "messageText"
                width: parent.width
                text: "Ploxen"
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.ploxenText
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            PloxenText {
                id: informativeText
                objectName: "informativeText"
                y: messageText.implicitHeight + 6
                width: parent.width
                text: window.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 12
                elide: Text.ElideRight
                font.pixelSize: 13
                lineHeight: 1.15
                color: Theme.ploxenTextSecondary
                // Read out with the alert: what it asks about, the files by name.
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Row {
            id: buttons
            objectName: "buttons"
            x: window.width - window.margin - width
            y: window.margin + Math.max(badge.height, texts.height) + 18
            height: 32
            spacing: 10
            PloxenButton {
                objectName: "confirmButton"
                title: "Confirm"
                variant: PloxenButton.Variant.Outline
                onClicked: window.answered(true)
            }
            PloxenButton {
                objectName: "cancelButton"
                title: "Cancel"
                variant: PloxenButton.Variant.Primary
                focus: true
                onClicked: window.answered(false)
            }
        }
    }
}

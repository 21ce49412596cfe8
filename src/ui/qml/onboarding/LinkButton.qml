import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// A plain text button in the accent blue, underlined while it has the keyboard focus.
AbstractButton {
    id: button
    implicitWidth: label.implicitWidth + 8
    implicitHeight: label.implicitHeight + 8
    Accessible.name: text
    background: null
    contentItem: Text {
        id: label
        textFormat: Text.PlainText
        text: button.text
        color: Theme.ploxenBlue
        font.pixelSize: 13
        font.weight: Font.DemiBold
        font.underline: button.KeyboardLook.shown || button.hovered
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}

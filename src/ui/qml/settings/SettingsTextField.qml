import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// A one-line field of the settings rows in the monospaced font, aligned to the trailing edge.
// `committed(text)` on Return or when the field loses the focus; `edited(text)` as typed. A field
// that holds a key or a token names it in `secretName` (its `name` too): the accessibility bus then
// gets its name and never its text, shown on screen or not (SecretFieldAccessibility).
TextField {
    id: field
    property string name
    property string secretName
    signal committed(string text)
    signal edited(string text)
    implicitWidth: 320
    implicitHeight: 30
    font.family: "monospace"
    font.pixelSize: 12
    color: Theme.ploxenText
    placeholderTextColor: Theme.alpha(Theme.ploxenTextMuted, 0.7)
    horizontalAlignment: TextInput.AlignRight
    leftPadding: 10
    rightPadding: 10
    selectByMouse: true
    Accessible.name: name
    onTextEdited: edited(text)
    onAccepted: committed(text)
    onActiveFocusChanged: if (!activeFocus) committed(text)
    background: Rectangle {
        radius: 8
        color: Theme.ploxenBgLight
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Theme.ploxenBlue : Theme.ploxenBorder5
    }
}

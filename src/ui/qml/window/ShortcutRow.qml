import QtQuick
import Ploxen.Theme
import Ploxen.Controls

// One line of the help's shortcut list: the key caps, then what the shortcut does (it wraps where
// the caps leave too little room). The caps of an animated row show pressed while `pulse` is true
// (the popover's shared pulse).
Item {
    id: row
    property var keys: []
    property string description
    property bool animate: false
    property bool pulse: false

    // Read as one line, the keys before what they do, as the caps stand before it.
    Accessible.role: Accessible.StaticText
    Accessible.name: keys.length > 0 ? keys.join(" + ") + ": " + description : description

    implicitHeight: Math.max(caps.visible ? caps.implicitHeight : 0, label.implicitHeight)

    Row {
        id: caps
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        visible: row.keys.length > 0
        Repeater {
            model: row.keys
            delegate: PloxenKey {
                required property string modelData
                key: modelData
                isPressed: row.animate && row.pulse
            }
        }
    }
    Text {
        id: label
        objectName: "shortcutDescription"
        anchors.verticalCenter: parent.verticalCenter
        x: caps.visible ? caps.width + 8 : 0
        width: row.width - x
        text: row.description
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: Theme.ploxenTextMuted
        font.pixelSize: 12
    }
}

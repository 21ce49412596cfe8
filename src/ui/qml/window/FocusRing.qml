import QtQuick
import Ploxen.Theme

// The keyboard focus ring of the window's chrome controls: shown only while the control has the
// focus from the keyboard (never after a click).
Rectangle {
    property bool shown: false
    property real inset: -2
    anchors.fill: parent
    anchors.margins: inset
    radius: 8
    color: "transparent"
    border.width: 2
    border.color: Theme.ploxenBlue
    visible: shown
}

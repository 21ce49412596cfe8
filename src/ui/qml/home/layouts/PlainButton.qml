import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import "../../window"

// A button without chrome: its look is its content; the keyboard focus shows as a ring.
AbstractButton {
    id: control
    property real ringRadius: 6
    padding: 0
    // Hover looks follow the pointer wherever the platform offers hover at all.
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    background: Item {
        FocusRing { shown: control.visualFocus; radius: control.ringRadius }
    }
}

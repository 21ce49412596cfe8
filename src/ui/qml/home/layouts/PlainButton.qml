import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import "../../window"

// A button without chrome: its look is its content; the keyboard focus shows as a ring. One the
// keyboard does not reach (the pointer's alone) is no button on the accessibility bus either: its
// texts are read as they are.
AbstractButton {
    id: control
    property real ringRadius: 6
    padding: 0
    // Hover looks follow the pointer wherever the platform offers hover at all.
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.ignored: !activeFocusOnTab
    Keys.onReturnPressed: clicked()
    background: Item {
        FocusRing { shown: control.visualFocus; radius: control.ringRadius }
    }
}

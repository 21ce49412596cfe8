import QtQuick
import Ploxen.Theme
import "../../window"

// A label with a round dot that reads on or off; a click (or Space/Return) only runs `action`:
// the owner decides and hands the row its new `isOn`.
Item {
    id: toggle
    property string label
    property bool isOn: false
    property var action: null
    signal clicked()
    objectName: "settingToggle"
    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: label
    Accessible.checked: isOn
    implicitWidth: labelText.implicitWidth + 16 + 16
    implicitHeight: Math.max(labelText.implicitHeight, 16) + 8
    onClicked: if (typeof action === "function") action()
    Keys.onReturnPressed: clicked()
    Keys.onSpacePressed: clicked()

    Text { id: labelText; anchors.verticalCenter: parent.verticalCenter; text: toggle.label; textFormat: Text.PlainText; font.pixelSize: 10; color: Theme.ploxenTextSecondary }
    Rectangle {
        objectName: "settingDot"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        width: 16
        height: 16
        radius: 8
        color: toggle.isOn ? Theme.ploxenTextMuted : Theme.ploxenBorder5
    }
    FocusRing { shown: toggle.KeyboardLook.shown; radius: 6 }
    TapHandler { onTapped: toggle.clicked() }
}

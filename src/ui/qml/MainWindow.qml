import QtQuick
import QtQuick.Window

// The main window's frame. Its pages come later; until then it shows which section was asked
// for, so that navigation can be seen working.
Window {
    id: root
    // "home", "notes", "reminders", "assistant" or "workTimer".
    property string section: "home"
    // The note or reminder to open in that section; empty for none.
    property string selectedItemId: ""
    readonly property color ploxenBg: "#111216"

    title: "Ploxen"
    width: 1200
    height: 800
    minimumWidth: 1040
    minimumHeight: 720
    visible: false
    color: ploxenBg

    Text {
        anchors.centerIn: parent
        color: "#e8e8ec"
        font.pixelSize: 18
        text: root.selectedItemId.length > 0 ? root.section + " · " + root.selectedItemId : root.section
    }
}

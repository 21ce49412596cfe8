import QtQuick
import QtQuick.Window

// The first-run welcome shown under the tray icon once onboarding is done. Transient: it goes
// away as soon as the user turns to something else.
Window {
    id: root
    width: 290
    height: 230
    visible: false
    color: "#1b1c22"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint

    onActiveChanged: if (!active && visible) root.hide()

    Column {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 10
        Text {
            width: parent.width
            color: "#f0f0f4"
            font.pixelSize: 17
            font.bold: true
            wrapMode: Text.WordWrap
            text: "Ploxen lives here"
        }
        Text {
            width: parent.width
            color: "#c4c4cc"
            font.pixelSize: 13
            wrapMode: Text.WordWrap
            text: "Hold your trigger key anywhere to dictate. Open this menu for settings, the work timer and updates."
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.hide()
    }
}

import QtQuick
import Ploxen.Theme

// The last step's picture: twenty confetti dots fall and fade once, the orb with its check springs
// in, and two lines say dictation is ready. Everything comes to rest; nothing keeps running.
Item {
    id: demo
    property string keyName: "fn"
    property string commandChord: keyName + " + Ctrl"
    property bool entered: false
    implicitHeight: area.height + message.implicitHeight + 32
    Component.onCompleted: entered = true

    Item {
        id: area
        width: parent.width
        height: 200
        clip: true
        Repeater {
            model: 20
            Rectangle {
                x: area.width / 2 + ((index * 53) % 300) - 150
                y: (demo.entered ? 400 : -100) + 20 * index
                width: 6
                height: 6
                radius: 3
                color: [Theme.ploxenAccent, Theme.ploxenGreen, Theme.ploxenBlue, Theme.ploxenCyan, Theme.ploxenRed][index % 5]
                opacity: demo.entered ? 0 : 1
                Behavior on y { NumberAnimation { duration: 2000; easing.type: Easing.OutQuad } }
                Behavior on opacity { NumberAnimation { duration: 2000; easing.type: Easing.InQuart } }
            }
        }
        SetupOrb {
            objectName: "completeOrb"
            anchors.centerIn: parent
            width: 140
            height: 140
            ready: true
            level: 0.55
            scale: demo.entered ? 1 : 0.01
            Behavior on scale { SequentialAnimation { PauseAnimation { duration: 300 } NumberAnimation { duration: 600; easing.type: Easing.OutBack } } }
            Text { anchors.centerIn: parent; text: "✓"; color: "white"; font.pixelSize: 22; font.bold: true }
        }
    }
    Column {
        id: message
        anchors.top: area.bottom
        anchors.topMargin: 32
        width: parent.width
        spacing: 16
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Ready on this computer"
            color: Theme.ploxenText
            font.pixelSize: 28
            font.bold: true
            // The demo pane is narrower than the window: wrap rather than run out of it.
            wrapMode: Text.WordWrap
        }
        Text {
            objectName: "completeHint"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: "Hold " + demo.keyName + " anywhere to dictate and " + demo.commandChord + " for Ploxen commands."
            color: Theme.ploxenTextMuted
            font.pixelSize: 15
            font.weight: Font.Medium
            wrapMode: Text.WordWrap
        }
    }
}

import QtQuick
import Ploxen.Theme
import Ploxen.Controls

// The first phase: the orb, the name and two lines that rise in one after another. The orb holds
// still: no animation repeats while the user reads.
Item {
    id: root
    property bool shown: false
    Component.onCompleted: shown = true

    Column {
        anchors.centerIn: parent
        width: parent.width - 120
        spacing: 0
        SetupOrb {
            objectName: "welcomeOrb"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(200, root.height * 0.36)
            height: width
            level: 0.18
            opacity: root.shown ? 1 : 0
            scale: root.shown ? 1 : 0.85
            Behavior on opacity { SequentialAnimation { PauseAnimation { duration: 100 } NumberAnimation { duration: 500 } } }
            Behavior on scale { SequentialAnimation { PauseAnimation { duration: 100 } NumberAnimation { duration: 700; easing.type: Easing.OutBack } } }
        }
        PloxenText {
            objectName: "welcomeLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 8
            text: "Ploxen"
            color: Theme.ploxenText
            font.pixelSize: 28
            font.weight: Font.DemiBold
            opacity: root.shown ? 1 : 0
            Behavior on opacity { SequentialAnimation { PauseAnimation { duration: 300 } NumberAnimation { duration: 500 } } }
        }
        Column {
            width: parent.width
            topPadding: 28
            spacing: 10
            opacity: root.shown ? 1 : 0
            Behavior on opacity { SequentialAnimation { PauseAnimation { duration: 500 } NumberAnimation { duration: 500 } } }
            PloxenText {
                objectName: "welcomeTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Voice control for faster work."
                color: Theme.ploxenText
                font.pixelSize: root.height < 420 ? 32 : 42
                font.bold: true
            }
            PloxenText {
                objectName: "welcomeSubtitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Get more done, hands-free."
                color: Theme.ploxenTextMuted
                font.pixelSize: 18
            }
        }
    }
}

import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// The microphone step's emblem: a small orb flickering at `level` inside three still rings, blue
// while no microphone is there; once one is, the rings turn green around a check mark. Below it,
// what is needed and the button that asks for it.
Item {
    id: demo
    property bool isGranted: false
    property real level: 0.5
    signal requestPermission()

    implicitWidth: 360
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: 24

        Item {
            objectName: "permissionEmblem"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            height: 200
            Repeater {
                model: 3
                Rectangle {
                    objectName: "permissionRing"
                    anchors.centerIn: parent
                    width: 120 + 30 * index
                    height: width
                    radius: width / 2
                    scale: 1 + 0.1 * index
                    opacity: 0.5 - 0.15 * index
                    color: "transparent"
                    border.width: 2
                    border.color: Theme.alpha(demo.isGranted ? Theme.ploxenGreen : Theme.ploxenBlue, 0.3)
                }
            }
            Rectangle {
                visible: demo.isGranted
                anchors.centerIn: parent
                width: 120
                height: 120
                radius: 60
                color: Theme.alpha(Theme.ploxenGreen, 0.2)
                Symbol {
                    anchors.centerIn: parent
                    name: "checkmark.circle.fill"
                    pointSize: 60
                    color: Theme.ploxenGreen
                }
            }
            CompactParticleOrb {
                objectName: "permissionOrb"
                visible: !demo.isGranted
                anchors.centerIn: parent
                width: 14
                height: 14
                scale: 8
                level: demo.level
                isPaused: false
            }
        }

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            Text {
                objectName: "permissionTitle"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                anchors.horizontalCenter: parent.horizontalCenter
                textFormat: Text.PlainText
                text: demo.isGranted ? "Permission Granted!" : "Microphone Access Required"
                color: demo.isGranted ? Theme.ploxenGreen : Theme.ploxenText
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            // Nothing is granted per application here: what is missing is a microphone.
            Text {
                objectName: "micStatus"
                visible: !demo.isGranted
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, column.width)
                horizontalAlignment: Text.AlignHCenter
                text: "No microphone found. Connect one, or open the sound settings."
                color: Theme.ploxenTextMuted
                font.pixelSize: 13
                wrapMode: Text.WordWrap
            }
            ModalButton {
                objectName: "grantPermission"
                visible: !demo.isGranted
                anchors.horizontalCenter: parent.horizontalCenter
                title: "Grant Permission"
                symbol: "mic.fill"
                onClicked: demo.requestPermission()
            }
        }
    }
}

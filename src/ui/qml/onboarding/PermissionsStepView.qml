import QtQuick
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// A page asking for the microphone: a badge, what the microphone is for, the button that asks for
// it (or a confirmation once there is one), and a privacy note. Shows what `isGranted` says.
Item {
    id: root
    property bool isGranted: false
    signal requestPermission()

    implicitWidth: 560
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; leftMargin: 48; rightMargin: 48 }
        spacing: 24

        Rectangle {
            objectName: "permissionBadge"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 100
            height: 100
            radius: 50
            color: Theme.alpha(root.isGranted ? Theme.ploxenGreen : Theme.ploxenBlue, 0.15)
            Symbol {
                objectName: "permissionSymbol"
                anchors.centerIn: parent
                name: root.isGranted ? "checkmark.circle.fill" : "mic.fill"
                pointSize: 40
                color: root.isGranted ? Theme.ploxenGreen : Theme.ploxenBlue
            }
        }
        Column {
            width: parent.width
            spacing: 12
            PloxenText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Microphone Access"
                color: Theme.ploxenText
                font.pixelSize: 24
                font.weight: Font.Bold
            }
            PloxenText {
                objectName: "permissionExplanation"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                // Where the audio goes depends on the engine chosen: no promise that it stays here.
                textFormat: Text.PlainText
                text: "Ploxen needs microphone access to transcribe your voice.\nYour audio is transcribed on this computer, or by the cloud service when you choose cloud transcription."
                color: Theme.ploxenTextMuted
                font.pixelSize: 14
                lineHeightMode: Text.FixedHeight
                lineHeight: 21
                wrapMode: Text.WordWrap
            }
        }
        PloxenButton {
            objectName: "grantAccess"
            visible: !root.isGranted
            anchors.horizontalCenter: parent.horizontalCenter
            title: "Grant Access"
            onClicked: root.requestPermission()
        }
        Rectangle {
            objectName: "permissionGranted"
            visible: root.isGranted
            anchors.horizontalCenter: parent.horizontalCenter
            width: granted.implicitWidth + 32
            height: granted.implicitHeight + 20
            radius: height / 2
            color: Theme.alpha(Theme.ploxenGreen, 0.1)
            Row {
                id: granted
                anchors.centerIn: parent
                spacing: 8
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "checkmark.circle.fill"
                    pointSize: 14
                    color: Theme.ploxenGreen
                }
                PloxenText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Permission granted"
                    color: Theme.ploxenGreen
                    font.pixelSize: 14
                    font.weight: Font.Medium
                }
            }
        }
        Row {
            objectName: "privacyNote"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "lock.fill"
                pointSize: 11
                color: Theme.ploxenTextMuted
            }
            PloxenText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Your privacy is our priority"
                color: Theme.ploxenTextMuted
                font.pixelSize: 12
            }
        }
    }
}

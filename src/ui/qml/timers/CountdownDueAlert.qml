import QtQuick
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The countdown-finished card: the hourglass, "Countdown Finished" over the label, "Time is up.",
// then "Stop Sound" (only while its alarm rings) and "Done".
Item {
    id: root
    objectName: "countdownDueAlert"
    property string label: "Countdown"
    // Its alarm rings: a card shown silently (brought back, or left from an earlier run) has no
    // sound to stop.
    property bool offersStopSound: true
    signal stopSoundClicked()
    signal closeClicked()

    width: 430
    height: 170

    Item {
        id: inset
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 8
        anchors.bottomMargin: 8

        Rectangle {
            objectName: "windowShape"
            anchors.fill: parent
            radius: 18
            color: Theme.alpha(Theme.ploxenBg, 0.97)
        }
        AuroraBorder {
            anchors.fill: parent
            cornerRadius: 18
            isActive: true
            lineWidth: 1.3
        }

        Column {
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 14

            Item {
                width: parent.width
                height: Math.max(titles.implicitHeight, 26)
                Row {
                    spacing: 10
                    anchors.verticalCenter: parent.verticalCenter
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "hourglass"
                        pointSize: 14
                        weight: 700
                        color: Theme.ploxenBlue
                    }
                    Column {
                        id: titles
                        spacing: 2
                        PloxenText {
                            text: "Countdown Finished"
                            font.pixelSize: 14
                            font.weight: Font.Bold
                            color: Theme.ploxenText
                        }
                        PloxenText {
                            objectName: "alertLabel"
                            width: 300
                            textFormat: Text.PlainText
                            text: root.label
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: Theme.ploxenTextMuted
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                }
                TimerCloseButton {
                    objectName: "closeButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: root.closeClicked()
                }
            }

            PloxenText {
                text: "Time is up."
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Theme.ploxenText
            }

            Row {
                spacing: 10
                TimerActionButton {
                    objectName: "stopSoundButton"
                    visible: root.offersStopSound
                    title: "Stop Sound"
                    symbol: "speaker.slash.fill"
                    symbolSize: 10
                    titleSize: 11
                    horizontalPadding: 10
                    verticalPadding: 7
                    fillOpacity: 0.22
                    tint: Theme.ploxenBlue
                    onClicked: root.stopSoundClicked()
                }
                TimerActionButton {
                    objectName: "doneButton"
                    title: "Done"
                    symbol: ""
                    titleSize: 11
                    horizontalPadding: 12
                    verticalPadding: 7
                    fillOpacity: 0.22
                    tint: Theme.ploxenAccent
                    onClicked: root.closeClicked()
                }
            }
        }
    }

    // A screen reader says the card as it comes up, whichever window has the keyboard.
    PloxenAnnouncement {
        objectName: "countdownDueAnnouncement"
        sayWhenShown: "Countdown Finished. " + (root.label.length > 0 ? root.label + ". " : "") + "Time is up."
    }
}

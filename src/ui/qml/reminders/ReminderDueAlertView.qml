import QtQuick
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// The due alert of a reminder: the bell, "Time Is Up" over when it was scheduled, the close
// button, the reminder's text in at most two lines, then "Stop Sound" (only while its alarm rings),
// "Snooze 10m" and "Done".
Item {
    id: root
    objectName: "reminderDueAlert"
    property string text: ""
    property string scheduledText: ""
    // Its alarm rings: a reminder shown silently (due before Ploxen watched) has no sound to stop.
    property bool offersStopSound: true
    signal stopSoundClicked()
    signal snoozeClicked()
    signal doneClicked()
    signal closeClicked()

    width: 420
    height: 150

    Rectangle {
        id: card
        objectName: "reminderDueAlertCard"
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        radius: 12
        color: Theme.alpha(Theme.ploxenBg850, 0.96)
        border.width: 1
        border.color: Theme.alpha(Theme.ploxenGreen, 0.3)
        // Without a compositor the window is clipped to the card, so its clear margins show
        // what lies beneath instead of black.
        Rectangle {
            objectName: "windowShape"
            anchors.fill: parent
            radius: parent.radius
            color: "transparent"
        }

        Column {
            x: 14
            y: 14
            width: card.width - 28
            spacing: 12

            Item {
                width: parent.width
                height: Math.max(titles.implicitHeight, 22)
                Row {
                    spacing: 10
                    anchors.verticalCenter: parent.verticalCenter
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "bell.badge.fill"
                        pointSize: 18
                        weight: 600
                        color: Theme.ploxenGreen
                    }
                    Column {
                        id: titles
                        spacing: 2
                        PloxenText {
                            objectName: "reminderDueTitle"
                            text: "Time Is Up"
                            font.pixelSize: 13
                            font.weight: Font.Bold
                            color: Theme.ploxenText
                        }
                        PloxenText {
                            objectName: "reminderScheduled"
                            text: root.scheduledText
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: Theme.ploxenTextMuted
                        }
                    }
                }
                ReminderPlainButton {
                    objectName: "reminderAlertClose"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "xmark"
                    symbolSize: 10
                    frameSide: 22
                    radius: 7
                    foreground: Theme.ploxenTextMuted
                    fill: Qt.rgba(1, 1, 1, 0.05)
                    help: "Close"
                    onClicked: root.closeClicked()
                }
            }

            PloxenText {
                objectName: "reminderText"
                width: parent.width
                text: root.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Theme.ploxenText
            }

            Row {
                spacing: 10
                Repeater {
                    model: (root.offersStopSound ? [["Stop Sound", "speaker.slash.fill", Theme.ploxenBlue, "stop"]] : [])
                           .concat([["Snooze 10m", "clock.arrow.circlepath", Theme.ploxenAccent, "snooze"],
                                    ["Done", "checkmark", Theme.ploxenGreen, "done"]])
                    delegate: ReminderPlainButton {
                        required property var modelData
                        objectName: "reminderAlert_" + modelData[3]
                        title: modelData[0]
                        symbol: modelData[1]
                        symbolSize: 10
                        titleSize: 11
                        horizontalPadding: 9
                        verticalPadding: 6
                        foreground: Theme.ploxenText
                        fill: Theme.alpha(modelData[2], 0.18)
                        onClicked: {
                            if (modelData[3] === "stop")
                                root.stopSoundClicked()
                            else if (modelData[3] === "snooze")
                                root.snoozeClicked()
                            else
                                root.doneClicked()
                        }
                    }
                }
            }
        }
    }

    // A screen reader says the card as it comes up, whichever window has the keyboard.
    PloxenAnnouncement {
        objectName: "reminderDueAnnouncement"
        sayWhenShown: root.text.length > 0 ? "Time Is Up. " + root.text : ""
    }
}

import QtQuick
import QtQuick.Window
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// The floating panel of a due reminder: a bell, the reminder's text and due time, then "Done",
// "Snooze 10 min" and "Dismiss"; while the alarm plays, a button that only silences it. It floats
// above other windows on every workspace; Escape dismisses.
Window {
    id: panel
    property string reminderText
    property string dueText
    property bool alarmPlaying: false
    signal done()
    signal snoozed()
    signal dismissed()
    signal silenced()

    title: "Reminder"
    width: 420
    height: 150
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: Theme.ploxenBg850
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    visible: false

    FocusScope {
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: panel.dismissed()

        Rectangle {
            anchors.fill: parent
            color: "transparent"
            border.width: 1
            border.color: Theme.alpha(Theme.ploxenAccent, 0.35)
            radius: 12
        }
        Rectangle {
            id: badge
            x: 18
            y: 18
            width: 36
            height: 36
            radius: 18
            color: Theme.alpha(Theme.ploxenAccent, 0.18)
            Symbol {
                anchors.centerIn: parent
                name: "bell.badge.fill"
                pointSize: 18
                color: Theme.ploxenAccent
            }
        }
        Text {
            id: textLabel
            objectName: "reminderText"
            x: badge.x + badge.width + 14
            y: 18
            width: panel.width - x - 18
            text: panel.reminderText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.ploxenText
        }
        Text {
            objectName: "dueText"
            x: textLabel.x
            y: textLabel.y + textLabel.height + 4
            width: textLabel.width
            text: panel.dueText
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.ploxenTextSecondary
        }
        Row {
            x: panel.width - 18 - width
            y: panel.height - 18 - height
            height: 32
            spacing: 8
            PloxenButton {
                objectName: "silenceButton"
                visible: panel.alarmPlaying
                title: "Stop Sound"
                variant: PloxenButton.Variant.Outline
                size: PloxenButton.Size.Small
                onClicked: panel.silenced()
            }
            PloxenButton {
                objectName: "dismissButton"
                title: "Dismiss"
                variant: PloxenButton.Variant.Outline
                size: PloxenButton.Size.Small
                onClicked: panel.dismissed()
            }
            PloxenButton {
                objectName: "snoozeButton"
                title: "Snooze 10 min"
                variant: PloxenButton.Variant.Outline
                size: PloxenButton.Size.Small
                onClicked: panel.snoozed()
            }
            PloxenButton {
                objectName: "doneButton"
                title: "Done"
                variant: PloxenButton.Variant.Primary
                size: PloxenButton.Size.Small
                onClicked: panel.done()
            }
        }
    }
}

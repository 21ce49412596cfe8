import QtQuick
import QtQuick.Window
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// Asks once whether Ploxen may add events to the user's calendar. Events go to a calendar file in
// Ploxen's data folder, which calendar programs can import or subscribe to. Escape or closing the
// window answers nothing; the question comes again next time.
Window {
    id: dialog
    signal allowed()
    signal refused()
    signal dismissed()

    title: "Calendar Access"
    width: 440
    height: 180
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: Theme.ploxenBg850
    flags: Qt.Dialog | Qt.WindowStaysOnTopHint
    visible: false
    onClosing: dialog.dismissed()

    FocusScope {
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: dialog.dismissed()

        Rectangle {
            id: badge
            x: 20
            y: 20
            width: 36
            height: 36
            radius: 18
            color: Theme.alpha(Theme.ploxenAccent, 0.18)
            Symbol {
                anchors.centerIn: parent
                name: "calendar"
                pointSize: 18
                color: Theme.ploxenAccent
            }
        }
        PloxenText {
            id: question
            objectName: "question"
            x: badge.x + badge.width + 14
            y: 20
            width: dialog.width - x - 20
            text: "Allow Ploxen to add events to your calendar?"
            wrapMode: Text.Wrap
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.ploxenText
            // Read out with the dialog: what it asks, and why.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        PloxenText {
            objectName: "explanation"
            x: question.x
            y: question.y + question.height + 6
            width: question.width
            text: "Events you ask for are saved to a calendar file in Ploxen's data folder, which your calendar program can import or subscribe to."
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Theme.ploxenTextSecondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            x: dialog.width - 20 - width
            y: dialog.height - 20 - height
            height: 32
            spacing: 8
            PloxenButton {
                objectName: "refuseButton"
                title: "Don't Allow"
                variant: PloxenButton.Variant.Outline
                size: PloxenButton.Size.Small
                onClicked: dialog.refused()
            }
            PloxenButton {
                objectName: "allowButton"
                title: "Allow"
                variant: PloxenButton.Variant.Primary
                size: PloxenButton.Size.Small
                onClicked: dialog.allowed()
            }
        }
    }
}

import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// The notes-and-reminders step's demo: a note card springs in, a reminder card below it, then
// both leave together; over and over. Its script (DemoScript) sets the state; this view draws it
// and starts the script when it shows. Every change springs (response 0.4, damping 0.7).
Item {
    id: view
    objectName: "notesRemindersDemoView"
    required property var demo
    readonly property var s: demo ? demo.state : ({})

    implicitWidth: column.width
    implicitHeight: column.implicitHeight
    Component.onCompleted: if (demo) demo.start()

    // A card: the symbol in its accent, its label over its text.
    component FeatureCard: Rectangle {
        id: card
        property bool shown: false
        property string symbol
        property color accent: Theme.ploxenBlue
        property string label
        property string text
        // What the card says while it leaves: its last text.
        property string shownText: ""
        onTextChanged: if (text.length > 0) shownText = text
        SpringValue { id: cardIn; to: card.shown ? 1 : 0; response: 0.4; dampingFraction: 0.7 }
        visible: shown || cardIn.value > 0.001
        height: cardRow.implicitHeight + 32
        radius: 12
        color: Theme.ploxenBg850
        border.width: 1
        border.color: Theme.alpha(accent, 0.3)
        opacity: Math.min(1, Math.max(0, cardIn.value))
        scale: Math.max(0.00001, cardIn.value)
        Row {
            id: cardRow
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 32
            spacing: 12
            Symbol { id: cardSymbol; anchors.verticalCenter: parent.verticalCenter; name: card.symbol; pointSize: 20; color: card.accent }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - cardSymbol.width - 12
                spacing: 4
                Text {
                    textFormat: Text.PlainText
                    text: card.label
                    color: Theme.ploxenTextMuted
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "cardText"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: card.shownText
                    color: Theme.ploxenText
                    font.pixelSize: 14
                    wrapMode: Text.WordWrap
                }
            }
        }
    }

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(400, view.width)
        spacing: 16
        FeatureCard {
            objectName: "noteCard"
            width: column.width
            shown: view.s.showNote === true
            symbol: "note.text"
            accent: Theme.ploxenBlue
            label: "Quick Note"
            text: view.s.noteText || ""
        }
        FeatureCard {
            objectName: "reminderCard"
            width: column.width
            shown: view.s.showReminder === true
            symbol: "bell.badge"
            accent: Theme.ploxenGreen
            label: "Reminder in 20 min"
            text: view.s.reminderText || ""
        }
    }
}

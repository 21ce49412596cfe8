import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// The content of the creation popover: the text, "Remind me in" (5, 15, 30 or 60 minutes), the
// repeat rule with its custom interval, then Cancel and Create. `page` is a RemindersViewModel.
Column {
    id: form
    required property var page
    property alias textField: textField
    spacing: 16
    // Escape from inside the form is a Cancel: what it held is not kept for later.
    Keys.onEscapePressed: form.page.cancelCreate()

    PloxenText { text: "Create Reminder"; font.pixelSize: 15; font.bold: true; color: Theme.ploxenText }

    Column {
        width: parent.width
        spacing: 6
        PloxenText { text: "Reminder Text"; font.pixelSize: 11; font.weight: Font.Medium; color: Theme.ploxenTextMuted }
        TextField {
            id: textField
            objectName: "reminderTextField"
            width: parent.width
            placeholderText: "e.g. Send the report"
            text: form.page.pendingReminderText
            onTextEdited: form.page.pendingReminderText = text
            onAccepted: form.page.confirmCreateReminder()
            color: Theme.ploxenText
            font.pixelSize: 13
            padding: 9
            Accessible.name: "Reminder Text"
            background: Rectangle { radius: 8; color: Theme.ploxenBg850; border.width: 1; border.color: Qt.rgba(1, 1, 1, 0.1) }
        }
    }

    Column {
        spacing: 6
        PloxenText { text: "Remind me in"; font.pixelSize: 11; font.weight: Font.Medium; color: Theme.ploxenTextMuted }
        Row {
            spacing: 8
            Repeater {
                model: [5, 15, 30, 60]
                delegate: ReminderPlainButton {
                    required property int modelData
                    readonly property bool selected: form.page.pendingMinutes === modelData
                    objectName: "delay" + modelData
                    // Chosen on the bus as on screen: selected, one of the row at a time.
                    Accessible.selected: selected
                    title: modelData + "m"
                    titleSize: 12
                    horizontalPadding: 12
                    verticalPadding: 6
                    radius: 6
                    foreground: selected ? "black" : Theme.ploxenTextMuted
                    fill: selected ? "white" : Theme.ploxenBg850
                    onClicked: form.page.pendingMinutes = modelData
                }
            }
        }
    }

    Column {
        spacing: 8
        PloxenText { text: "Repeat"; font.pixelSize: 11; font.weight: Font.Medium; color: Theme.ploxenTextMuted }
        Row {
            spacing: 6
            Repeater {
                model: [["off", "Off"], ["hourly", "Hourly"], ["twoHours", "2h"], ["daily", "Daily"], ["custom", "Custom"]]
                delegate: ReminderPlainButton {
                    required property var modelData
                    readonly property bool selected: form.page.pendingRecurrence === modelData[0]
                    objectName: "repeat_" + modelData[0]
                    // Chosen on the bus as on screen: selected, one of the row at a time.
                    Accessible.selected: selected
                    title: modelData[1]
                    horizontalPadding: 9
                    verticalPadding: 6
                    radius: 6
                    foreground: selected ? "black" : Theme.ploxenTextMuted
                    fill: selected ? "white" : Theme.ploxenBg850
                    onClicked: form.page.pendingRecurrence = modelData[0]
                }
            }
        }
        Row {
            objectName: "customRepeatRow"
            visible: form.page.pendingRecurrence === "custom"
            spacing: 8
            SpinBox {
                id: customValue
                objectName: "customRepeatValue"
                from: 1
                to: 999
                value: form.page.customRecurrenceValue
                editable: false
                width: 110
                onValueModified: form.page.customRecurrenceValue = value
                Accessible.name: "Repeat every"
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                width: 150
                Repeater {
                    model: [["minutes", "Minutes"], ["hours", "Hours"]]
                    delegate: ReminderPlainButton {
                        required property var modelData
                        readonly property bool selected: form.page.customRecurrenceUnit === modelData[0]
                        objectName: "unit_" + modelData[0]
                        width: 75
                        title: modelData[1]
                        radius: 6
                        verticalPadding: 6
                        foreground: selected ? "black" : Theme.ploxenTextMuted
                        fill: selected ? "white" : Theme.ploxenBg850
                        onClicked: form.page.customRecurrenceUnit = modelData[0]
                    }
                }
            }
        }
    }

    PloxenText {
        objectName: "createStatus"
        visible: text.length > 0
        width: parent.width
        textFormat: Text.PlainText
        text: form.page.createStatusMessage
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.ploxenYellow
    }

    Item {
        width: parent.width
        height: createButton.implicitHeight
        ReminderPlainButton {
            objectName: "createCancel"
            title: "Cancel"
            titleSize: 13
            horizontalPadding: 14
            foreground: Theme.ploxenTextMuted
            fill: Theme.ploxenBg850
            onClicked: form.page.cancelCreate()
        }
        ReminderPlainButton {
            id: createButton
            objectName: "createConfirm"
            anchors.right: parent.right
            title: "Create"
            titleSize: 13
            horizontalPadding: 18
            foreground: "black"
            fill: "white"
            onClicked: form.page.confirmCreateReminder()
        }
    }
}

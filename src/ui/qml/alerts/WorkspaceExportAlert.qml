import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Ploxen.Theme
import Ploxen.Controls

// A question of a workspace export: its message, its informative text and its buttons, the first
// one accepting. Escape, closing the window or the last button decline. Under the text it may ask
// for a destination (an editable list), a Slack channel and thread, one of the connected
// calendars, or a follow-up's title, start (a month grid with hour and minute) and length; the
// host reads what the fields hold once a button is pressed.
Window {
    id: window
    property string message
    property string informativeText
    property var buttons: []
    // "none", "destination", "slackTarget", "calendarProvider" or "followUp".
    property string accessory: "none"
    property var choices: []
    property string placeholder
    property var durations: []
    // What the user leaves in the fields.
    property int selectedIndex: -1
    property string typedText
    property string threadText
    property string titleText
    property date startDate: new Date()
    property int selectedDuration: -1
    signal answered(int index)

    title: message
    width: 420
    height: accessory === "followUp" ? 430 : accessory === "slackTarget" ? 300 : accessory === "none" ? 190 : 250
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: Theme.ploxenBg850
    flags: Qt.Dialog | Qt.WindowStaysOnTopHint
    modality: Qt.ApplicationModal
    visible: false

    // Sets the start's day, keeping its time of day.
    function setStartDay(year, month, day) {
        startDate = new Date(year, month, day, startDate.getHours(), startDate.getMinutes())
    }
    function setStartTime(hours, minutes) {
        startDate = new Date(startDate.getFullYear(), startDate.getMonth(), startDate.getDate(), hours, minutes)
    }

    component FieldLabel: Label {
        color: Theme.ploxenTextMuted
        font.pixelSize: 12
    }

    // An editable list of the destinations or channels: the typed text, or the index of the
    // choice picked (-1 until one is).
    Component {
        id: targetField
        PloxenComboBox {
            objectName: "targetField"
            Accessible.name: window.accessory === "slackTarget" ? "Channel" : window.placeholder
            width: 340
            height: 26
            editable: true
            model: window.choices
            currentIndex: -1
            onCurrentIndexChanged: window.selectedIndex = currentIndex
            onEditTextChanged: window.typedText = editText
            Component.onCompleted: {
                if (contentItem && contentItem.placeholderText !== undefined)
                    contentItem.placeholderText = window.placeholder
            }
        }
    }

    Dialog {
        id: dialog
        objectName: "workspaceExportDialog"
        // Qt Quick 6.4 names no dialog by its title: its own item carries its title and text.
        readonly property Item dialogItem: contentItem ? contentItem.parent : null
        onDialogItemChanged: {
            if (!dialogItem)
                return
            dialogItem.Accessible.name = Qt.binding(() => window.message)
            dialogItem.Accessible.description = Qt.binding(() => window.informativeText)
        }
        x: 0
        y: 0
        width: window.width
        height: window.height
        title: window.message
        modal: false
        padding: 12
        closePolicy: Popup.CloseOnEscape
        visible: window.visible
        // In the application's look: the style's own background would hide the look's text.
        background: Rectangle { color: Theme.ploxenBg850 }
        header: Label {
            objectName: "alertMessage"
            padding: 12
            bottomPadding: 0
            text: window.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.ploxenText
            font.pixelSize: 14
            font.bold: true
        }
        contentItem: Column {
            spacing: 10
            PloxenText {
                objectName: "informativeText"
                width: parent.width
                text: window.informativeText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.ploxenText
                font.pixelSize: 13
            }
            Loader {
                active: window.accessory === "destination"
                visible: active
                sourceComponent: targetField
            }
            Loader {
                active: window.accessory === "slackTarget"
                visible: active
                sourceComponent: Column {
                    spacing: 6
                    FieldLabel { text: "Channel" }
                    Loader { sourceComponent: targetField }
                    FieldLabel { text: "Thread" }
                    TextField {
                        objectName: "threadField"
                        width: 340
                        height: 24
                        placeholderText: "Thread timestamp (optional)"
                        onTextChanged: window.threadText = text
                    }
                }
            }
            Loader {
                active: window.accessory === "calendarProvider"
                visible: active
                sourceComponent: PloxenComboBox {
                    objectName: "calendarField"
                    Accessible.name: "Calendar"
                    width: 320
                    height: 28
                    model: window.choices
                    currentIndex: 0
                    Component.onCompleted: window.selectedIndex = currentIndex
                    onCurrentIndexChanged: window.selectedIndex = currentIndex
                }
            }
            Loader {
                active: window.accessory === "followUp"
                visible: active
                sourceComponent: Column {
                    spacing: 6
                    FieldLabel { text: "Title" }
                    TextField {
                        objectName: "eventTitleField"
                        width: 340
                        height: 24
                        text: window.titleText
                        onTextEdited: window.titleText = text
                    }
                    FieldLabel { text: "Start" }
                    Row {
                        id: startRow
                        spacing: 6
                        height: 28
                        Button {
                            id: dayButton
                            objectName: "eventDayButton"
                            width: 150
                            height: 28
                            text: Qt.formatDate(window.startDate, "yyyy-MM-dd")
                            onClicked: dayPicker.open()
                        }
                        SpinBox {
                            objectName: "eventHourField"
                            width: 88
                            height: 28
                            from: 0
                            to: 23
                            editable: true
                            value: window.startDate.getHours()
                            textFromValue: function(value) { return (value < 10 ? "0" : "") + value }
                            onValueModified: window.setStartTime(value, window.startDate.getMinutes())
                        }
                        SpinBox {
                            objectName: "eventMinuteField"
                            width: 88
                            height: 28
                            from: 0
                            to: 59
                            editable: true
                            value: window.startDate.getMinutes()
                            textFromValue: function(value) { return (value < 10 ? "0" : "") + value }
                            onValueModified: window.setStartTime(window.startDate.getHours(), value)
                        }
                    }
                    FieldLabel { text: "Duration" }
                    PloxenComboBox {
                        objectName: "eventDurationField"
                        Accessible.name: "Duration"
                        width: 160
                        height: 28
                        model: window.durations
                        currentIndex: window.selectedDuration
                        onActivated: window.selectedDuration = currentIndex
                    }

                    // The start's day: a month at a time, a press picks the day.
                    PloxenPopup {
                        id: dayPicker
                        objectName: "eventDayPicker"
                        title: Qt.formatDate(new Date(shownYear, shownMonth, 1), "MMMM yyyy")
                        y: startRow.y + startRow.height + 4
                        width: 280
                        padding: 8
                        property int shownMonth: window.startDate.getMonth()
                        property int shownYear: window.startDate.getFullYear()
                        onAboutToShow: {
                            shownMonth = window.startDate.getMonth()
                            shownYear = window.startDate.getFullYear()
                        }
                        function step(months) {
                            const month = shownMonth + months
                            shownYear += Math.floor(month / 12)
                            shownMonth = ((month % 12) + 12) % 12
                        }
                        background: Rectangle {
                            color: Theme.ploxenBg850
                            border.color: Theme.ploxenTextMuted
                            radius: 6
                        }
                        contentItem: Column {
                            spacing: 4
                            Row {
                                width: parent.width
                                Button {
                                    objectName: "previousMonthButton"
                                    width: 32
                                    text: "‹"
                                    onClicked: dayPicker.step(-1)
                                }
                                Label {
                                    width: parent.width - 64
                                    horizontalAlignment: Text.AlignHCenter
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: Qt.formatDate(new Date(dayPicker.shownYear, dayPicker.shownMonth, 1), "MMMM yyyy")
                                    textFormat: Text.PlainText
                                    color: Theme.ploxenText
                                }
                                Button {
                                    objectName: "nextMonthButton"
                                    width: 32
                                    text: "›"
                                    onClicked: dayPicker.step(1)
                                }
                            }
                            DayOfWeekRow {
                                width: parent.width
                                delegate: Label {
                                    text: shortName
                                    textFormat: Text.PlainText
                                    horizontalAlignment: Text.AlignHCenter
                                    color: Theme.ploxenTextMuted
                                    font.pixelSize: 11
                                }
                            }
                            MonthGrid {
                                objectName: "eventMonthGrid"
                                width: parent.width
                                month: dayPicker.shownMonth
                                year: dayPicker.shownYear
                                // Each day picks itself: its own numbers, never a converted date, so
                                // no time zone moves it to another day.
                                delegate: Label {
                                    objectName: "eventDay-" + model.year + "-" + (model.month + 1) + "-" + model.day
                                    function pick() {
                                        window.setStartDay(model.year, model.month, model.day)
                                        dayPicker.close()
                                    }
                                    readonly property bool chosen: model.day === window.startDate.getDate()
                                                                   && model.month === window.startDate.getMonth()
                                                                   && model.year === window.startDate.getFullYear()
                                    text: model.day
                                    textFormat: Text.PlainText
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    opacity: model.month === dayPicker.shownMonth ? 1 : 0.4
                                    color: chosen ? Theme.ploxenBg850 : Theme.ploxenText
                                    background: Rectangle {
                                        radius: 4
                                        color: chosen ? Theme.ploxenText : "transparent"
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        onClicked: parent.pick()
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
        footer: Row {
            spacing: 10
            padding: 12
            layoutDirection: Qt.RightToLeft
            Repeater {
                model: window.buttons
                delegate: Button {
                    objectName: "alertButton" + index
                    text: modelData
                    onClicked: window.answered(index)
                }
            }
        }
        onRejected: window.answered(-1)
    }
}

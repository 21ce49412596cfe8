import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls
import "../reminders"

// The sheet that sends one note to Notion, Slack or a connected calendar: the kind and the note's
// title, the destination field with its options (or the event), the status line, and the footer
// with Cancel or Close and the check, connect or submit action. `model` is a
// NoteConnectorActionSheetModel.
FocusScope {
    id: sheet
    required property var model
    objectName: "noteConnectorSheet"
    // A dialog over the page: the keyboard stays in it (ui/theme/KeyboardFocus).
    Accessible.role: Accessible.Dialog
    Accessible.name: model.headerTitle
    Accessible.description: model.noteTitle
    width: 440
    height: column.implicitHeight + 36
    // The meeting's sheet wears cyan, the note's blue.
    readonly property color tint: sheet.model.tint === "cyan" ? Theme.ploxenCyan : Theme.ploxenBlue

    Component.onCompleted: sheet.model.appeared()

    // No shader shadow under the software renderer: a soft dark band below the sheet stands in.
    Rectangle {
        x: 6
        y: 14
        width: parent.width - 12
        height: parent.height
        radius: 14
        color: Qt.rgba(0, 0, 0, 0.32)
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Theme.ploxenBg850
        border.width: 1
        border.color: Theme.ploxenBorder5
    }

    component FieldCaption: Text {
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
        color: Theme.ploxenTextMuted
    }
    component SheetField: TextField {
        leftPadding: 10
        rightPadding: 10
        topPadding: 10
        bottomPadding: 10
        font.pixelSize: 12
        color: Theme.ploxenText
        placeholderTextColor: Theme.ploxenTextMuted
        background: Rectangle {
            radius: 8
            color: Theme.ploxenBg
            border.width: parent.activeFocus ? 1 : 0
            border.color: Theme.alpha(sheet.tint, 0.6)
        }
    }

    Column {
        id: column
        x: 18
        y: 18
        width: parent.width - 36
        spacing: 16

        // Header: the kind, the note's title, close.
        Item {
            width: parent.width
            height: Math.max(28, titles.implicitHeight)
            Rectangle {
                id: kindIcon
                width: 28
                height: 28
                radius: 8
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.alpha(sheet.tint, 0.14)
                Symbol { anchors.centerIn: parent; name: sheet.model.kindSymbol; pointSize: 15; weight: 600; color: sheet.tint }
            }
            Column {
                id: titles
                anchors.left: kindIcon.right
                anchors.leftMargin: 10
                anchors.right: closeButton.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    objectName: "connectorSheetTitle"
                    text: sheet.model.headerTitle
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: Theme.ploxenText
                }
                Text {
                    objectName: "connectorSheetSubtitle"
                    width: parent.width
                    text: sheet.model.noteTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 12
                    color: Theme.ploxenTextSecondary
                }
            }
            ReminderPlainButton {
                id: closeButton
                objectName: "connectorSheetClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                symbol: "xmark"
                symbolSize: 12
                frameSide: 24
                foreground: Theme.ploxenTextMuted
                help: "Close"
                onClicked: sheet.model.dismiss()
            }
        }

        // Notion destination or Slack channel.
        Column {
            visible: sheet.model.kind !== "calendar"
            width: parent.width
            spacing: 8
            FieldCaption { text: sheet.model.kind === "slack" ? "Slack channel" : "Notion destination" }
            Row {
                width: parent.width
                spacing: 8
                SheetField {
                    id: destination
                    objectName: "connectorDestination"
                    width: parent.width - loadButton.width - 8
                    placeholderText: sheet.model.kind === "slack" ? "#channel or channel name" : "Search page or database"
                    text: sheet.model.destinationText
                    onTextEdited: sheet.model.destinationText = text
                    Accessible.name: sheet.model.kind === "slack" ? "Slack channel" : "Notion destination"
                }
                ReminderPlainButton {
                    id: loadButton
                    objectName: "connectorLoadOptions"
                    anchors.verticalCenter: parent.verticalCenter
                    title: sheet.model.loadButtonTitle
                    titleSize: 12
                    verticalPadding: 8
                    enabled: !sheet.model.isLoadingOptions && sheet.model.providerReady
                    opacity: enabled ? 1 : 0.5
                    foreground: sheet.tint
                    fill: Theme.alpha(sheet.tint, 0.14)
                    onClicked: sheet.model.loadOptions()
                }
            }
            ConnectorPickerOptionList {
                width: parent.width
                options: sheet.model.options
                tint: sheet.tint
                onSelected: function(optionId) { sheet.model.chooseOption(optionId) }
            }
            Text {
                visible: sheet.model.kind === "notion"
                width: parent.width
                wrapMode: Text.Wrap
                text: sheet.model.notionHint
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: Theme.ploxenTextMuted
            }
        }

        // Calendar event.
        Column {
            visible: sheet.model.kind === "calendar"
            width: parent.width
            spacing: 10
            Text {
                objectName: "connectorCalendarHint"
                visible: sheet.model.calendarProviders.length === 0
                width: parent.width
                wrapMode: Text.Wrap
                text: "Connect Google Calendar or Outlook Calendar first."
                font.pixelSize: 11
                color: Theme.ploxenTextMuted
            }
            FieldCaption { visible: sheet.model.calendarProviders.length >= 2; text: "Calendar" }
            PloxenComboBox {
                objectName: "connectorCalendarPicker"
                Accessible.name: "Calendar"
                visible: sheet.model.calendarProviders.length >= 2
                width: parent.width
                model: sheet.model.calendarProviders
                currentIndex: sheet.model.selectedCalendarIndex
                onActivated: function(index) { sheet.model.selectedCalendarIndex = index }
            }
            FieldCaption { text: "Event" }
            SheetField {
                objectName: "connectorEventTitle"
                width: parent.width
                placeholderText: "Event title"
                text: sheet.model.eventTitle
                onTextEdited: sheet.model.eventTitle = text
                // The title shows from its start until the user works in the field.
                onTextChanged: if (!activeFocus) cursorPosition = 0
                Accessible.name: "Event title"
            }
            Row {
                spacing: 10
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Start"
                    font.pixelSize: 12
                    color: Theme.ploxenText
                }
                SheetField {
                    objectName: "connectorEventStart"
                    width: 150
                    text: sheet.model.eventStartText
                    inputMask: "9999-99-99 99:99"
                    onEditingFinished: sheet.model.eventStartText = text
                    Accessible.name: "Start"
                }
            }
            Row {
                spacing: 10
                Text {
                    objectName: "connectorDuration"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: "Duration: " + sheet.model.durationMinutes + "m"
                    font.pixelSize: 12
                    color: Theme.ploxenTextSecondary
                }
                // A stepper: 15 minutes down or up, within 15 to 180.
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    ReminderPlainButton {
                        objectName: "durationShorter"
                        symbol: "minus"
                        symbolSize: 10
                        frameSide: 22
                        radius: 6
                        enabled: sheet.model.durationMinutes > 15
                        opacity: enabled ? 1 : 0.4
                        foreground: Theme.ploxenTextSecondary
                        fill: Theme.ploxenBg
                        help: "Shorter"
                        onClicked: sheet.model.durationMinutes = sheet.model.durationMinutes - 15
                    }
                    ReminderPlainButton {
                        objectName: "durationLonger"
                        symbol: "plus"
                        symbolSize: 10
                        frameSide: 22
                        radius: 6
                        enabled: sheet.model.durationMinutes < 180
                        opacity: enabled ? 1 : 0.4
                        foreground: Theme.ploxenTextSecondary
                        fill: Theme.ploxenBg
                        help: "Longer"
                        onClicked: sheet.model.durationMinutes = sheet.model.durationMinutes + 15
                    }
                }
            }
        }

        // The status line, always tall enough for its whole text.
        Text {
            objectName: "connectorStatus"
            visible: text.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: sheet.model.statusMessage.length > 0 ? sheet.model.statusMessage
                : (sheet.model.isRefreshingConnectorState ? "Checking connection..." : "")
            font.pixelSize: 12
            font.weight: Font.Medium
            color: sheet.model.statusIsSuccess ? Theme.ploxenGreen : Theme.ploxenTextSecondary
        }

        // Footer, at the trailing edge: dismiss, then checking, connect or submit. With two
        // connect buttons they take a row of their own below.
        Column {
            width: parent.width
            spacing: 8
            Row {
                anchors.right: parent.right
                spacing: 8
                ReminderPlainButton {
                    id: dismissButton
                    objectName: "connectorDismiss"
                    anchors.verticalCenter: parent.verticalCenter
                    title: sheet.model.dismissTitle
                    titleSize: 12
                    foreground: Theme.ploxenTextSecondary
                    onClicked: sheet.model.dismiss()
                }
                ReminderPlainButton {
                    objectName: "connectorChecking"
                    visible: sheet.model.footerMode === "checking"
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: false
                    title: "Checking"
                    titleSize: 12
                    horizontalPadding: 12
                    verticalPadding: 8
                    radius: 9
                    foreground: Theme.ploxenTextMuted
                    fill: Theme.alpha(Theme.ploxenBg850, 0.82)
                }
                ReminderPlainButton {
                    objectName: "connectorCheck"
                    visible: sheet.model.footerMode === "connect"
                    anchors.verticalCenter: parent.verticalCenter
                    title: "Check connection"
                    titleSize: 12
                    verticalPadding: 8
                    radius: 9
                    enabled: !sheet.model.isRefreshingConnectorState && !sheet.model.isConnecting
                    foreground: Theme.ploxenTextSecondary
                    fill: Theme.alpha(Theme.ploxenBg, 0.72)
                    onClicked: sheet.model.refreshConnectorStateOnOpen()
                }
                Repeater {
                    model: sheet.model.footerMode === "connect" && sheet.model.connectButtons.length === 1 ? sheet.model.connectButtons : []
                    delegate: connectButton
                }
                ReminderPlainButton {
                    objectName: "connectorSubmit"
                    visible: sheet.model.footerMode === "submit"
                    anchors.verticalCenter: parent.verticalCenter
                    title: sheet.model.submitTitle
                    titleSize: 12
                    horizontalPadding: 12
                    verticalPadding: 8
                    radius: 9
                    enabled: !sheet.model.isSubmitting && sheet.model.canSubmit
                    foreground: "white"
                    fill: Theme.alpha(sheet.tint, sheet.model.isSubmitting ? 0.45 : 0.95)
                    opacity: enabled || sheet.model.isSubmitting ? 1 : 0.5
                    onClicked: sheet.model.submit()
                }
            }
            Row {
                visible: sheet.model.footerMode === "connect" && sheet.model.connectButtons.length > 1
                anchors.right: parent.right
                spacing: 8
                Repeater {
                    model: sheet.model.connectButtons.length > 1 ? sheet.model.connectButtons : []
                    delegate: connectButton
                }
            }
        }
    }

    Component {
        id: connectButton
        ReminderPlainButton {
            required property var modelData
            objectName: "connect_" + modelData.id
            title: modelData.title
            titleSize: 12
            horizontalPadding: 12
            verticalPadding: 8
            radius: 9
            enabled: !sheet.model.isConnecting
            foreground: modelData.opening ? Theme.ploxenTextMuted : sheet.tint
            fill: Theme.alpha(sheet.tint, modelData.opening ? 0.08 : 0.14)
            onClicked: sheet.model.startConnection(modelData.id)
        }
    }
}

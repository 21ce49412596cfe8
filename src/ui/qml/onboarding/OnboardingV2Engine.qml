import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls

// The engine phase: the progress of the on-device recognizer and the chosen local model, one row
// per model with its download button, and a hint. Every text comes from `engine`
// (OnboardingV2Engine); the buttons call it.
Flickable {
    id: root
    // The keyboard was on a control of the step that goes, and waits for the setup's Continue.
    signal keyboardWaitsForPrimary()
    // The control the keyboard waits on meanwhile (a model's button, showing its setup run): it
    // keeps the focus until Continue takes it, so the focus moves once, as a reader hears it.
    property Item keyboardWaitsOn: null
    required property var engine
    readonly property bool compactHeight: height < 560
    readonly property bool compactWidth: width < 760
    readonly property real contentWidth_: compactWidth ? width - 84 : 640
    readonly property real progressWidth: Math.min(Math.max(width - 240, 230), compactWidth ? 270 : 360)
    contentWidth: width
    contentHeight: column.implicitHeight + 24
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar { policy: root.contentHeight > root.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

    function chipColor(role) {
        return role === "green" ? Theme.ploxenGreen : role === "red" ? Theme.ploxenRed : role === "blue" ? Theme.ploxenBlue : Theme.ploxenTextMuted
    }

    component Chip: Rectangle {
        property string text
        property color tint
        implicitWidth: chipLabel.implicitWidth + 16
        implicitHeight: chipLabel.implicitHeight + 8
        radius: height / 2
        color: Qt.rgba(tint.r, tint.g, tint.b, 0.15)
        PloxenText { id: chipLabel; anchors.centerIn: parent; textFormat: Text.PlainText; text: parent.text; color: parent.tint; font.pixelSize: 10; font.bold: true }
    }
    component Card: Rectangle {
        default property alias content: inner.data
        width: parent.width
        implicitHeight: inner.implicitHeight + 24
        radius: 14
        color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.03) : Qt.rgba(1, 1, 1, 0.03)
        border.width: 1
        border.color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.08) : Qt.rgba(1, 1, 1, 0.08)
        Column { id: inner; x: 12; y: 12; width: parent.width - 24; spacing: 12 }
    }

    Column {
        id: column
        width: Math.min(root.contentWidth_, root.width - 40)
        anchors.horizontalCenter: parent.horizontalCenter
        topPadding: root.compactHeight ? 8 : 16
        spacing: 14

        PloxenText {
            objectName: "engineTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: root.engine ? root.engine.title : ""
            color: Theme.ploxenText
            font.pixelSize: root.compactHeight ? 29 : (root.engine && root.engine.largeTitle ? 35 : 32)
            font.bold: true
        }
        PloxenText {
            objectName: "engineSubtitle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, root.progressWidth + 120)
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: root.engine ? root.engine.subtitle : ""
            color: root.engine && root.engine.subtitleIsWarning ? Theme.ploxenRed : Theme.ploxenTextMuted
            font.pixelSize: root.compactHeight ? 15 : 16
            wrapMode: Text.WordWrap
        }
        Row {
            objectName: "progressSection"
            visible: root.engine && root.engine.showsProgress
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: root.progressWidth
                height: 3
                radius: 1.5
                color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.08) : Qt.rgba(1, 1, 1, 0.08)
                Rectangle {
                    height: parent.height
                    radius: parent.radius
                    width: Math.max(16, parent.width * (root.engine ? root.engine.progress : 0))
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Qt.rgba(0.17, 0.6, 0.62, 1) }
                        GradientStop { position: 1; color: Qt.rgba(0.2, 0.66, 0.64, 1) }
                    }
                }
            }
            PloxenText {
                objectName: "percent"
                textFormat: Text.PlainText
                text: root.engine ? root.engine.percentText : ""
                color: Theme.ploxenTextMuted
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }

        Card {
            objectName: "transcriptionCard"
            Item {
                width: parent.width
                height: Math.max(transcriptionText.implicitHeight, transcriptionChip.implicitHeight)
                Column {
                    id: transcriptionText
                    anchors { left: parent.left; right: transcriptionChip.left; rightMargin: 10 }
                    spacing: 4
                    Row {
                        spacing: 8
                        PloxenText { text: "Transcription Engine"; color: Theme.ploxenText; font.pixelSize: 14; font.weight: Font.DemiBold }
                        Chip { text: "Parakeet"; tint: Theme.ploxenCyan }
                    }
                    PloxenText {
                        objectName: "transcriptionDetail"
                        width: parent.width
                        textFormat: Text.PlainText
                        text: root.engine ? root.engine.transcriptionDetail : ""
                        color: Theme.ploxenTextMuted
                        font.pixelSize: 12
                        wrapMode: Text.WordWrap
                    }
                }
                Chip {
                    id: transcriptionChip
                    objectName: "transcriptionChip"
                    anchors { right: parent.right; top: parent.top }
                    text: root.engine ? root.engine.transcriptionChip : ""
                    tint: root.chipColor(root.engine ? root.engine.transcriptionChipRole : "muted")
                }
            }
            Row {
                visible: root.engine && root.engine.showsRetry
                spacing: 10
                PloxenText { anchors.verticalCenter: parent.verticalCenter; text: "⚠"; color: Theme.ploxenRed; font.pixelSize: 13 }
                LinkButton {
                    objectName: "retryLocalSetup"
                    text: "Retry local setup"
                    onClicked: root.engine.retryLocalSetup()
                }
            }
        }

        Card {
            objectName: "localModelCard"
            Item {
                width: parent.width
                height: localChip.implicitHeight
                PloxenText { anchors.verticalCenter: parent.verticalCenter; text: "Local Intelligence Model"; color: Theme.ploxenText; font.pixelSize: 14; font.weight: Font.DemiBold }
                Chip {
                    id: localChip
                    objectName: "localChip"
                    anchors.right: parent.right
                    text: root.engine ? root.engine.localChip : ""
                    tint: root.chipColor(root.engine ? root.engine.localChipRole : "muted")
                }
            }
            PloxenText {
                objectName: "localSubtitle"
                width: parent.width
                textFormat: Text.PlainText
                text: root.engine ? root.engine.localSubtitle : ""
                color: Theme.ploxenTextMuted
                font.pixelSize: 12
                wrapMode: Text.WordWrap
            }
            // The rows stay in place as the choice and the statuses change: the model chosen from
            // the keyboard keeps the focus.
            PloxenKeyedListModel { id: modelRows }
            Connections {
                target: root.engine
                function onChanged() { modelRows.sync(root.engine.models) }
            }
            Component.onCompleted: modelRows.sync(root.engine ? root.engine.models : [])
            Repeater {
                model: modelRows
                Rectangle {
                    readonly property var modelData: model
                    objectName: "modelRow" + index
                    width: parent.width
                    implicitHeight: Math.max(rowText.implicitHeight, 28) + 16
                    radius: 12
                    color: modelData.isTarget ? Qt.rgba(Theme.ploxenBlue.r, Theme.ploxenBlue.g, Theme.ploxenBlue.b, 0.1)
                                              : (Theme.lightMode ? Qt.rgba(0, 0, 0, 0.02) : Qt.rgba(1, 1, 1, 0.02))
                    border.width: 1
                    border.color: modelData.isTarget ? Qt.rgba(Theme.ploxenBlue.r, Theme.ploxenBlue.g, Theme.ploxenBlue.b, 0.35)
                                                     : (Theme.lightMode ? Qt.rgba(0, 0, 0, 0.06) : Qt.rgba(1, 1, 1, 0.06))
                    // A radio button: the chosen model is checked on the bus as it is marked.
                    RadioButton {
                        objectName: "selectModel"
                        checked: modelData.isTarget
                        indicator: null
                        padding: 0
                        spacing: 0
                        anchors { left: parent.left; right: control.left; top: parent.top; bottom: parent.bottom; leftMargin: 14; rightMargin: 12 }
                        enabled: modelData.selectEnabled
                        opacity: modelData.dimmed ? 0.62 : 1
                        Accessible.name: "Select " + modelData.sizeLine
                        onClicked: {
                            root.engine.selectModel(modelData.id)
                            checked = Qt.binding(() => modelData.isTarget)
                        }
                        background: Rectangle { color: "transparent"; border.width: parent.KeyboardLook.shown ? 1 : 0; border.color: Theme.ploxenBlue; radius: 6 }
                        contentItem: Item {
                            Column {
                                id: rowText
                                anchors { left: parent.left; right: targetMark.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                                spacing: 3
                                Row {
                                    spacing: 8
                                    PloxenText { textFormat: Text.PlainText; text: modelData.sizeLine; color: Theme.ploxenText; font.pixelSize: 13; font.weight: Font.DemiBold }
                                    Chip { text: "Ploxen trained"; tint: Theme.ploxenBlue }
                                }
                                PloxenText {
                                    width: parent.width
                                    textFormat: Text.PlainText
                                    text: modelData.description
                                    color: Theme.ploxenTextMuted
                                    font.pixelSize: 11
                                    elide: Text.ElideRight
                                }
                            }
                            PloxenText {
                                id: targetMark
                                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                visible: modelData.isTarget
                                text: "✓"
                                color: Theme.ploxenBlue
                                font.pixelSize: 16
                                font.bold: true
                            }
                        }
                    }
                    Item {
                        id: control
                        anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                        width: 28
                        height: 28
                        Rectangle {
                            objectName: "modelReady"
                            visible: modelData.control === "ready" && !download.visible
                            anchors.fill: parent
                            radius: 14
                            color: Theme.ploxenBlue
                            PloxenText { anchors.centerIn: parent; text: "✓"; color: "white"; font.pixelSize: 14; font.bold: true }
                        }
                        BusyIndicator {
                            objectName: "modelSpinner"
                            visible: modelData.control === "spinner" && !download.visible
                            anchors.fill: parent
                            running: visible
                        }
                        AbstractButton {
                            id: download
                            objectName: "downloadModel"
                            readonly property bool offered: modelData.control === "button"
                            // Pressed from the keyboard, it stays while the keyboard waits on it.
                            visible: offered || root.keyboardWaitsOn === download
                            anchors.fill: parent
                            enabled: modelData.downloadEnabled || !offered
                            opacity: enabled ? 1 : 0.45
                            // Named for its model: the rows' buttons are told apart by name.
                            Accessible.name: offered ? "Start local setup for the " + modelData.sizeLine + " model"
                                                     : "Setting up the " + modelData.sizeLine + " model"
                            ToolTip.visible: hovered
                            ToolTip.text: "Start local setup for this model"
                            onActiveFocusChanged: if (!activeFocus && root.keyboardWaitsOn === download) root.keyboardWaitsOn = null
                            onClicked: {
                                if (!offered)
                                    return
                                // Its row shows the setup's run now: the keyboard on it waits for
                                // Continue, which the setup opens once done.
                                if (activeFocus) {
                                    root.keyboardWaitsOn = download
                                    root.keyboardWaitsForPrimary()
                                }
                                root.engine.downloadModel(modelData.id)
                            }
                            background: Rectangle {
                                radius: 14
                                color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.06) : Qt.rgba(1, 1, 1, 0.06)
                                border.width: parent.KeyboardLook.shown ? 2 : 0
                                border.color: Theme.ploxenBlue
                            }
                            contentItem: Item {
                                Text {
                                    anchors.fill: parent
                                    visible: download.offered
                                    text: "↓"
                                    color: Theme.ploxenBlue
                                    font.pixelSize: 16
                                    font.bold: true
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                }
                                BusyIndicator {
                                    objectName: "modelSpinner"
                                    anchors.fill: parent
                                    visible: !download.offered && modelData.control === "spinner"
                                    running: visible
                                }
                                PloxenText {
                                    anchors.centerIn: parent
                                    visible: modelData.control === "ready"
                                    text: "✓"
                                    color: Theme.ploxenBlue
                                    font.pixelSize: 14
                                    font.bold: true
                                }
                            }
                        }
                    }
                }
            }
        }

        Row {
            objectName: "hintRow"
            visible: root.engine && root.engine.hint.length > 0
            width: parent.width
            spacing: 8
            PloxenText {
                id: hintIcon
                textFormat: Text.PlainText
                text: root.engine && root.engine.hintIsReady ? "✓" : "↓"
                color: root.engine && root.engine.hintIsReady ? Theme.ploxenGreen : Theme.ploxenBlue
                font.pixelSize: 13
                font.bold: true
            }
            // Said as it changes: the models' readiness comes while the user waits.
            PloxenAnnouncedText {
                objectName: "hint"
                width: parent.width - hintIcon.width - 8
                textFormat: Text.PlainText
                text: root.engine ? root.engine.hint : ""
                color: Theme.ploxenTextMuted
                font.pixelSize: 13
                font.weight: Font.Medium
                wrapMode: Text.WordWrap
            }
        }
    }
}

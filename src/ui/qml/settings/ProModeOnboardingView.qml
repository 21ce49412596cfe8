import QtQuick
import QtQuick.Controls
import Ploxen.Controls
import Ploxen.Theme
import Ploxen.Visuals
import "../onboarding" as Setup

// The agent set-up sheet over the settings panel: a readiness pill, the agent's mark, where the
// agent stands, its Local Tools and Safety rows, progress or what failed, and one button that
// turns the agent on, tries again or opens the assistant. A click beside it, its close button or
// Escape close it (the modal stays). `status` is the Assistant page's AssistantStatusModel; its
// `onboarding` holds the sheet's state. Without a runtime in this build the sheet says so and
// offers nothing to turn on.
Item {
    id: root
    property var status: null
    readonly property var card: status ? status.card : ({})
    readonly property var sheetState: status ? status.onboarding : null
    readonly property bool available: status !== null && status.actionsAvailable && sheetState !== null
    signal closeRequested()
    // The control of the panel beneath that has the keyboard once the sheet has gone.
    property Item keyboardGoesTo: null
    // Closed from its own keys (Escape, its close button): the keyboard goes to `keyboardGoesTo`
    // before the sheet lets it go, so a reader hears it there alone, not first on the panel's
    // focus as the sheet came over it.
    function leave(byKeyboard) {
        if (root.keyboardGoesTo && sheet.activeFocus)
            root.keyboardGoesTo.forceActiveFocus(byKeyboard ? Qt.TabFocusReason : Qt.OtherFocusReason)
        sheet.close()
    }

    Component.onCompleted: sheet.open()

    function toneColor(tone) {
        return tone === "good" ? Theme.ploxenGreen : tone === "warning" ? Theme.ploxenYellow : Theme.ploxenBlue
    }

    PloxenPopup {
        id: sheet
        objectName: "agentSetupSheet"
        title: root.available ? root.sheetState.title : "Ploxen Agent"
        question: root.available ? root.sheetState.subtitle : (root.status ? root.card.headline : "")
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(840, parent ? parent.width - 48 : 840)
        height: Math.min(620, parent ? parent.height - 48 : 620)
        modal: true
        focus: true
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onOpened: if (root.available) root.sheetState.appear()
        onClosed: {
            if (root.available)
                root.sheetState.disappear()
            root.closeRequested()
        }
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutQuad }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 220; easing.type: Easing.OutQuad }
        }
        // The setup's own backdrop: the base colour and its three still glows, in the rounded frame.
        background: Setup.SetupBackground {
            radius: 28
        }
        contentItem: Item {
            id: page
            Keys.onEscapePressed: (event) => {
                event.accepted = true
                root.leave(true)
            }
            readonly property real columnWidth: Math.min(580, width - 104)

            Row {
                id: topBar
                x: 52
                y: 22
                width: parent.width - 104
                height: 32
                Rectangle {
                    id: pill
                    width: pillRow.implicitWidth + 24
                    height: pillRow.implicitHeight + 16
                    anchors.verticalCenter: parent.verticalCenter
                    radius: height / 2
                    color: Theme.alpha(Theme.ploxenText, 0.055)
                    Row {
                        id: pillRow
                        anchors.centerIn: parent
                        spacing: 8
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            radius: 4
                            readonly property string tone: root.available ? root.sheetState.pillTone : (root.card.dotTone || "muted")
                            color: tone === "green" ? Theme.ploxenGreen : tone === "blue" ? Theme.ploxenBlue
                                 : tone === "red" ? Theme.ploxenRed : tone === "yellow" ? Theme.ploxenYellow : Theme.ploxenTextMuted
                        }
                        PloxenText {
                            objectName: "agentSetupState"
                            textFormat: Text.PlainText
                            text: root.available ? root.sheetState.pillLabel
                                                 : (root.status ? root.card.title : "Open the Assistant settings to set up the agent.")
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: Theme.ploxenTextSecondary
                        }
                    }
                }
                Item { width: topBar.width - pill.width - close.width; height: 1 }
                AbstractButton {
                    id: close
                    objectName: "closeAgentSetup"
                    width: 32
                    height: 32
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: "Close agent setup"
                    Keys.onReturnPressed: clicked()
                    onClicked: root.leave(close.visualFocus)
                    contentItem: Item {
                        Symbol { anchors.centerIn: parent; name: "xmark"; pointSize: 13; color: Theme.ploxenTextMuted }
                    }
                    background: Rectangle {
                        radius: 16
                        color: Theme.alpha(Theme.ploxenText, 0.06)
                        border.width: close.visualFocus ? 2 : 0
                        border.color: Theme.ploxenBlue
                    }
                }
            }

            Column {
                id: content
                anchors.horizontalCenter: parent.horizontalCenter
                // Centred in what the top bar leaves, never above it.
                y: Math.max(topBar.y + topBar.height + 16, topBar.y + topBar.height + (parent.height - topBar.y - topBar.height - 36 - height) / 2)
                width: page.columnWidth
                spacing: 18

                // The agent's mark. The software renderer draws no blur: a plain tinted ring.
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 128
                    height: 128
                    radius: 64
                    readonly property bool ready: root.available && root.sheetState.isReady
                    color: Theme.alpha(Theme.ploxenAccent, ready ? 0.6 : 0.36)
                    border.width: 1
                    border.color: Theme.alpha(Theme.ploxenText, 0.12)
                    Accessible.ignored: true
                    Symbol {
                        anchors.centerIn: parent
                        name: parent.ready ? "bolt.fill" : "sparkles"
                        pointSize: 42
                        color: "white"
                    }
                }

                Column {
                    width: parent.width
                    spacing: 10
                    PloxenText {
                        objectName: "agentSetupTitle"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        textFormat: Text.PlainText
                        text: root.available ? root.sheetState.title : "Ploxen Agent"
                        wrapMode: Text.Wrap
                        font.pixelSize: 34
                        font.bold: true
                        color: Theme.ploxenText
                    }
                    PloxenText {
                        objectName: "agentSetupHeadline"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        textFormat: Text.PlainText
                        text: root.available ? root.sheetState.subtitle : (root.status ? root.card.headline : "")
                        wrapMode: Text.Wrap
                        lineHeight: 1.15
                        font.pixelSize: 15
                        font.weight: Font.Medium
                        color: Theme.ploxenTextSecondary
                    }
                }

                Column {
                    visible: root.available
                    width: parent.width
                    spacing: 12
                    Repeater {
                        model: root.available ? root.sheetState.statusRows : []
                        delegate: Rectangle {
                            id: statusRow
                            required property var modelData
                            objectName: "agentSetupRow"
                            width: parent.width
                            height: Math.max(30, rowText.implicitHeight) + 26
                            radius: 14
                            color: Theme.alpha(Theme.ploxenText, 0.045)
                            border.width: 1
                            border.color: Theme.alpha(Theme.ploxenText, 0.07)
                            Rectangle {
                                id: tile
                                x: 13
                                anchors.verticalCenter: parent.verticalCenter
                                width: 30
                                height: 30
                                radius: 9
                                color: Theme.alpha(root.toneColor(statusRow.modelData.tone), 0.12)
                                Symbol { anchors.centerIn: parent; name: statusRow.modelData.icon; pointSize: 14; color: root.toneColor(statusRow.modelData.tone) }
                            }
                            Column {
                                id: rowText
                                x: tile.x + tile.width + 12
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - x - 13
                                spacing: 2
                                PloxenText {
                                    textFormat: Text.PlainText
                                    text: statusRow.modelData.title
                                    font.pixelSize: 12
                                    font.weight: Font.DemiBold
                                    color: Theme.ploxenText
                                }
                                PloxenText {
                                    width: parent.width
                                    textFormat: Text.PlainText
                                    text: statusRow.modelData.value
                                    wrapMode: Text.Wrap
                                    font.pixelSize: 12
                                    font.weight: Font.Medium
                                    color: Theme.ploxenTextSecondary
                                }
                            }
                        }
                    }
                }

                Column {
                    objectName: "agentSetupProgress"
                    visible: root.available && root.sheetState.isWorking
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 8
                    // How far the set-up has come, with the step it is on under it.
                    PloxenProgressBar {
                        objectName: "agentSetupProgressBar"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 360
                        progress: root.available ? root.sheetState.progressValue : 0
                        backgroundColor: Theme.alpha(Theme.ploxenTextMuted, 0.2)
                        foregroundColor: Theme.ploxenAccent
                    }
                    PloxenText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        textFormat: Text.PlainText
                        text: root.available ? root.sheetState.progressText : ""
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: Theme.ploxenTextMuted
                    }
                }

                Rectangle {
                    objectName: "agentSetupFailure"
                    visible: root.available && root.sheetState.failureCard !== ""
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(520, failureText.implicitWidth + 28)
                    height: failureText.implicitHeight + 20
                    radius: 12
                    color: Theme.alpha(Theme.ploxenRed, 0.1)
                    PloxenAnnouncedText {
                        id: failureText
                        x: 14
                        y: 10
                        width: Math.min(implicitWidth, 520 - 28)
                        horizontalAlignment: Text.AlignHCenter
                        textFormat: Text.PlainText
                        text: root.available ? root.sheetState.failureCard : ""
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: Theme.ploxenRed
                    }
                }

                AbstractButton {
                    id: primary
                    objectName: "agentSetupTurnOn"
                    visible: root.available
                    anchors.horizontalCenter: parent.horizontalCenter
                    enabled: root.available && !root.sheetState.isWorking
                    focusPolicy: Qt.StrongFocus
                    width: primaryRow.implicitWidth + 56
                    height: primaryRow.implicitHeight + 28
                    Accessible.name: root.available ? root.sheetState.primaryTitle : ""
                    Keys.onReturnPressed: clicked()
                    onClicked: root.sheetState.primaryAction()
                    contentItem: Item {
                        Row {
                            id: primaryRow
                            anchors.centerIn: parent
                            spacing: 10
                            BusyIndicator {
                                visible: root.available && root.sheetState.isWorking
                                running: visible
                                width: 18
                                height: 18
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Symbol {
                                visible: !(root.available && root.sheetState.isWorking)
                                anchors.verticalCenter: parent.verticalCenter
                                name: root.available && root.sheetState.isReady ? "bubble.left.and.text.bubble.right.fill" : "bolt.fill"
                                pointSize: 14
                                color: "black"
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: root.available ? root.sheetState.primaryTitle : ""
                                font.pixelSize: 15
                                font.bold: true
                                color: "black"
                            }
                        }
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: "white"
                        opacity: primary.enabled ? 1 : 0.65
                        border.width: primary.visualFocus ? 2 : 1
                        border.color: primary.visualFocus ? Theme.ploxenBlue : Theme.alpha("black", 0.12)
                    }
                }

                // Without a runtime there is nothing to turn on, and the assistant's agent cannot open.
                SettingsButton {
                    objectName: "agentSetupOpenAssistant"
                    visible: !root.available
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Open Assistant"
                    enabled: false
                    fill: Theme.ploxenAccent
                    textColor: "white"
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Controls
import Ploxen.Theme
import Ploxen.Visuals
import "../window"

// The setup cards under the quick actions, each only while it applies: nobody signed in (dictation
// waits for a sign-in), local transcription being prepared while the cloud stands in, the local AI
// model not ready, text injection without the accessibility trust. `cards` is a HomeSetupCardsModel.
Column {
    id: root
    required property var cards
    spacing: 10

    HomePalette { id: palette }

    function tintColor(name) {
        switch (name) {
        case "red": return Theme.ploxenRed
        case "yellow": return Theme.ploxenYellow
        case "green": return Theme.ploxenGreen
        case "muted": return Theme.ploxenTextMuted
        default: return Theme.ploxenBlue
        }
    }

    component Chip: Rectangle {
        property string text
        property color tint
        property real hPad: 9
        property real vPad: 5
        width: chipText.implicitWidth + 2 * hPad
        height: chipText.implicitHeight + 2 * vPad
        radius: height / 2
        color: Theme.alpha(tint, 0.14)
        Text {
            id: chipText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: parent.text
            font.pixelSize: 10
            font.weight: Font.Bold
            font.letterSpacing: 0.8
            color: parent.tint
        }
    }
    component Badge: Rectangle {
        property string symbol
        property color tint
        property color symbolColor: Theme.alpha(tint, 0.96)
        width: 28
        height: 28
        radius: 14
        color: Theme.alpha(tint, 0.18)
        Symbol { anchors.centerIn: parent; name: parent.symbol; pointSize: 12; color: parent.symbolColor }
    }
    component PlainLink: AbstractButton {
        id: link
        property color tint: Theme.neutral300
        property int weight: Font.DemiBold
        padding: 0
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: text
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        contentItem: Text { textFormat: Text.PlainText; text: link.text; font.pixelSize: 11; font.weight: link.weight; color: link.tint }
        background: FocusRing { shown: link.visualFocus; radius: 4 }
    }
    component ProgressLine: Column {
        property real value: 0
        property string line
        spacing: 6
        PloxenProgressBar {
            width: parent.width
            progress: parent.value
            backgroundColor: Theme.alpha(Theme.ploxenBlue, 0.18)
            foregroundColor: Theme.ploxenBlue
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: parent.line
            font.family: "monospace"
            font.pixelSize: 11
            color: Theme.neutral500
            wrapMode: Text.Wrap
        }
    }

    // --- Sign-in --------------------------------------------------------------------------------
    HomeSetupHintCard {
        objectName: "signInCard"
        visible: root.cards.showsSignInCard
        width: parent.width
        height: visible ? implicitHeight : 0
        Column {
            width: parent.width
            spacing: 10
            Item {
                width: parent.width
                height: 28
                Chip { anchors.verticalCenter: parent.verticalCenter; text: root.cards.signInCard.chip; tint: palette.auroraTeal }
                Badge { anchors.right: parent.right; symbol: "person.circle.fill"; tint: palette.auroraTeal; symbolColor: palette.alpha(palette.auroraMint, 0.96) }
            }
            Column {
                width: parent.width
                spacing: 4
                Text {
                    objectName: "signInCardTitle"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: root.cards.signInCard.title
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.ploxenText
                    wrapMode: Text.Wrap
                }
                Text {
                    objectName: "signInCardText"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: root.cards.signInCard.text
                    font.pixelSize: 11
                    color: Theme.neutral400
                    wrapMode: Text.Wrap
                }
            }
            // It opens the window's sign-in card, whose own button is the "Sign In".
            HomeSetupHintPrimaryButton {
                objectName: "signInCardButton"
                visible: root.cards.signInCard.showsButton
                title: "Sign In…"
                onClicked: root.cards.signIn()
            }
        }
    }

    // --- Local transcription ------------------------------------------------------------------
    // While the cloud stands in for local transcription being prepared.
    component LocalTranscriptionSetupCard: Rectangle {
        id: transcription
        required property var cards
        property color tint
        readonly property var card: cards.transcriptionCard
        HomePalette { id: cardPalette }
        height: visible ? transcriptionContent.implicitHeight + 24 : 0
        radius: 12
        color: Theme.alpha(cardPalette.homeNeutral900, 0.55)
        border.width: 1
        border.color: Theme.ploxenBorder5
        Column {
            id: transcriptionContent
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 10
            Row {
                width: parent.width
                spacing: 10
                Symbol { id: tIcon; name: transcription.card.symbol; pointSize: 13; color: transcription.tint }
                Column {
                    width: parent.width - tIcon.width - tChip.width - 20
                    spacing: 3
                    Text {
                        objectName: "localTranscriptionTitle"
                        width: parent.width
                        textFormat: Text.PlainText
                        text: transcription.card.title
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: Theme.ploxenText
                        wrapMode: Text.Wrap
                    }
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: transcription.card.footer
                        font.pixelSize: 11
                        color: Theme.neutral500
                        wrapMode: Text.Wrap
                    }
                }
                Chip { id: tChip; text: transcription.card.chip; tint: transcription.tint; hPad: 8; vPad: 4 }
            }
            Row {
                visible: transcription.card.lower === "spinner"
                width: parent.width
                spacing: 8
                BusyIndicator { width: 16; height: 16; running: parent.visible }
                Text {
                    width: parent.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: transcription.card.subtitle
                    font.pixelSize: 11
                    color: Theme.neutral500
                    wrapMode: Text.Wrap
                }
            }
            ProgressLine {
                visible: transcription.card.lower === "bar"
                width: parent.width
                value: transcription.card.progress
                line: transcription.card.progressLine
            }
            PlainLink {
                objectName: "retryLocalSetup"
                visible: transcription.card.lower === "retry"
                text: "Retry local setup"
                tint: Theme.ploxenBlue
                onClicked: transcription.cards.retryLocalTranscription()
            }
        }
    }

    LocalTranscriptionSetupCard {
        objectName: "localTranscriptionCard"
        visible: root.cards.showsTranscriptionCard
        width: parent.width
        cards: root.cards
        tint: root.tintColor(root.cards.transcriptionCard.tint)
    }

    // --- Local AI -------------------------------------------------------------------------------
    // While the local AI model is not ready.
    component LocalIntelligenceSetupCard: Column {
        id: localAI
        required property var cards
        property color tint
        readonly property var card: cards.localAICard
        spacing: 10
        Item {
            width: parent.width
            height: 28
            Chip { anchors.verticalCenter: parent.verticalCenter; text: localAI.card.chip; tint: localAI.tint }
            Badge { anchors.right: parent.right; symbol: localAI.card.symbol; tint: localAI.tint }
        }
        Column {
            width: parent.width
            spacing: 4
            Text {
                objectName: "localAITitle"
                width: parent.width
                textFormat: Text.PlainText
                text: localAI.card.title
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.ploxenText
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "localAISubtitle"
                width: parent.width
                textFormat: Text.PlainText
                text: localAI.card.subtitle
                font.pixelSize: 11
                color: Theme.neutral400
                wrapMode: Text.Wrap
            }
        }
        ProgressLine {
            visible: localAI.card.showsProgress
            width: parent.width
            value: localAI.card.progress
            line: localAI.card.progressLine
        }
        Item {
            width: parent.width
            height: Math.max(retryAI.visible ? retryAI.height : 0, aiSettings.height, hideAI.height)
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                HomeSetupHintPrimaryButton {
                    id: retryAI
                    objectName: "retryLocalAI"
                    visible: localAI.card.showsRetry
                    title: "Retry local AI"
                    onClicked: localAI.cards.retryLocalAI()
                }
                PlainLink {
                    id: aiSettings
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Local AI Settings"
                    onClicked: localAI.cards.openLocalAISettings()
                }
            }
            PlainLink {
                id: hideAI
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                text: "Hide"
                tint: Theme.neutral500
                weight: Font.Medium
                onClicked: localAI.cards.hideLocalAI()
            }
        }
    }

    LocalIntelligenceSetupCard {
        objectName: "localAICard"
        visible: root.cards.showsLocalAICard
        width: parent.width
        cards: root.cards
        tint: root.tintColor(root.cards.localAICard.tint)
    }

    // --- Text injection ------------------------------------------------------------------------
    HomeSetupHintCard {
        id: injection
        objectName: "textInjectionCard"
        visible: root.cards.showsInjectionCard
        width: parent.width
        height: visible ? implicitHeight : 0
        Column {
            width: parent.width
            spacing: 10
            Item {
                width: parent.width
                height: 28
                Chip { anchors.verticalCenter: parent.verticalCenter; text: "TEXT INJECTION OFF"; tint: palette.auroraTeal }
                Badge { anchors.right: parent.right; symbol: "hand.raised.fill"; tint: palette.auroraTeal; symbolColor: palette.alpha(palette.auroraMint, 0.96) }
            }
            Column {
                width: parent.width
                spacing: 4
                Text {
                    objectName: "textInjectionTitle"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: root.cards.injectionTitle
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.ploxenText
                    wrapMode: Text.Wrap
                }
                Text {
                    objectName: "textInjectionText"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: root.cards.injectionText
                    font.pixelSize: 11
                    color: Theme.neutral400
                    wrapMode: Text.Wrap
                }
            }
            Row {
                spacing: 10
                HomeSetupHintPrimaryButton {
                    objectName: "enableTextInjection"
                    title: "Enable Text Injection"
                    onClicked: root.cards.enableTextInjection()
                }
                AbstractButton {
                    id: help
                    objectName: "textInjectionHelp"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: "One-time setup in your desktop settings"
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    ToolTip.visible: hovered && !helpPopup.visible
                    ToolTip.text: "One-time setup in your desktop settings"
                    onClicked: root.cards.injectionHelpOpen = !root.cards.injectionHelpOpen
                    contentItem: Symbol { name: "questionmark.circle.fill"; pointSize: 13; color: Theme.neutral500 }
                    background: FocusRing { shown: help.visualFocus; radius: 10 }

                    // Above the button, its arrow on the bottom edge pointing at it.
                    PloxenPopup {
                        id: helpPopup
                        title: "One-time setup in your desktop settings"
                        question: "You only need to allow this once in your desktop's accessibility settings. After that, Ploxen can paste directly into your other apps."
                        x: help.width / 2 - width / 2
                        y: -height - 8
                        width: 220
                        padding: 12
                        visible: root.cards.injectionHelpOpen
                        // Takes the keys while open, so that its words are read and Escape closes it.
                        focus: true
                        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                        onClosed: root.cards.injectionHelpOpen = false
                        background: Item {
                            Rectangle { anchors.fill: parent; radius: 10; color: palette.homeNeutral925; border.width: 1; border.color: Theme.ploxenBorder10 }
                            Rectangle {
                                width: 10; height: 10
                                rotation: 45
                                x: parent.width / 2 - 5
                                y: parent.height - 5
                                color: palette.homeNeutral925
                            }
                        }
                        contentItem: Column {
                            objectName: "textInjectionHelpPopover"
                            spacing: 8
                            PloxenText {
                                width: 196
                                text: "One-time setup in your desktop settings"
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: Theme.ploxenText
                                wrapMode: Text.Wrap
                            }
                            PloxenText {
                                width: 196
                                text: "You only need to allow this once in your desktop's accessibility settings. After that, Ploxen can paste directly into your other apps."
                                font.pixelSize: 11
                                color: Theme.neutral300
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }
        }
    }
}

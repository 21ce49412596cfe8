import QtQuick
import QtQuick.Controls
import Ploxen.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The Assistant section: the local agent's status and actions, then under Advanced the AI service
// and model, search, and the integration servers.
// `page` is the AssistantSettingsModel.
Column {
    id: assistant
    required property var page
    readonly property var values: page.values
    width: parent ? parent.width : 600
    spacing: 24

    component CardRow: SettingsRow {
        x: -16
        width: parent.width + 32
    }

    Loader {
        width: parent.width
        active: assistant.page.status !== null
        visible: active
        height: item ? item.implicitHeight : 0
        sourceComponent: AssistantStatusSections { status: assistant.page.status }
    }

    SettingsSection {
        title: "Advanced"
        Column {
            width: parent.width
            spacing: 12

            AdvancedDisclosureCard {
                title: "AI service & model"
                symbol: "sparkles"
                CardRow {
                    title: "Provider"
                    subtitle: "Pick the provider that powers assistant tasks."
                    trailing: SettingsPicker {
                        objectName: "assistantProvider"
                        Accessible.name: "Assistant provider"
                        width: 132
                        options: assistant.page.providerOptions
                        value: assistant.values.proModeLLMProvider
                        onPicked: (value) => assistant.page.set("proModeLLMProvider", value)
                    }
                }
                CardRow {
                    title: "Service key"
                    subtitle: assistant.page.serviceKey.message.length > 0 ? assistant.page.serviceKey.message
                                                                           : "Only needed for the provider you choose above."
                    subtitleColor: assistant.page.serviceKey.problem ? Theme.ploxenRed : Theme.ploxenTextMuted
                    trailing: SettingsTextField {
                        objectName: "assistantServiceKey"
                        name: "Service key"
                        secretName: name
                        width: 220
                        echoMode: TextInput.Password
                        placeholderText: "sk-..."
                        text: assistant.page.serviceKey.text
                        onEdited: (text) => assistant.page.serviceKey.edit(text)
                        onCommitted: assistant.page.serviceKey.commit()
                    }
                }
                CardRow {
                    title: "Model override"
                    subtitle: "Only change this if you know the exact model ID."
                    trailing: SettingsTextField {
                        objectName: "assistantModel"
                        name: "Model override"
                        width: 240
                        placeholderText: assistant.page.modelPlaceholder
                        text: assistant.values.proModeLLMModel
                        onCommitted: (text) => { if (text.trim() !== assistant.values.proModeLLMModel) assistant.page.set("proModeLLMModel", text.trim()) }
                    }
                }
                PloxenDivider { width: parent.width; color: Theme.ploxenBorder5 }
                CardRow {
                    title: "Cloud brain"
                    subtitle: "Chooses the cloud brain for text commands and for cloud dictation clean-up quality"
                    trailing: SettingsSegmented {
                        name: "Cloud brain"
                        implicitWidth: 260
                        options: assistant.page.brainOptions
                        value: assistant.values.brainPreset
                        onPicked: (value) => assistant.page.set("brainPreset", value)
                    }
                }
                CardRow {
                    title: "Selected route"
                    subtitle: assistant.page.routeText
                    trailing: Rectangle {
                        width: routeLabel.implicitWidth + 20
                        height: routeLabel.implicitHeight + 16
                        radius: 8
                        color: Theme.ploxenBg
                        border.width: 1
                        border.color: Theme.ploxenBorder5
                        Text {
                            id: routeLabel
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: assistant.page.routeModel
                            font.family: "monospace"
                            font.pixelSize: 12
                            color: Theme.ploxenText
                        }
                    }
                }
            }

            AdvancedDisclosureCard {
                title: "Tools & search"
                symbol: "magnifyingglass"
                Text {
                    objectName: "toolsExplanation"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: assistant.page.toolsExplanation
                    font.pixelSize: 12
                    color: Theme.ploxenTextSecondary
                    wrapMode: Text.Wrap
                }
                Column {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: assistant.page.starterTools
                        delegate: Rectangle {
                            id: toolCard
                            required property var modelData
                            objectName: "starterTool-" + modelData.id
                            readonly property color stateColor: modelData.state === "ready" ? Theme.ploxenGreen
                                                                : modelData.state === "needsCredential" ? Theme.ploxenYellow : Theme.ploxenBlue
                            width: parent.width
                            height: toolColumn.implicitHeight + 24
                            radius: 12
                            color: Theme.ploxenBg
                            border.width: 1
                            border.color: Theme.ploxenBorder5
                            Column {
                                id: toolColumn
                                x: 12
                                y: 12
                                width: parent.width - 24
                                spacing: 6
                                Row {
                                    spacing: 10
                                    Rectangle { width: 8; height: 8; radius: 4; color: toolCard.stateColor; anchors.verticalCenter: parent.verticalCenter }
                                    Text {
                                        textFormat: Text.PlainText
                                        text: toolCard.modelData.title
                                        font.pixelSize: 13
                                        font.weight: Font.DemiBold
                                        color: Theme.ploxenText
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                    Rectangle {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: badgeText.implicitWidth + 16
                                        height: badgeText.implicitHeight + 8
                                        radius: height / 2
                                        color: Theme.alpha(toolCard.stateColor, 0.12)
                                        Text {
                                            id: badgeText
                                            anchors.centerIn: parent
                                            textFormat: Text.PlainText
                                            text: toolCard.modelData.badge
                                            font.pixelSize: 10
                                            font.weight: Font.DemiBold
                                            color: toolCard.stateColor
                                        }
                                    }
                                }
                                Text {
                                    x: 18
                                    width: parent.width - 18
                                    textFormat: Text.PlainText
                                    text: toolCard.modelData.subtitle
                                    font.pixelSize: 11
                                    color: Theme.ploxenTextSecondary
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }
                // Signed in, the managed cloud searches the live web: no key is asked for. The card
                // stays made, so it comes back after a sign-out as it was left.
                AdvancedDisclosureCard {
                    objectName: "braveKeyCard"
                    visible: !assistant.page.signedIn
                    title: "Optional Brave Search API key"
                    symbol: "network"
                    Text {
                        width: parent.width
                        text: "You only need this if you want fresher live web results. The assistant still works without it."
                        font.pixelSize: 11
                        color: Theme.ploxenTextSecondary
                        wrapMode: Text.Wrap
                    }
                    SettingsTextField {
                        id: braveField
                        objectName: "braveKey"
                        name: "Brave Search API key"
                        secretName: name
                        width: parent.width
                        horizontalAlignment: TextInput.AlignLeft
                        leftPadding: 8
                        rightPadding: 8
                        topPadding: 8
                        bottomPadding: 8
                        echoMode: TextInput.Password
                        placeholderText: "Optional"
                        text: assistant.page.braveKey.text
                        onEdited: (text) => assistant.page.braveKey.edit(text)
                        onCommitted: assistant.page.braveKey.commit()
                        background: Rectangle {
                            radius: 8
                            color: Theme.ploxenBg
                            border.width: braveField.activeFocus ? 2 : 1
                            border.color: braveField.activeFocus ? Theme.ploxenBlue : Theme.ploxenBorder5
                        }
                    }
                    // How the key's save went (the secure storage may refuse it).
                    PloxenAnnouncedText {
                        objectName: "braveKeyMessage"
                        visible: text.length > 0
                        width: parent.width
                        textFormat: Text.PlainText
                        text: assistant.page.braveKey.message
                        font.pixelSize: 11
                        color: assistant.page.braveKey.problem ? Theme.ploxenRed : Theme.ploxenTextMuted
                        wrapMode: Text.Wrap
                    }
                }
            }

            AdvancedDisclosureCard {
                id: integrationsCard
                title: "Integrations"
                symbol: "link"
                Column {
                    width: parent.width
                    spacing: 8
                    Text {
                        text: "Starter tools"
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: Theme.ploxenText
                    }
                    Text {
                        width: parent.width
                        text: "These are managed for you and should stay simple."
                        font.pixelSize: 11
                        color: Theme.ploxenTextSecondary
                        wrapMode: Text.Wrap
                    }
                    Repeater {
                        model: assistant.page.starterIntegrations
                        delegate: Rectangle {
                            id: starterCard
                            required property var modelData
                            width: parent.width
                            height: starterColumn.implicitHeight + 24
                            radius: 10
                            color: Theme.ploxenBg
                            border.width: 1
                            border.color: Theme.ploxenBorder5
                            Column {
                                id: starterColumn
                                x: 12
                                y: 12
                                width: parent.width - 24
                                spacing: 4
                                Text {
                                    textFormat: Text.PlainText
                                    text: starterCard.modelData.title
                                    font.pixelSize: 12
                                    font.weight: Font.DemiBold
                                    color: Theme.ploxenText
                                }
                                Text {
                                    width: parent.width
                                    textFormat: Text.PlainText
                                    text: starterCard.modelData.detail
                                    font.pixelSize: 11
                                    color: Theme.ploxenTextSecondary
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }
                AdvancedDisclosureCard {
                    objectName: "developerIntegrations"
                    title: "Developer integrations (Advanced)"
                    symbol: "slider.horizontal.3"
                    Text {
                        width: parent.width
                        text: "Only add a custom service when your team has a private workflow that is not covered by Connections."
                        font.pixelSize: 11
                        color: Theme.ploxenTextSecondary
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "invalidIntegrations"
                        visible: text.length > 0
                        width: parent.width
                        textFormat: Text.PlainText
                        text: assistant.page.invalidIntegrationsSummary
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: Theme.ploxenYellow
                        wrapMode: Text.Wrap
                    }
                    AbstractButton {
                        id: addCustom
                        objectName: "addCustomIntegration"
                        visible: assistant.page.draft === null || assistant.page.draft === undefined
                        text: "Add custom integration"
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: text
                        Keys.onReturnPressed: clicked()
                        onClicked: assistant.page.startDraft()
                        padding: 2
                        background: Rectangle { radius: 6; color: "transparent"; border.width: addCustom.visualFocus ? 2 : 0; border.color: Theme.ploxenBlue }
                        contentItem: Row {
                            spacing: 6
                            Symbol { name: "plus.circle"; pointSize: 12; weight: Font.DemiBold; color: Theme.ploxenBlue; anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: addCustom.text
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: Theme.ploxenBlue
                            }
                        }
                    }
                    // The integration being composed: nothing of it reaches the agent until it is saved.
                    Loader {
                        objectName: "draftEditor"
                        width: parent.width
                        active: assistant.page.draft !== null && assistant.page.draft !== undefined
                        visible: active
                        sourceComponent: Column {
                            id: editor
                            spacing: 10
                            // The draft as last seen: the editor may outlive it by a moment.
                            property var latest: null
                            readonly property var shown: latest ? latest : assistant.page.draft
                            Component.onCompleted: latest = assistant.page.draft
                            Connections {
                                target: assistant.page
                                function onDraftChanged() {
                                    if (assistant.page.draft)
                                        editor.latest = assistant.page.draft
                                }
                            }
                            MCPServerRow {
                                objectName: "draftIntegration"
                                server: editor.shown
                                page: assistant.page
                                // Opened on its fields: a new integration has nothing to show folded.
                                expanded: true
                                live: true
                                showsIssue: false
                                onDeleteRequested: assistant.page.discardDraft()
                            }
                            Text {
                                objectName: "draftIssue"
                                visible: text.length > 0
                                width: parent.width
                                textFormat: Text.PlainText
                                text: assistant.page.draftIssue
                                font.pixelSize: 11
                                color: Theme.ploxenYellow
                                wrapMode: Text.Wrap
                            }
                            Row {
                                spacing: 10
                                SettingsButton {
                                    objectName: "saveCustomIntegration"
                                    text: "Save custom integration"
                                    fill: Theme.ploxenBlue
                                    textColor: "white"
                                    enabled: assistant.page.draftCanBeSaved
                                    onClicked: assistant.page.saveDraft()
                                }
                                AbstractButton {
                                    id: cancelDraft
                                    objectName: "cancelCustomIntegration"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Cancel"
                                    focusPolicy: Qt.StrongFocus
                                    Accessible.name: "Cancel custom integration"
                                    Keys.onReturnPressed: clicked()
                                    onClicked: assistant.page.discardDraft()
                                    padding: 4
                                    background: Rectangle { radius: 6; color: "transparent"; border.width: cancelDraft.visualFocus ? 2 : 0; border.color: Theme.ploxenBlue }
                                    contentItem: Text {
                                        textFormat: Text.PlainText
                                        text: cancelDraft.text
                                        font.pixelSize: 12
                                        color: Theme.ploxenTextSecondary
                                    }
                                }
                            }
                        }
                    }
                    Text {
                        objectName: "noCustomIntegrations"
                        visible: assistant.page.integrations.length === 0
                        width: parent.width
                        text: "No saved custom integrations yet."
                        font.pixelSize: 11
                        color: Theme.ploxenTextSecondary
                        wrapMode: Text.Wrap
                    }
                    Repeater {
                        model: assistant.page.integrations
                        delegate: MCPServerRow {
                            required property var modelData
                            server: modelData
                            page: assistant.page
                            onDeleteRequested: {
                                deleteIntegration.serverId = modelData.id
                                deleteIntegration.serverName = modelData.name.length > 0 ? modelData.name : "Unnamed Server"
                                deleteIntegration.open()
                            }
                        }
                    }
                }
            }
        }
    }

    SettingsConfirmation {
        id: deleteIntegration
        property string serverId
        property string serverName
        title: "Delete " + serverName + "?"
        message: "The assistant stops loading its tools."
        confirmText: "Delete"
        destructive: true
        onConfirmed: assistant.page.removeIntegration(serverId)
    }
}

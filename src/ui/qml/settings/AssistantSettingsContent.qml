import QtQuick
import QtQuick.Controls
import Ploxen.Theme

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
                Rectangle { width: parent.width; height: 1; color: Theme.ploxenBorder5 }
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
                    width: parent.width
                    text: "Browsing and page fetch are already built in. A Brave Search API key is optional and only improves fresh live-search coverage."
                    font.pixelSize: 12
                    color: Theme.ploxenTextSecondary
                    wrapMode: Text.Wrap
                }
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
                CardRow {
                    title: "Brave Search API key"
                    subtitle: assistant.page.braveKey.message.length > 0 ? assistant.page.braveKey.message
                                                                         : "Live web search results for the assistant"
                    subtitleColor: assistant.page.braveKey.problem ? Theme.ploxenRed : Theme.ploxenTextMuted
                    trailing: SettingsTextField {
                        objectName: "braveKey"
                        name: "Brave Search API key"
                        width: 220
                        echoMode: TextInput.Password
                        placeholderText: "BSA..."
                        text: assistant.page.braveKey.text
                        onEdited: (text) => assistant.page.braveKey.edit(text)
                        onCommitted: assistant.page.braveKey.commit()
                    }
                }
            }

            AdvancedDisclosureCard {
                id: integrationsCard
                title: "Integrations"
                symbol: "link"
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
                Text {
                    width: parent.width
                    text: "Tool servers the assistant loads. A program needs its absolute path; a service an https:// address."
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
                Row {
                    spacing: 8
                    SettingsTextField {
                        id: newName
                        objectName: "newIntegrationName"
                        name: "New integration name"
                        width: 220
                        horizontalAlignment: TextInput.AlignLeft
                        placeholderText: "New integration name"
                    }
                    SettingsButton {
                        objectName: "addIntegration"
                        text: "Add"
                        onClicked: if (assistant.page.addIntegration(newName.text)) newName.text = ""
                    }
                }
                Text {
                    visible: assistant.page.composerMessage.length > 0
                    width: parent.width
                    textFormat: Text.PlainText
                    text: assistant.page.composerMessage
                    font.pixelSize: 11
                    color: Theme.ploxenRed
                    wrapMode: Text.Wrap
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

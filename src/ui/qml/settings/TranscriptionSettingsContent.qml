import QtQuick
import QtQuick.Controls
import Ploxen.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The Transcription section: the provider picker, cloud processing, the on-device clean-up model,
// review audio and the own-key route. `page` is the TranscriptionSettingsModel.
Column {
    id: transcription

    // One drop-down card of the clean-up choices: its symbol and title over the picker.
    component CleanUpCard: Rectangle {
        id: cleanUpCard
        required property string title
        required property string symbol
        required property string key
        required property var options
        required property var page
        required property var values
        height: cardColumn.implicitHeight + 24
        radius: 10
        color: Theme.ploxenBg850
        border.width: 1
        border.color: Theme.ploxenBorder5
        // An open list reaches over the cards below it.
        z: dropdown.isExpanded ? 1 : 0
        Column {
            id: cardColumn
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8
            Row {
                spacing: 6
                Symbol { name: cleanUpCard.symbol; pointSize: 11; color: Theme.ploxenTextMuted; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    textFormat: Text.PlainText
                    text: cleanUpCard.title
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.ploxenTextSecondary
                }
            }
            PloxenGenericDropdown {
                id: dropdown
                objectName: "cleanUp-" + cleanUpCard.key
                width: parent.width
                accessibleName: cleanUpCard.title
                icon: cleanUpCard.symbol
                options: cleanUpCard.options.map((option) => option.value)
                displayText: (value) => {
                    const option = cleanUpCard.options.find((candidate) => candidate.value === value)
                    return option ? option.title : String(value)
                }
                selection: cleanUpCard.values[cleanUpCard.key]
                onSelected: (value) => {
                    cleanUpCard.page.set(cleanUpCard.key, value)
                    // The store decides what shows, also after a choice it refused.
                    selection = Qt.binding(() => cleanUpCard.values[cleanUpCard.key])
                }
            }
        }
    }

    // "Polish Controls": the four clean-up choices at a glance, two cards a line.
    component PolishSettingsContent: SettingsSection {
        id: polish
        objectName: "polishControls"
        required property var page
        required property var values
        title: "Polish Controls"
        Grid {
            id: cleanUp
            width: parent.width
            columns: 2
            columnSpacing: 12
            rowSpacing: 12
            readonly property real cardWidth: (width - columnSpacing) / 2
            CleanUpCard { width: cleanUp.cardWidth; page: polish.page; values: polish.values; title: "Polish Level"; symbol: "sparkles"; key: "polishLevel"; options: polish.page.polishLevelOptions }
            CleanUpCard { width: cleanUp.cardWidth; page: polish.page; values: polish.values; title: "Context"; symbol: "doc.text"; key: "contextPreset"; options: polish.page.contextPresetOptions }
            CleanUpCard { width: cleanUp.cardWidth; page: polish.page; values: polish.values; title: "App Profile"; symbol: "app.badge"; key: "appProfile"; options: polish.page.appProfileOptions }
            CleanUpCard { width: cleanUp.cardWidth; page: polish.page; values: polish.values; title: "Output Mode"; symbol: "doc.text.magnifyingglass"; key: "outputMode"; options: polish.page.outputModeOptions }
        }
    }

    required property var page
    readonly property var values: page.values
    readonly property bool privacy: values.localPrivacyModeEnabled
    width: parent ? parent.width : 600
    spacing: 28

    SettingsSection {
        title: "Mode"
        visible: transcription.page.picker !== null
        Loader {
            width: parent.width
            active: transcription.page.picker !== null
            sourceComponent: ProviderSelectorView { picker: transcription.page.picker }
        }
    }
    SettingsSection {
        title: "Cloud Processing"
        SettingsGroupCard {
            SettingsRow {
                visible: !transcription.values.useOwnApiKey
                title: "Transcription engine"
                subtitle: "The other engine is used once if the selected engine is unavailable."
                trailing: SettingsSegmented {
                    name: "Transcription engine"
                    enabled: !transcription.privacy
                    options: transcription.page.engineOptions
                    value: transcription.values.managedTranscriptionEngine
                    onPicked: (value) => transcription.page.set("managedTranscriptionEngine", value)
                }
            }
            SettingsRow {
                visible: !transcription.values.useOwnApiKey
                title: "Transcription language"
                subtitle: "Auto-detect, or prefer the selected language"
                trailing: SettingsPicker {
                    Accessible.name: "Transcription language"
                    enabled: !transcription.privacy
                    options: transcription.page.languageOptions
                    value: transcription.values.language
                    placeholder: transcription.values.language
                    onPicked: (value) => transcription.page.set("language", value)
                }
            }
            SettingsToggle {
                title: "Local privacy mode"
                subtitle: "Forces offline transcription and blocks cloud dictation routes"
                checked: transcription.privacy
                onToggled: (on) => transcription.page.set("localPrivacyModeEnabled", on)
            }
            SettingsRow {
                title: "Post-processing brain"
                subtitle: "Cleans up, polishes, and rewrites your dictation"
                trailing: SettingsSegmented {
                    name: "Post-processing brain"
                    enabled: !transcription.privacy
                    options: transcription.page.brainOptions
                    value: transcription.values.brainPreset
                    onPicked: (value) => transcription.page.set("brainPreset", value)
                }
            }
            SettingsRow {
                title: "Dictation post-processing"
                subtitle: transcription.page.postProcessingSubtitle
                trailing: SettingsSegmented {
                    name: "Dictation post-processing"
                    enabled: !transcription.privacy
                    options: transcription.page.postProcessingOptions
                    value: transcription.values.cloudDictationPostProcessingMode
                    onPicked: (value) => transcription.page.set("cloudDictationPostProcessingMode", value)
                }
            }
        }
    }
    SettingsSection {
        title: "On-device post-processing"
        visible: transcription.page.localModels !== null
        Loader {
            width: parent.width
            active: transcription.page.localModels !== null
            sourceComponent: LocalLLMSettingsRows { localModels: transcription.page.localModels }
        }
    }
    PolishSettingsContent {
        width: parent.width
        page: transcription.page
        values: transcription.values
    }
    SettingsSection {
        title: "Dictation review"
        SettingsGroupCard {
            SettingsToggle {
                title: "Keep source audio for review"
                subtitle: "Stores each recording on this computer for 72 hours so its processing trace can be checked against what you said."
                checked: transcription.values.saveAudioRecordings
                onToggled: (on) => transcription.page.set("saveAudioRecordings", on)
            }
        }
    }
    SettingsSection {
        title: "API Key"
        SettingsGroupCard {
            SettingsToggle {
                title: "Use your own API key"
                subtitle: "Bring your own provider credentials for cloud mode"
                checked: transcription.values.useOwnApiKey
                onToggled: (on) => transcription.page.set("useOwnApiKey", on)
            }
            SettingsRow {
                visible: transcription.values.useOwnApiKey
                title: "Provider"
                trailing: SettingsPicker {
                    objectName: "byokPresetPicker"
                    Accessible.name: "Provider"
                    options: transcription.page.presetOptions
                    value: transcription.values.byokPreset
                    placeholder: transcription.page.presetTitle
                    onPicked: (value) => transcription.page.choosePreset(value)
                }
            }
            SettingsRow {
                visible: transcription.values.useOwnApiKey
                title: "Base URL"
                subtitle: transcription.page.baseURLError
                subtitleColor: Theme.ploxenRed
                trailing: SettingsTextField {
                    objectName: "byokBaseURL"
                    name: "Base URL"
                    width: Math.min(320, transcription.width - 200)
                    placeholderText: "https://"
                    text: transcription.values.byokBaseURL
                    onCommitted: (text) => transcription.page.commitBaseURL(text)
                }
            }
            SettingsRow {
                visible: transcription.values.useOwnApiKey
                title: "Model"
                trailing: SettingsTextField {
                    objectName: "byokModel"
                    name: "Model"
                    width: Math.min(320, transcription.width - 200)
                    placeholderText: "whisper-large-v3-turbo"
                    text: transcription.values.byokTranscriptionModel
                    onCommitted: (text) => transcription.page.set("byokTranscriptionModel", text.trim())
                }
            }
            SettingsRow {
                visible: transcription.values.useOwnApiKey
                title: "API key"
                subtitle: transcription.page.apiKey.message
                subtitleColor: transcription.page.apiKey.problem ? Theme.ploxenRed : Theme.ploxenTextMuted
                trailing: Row {
                    spacing: 10
                    SettingsTextField {
                        objectName: "byokApiKey"
                        name: "API key"
                        secretName: name
                        width: Math.min(250, transcription.width - 270)
                        echoMode: transcription.page.showingApiKey ? TextInput.Normal : TextInput.Password
                        placeholderText: "sk-..."
                        text: transcription.page.apiKey.text
                        onEdited: (text) => transcription.page.apiKey.edit(text)
                        onCommitted: transcription.page.apiKey.commit()
                    }
                    AbstractButton {
                        id: reveal
                        objectName: "byokReveal"
                        anchors.verticalCenter: parent.verticalCenter
                        text: transcription.page.showingApiKey ? "Hide" : "Show"
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: text + " API key"
                        Keys.onReturnPressed: clicked()
                        onClicked: transcription.page.showingApiKey = !transcription.page.showingApiKey
                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: reveal.text
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: Theme.ploxenTextMuted
                        }
                        background: Rectangle {
                            color: "transparent"
                            radius: 4
                            border.width: reveal.visualFocus ? 2 : 0
                            border.color: Theme.ploxenBlue
                        }
                    }
                }
            }
            SettingsRow {
                visible: transcription.values.useOwnApiKey
                title: "Connection"
                trailing: Row {
                    spacing: 10
                    Text {
                        objectName: "byokConnectionStatus"
                        visible: transcription.page.connectionStatus.length > 0
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: transcription.page.connectionStatus
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: transcription.page.connectionOK ? Theme.ploxenGreen : Theme.ploxenRed
                    }
                    SettingsButton {
                        objectName: "byokTest"
                        text: transcription.page.testInFlight ? "Testing…" : "Test"
                        enabled: transcription.page.canTest
                        onClicked: transcription.page.testConnection()
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The Transcription tab of "More settings": the provider card (picker, meeting readiness, cloud
// engine, language, on-device options with the model's status, privacy mode, the cloud key and
// the own-key block), the language card, the benchmark card and the local language model card.
// `page` is the TranscriptionContentModel.
Column {
    id: content
    required property var page
    readonly property var values: page.values
    width: parent ? parent.width : 600
    spacing: 16

    Component.onCompleted: page.appear()

    component Line: Row {
        id: line
        property string kind: "idle"
        property string text
        property string objectTag
        spacing: 6
        BusyIndicator {
            visible: line.kind === "loading"
            running: visible
            width: 16
            height: 16
            anchors.verticalCenter: parent.verticalCenter
        }
        Rectangle {
            visible: line.kind !== "loading"
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: line.kind === "ready" ? Theme.ploxenGreen : line.kind === "error" ? Theme.ploxenRed : Theme.ploxenTextMuted
        }
        Text {
            objectName: line.objectTag
            width: Math.min(implicitWidth, content.width - 60)
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: line.text
            font.pixelSize: 12
            wrapMode: Text.Wrap
            color: line.kind === "ready" ? Theme.ploxenGreen : line.kind === "error" ? Theme.ploxenRed : Theme.ploxenTextMuted
        }
    }

    SettingsSection {
        title: "Speech-to-Text Provider"
        SettingsGroupCard {
            SettingsCardItem {
                visible: content.page.picker !== null
                Loader {
                    width: parent.width
                    active: content.page.picker !== null
                    sourceComponent: ProviderSelectorView { picker: content.page.picker }
                }
            }
            SettingsCardItem {
                objectName: "meetingReadinessRow"
                visible: !content.page.meetingReadiness.canStartRecording
                Item {
                    width: parent.width
                    height: Math.max(readinessTexts.implicitHeight, readinessAction.implicitHeight)
                    Symbol {
                        id: readinessIcon
                        name: content.page.meetingReadiness.icon || ""
                        pointSize: 14
                        color: Theme.ploxenYellow
                        width: 22
                        height: 22
                    }
                    Column {
                        id: readinessTexts
                        x: 32
                        width: parent.width - 32 - readinessAction.width - 16
                        spacing: 4
                        Text {
                            width: parent.width
                            textFormat: Text.PlainText
                            text: content.page.meetingReadiness.title || ""
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Theme.ploxenText
                            wrapMode: Text.Wrap
                        }
                        Text {
                            width: parent.width
                            textFormat: Text.PlainText
                            text: content.page.meetingReadiness.body || ""
                            font.pixelSize: 12
                            color: Theme.ploxenTextMuted
                            wrapMode: Text.Wrap
                        }
                    }
                    SettingsButton {
                        id: readinessAction
                        objectName: "meetingReadinessAction"
                        anchors.right: parent.right
                        text: content.page.meetingReadiness.actionTitle || ""
                        textColor: Theme.ploxenAccent
                        onClicked: content.page.meetingReadinessAction()
                    }
                }
            }
            SettingsRow {
                visible: content.page.showsCloudEngine
                title: "Cloud engine"
                subtitle: "The other engine is used once if the selected engine is unavailable."
                trailing: SettingsPicker {
                    Accessible.name: "Cloud engine"
                    width: 160
                    options: content.page.engineOptions
                    value: content.values.managedTranscriptionEngine
                    onPicked: (value) => content.page.set("managedTranscriptionEngine", value)
                }
            }
            SettingsRow {
                visible: content.page.showsRowLanguage
                title: "Language"
                trailing: SettingsPicker {
                    objectName: "rowLanguage"
                    Accessible.name: "Language"
                    width: 140
                    options: content.page.rowLanguageOptions
                    value: content.values.language
                    placeholder: content.page.rowLanguageText
                    onPicked: (value) => content.page.set("language", value)
                }
            }
            SettingsToggle {
                visible: content.page.showsOnDeviceRows
                title: "Show partial while processing"
                subtitle: "Overlay preview only (never injects partial text)"
                checked: content.values.showPartialDuringProcessing
                onToggled: (on) => content.page.set("showPartialDuringProcessing", on)
            }
            SettingsToggle {
                visible: content.page.showsOnDeviceRows
                title: "Always correct grammar (min Medium)"
                checked: content.values.enforceMinimumPolishLevel
                onToggled: (on) => content.page.set("enforceMinimumPolishLevel", on)
            }
            SettingsCardItem {
                objectName: "modelStatusBlock"
                visible: content.page.showsOnDeviceRows
                Column {
                    width: parent.width
                    spacing: 6
                    Line {
                        kind: content.page.statusKind
                        text: content.page.statusText
                        objectTag: "modelStatusLine"
                    }
                    Text {
                        objectName: "modelLoadedLine"
                        textFormat: Text.PlainText
                        text: content.page.loadedText
                        font.pixelSize: 11
                        color: Theme.ploxenTextMuted
                    }
                }
            }
            SettingsToggle {
                title: "Local privacy mode"
                subtitle: "Forces offline transcription and blocks cloud dictation routes"
                checked: content.values.localPrivacyModeEnabled
                onToggled: (on) => content.page.set("localPrivacyModeEnabled", on)
            }
            SettingsCardItem {
                objectName: "cloudKeyBlock"
                Column {
                    width: parent.width
                    spacing: 8
                    Text {
                        text: "Cloud API Key"
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: Theme.ploxenText
                    }
                    Row {
                        spacing: 8
                        SettingsTextField {
                            objectName: "groqApiKey"
                            name: "Cloud API Key"
                            secretName: name
                            width: Math.min(420, content.width - 120)
                            echoMode: content.page.showingApiKey ? TextInput.Normal : TextInput.Password
                            placeholderText: "Enter Cloud API Key"
                            text: content.page.groqKey.text
                            onEdited: (text) => content.page.groqKey.edit(text)
                            onCommitted: content.page.groqKey.commit()
                        }
                        AbstractButton {
                            id: eye
                            objectName: "groqKeyReveal"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 28
                            height: 28
                            focusPolicy: Qt.StrongFocus
                            Accessible.name: content.page.showingApiKey ? "Hide API key" : "Show API key"
                            ToolTip.visible: hovered
                            ToolTip.text: Accessible.name
                            Keys.onReturnPressed: clicked()
                            onClicked: content.page.showingApiKey = !content.page.showingApiKey
                            contentItem: Item {
                                Symbol {
                                    anchors.centerIn: parent
                                    name: content.page.showingApiKey ? "eye.slash" : "eye"
                                    pointSize: 13
                                    color: Theme.ploxenAccent
                                }
                            }
                            background: Rectangle {
                                color: "transparent"
                                radius: 6
                                border.width: eye.visualFocus ? 2 : 0
                                border.color: Theme.ploxenBlue
                            }
                        }
                    }
                    Line {
                        kind: content.page.groqKeyConfigured ? "ready" : "idle"
                        text: content.page.groqKeyConfigured ? "API key configured" : "Add your cloud key to enable cloud processing"
                        objectTag: "groqKeyStatus"
                    }
                    PloxenAnnouncedText {
                        objectName: "groqKeyMessage"
                        visible: content.page.groqKey.message.length > 0
                        textFormat: Text.PlainText
                        text: content.page.groqKey.message
                        font.pixelSize: 11
                        color: content.page.groqKey.problem ? Theme.ploxenRed : Theme.ploxenTextMuted
                    }
                }
            }
            SettingsCardItem {
                objectName: "ownKeyBlock"
                Column {
                    width: parent.width
                    spacing: 8
                    CheckBox {
                        id: ownKey
                        objectName: "useOwnApiKey"
                        text: "Use your own API key"
                        padding: 0
                        checked: content.values.useOwnApiKey
                        onToggled: {
                            // The owner's value first, then the binding back: a flip the owner takes is one
                            // change on the bus, a refused one springs back.
                            const wanted = checked
                            content.page.set("useOwnApiKey", wanted)
                            checked = Qt.binding(() => content.values.useOwnApiKey)
                        }
                        contentItem: Text {
                            leftPadding: ownKey.indicator.width + 8
                            textFormat: Text.PlainText
                            text: ownKey.text
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            color: Theme.ploxenText
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                    Item {
                        visible: content.values.useOwnApiKey
                        width: parent.width
                        height: providerPicker.implicitHeight
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Provider"
                            font.pixelSize: 12
                            color: Theme.ploxenTextMuted
                        }
                        SettingsSegmented {
                            id: providerPicker
                            anchors.right: parent.right
                            name: "Provider"
                            options: content.page.byokProviderOptions
                            value: content.values.byokProvider
                            onPicked: (value) => content.page.set("byokProvider", value)
                        }
                    }
                    Column {
                        visible: content.values.useOwnApiKey && content.values.byokProvider === "openai"
                        width: parent.width
                        spacing: 8
                        SettingsTextField {
                            objectName: "openaiApiKey"
                            name: "OpenAI API Key"
                            secretName: name
                            width: Math.min(420, content.width - 120)
                            echoMode: TextInput.Password
                            placeholderText: "Enter OpenAI API Key"
                            text: content.page.openaiKey.text
                            onEdited: (text) => content.page.openaiKey.edit(text)
                            onCommitted: content.page.openaiKey.commit()
                        }
                        Line {
                            kind: content.page.openaiKeyConfigured ? "ready" : "idle"
                            text: content.page.openaiKeyConfigured ? "OpenAI key configured"
                                                                   : "Create a key at platform.openai.com/api-keys"
                            objectTag: "openaiKeyStatus"
                        }
                        PloxenAnnouncedText {
                            visible: content.page.openaiKey.message.length > 0
                            textFormat: Text.PlainText
                            text: content.page.openaiKey.message
                            font.pixelSize: 11
                            color: content.page.openaiKey.problem ? Theme.ploxenRed : Theme.ploxenTextMuted
                        }
                    }
                    Rectangle {
                        visible: content.values.useOwnApiKey
                        width: parent.width
                        height: 1
                        color: Theme.ploxenBorder5
                    }
                    Item {
                        visible: content.values.useOwnApiKey
                        width: parent.width
                        height: brainPicker.implicitHeight
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Cloud post-processing brain"
                            font.pixelSize: 12
                            color: Theme.ploxenTextMuted
                        }
                        SettingsSegmented {
                            id: brainPicker
                            anchors.right: parent.right
                            name: "Cloud post-processing brain"
                            enabled: !content.values.localPrivacyModeEnabled
                            opacity: enabled ? 1 : 0.55
                            options: content.page.brainOptions
                            value: content.values.brainPreset
                            onPicked: (value) => content.page.set("brainPreset", value)
                        }
                    }
                    Text {
                        objectName: "brainHint"
                        visible: content.values.useOwnApiKey
                        width: parent.width
                        textFormat: Text.PlainText
                        text: content.page.brainHint
                        font.pixelSize: 11
                        color: Theme.ploxenTextSecondary
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    SettingsSection {
        title: "Language"
        SettingsGroupCard {
            SettingsRow {
                title: "Language"
                trailing: SettingsPicker {
                    objectName: "cardLanguage"
                    Accessible.name: "Dictation language"
                    width: 100
                    options: content.page.cardLanguageOptions
                    value: content.values.language
                    placeholder: content.page.cardLanguageText
                    onPicked: (value) => content.page.set("language", value)
                }
            }
        }
    }

    // The "Benchmark" card's content: the A/B test of the transcription providers.
    component BenchmarkSectionView: Column {
        id: bench
        required property var model
        readonly property color systemGreen: "#30d158"
        readonly property color systemOrange: "#ff9f0a"
        readonly property color systemRed: "#ff453a"
        function toneColor(tone) {
            return tone === "low" ? systemGreen : tone === "mid" ? systemOrange : systemRed
        }
        width: parent ? parent.width : 0
        SettingsRow {
            title: "A/B Test Providers"
            subtitle: bench.model.subtitle
            subtitleName: "benchmarkSubtitle"
            trailing: Item {
                width: bench.model.isRunning ? 60 : runButton.implicitWidth
                height: runButton.implicitHeight
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: bench.model.isRunning
                    running: visible
                    scale: 0.7
                }
                SettingsButton {
                    id: runButton
                    objectName: "runBenchmark"
                    visible: !bench.model.isRunning
                    text: "Run Test"
                    fill: Theme.ploxenAccent
                    textColor: "white"
                    onClicked: bench.model.runTest()
                }
            }
        }
        SettingsCardItem {
            visible: bench.model.isRunning
            Column {
                width: parent.width
                spacing: 8
                Item {
                    width: parent.width
                    height: percent.implicitHeight
                    Text {
                        width: parent.width - percent.width - 12
                        textFormat: Text.PlainText
                        text: bench.model.currentProvider
                        font.pixelSize: 11
                        color: Theme.ploxenTextMuted
                        elide: Text.ElideRight
                    }
                    Text {
                        id: percent
                        anchors.right: parent.right
                        textFormat: Text.PlainText
                        text: bench.model.percentText
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: Theme.ploxenText
                    }
                }
                PloxenProgressBar {
                    objectName: "benchmarkProgress"
                    width: parent.width
                    progress: bench.model.progress
                    backgroundColor: Theme.alpha(Theme.ploxenTextMuted, 0.2)
                    foregroundColor: Theme.ploxenAccent
                }
            }
        }
        SettingsCardItem {
            visible: bench.model.hasResults
            Column {
                width: parent.width
                spacing: 8
                Item {
                    width: parent.width
                    height: latest.implicitHeight
                    Text {
                        id: latest
                        text: "Latest Results"
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: Theme.ploxenTextMuted
                    }
                    Text {
                        anchors.right: parent.right
                        textFormat: Text.PlainText
                        text: bench.model.ageText
                        font.pixelSize: 10
                        color: Theme.alpha(Theme.ploxenTextMuted, 0.7)
                    }
                }
                Repeater {
                    model: bench.model.rows
                    delegate: Item {
                        id: resultRow
                        required property var modelData
                        width: parent ? parent.width : 0
                        height: providerName.implicitHeight
                        Row {
                            spacing: 8
                            width: parent.width - outcome.width - 12
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 6
                                height: 6
                                radius: 3
                                color: resultRow.modelData.success ? bench.systemGreen : bench.systemRed
                            }
                            Text {
                                id: providerName
                                width: parent.width - 14
                                textFormat: Text.PlainText
                                text: resultRow.modelData.provider
                                font.pixelSize: 11
                                color: Theme.ploxenText
                                elide: Text.ElideRight
                            }
                        }
                        Text {
                            id: outcome
                            anchors.right: parent.right
                            textFormat: Text.PlainText
                            text: resultRow.modelData.outcome
                            font.pixelSize: 11
                            font.weight: resultRow.modelData.success ? Font.Medium : Font.Normal
                            font.family: resultRow.modelData.success ? "monospace" : Qt.application.font.family
                            color: bench.toneColor(resultRow.modelData.tone)
                        }
                    }
                }
                Row {
                    visible: bench.model.fastest.length > 0
                    spacing: 4
                    Text { text: "🏆 Fastest:"; font.pixelSize: 10; color: Theme.ploxenTextMuted }
                    Text { textFormat: Text.PlainText; text: bench.model.fastest; font.pixelSize: 10; font.weight: Font.Medium; color: Theme.ploxenAccent }
                }
            }
        }
        SettingsCardItem {
            visible: bench.model.hasResults
            Item {
                width: parent.width
                height: exportJson.implicitHeight
                SettingsButton {
                    id: exportJson
                    text: "Export JSON"
                    textColor: Theme.ploxenAccent
                    onClicked: bench.model.exportJSON()
                }
                SettingsButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Export CSV"
                    textColor: Theme.ploxenAccent
                    onClicked: bench.model.exportCSV()
                }
                SettingsButton {
                    anchors.right: parent.right
                    text: "Clear"
                    textColor: Theme.alpha(bench.systemRed, 0.8)
                    onClicked: bench.model.clear()
                }
            }
        }
    }

    SettingsSection {
        objectName: "benchmarkCard"
        visible: content.page.benchmark !== null
        title: "Benchmark"
        SettingsGroupCard {
            Loader {
                width: parent.width
                active: content.page.benchmark !== null
                height: item ? item.implicitHeight : 0
                sourceComponent: Component { BenchmarkSectionView { model: content.page.benchmark } }
            }
        }
    }

    LocalLLMSectionView {
        localModels: content.page.localModels
    }
}

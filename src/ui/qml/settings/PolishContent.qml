import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// The Polish tab of "More settings": the polish level, the on-device clean-up model, the context
// preset and the user's own instructions. `page` is the PolishContentModel.
Column {
    id: polish
    required property var page
    readonly property var values: page.values
    width: parent ? parent.width : 600
    spacing: 16

    SettingsSection {
        title: "Polish Level"
        SettingsGroupCard {
            SettingsRow {
                title: "Level"
                trailing: SettingsSegmented {
                    name: "Polish level"
                    options: polish.page.levelOptions
                    value: polish.values.polishLevel
                    onPicked: (value) => polish.page.set("polishLevel", value)
                }
            }
            SettingsCardItem {
                Text {
                    objectName: "polishLevelDescription"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: polish.page.levelDescription
                    font.pixelSize: 12
                    color: Theme.ploxenTextMuted
                    wrapMode: Text.Wrap
                }
            }
        }
    }
    SettingsSection {
        title: "LLM Mode"
        SettingsGroupCard {
            SettingsRow {
                title: "Model"
                trailing: Text {
                    objectName: "polishModelName"
                    textFormat: Text.PlainText
                    text: polish.page.modelName
                    font.pixelSize: 12
                    color: Theme.ploxenTextMuted
                }
            }
            SettingsCardItem {
                Column {
                    width: parent.width
                    spacing: 4
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: polish.page.modelRole
                        font.pixelSize: 12
                        color: Theme.ploxenTextMuted
                        wrapMode: Text.Wrap
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: polish.page.modelSize
                        font.pixelSize: 11
                        color: Theme.alpha(Theme.ploxenTextMuted, 0.7)
                    }
                }
            }
        }
    }
    SettingsSection {
        title: "Context Preset"
        SettingsGroupCard {
            SettingsRow {
                title: "Preset"
                trailing: SettingsPicker {
                    Accessible.name: "Context preset"
                    width: 160
                    options: polish.page.presetOptions
                    value: polish.values.contextPreset
                    onPicked: (value) => polish.page.set("contextPreset", value)
                }
            }
        }
    }
    SettingsSection {
        title: "Custom Instructions"
        SettingsGroupCard {
            SettingsCardItem {
                Rectangle {
                    width: parent.width
                    height: 100
                    radius: 8
                    color: Theme.ploxenBg
                    border.width: instructions.activeFocus ? 2 : 1
                    border.color: instructions.activeFocus ? Theme.ploxenBlue : Theme.ploxenBorder5
                    ScrollView {
                        anchors.fill: parent
                        anchors.margins: 2
                        clip: true
                        TextArea {
                            id: instructions
                            objectName: "customInstructions"
                            Accessible.name: "Custom instructions"
                            padding: 8
                            wrapMode: TextEdit.Wrap
                            font.pixelSize: 12
                            color: Theme.ploxenText
                            background: null
                            text: polish.values.customInstructions
                            onTextChanged: if (text !== polish.values.customInstructions) polish.page.set("customInstructions", text)
                        }
                    }
                }
            }
            SettingsCardItem {
                Text {
                    width: parent.width
                    text: "Add context about your writing style or specific formatting needs"
                    font.pixelSize: 11
                    color: Theme.ploxenTextMuted
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}

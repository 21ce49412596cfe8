import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The Advanced section: interface options, the language card, the backend project and, for an
// administrator, the internal switches. `page` is the AdvancedSettingsModel.
Column {
    id: advanced
    required property var page
    readonly property var values: page.values
    width: parent ? parent.width : 600
    spacing: 28

    SettingsSection {
        title: "Interface"
        SettingsGroupCard {
            SettingsToggle {
                title: "Streaming preview"
                subtitle: "Live text in your input field while you speak"
                checked: advanced.values.enableLiveStreamingDictation
                onToggled: (on) => advanced.page.set("enableLiveStreamingDictation", on)
            }
            SettingsRow {
                title: "Idle pill auto-hide"
                subtitle: "Hide the idle pill after inactivity"
                trailing: SettingsPicker {
                    Accessible.name: "Idle pill auto-hide"
                    width: 90
                    options: advanced.page.idlePillOptions
                    value: advanced.values.idlePillAutoHideMinutes
                    onPicked: (value) => advanced.page.set("idlePillAutoHideMinutes", value)
                }
            }
        }
    }

    AdvancedDisclosureCard {
        id: languageCard
        title: "Language"
        symbol: "globe"
        SettingsRow {
            x: -16
            width: parent.width + 32
            title: "Input language"
            subtitle: "Language you dictate in"
            trailing: SettingsPicker {
                Accessible.name: "Input language"
                width: 180
                panelWidth: 240
                options: advanced.page.inputLanguageOptions
                value: advanced.page.inputLanguage
                onPicked: (value) => advanced.page.set("language", value)
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.ploxenBorder5; opacity: 0.35 }
        SettingsRow {
            id: targetsRow
            property bool editing: false
            x: -16
            width: parent.width + 32
            title: "Translation targets"
            subtitle: "Switch between these languages while using Translate"
            trailing: SettingsButton {
                objectName: "editTranslationTargets"
                text: targetsRow.editing ? "Done" : "Edit"
                onClicked: targetsRow.editing = !targetsRow.editing
            }
        }
        Column {
            visible: targetsRow.editing
            width: parent.width
            spacing: 8
            Repeater {
                model: advanced.page.translationTargets
                delegate: Rectangle {
                    id: target
                    required property var modelData
                    width: parent.width
                    height: 38
                    radius: 8
                    color: Theme.ploxenBgLight
                    component IconButton: AbstractButton {
                        id: iconButton
                        property string symbol
                        property color tint: Theme.ploxenTextMuted
                        width: 24
                        height: 24
                        focusPolicy: Qt.StrongFocus
                        opacity: enabled ? 1 : 0.35
                        Keys.onReturnPressed: clicked()
                        ToolTip.visible: hovered && ToolTip.text.length > 0
                        ToolTip.delay: 600
                        background: Rectangle {
                            radius: 6
                            color: iconButton.hovered ? Theme.ploxenSidebarHover : "transparent"
                            border.width: iconButton.visualFocus ? 2 : 0
                            border.color: Theme.ploxenBlue
                        }
                        contentItem: Item {
                            Symbol { anchors.centerIn: parent; name: iconButton.symbol; pointSize: 12; color: iconButton.tint }
                        }
                    }
                    Row {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        IconButton {
                            symbol: target.modelData.active ? "checkmark.circle.fill" : "circle"
                            tint: target.modelData.active ? Theme.ploxenAccent : Theme.ploxenTextMuted
                            Accessible.name: "Use " + target.modelData.name + " as the current Translate target"
                            ToolTip.text: Accessible.name
                            onClicked: advanced.page.selectTarget(target.modelData.code)
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: target.width - 4 * 24 - 5 * 10 - 24
                            textFormat: Text.PlainText
                            text: target.modelData.name
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: Theme.ploxenText
                            elide: Text.ElideRight
                        }
                        IconButton {
                            symbol: "chevron.up"
                            enabled: target.modelData.canMoveUp
                            Accessible.name: "Move " + target.modelData.name + " up"
                            ToolTip.text: "Move up"
                            onClicked: advanced.page.moveTarget(target.modelData.code, -1)
                        }
                        IconButton {
                            symbol: "chevron.down"
                            enabled: target.modelData.canMoveDown
                            Accessible.name: "Move " + target.modelData.name + " down"
                            ToolTip.text: "Move down"
                            onClicked: advanced.page.moveTarget(target.modelData.code, 1)
                        }
                        IconButton {
                            symbol: "minus.circle"
                            enabled: target.modelData.canRemove
                            Accessible.name: "Remove " + target.modelData.name
                            ToolTip.text: Accessible.name
                            onClicked: advanced.page.removeTarget(target.modelData.code)
                        }
                    }
                }
            }
            SettingsPicker {
                visible: advanced.page.availableTargets.length > 0
                objectName: "addTranslationTarget"
                Accessible.name: "Add another language"
                width: 220
                panelWidth: 240
                placeholder: "+ Add another language"
                options: advanced.page.availableTargets
                value: ""
                onPicked: (value) => advanced.page.addTarget(value)
            }
        }
    }

    SettingsSection {
        title: "Backend"
        SettingsGroupCard {
            SettingsRow {
                title: "Project URL"
                subtitle: advanced.page.backendFromEnvironment ? "Set by the environment (PLOXEN_SUPABASE_URL)"
                                                               : "Saved in " + advanced.page.backendFile + ", used from the next start"
                trailing: SettingsTextField {
                    id: backendURLField
                    objectName: "backendURL"
                    name: "Project URL"
                    width: Math.min(320, advanced.width - 260)
                    readOnly: advanced.page.backendFromEnvironment
                    placeholderText: "https://"
                    text: advanced.page.typedBackendURL
                    onEdited: (text) => advanced.page.editBackend(text, backendKeyField.text)
                }
            }
            SettingsRow {
                visible: !advanced.page.backendFromEnvironment
                title: "Anonymous key"
                subtitle: advanced.page.backendMessage
                subtitleColor: advanced.page.backendProblem ? Theme.ploxenRed : Theme.ploxenTextMuted
                trailing: Row {
                    spacing: 10
                    SettingsTextField {
                        id: backendKeyField
                        objectName: "backendKey"
                        name: "Anonymous key"
                        secretName: name
                        width: Math.min(230, advanced.width - 340)
                        echoMode: TextInput.Password
                        placeholderText: "eyJ..."
                        text: advanced.page.typedBackendKey
                        onEdited: (text) => advanced.page.editBackend(backendURLField.text, text)
                    }
                    SettingsButton {
                        objectName: "saveBackend"
                        text: "Save"
                        onClicked: advanced.page.saveBackend(backendURLField.text, backendKeyField.text)
                    }
                }
            }
        }
    }

    SettingsSection {
        title: "More settings"
        visible: advanced.page.offersMoreSettings
        SettingsGroupCard {
            SettingsRow {
                title: "More settings"
                subtitle: "Further transcription options and the on-device model's status"
                trailing: SettingsButton {
                    objectName: "openMoreSettings"
                    text: "Open"
                    onClicked: advanced.page.openMoreSettings()
                }
            }
        }
    }
    Loader {
        active: advanced.page.morePages !== null
        sourceComponent: SettingsContentView {
            shell: advanced.page.morePages
            onCloseRequested: advanced.page.closeMoreSettings()
        }
    }

    AdvancedDisclosureCard {
        id: adminCard
        visible: advanced.page.isAdmin
        title: "Admin Features"
        symbol: "lock.shield"
        Component.onCompleted: if (advanced.page.isAdmin) expanded = true
        Connections {
            target: advanced.page
            function onAdminChanged() { if (advanced.page.isAdmin) adminCard.expanded = true }
        }
        component AdminToggle: SettingsToggle {
            required property string key
            x: -16
            width: parent.width + 32
            checked: advanced.values[key]
            onToggled: (on) => advanced.page.set(key, on)
        }
        AdminToggle { key: "enableAdminAssistantChat"; title: "Enable Ploxen Assistant"; subtitle: "Admin-only connected assistant tab and memory graph" }
        AdminToggle { key: "enablePillComponentPreview"; title: "Pill component design preview"; subtitle: "Admin-only: reveal the experimental glassmorphism pill surface" }
        AdminToggle { key: "cloudQualityContextMVPEnabled"; title: "Cloud Quality context MVP"; subtitle: "Admin-only A/B flag: German quality dictation in the managed cloud with bounded cursor context" }
        SettingsRow {
            visible: advanced.values.enablePillComponentPreview
            x: -16
            width: parent.width + 32
            title: "Open pill preview window"
            subtitle: "Shows the experimental pill in a floating panel"
            trailing: SettingsButton {
                objectName: "openPillPreview"
                text: "Open"
                onClicked: advanced.page.openPillComponentPreview()
            }
        }
        AdminToggle { key: "enableAssistant2Canary"; title: "Assistant 2 canary routing"; subtitle: "Routes non-file assistant workflows to the canary side-panel model for testing." }
        AdminToggle { key: "enableAssistantForAllLocalUsers"; title: "Assistant rollout for all users (local device)"; subtitle: "Device-level rollout override; server global flag still takes precedence" }
        AdminToggle { key: "enableAdminAssistantHeartbeat"; title: "Assistant heartbeat"; subtitle: "Periodic Ploxen check-ins when assistant is idle" }
        SettingsRow {
            x: -16
            width: parent.width + 32
            title: "Heartbeat interval"
            subtitle: "How often idle check-ins can be posted"
            trailing: SettingsPicker {
                Accessible.name: "Heartbeat interval"
                width: 90
                enabled: advanced.values.enableAdminAssistantHeartbeat
                options: advanced.page.heartbeatOptions
                value: advanced.values.assistantHeartbeatIntervalMinutes
                onPicked: (value) => advanced.page.set("assistantHeartbeatIntervalMinutes", value)
            }
        }
        SettingsRow {
            x: -16
            width: parent.width + 32
            title: "Assistant response style"
            subtitle: "Friendly is recommended for natural replies"
            trailing: SettingsPicker {
                Accessible.name: "Assistant response style"
                width: 132
                options: advanced.page.responseStyleOptions
                value: advanced.values.assistantResponseStyle
                onPicked: (value) => advanced.page.set("assistantResponseStyle", value)
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// The General tab of "More settings": the trigger key's health with its repairs, the trigger
// key, how results are inserted, the sounds and the lifetime word total. `page` is the
// GeneralContentModel.
Column {
    id: general
    required property var page
    readonly property var values: page.values
    width: parent ? parent.width : 600
    spacing: 16

    component SwitchButton: SettingsButton {
        text: general.page.switchTitle
        fill: Theme.ploxenAccent
        textColor: "white"
        onClicked: general.page.switchToOption()
    }

    SettingsSection {
        objectName: "hotkeyHealthCard"
        visible: general.page.healthVisible
        title: "Hotkey Health"
        SettingsGroupCard {
            SettingsCardItem {
                Column {
                    width: parent.width
                    spacing: 8
                    Row {
                        spacing: 8
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            radius: 4
                            color: general.page.healthRed ? Theme.ploxenRed : Theme.ploxenYellow
                        }
                        Text {
                            objectName: "hotkeyHealthTitle"
                            textFormat: Text.PlainText
                            text: general.page.healthTitle
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            color: Theme.ploxenText
                        }
                    }
                    Text {
                        objectName: "hotkeyHealthDetail"
                        width: parent.width
                        textFormat: Text.PlainText
                        text: general.page.healthDetail
                        font.pixelSize: 12
                        color: Theme.ploxenTextMuted
                        wrapMode: Text.Wrap
                    }
                    Flow {
                        width: parent.width
                        spacing: 8
                        visible: general.page.healthAction === "accessibility"
                        SettingsButton {
                            objectName: "openAccessibilitySettings"
                            text: "Open Accessibility Settings"
                            fill: Theme.alpha(Theme.ploxenAccent, 0.2)
                            onClicked: general.page.openAccessibilitySettings()
                        }
                        SettingsButton {
                            objectName: "copyRepairCommand"
                            text: "Copy Repair Command"
                            onClicked: general.page.copyRepairCommand()
                        }
                    }
                    Flow {
                        width: parent.width
                        spacing: 8
                        visible: general.page.healthAction !== "accessibility"
                        SwitchButton {
                            objectName: "healthSwitchToOption"
                            visible: general.page.healthAction === "switch"
                        }
                        Text {
                            objectName: "hotkeyHealthNote"
                            width: Math.min(implicitWidth, parent.width)
                            height: implicitHeight
                            textFormat: Text.PlainText
                            text: general.page.healthNote
                            font.pixelSize: 11
                            color: Theme.ploxenTextMuted
                            wrapMode: Text.Wrap
                        }
                    }
                    PloxenAnnouncedText {
                        objectName: "repairMessage"
                        visible: text.length > 0
                        width: parent.width
                        textFormat: Text.PlainText
                        text: general.page.repairMessage
                        font.pixelSize: 11
                        color: Theme.ploxenRed
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    SettingsSection {
        title: "Hotkey"
        SettingsGroupCard {
            SettingsRow {
                title: "Trigger Key"
                trailing: SettingsSegmented {
                    objectName: "triggerKeyPicker"
                    name: "Trigger key"
                    width: Math.min(360, general.width * 0.55)
                    options: general.page.hotkeyOptions
                    value: general.values.hotkey
                    onPicked: (value) => general.page.set("hotkey", value)
                }
            }
            SettingsCardItem {
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: general.page.triggerHelp
                    font.pixelSize: 12
                    color: Theme.ploxenTextMuted
                    wrapMode: Text.Wrap
                }
            }
            SettingsCardItem {
                objectName: "fnRecovery"
                visible: general.page.fnRecoveryVisible
                Column {
                    width: parent.width
                    spacing: 8
                    Text {
                        textFormat: Text.PlainText
                        text: general.page.fnRecoveryHeading
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: Theme.ploxenText
                    }
                    Text {
                        objectName: "fnRecoveryText"
                        width: parent.width
                        textFormat: Text.PlainText
                        text: general.page.fnRecoveryText
                        font.pixelSize: 12
                        color: Theme.ploxenTextMuted
                        wrapMode: Text.Wrap
                    }
                    Flow {
                        width: parent.width
                        spacing: 10
                        Row {
                            spacing: 6
                            height: Math.max(fnStatus.implicitHeight, 26)
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: general.page.fnConflict ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"
                                pointSize: 12
                                color: general.page.fnConflict ? Theme.ploxenYellow : Theme.ploxenAccent
                            }
                            Text {
                                id: fnStatus
                                objectName: "fnStatus"
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: general.page.fnStatusText
                                font.pixelSize: 12
                                color: Theme.ploxenText
                            }
                        }
                        SwitchButton {
                            objectName: "fnSwitchToOption"
                            visible: general.page.fnConflict
                        }
                    }
                }
            }
        }
    }

    SettingsSection {
        title: "Behavior"
        SettingsGroupCard {
            SettingsToggle {
                title: "Auto-inject text"
                subtitle: "Automatically paste transcribed text"
                checked: general.values.autoInject
                onToggled: (on) => general.page.set("autoInject", on)
            }
            SettingsToggle {
                title: "Instant selected-text rewrites"
                subtitle: "Replace selected text immediately instead of opening a preview"
                checked: general.values.instantSelectedTextRewriteEnabled
                onToggled: (on) => general.page.set("instantSelectedTextRewriteEnabled", on)
            }
            SettingsToggle {
                title: "Pause music players and Spotify"
                subtitle: "Suppress background playback while holding the hotkey"
                checked: general.values.pauseMusicAndSpotifyDuringRecording
                onToggled: (on) => general.page.set("pauseMusicAndSpotifyDuringRecording", on)
            }
            SettingsToggle {
                title: "Pause browser audio (Chromium, Chrome, Firefox)"
                subtitle: "Only pauses a browser that is playing sound"
                checked: general.values.pauseBrowserAudioDuringRecording
                onToggled: (on) => general.page.set("pauseBrowserAudioDuringRecording", on)
            }
            SettingsToggle {
                objectName: "wakeWordRow"
                title: "Wake Word (Ploxen)"
                subtitle: "Say “Hey Ploxen” and then what you want, no key needed. The phrase is heard on this computer while nothing is recording."
                checked: general.values.wakeWordEnabled
                note: general.page.wakeWordProblem
                noteName: "wakeWordProblem"
                onToggled: (on) => general.page.set("wakeWordEnabled", on)
            }
            SettingsToggle {
                title: "Play sounds"
                subtitle: "Hover, recording, completion, timer and meeting cues"
                checked: general.values.soundEnabled
                onToggled: (on) => general.page.set("soundEnabled", on)
            }
            SettingsCardItem {
                objectName: "soundPanel"
                visible: general.values.soundEnabled
                Rectangle {
                    width: parent.width
                    height: soundRows.implicitHeight
                    radius: 14
                    color: Theme.alpha(Theme.ploxenText, 0.03)
                    border.width: 1
                    border.color: Theme.ploxenBorder5
                    Column {
                        id: soundRows
                        width: parent.width
                        SettingsRow {
                            title: "Sound Effect"
                            trailing: SettingsPicker {
                                Accessible.name: "Sound effect"
                                width: 140
                                options: general.page.soundOptions
                                value: general.values.soundEffect
                                placeholder: general.values.soundEffect
                                onPicked: (value) => general.page.set("soundEffect", value)
                            }
                        }
                        SettingsCardItem {
                            Column {
                                width: parent.width
                                spacing: 8
                                Item {
                                    width: parent.width
                                    height: volumeTexts.implicitHeight
                                    Column {
                                        id: volumeTexts
                                        width: parent.width - volumeValue.width - 16
                                        spacing: 3
                                        Text { text: "Sound Volume"; font.pixelSize: 13; font.weight: Font.Medium; color: Theme.ploxenText }
                                        Text { text: "Independent from your system volume"; font.pixelSize: 12; color: Theme.ploxenTextMuted }
                                    }
                                    Text {
                                        id: volumeValue
                                        objectName: "volumeValue"
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        textFormat: Text.PlainText
                                        text: general.page.volumeText
                                        font.pixelSize: 12
                                        color: Theme.ploxenTextMuted
                                    }
                                }
                                Slider {
                                    id: volume
                                    objectName: "volumeSlider"
                                    width: parent.width
                                    height: 22
                                    from: 0
                                    to: 1
                                    value: general.values.soundEffectsVolume
                                    focusPolicy: Qt.StrongFocus
                                    Accessible.name: "Sound volume"
                                    onMoved: general.page.set("soundEffectsVolume", value)
                                    background: Rectangle {
                                        x: volume.leftPadding
                                        y: volume.topPadding + volume.availableHeight / 2 - height / 2
                                        width: volume.availableWidth
                                        height: 4
                                        radius: 2
                                        color: Theme.alpha(Theme.ploxenTextMuted, 0.3)
                                        Rectangle {
                                            width: volume.visualPosition * parent.width
                                            height: parent.height
                                            radius: 2
                                            color: Theme.ploxenAccent
                                        }
                                    }
                                    handle: Rectangle {
                                        x: volume.leftPadding + volume.visualPosition * (volume.availableWidth - width)
                                        y: volume.topPadding + volume.availableHeight / 2 - height / 2
                                        implicitWidth: 16
                                        implicitHeight: 16
                                        radius: 8
                                        color: "white"
                                        border.width: volume.visualFocus ? 2 : 1
                                        border.color: volume.visualFocus ? Theme.ploxenBlue : Theme.ploxenBorder5
                                    }
                                }
                            }
                        }
                        SettingsToggle {
                            title: "Recording sounds"
                            subtitle: general.page.fnName + " start/stop cues and recording warning sounds"
                            checked: general.values.soundRecordingEnabled
                            onToggled: (on) => general.page.set("soundRecordingEnabled", on)
                        }
                        SettingsToggle {
                            title: "Completion sounds"
                            subtitle: "AI completion/error and note save cues"
                            checked: general.values.soundCompletionEnabled
                            onToggled: (on) => general.page.set("soundCompletionEnabled", on)
                        }
                        SettingsToggle {
                            title: "Timer & reminder sounds"
                            subtitle: "Work timer start and reminder/countdown alerts"
                            checked: general.values.soundTimerReminderEnabled
                            onToggled: (on) => general.page.set("soundTimerReminderEnabled", on)
                        }
                        SettingsToggle {
                            title: "Meeting sounds"
                            subtitle: "Meeting completion feedback cues"
                            checked: general.values.soundMeetingEnabled
                            onToggled: (on) => general.page.set("soundMeetingEnabled", on)
                        }
                        SettingsToggle {
                            title: "Startup sound"
                            subtitle: "Play a short cue once when Ploxen launches"
                            checked: general.values.soundStartupEnabled
                            onToggled: (on) => general.page.set("soundStartupEnabled", on)
                        }
                    }
                }
            }
        }
    }

    SettingsSection {
        title: "Statistics"
        SettingsGroupCard {
            SettingsRow {
                title: "Total Words Transcribed"
                trailing: Text {
                    objectName: "totalWordsValue"
                    textFormat: Text.PlainText
                    text: general.page.totalWordsText
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.ploxenAccent
                }
            }
        }
    }
}

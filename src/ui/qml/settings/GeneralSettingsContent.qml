import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// The General section: appearance, the general switches, the work timer and the onboarding
// re-run. `page` is the GeneralSettingsModel.
Column {
    id: general
    required property var page
    readonly property var values: page.values
    width: parent ? parent.width : 600
    spacing: 28

    SettingsSection {
        title: "Appearance"
        SettingsGroupCard {
            SettingsToggle {
                title: "Light mode"
                subtitle: "Use a soft eggshell cream appearance"
                checked: general.values.ploxenLightModeEnabled
                onToggled: (on) => general.page.set("ploxenLightModeEnabled", on)
            }
        }
    }
    SettingsSection {
        title: "General"
        SettingsGroupCard {
            SettingsToggle {
                title: "Launch at login"
                subtitle: general.page.launchAtLoginError.length > 0 ? general.page.launchAtLoginError
                                                                      : "Open Ploxen when you log in"
                checked: general.values.launchAtLogin
                onToggled: (on) => general.page.set("launchAtLogin", on)
            }
            SettingsToggle {
                title: "Auto-insert text"
                subtitle: "Paste transcriptions into the active app"
                checked: general.values.autoInject
                onToggled: (on) => general.page.set("autoInject", on)
            }
            SettingsToggle {
                title: "Instant selected-text rewrites"
                subtitle: "Replace selected text immediately instead of previewing it"
                checked: general.values.instantSelectedTextRewriteEnabled
                onToggled: (on) => general.page.set("instantSelectedTextRewriteEnabled", on)
            }
            SettingsToggle {
                title: "Sound effects"
                subtitle: "Play sounds when recording starts and stops"
                checked: general.values.soundEnabled
                onToggled: (on) => general.page.set("soundEnabled", on)
            }
        }
    }
    SettingsSection {
        title: "Work Timer"
        SettingsGroupCard {
            SettingsToggle {
                title: "Work Timer"
                subtitle: "Voice timer commands and the timer panel"
                checked: general.values.enableWorkTimer
                onToggled: (on) => general.page.set("enableWorkTimer", on)
            }
            SettingsToggle {
                title: "Command hints"
                subtitle: "Show timer command examples in AI mode"
                checked: general.values.workTimerDefaultCommandHintsEnabled
                onToggled: (on) => general.page.set("workTimerDefaultCommandHintsEnabled", on)
            }
        }
    }
    SettingsSection {
        title: "Setup"
        SettingsGroupCard {
            SettingsRow {
                title: "Setup wizard"
                subtitle: "Go through onboarding again"
                trailing: SettingsButton {
                    objectName: "rerunOnboarding"
                    text: "Re-run"
                    onClicked: resetConfirmation.open()
                }
            }
        }
    }

    SettingsConfirmation {
        id: resetConfirmation
        objectName: "resetOnboardingConfirmation"
        title: "Reset Onboarding?"
        message: "This will reset the setup wizard. The app will show the onboarding flow again."
        confirmText: "Reset"
        onConfirmed: general.page.resetOnboarding()
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The on-device clean-up model rows, inside a settings card: the model choice, the warning of a
// choice this build no longer has, the status with its action and progress, and the two switches.
// `localModels` is the LocalModelRowsModel (not `rows`: that is the card's own list of rows).
SettingsGroupCard {
    id: card
    required property var localModels
    readonly property var values: localModels.values

    SettingsRow {
        title: "Local model"
        subtitle: "Optional local cleanup, editing, and assistant tasks"
        trailing: SettingsPicker {
            objectName: "localModelPicker"
            Accessible.name: "Local model"
            width: 200
            panelWidth: 280
            options: card.localModels.modelOptions
            value: card.localModels.chosenModel
            onPicked: (value) => card.localModels.chooseModel(value)
        }
    }
    SettingsCardItem {
        visible: card.localModels.warningText.length > 0
        Row {
            spacing: 10
            Symbol { name: "exclamationmark.triangle.fill"; pointSize: 12; color: Theme.ploxenYellow }
            Text {
                width: card.width - 70
                textFormat: Text.PlainText
                text: card.localModels.warningText
                font.pixelSize: 11
                color: Theme.ploxenTextSecondary
                wrapMode: Text.Wrap
            }
        }
    }
    SettingsRow {
        id: statusRow
        title: "Status"
        subtitle: card.localModels.statusText + (card.localModels.deleteMessage.length > 0 ? " · " + card.localModels.deleteMessage : "")
        trailing: Row {
            spacing: 8
            Text {
                visible: card.localModels.action === "reselect"
                anchors.verticalCenter: parent.verticalCenter
                text: "Pick a model above"
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.ploxenYellow
            }
            Text {
                objectName: "localModelPercent"
                visible: card.localModels.action === "progress"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: card.localModels.progressPercent + "%"
                font.pixelSize: 10
                color: Theme.ploxenTextMuted
            }
            SettingsButton {
                visible: card.localModels.action === "progress"
                objectName: "localModelCancel"
                text: "Cancel"
                onClicked: card.localModels.cancel()
            }
            SettingsButton {
                visible: card.localModels.action === "unload"
                objectName: "localModelUnload"
                text: "Unload from memory"
                onClicked: card.localModels.unload()
            }
            SettingsButton {
                visible: card.localModels.canDelete
                objectName: "localModelDelete"
                text: "Delete"
                onClicked: deleteConfirmation.open()
            }
            SettingsButton {
                visible: card.localModels.action === "load"
                objectName: "localModelLoad"
                text: card.localModels.loadButtonTitle
                fill: Theme.ploxenAccent
                textColor: "white"
                onClicked: card.localModels.load()
            }
        }
    }
    SettingsCardItem {
        visible: card.localModels.action === "progress"
        PloxenProgressBar {
            objectName: "localModelProgress"
            width: card.width - 32
            progress: card.localModels.progress
            backgroundColor: Theme.alpha(Theme.ploxenTextMuted, 0.2)
            foregroundColor: Theme.ploxenAccent
        }
    }
    SettingsToggle {
        title: "Use trained local model"
        subtitle: card.localModels.useLocalLLMSubtitle
        checked: card.values.useLocalLLM
        switchEnabled: card.localModels.useLocalLLMEnabled
        onToggled: (on) => card.localModels.set("useLocalLLM", on)
    }
    SettingsToggle {
        title: "Extract actions"
        subtitle: "Pull events, tasks, and reminders from local AI output"
        checked: card.values.extractActions
        switchEnabled: !card.localModels.requiresReselection
        onToggled: (on) => card.localModels.set("extractActions", on)
    }
    SettingsCardItem {
        visible: card.localModels.requiresReselection
        Row {
            spacing: 10
            Symbol { name: "arrow.triangle.2.circlepath.circle"; pointSize: 12; color: Theme.ploxenYellow }
            Text {
                text: "Your old local model is no longer available in this build."
                font.pixelSize: 11
                color: Theme.ploxenTextSecondary
            }
        }
    }
    SettingsConfirmation {
        id: deleteConfirmation
        title: "Delete the downloaded model?"
        message: "Its files are removed from this computer. Download & load brings it back."
        confirmText: "Delete"
        destructive: true
        onConfirmed: card.localModels.deleteFiles()
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The on-device clean-up model rows, inside a settings card: the model choice, the warning of a
// choice this build no longer has, the status with its action and progress, and the two switches.
// `rows` is the LocalModelRowsModel.
SettingsGroupCard {
    id: card
    required property var rows
    readonly property var values: rows.values

    SettingsRow {
        title: "Local model"
        subtitle: "Optional local cleanup, editing, and assistant tasks"
        trailing: SettingsPicker {
            objectName: "localModelPicker"
            Accessible.name: "Local model"
            width: 200
            panelWidth: 280
            options: card.rows.modelOptions
            value: card.rows.chosenModel
            onPicked: (value) => card.rows.chooseModel(value)
        }
    }
    SettingsCardItem {
        visible: card.rows.warningText.length > 0
        Row {
            spacing: 10
            Symbol { name: "exclamationmark.triangle.fill"; pointSize: 12; color: Theme.ploxenYellow }
            Text {
                width: card.width - 70
                text: card.rows.warningText
                font.pixelSize: 11
                color: Theme.ploxenTextSecondary
                wrapMode: Text.Wrap
            }
        }
    }
    SettingsRow {
        id: statusRow
        title: "Status"
        subtitle: card.rows.statusText + (card.rows.deleteMessage.length > 0 ? " · " + card.rows.deleteMessage : "")
        trailing: Row {
            spacing: 8
            Text {
                visible: card.rows.action === "reselect"
                anchors.verticalCenter: parent.verticalCenter
                text: "Pick a model above"
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.ploxenYellow
            }
            Text {
                objectName: "localModelPercent"
                visible: card.rows.action === "progress"
                anchors.verticalCenter: parent.verticalCenter
                text: card.rows.progressPercent + "%"
                font.pixelSize: 10
                color: Theme.ploxenTextMuted
            }
            SettingsButton {
                visible: card.rows.action === "progress"
                objectName: "localModelCancel"
                text: "Cancel"
                onClicked: card.rows.cancel()
            }
            SettingsButton {
                visible: card.rows.action === "unload"
                objectName: "localModelUnload"
                text: "Unload from memory"
                onClicked: card.rows.unload()
            }
            SettingsButton {
                visible: card.rows.canDelete
                objectName: "localModelDelete"
                text: "Delete"
                onClicked: deleteConfirmation.open()
            }
            SettingsButton {
                visible: card.rows.action === "load"
                objectName: "localModelLoad"
                text: card.rows.loadButtonTitle
                fill: Theme.ploxenAccent
                textColor: "white"
                onClicked: card.rows.load()
            }
        }
    }
    SettingsCardItem {
        visible: card.rows.action === "progress"
        Rectangle {
            objectName: "localModelProgress"
            width: card.width - 32
            height: 4
            radius: 2
            color: Theme.alpha(Theme.ploxenTextMuted, 0.2)
            Rectangle {
                width: parent.width * card.rows.progress
                height: parent.height
                radius: 2
                color: Theme.ploxenAccent
            }
        }
    }
    SettingsToggle {
        title: "Use trained local model"
        subtitle: "Use the selected Kettrin or Obrasel for local cleanup"
        checked: card.values.useLocalLLM
        switchEnabled: card.rows.useLocalLLMEnabled
        onToggled: (on) => card.rows.set("useLocalLLM", on)
    }
    SettingsToggle {
        title: "Extract actions"
        subtitle: "Pull events, tasks, and reminders from local AI output"
        checked: card.values.extractActions
        switchEnabled: !card.rows.requiresReselection
        onToggled: (on) => card.rows.set("extractActions", on)
    }
    SettingsCardItem {
        visible: card.rows.requiresReselection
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
        onConfirmed: card.rows.deleteFiles()
    }
}

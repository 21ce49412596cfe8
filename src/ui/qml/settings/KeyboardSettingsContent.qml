import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls

// The Keyboard section: a combination per recording and special-mode action, the fixed Cancel key
// and the reason a pick was refused. `page` is the KeyboardSettingsModel.
Column {
    id: keyboard
    required property var page
    width: parent ? parent.width : 600
    spacing: 28

    // The rows stay in place as the bindings change: a picker keeps the focus after a pick.
    PloxenKeyedListModel { id: recordingRows }
    PloxenKeyedListModel { id: specialRows }
    // A list model holds texts, not lists: the key caps go as one text a line each.
    function keyedRows(section) {
        return page.rows.filter(r => r.section === section).map(r => ({
            id: r.action, action: r.action, title: r.title, description: r.description, choice: r.choice, keyCaps: r.keys.join("\n")
        }))
    }
    function syncRows() {
        recordingRows.sync(keyedRows("recording"))
        specialRows.sync(keyedRows("specialModes"))
    }
    Component.onCompleted: syncRows()
    Connections {
        target: keyboard.page
        function onRowsChanged() { keyboard.syncRows() }
    }

    component PickerRow: SettingsRow {
        id: pickerRow
        required property var row
        title: row.title
        subtitle: row.description
        trailing: SettingsPicker {
            objectName: "shortcut-" + pickerRow.row.action
            Accessible.name: pickerRow.row.title
            width: 200
            implicitHeight: 38
            panelWidth: 220
            options: keyboard.page.choiceOptions
            value: pickerRow.row.choice
            onPicked: (value) => keyboard.page.pick(pickerRow.row.action, value)
            contentItem: Item {
                Row {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Repeater {
                        model: pickerRow.row.keyCaps.length > 0 ? pickerRow.row.keyCaps.split("\n") : []
                        delegate: PloxenKey { required property string modelData; key: modelData }
                    }
                }
            }
        }
    }

    SettingsSection {
        objectName: "triggerKeySection"
        title: keyboard.page.triggerKeyTitle
        SettingsGroupCard {
            // The heading names the key in force; the row says what choosing another one changes.
            SettingsRow {
                title: "Key"
                subtitle: "The key held in every shortcut below"
                trailing: SettingsPicker {
                    objectName: "fnKeyPicker"
                    Accessible.name: "Trigger key"
                    width: 200
                    options: keyboard.page.fnKeyOptions
                    value: keyboard.page.fnKey
                    onPicked: (value) => keyboard.page.chooseFnKey(value)
                }
            }
        }
    }
    SettingsSection {
        title: "Recording"
        resettable: true
        onReset: keyboard.page.resetToDefaults()
        SettingsGroupCard {
            Repeater {
                model: recordingRows
                delegate: PickerRow { required property var model; row: model }
            }
        }
    }
    SettingsSection {
        title: "Special Modes"
        SettingsGroupCard {
            Repeater {
                model: specialRows
                delegate: PickerRow { required property var model; row: model }
            }
            Repeater {
                model: keyboard.page.rows.filter(r => r.section === "cancel")
                delegate: SettingsRow {
                    required property var modelData
                    title: modelData.title
                    subtitle: modelData.description
                    trailing: Row {
                        spacing: 4
                        Repeater {
                            model: modelData.keys
                            delegate: PloxenKey { required property string modelData; key: modelData }
                        }
                    }
                }
            }
        }
    }
    PloxenAnnouncedText {
        objectName: "shortcutConflict"
        visible: keyboard.page.conflictMessage.length > 0
        x: 2
        width: parent.width - 4
        textFormat: Text.PlainText
        text: keyboard.page.conflictMessage
        font.pixelSize: 12
        font.weight: Font.Medium
        color: Theme.ploxenRed
        wrapMode: Text.Wrap
    }
}

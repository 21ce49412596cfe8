import QtQuick

// A settings row with a switch on the trailing side. `checked` is the owner's value; a flip
// reports `toggled(on)` and the owner writes it.
SettingsRow {
    id: toggleRow
    property bool checked: false
    property bool switchEnabled: true
    signal toggled(bool on)
    trailing: SettingsSwitch {
        objectName: "rowSwitch"
        Accessible.name: toggleRow.title
        Accessible.description: toggleRow.note
        checked: toggleRow.checked
        enabled: toggleRow.switchEnabled
        onToggled: {
            // The owner's value first, then the binding back: a flip the owner takes is one
            // change on the bus, a refused one springs back.
            const wanted = checked
            toggleRow.toggled(wanted)
            checked = Qt.binding(() => toggleRow.checked)
        }
    }
}

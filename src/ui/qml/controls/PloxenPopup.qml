import QtQuick
import QtQuick.Controls

// A popup of ours as a screen reader takes it: a dialog on the accessibility bus (a menu, by its
// `role`) named by its `title` and described by its `question` (what it asks, or the words it
// holds when it has no control), read as the focus comes into it; the keyboard focus goes on to
// its first control (ui/theme/KeyboardFocus). Qt Quick 6.4 attaches Accessible to items alone,
// not to a popup, so the popup's own item carries them. A popup whose content is a named dialog
// of its own (`contentIsDialog`: the account's card, the settings) leaves its item off the bus,
// so that a reader takes the content alone.
Popup {
    id: popup
    property string title
    property string question
    property bool contentIsDialog: false
    property int role: Accessible.Dialog

    // The popup's own item holds its content, the background and the rest.
    readonly property Item dialogItem: contentItem ? contentItem.parent : null
    onDialogItemChanged: {
        if (!dialogItem)
            return
        dialogItem.Accessible.role = Qt.binding(() => popup.role)
        dialogItem.Accessible.name = Qt.binding(() => popup.title)
        dialogItem.Accessible.description = Qt.binding(() => popup.question)
        dialogItem.Accessible.ignored = Qt.binding(() => popup.contentIsDialog)
    }
}

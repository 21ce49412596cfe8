import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// A combo box of ours, whose choice changes only when the user picks an item: on the closed box
// Up, Down, Return and a typed letter open the list (Qt's own box would change the choice at
// once); in the open list Up and Down move, a letter finds, Return or Space picks, and Escape or
// Tab closes it unchanged. Its list must not take the focus, which stays with the box; on the bus
// the list is heard opening and closing, and the option under the keyboard as the focused one.
ComboBox {
    id: box
    // A screen reader reads a combo box's value from its name: the name it is given, then what it
    // shows ("Keep history: Forever"); one given none is named by what it shows. Set once the box
    // has completed, which names it by what it shows unless told otherwise.
    Component.onCompleted: {
        const label = Accessible.name !== displayText ? Accessible.name : ""
        Accessible.name = Qt.binding(() => label.length > 0 && label !== box.displayText ? label + ": " + box.displayText : box.displayText)
        // The list's rows exist only while it shows: made as it opens and let go as it closes. A
        // row left in a closed list is destroyed with the box, after the list that showed it, and
        // Qt Quick's teardown of such a row crashes as the window closes.
        const list = box.popup ? box.popup.contentItem : null
        if (list && list.model !== undefined)
            list.model = Qt.binding(() => box.popup.visible ? box.delegateModel : null)
    }
    AccessibleChoiceList {
        control: box
        expanded: box.popup.visible
        // The list of every popup of ours and of the style is a view whose current item follows
        // the highlight.
        option: box.popup.opened && box.popup.contentItem && box.popup.contentItem.currentItem !== undefined
                ? box.popup.contentItem.currentItem : null
    }
    // The key whose press opened the list, until its release: Qt's box takes the release of
    // Return for a pick and would close the list it has just opened.
    property int openingKey: 0
    Keys.onReleased: (event) => {
        if (event.key !== box.openingKey)
            return
        if (!event.isAutoRepeat)
            box.openingKey = 0
        event.accepted = true
    }
    Keys.onPressed: (event) => {
        if (box.popup.visible)
            return
        switch (event.key) {
        case Qt.Key_Up:
        case Qt.Key_Down:
        case Qt.Key_PageUp:
        case Qt.Key_PageDown:
        case Qt.Key_Home:
        case Qt.Key_End:
        case Qt.Key_Return:
        case Qt.Key_Enter:
            if ((event.modifiers & ~(Qt.KeypadModifier | Qt.AltModifier)) !== Qt.NoModifier)
                return
            box.popup.open()
            box.openingKey = event.key
            event.accepted = true
            return
        default:
            // A letter finds in the open list.
            const code = event.text.length > 0 ? event.text.charCodeAt(0) : 0
            if (code > 32 && code !== 127 && (event.modifiers & ~Qt.ShiftModifier) === Qt.NoModifier) {
                box.popup.open()
                event.accepted = false
            }
        }
    }
}

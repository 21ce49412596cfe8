import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// A caller-drawn trigger with caller-supplied content in a panel anchored under it while
// `isExpanded` is true. Open and closed live in `isExpanded` alone: the trigger opens it, content
// that acts closes it, and a click outside (or Escape) closes it. The panel is exactly
// `panelWidth` wide and as high as its content asks; it takes no layout space. An open dropdown
// stacks above its siblings. (A popup cannot leave its window in Qt 6.4; panels stay inside it.)
// From the keyboard: the panel takes the focus as it opens, on its chosen row (a control marked
// `chosenOption`) or its first control; Up and Down move between its controls, Tab and Shift+Tab
// too until past the last (or the first), where the panel closes and the focus goes on from
// `keyboardTrigger` (the control that opens it); Escape closes it (`panelClosePolicy` without
// Popup.CloseOnEscape: the content's own Escape). `keyboardOnClick`: a click opens it with the
// focus in it too, for a panel whose keys must act in it; `tabWraps`: Tab and Shift+Tab go round
// inside it, as in any popup, for a panel that holds more than its list (a field of its own). On
// the accessibility bus the panel is no element of its own: its rows are read as the options of
// the control that opened it (Qt Quick would give it out as an unnamed dialog).
Item {
    id: root
    property bool isExpanded: false
    property real panelWidth: 200
    property real panelEstimatedHeight: 0
    property real panelOffsetY: 46
    property int panelAlignment: Qt.AlignTop | Qt.AlignLeft
    default property alias triggerItems: triggerHolder.data
    property Component content
    readonly property Item panelItem: contentLoader.item
    property Item keyboardTrigger: null
    property alias panelClosePolicy: popup.closePolicy
    property bool keyboardOnClick: false
    property bool tabWraps: false
    // Opened from the keyboard: the panel takes the focus. Opened by a click, the focus stays
    // where it was (a field the user types in), unless told otherwise.
    readonly property bool openedByKeyboard: keyboardTrigger !== null && keyboardTrigger.byKeyboard === true
    readonly property bool takesKeyboard: openedByKeyboard || keyboardOnClick

    // The panel's controls in Tab order.
    function panelControls() {
        const found = []
        const walk = (item) => {
            if (!item.visible || !item.enabled)
                return
            if (item.activeFocusOnTab)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        if (contentLoader.item)
            walk(contentLoader.item)
        return found
    }
    function focusPanel() {
        const controls = panelControls()
        const chosen = controls.find(c => c.chosenOption === true)
        const first = chosen || controls[0]
        if (first)
            first.forceActiveFocus(Qt.TabFocusReason)
    }
    // Tab walks the panel's controls; past its last (or before its first) it closes and goes on.
    function tabFrom(forward) {
        if (tabWraps) {
            stepFocus(forward ? 1 : -1)
            return
        }
        const controls = panelControls()
        const at = controls.findIndex(c => c.activeFocus)
        const next = at + (forward ? 1 : -1)
        if (at >= 0 && next >= 0 && next < controls.length)
            controls[next].forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        else
            leave(forward)
    }
    function leave(forward) {
        // On to the next control before the panel closes: the focus goes there once.
        const next = !keyboardTrigger ? null : forward ? keyboardTrigger.nextItemInFocusChain(true) : keyboardTrigger
        if (next)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        isExpanded = false
    }
    // Closing with the keyboard in it, the panel hands it back to the control that opened it
    // first, so that it goes there once: closed first, the panel would drop it on the window on
    // the way, which a reader hears as a stop of its own.
    property bool shown: false
    onIsExpandedChanged: {
        if (!isExpanded && keyboardTrigger && keyboardTrigger.visible && popup.contentItem && popup.contentItem.activeFocus)
            keyboardTrigger.forceActiveFocus(openedByKeyboard ? Qt.TabFocusReason : Qt.OtherFocusReason)
        shown = isExpanded
    }
    function stepFocus(step) {
        const controls = panelControls()
        if (controls.length === 0)
            return
        const at = controls.findIndex(c => c.activeFocus)
        const next = at < 0 ? 0 : (at + step + controls.length) % controls.length
        controls[next].forceActiveFocus(Qt.TabFocusReason)
    }

    implicitWidth: triggerHolder.childrenRect.width
    implicitHeight: triggerHolder.childrenRect.height
    z: isExpanded ? 3000 : 0

    Item {
        id: triggerHolder
        anchors.fill: parent
    }

    Popup {
        id: popup
        objectName: "panel"
        readonly property Item panelItem: contentItem ? contentItem.parent : null
        onPanelItemChanged: if (panelItem) panelItem.Accessible.ignored = true
        y: root.height + 2
        width: root.panelWidth
        padding: 0
        topPadding: 2
        visible: root.shown
        focus: root.takesKeyboard
        closePolicy: Popup.CloseOnPressOutsideParent | Popup.CloseOnEscape
        background: Item {}
        // The loader is a focus scope that kept the panel's focus from the last opening, whose row
        // has gone: let go, so that the keyboard does not come by the loader on its way in.
        onAboutToShow: contentLoader.focus = false
        // On its row at once, before anything hands the focus to the panel's first control; once
        // the panel's content is made, when it is not yet.
        onOpened: {
            if (!root.takesKeyboard)
                return
            if (contentLoader.status === Loader.Ready)
                root.focusPanel()
            else
                Qt.callLater(root.focusPanel)
        }
        onClosed: root.isExpanded = false
        contentItem: Loader {
            id: contentLoader
            width: root.panelWidth
            // Let go once the panel has closed, never under its row's focus.
            active: root.shown || popup.visible
            sourceComponent: root.content
            // Escape closes it the same way, the keyboard handed back first (content that keeps
            // its own Escape takes it before).
            Keys.onEscapePressed: (event) => {
                event.accepted = (popup.closePolicy & Popup.CloseOnEscape) !== 0
                if (event.accepted)
                    root.isExpanded = false
            }
            // A text field of the panel keeps Up and Down for itself.
            Keys.onUpPressed: root.stepFocus(-1)
            Keys.onDownPressed: root.stepFocus(1)
            Keys.onTabPressed: root.tabFrom(true)
            Keys.onBacktabPressed: root.tabFrom(false)
        }
    }
}

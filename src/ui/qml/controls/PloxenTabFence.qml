import QtQuick

// Keeps Tab and Shift+Tab inside a sheet drawn over the page, as a modal popup keeps them: one
// fence is the first child of the sheet (`leading`), its `partner` the last. The keyboard that
// reaches a fence from inside is sent round to the other end: Shift+Tab on the first control goes
// to the last, Tab on the last to the first. Nothing of it is drawn or on the accessibility bus.
Item {
    id: fence
    property bool leading: true
    property Item partner: null

    width: 0
    height: 0
    activeFocusOnTab: true
    onActiveFocusChanged: {
        if (!activeFocus || !partner)
            return
        const next = leading ? partner.nextItemInFocusChain(false) : partner.nextItemInFocusChain(true)
        if (next && next !== fence && next !== partner)
            next.forceActiveFocus(leading ? Qt.BacktabFocusReason : Qt.TabFocusReason)
    }
}

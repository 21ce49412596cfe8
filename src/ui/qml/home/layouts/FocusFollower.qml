import QtQuick

// Scrolls `flickable` so that the control the keyboard focus moves to inside it shows.
Item {
    id: follower
    property Flickable flickable
    readonly property Item focused: Window.window ? Window.window.activeFocusItem : null
    visible: false

    function inside(item) {
        for (let up = item; up; up = up.parent) {
            if (up === flickable.contentItem)
                return true
        }
        return false
    }
    onFocusedChanged: {
        if (!flickable || !focused || !inside(focused))
            return
        const top = focused.mapToItem(flickable.contentItem, 0, 0).y
        const bottom = top + focused.height
        if (top < flickable.contentY)
            flickable.contentY = Math.max(0, top - 12)
        else if (bottom > flickable.contentY + flickable.height)
            flickable.contentY = Math.min(flickable.contentHeight - flickable.height, bottom - flickable.height + 12)
    }
}

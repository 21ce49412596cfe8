import QtQuick
import Ploxen.Theme

// A settings card: the page's rows stacked on the card fill, a hairline after every shown row
// but the last (a hidden row leaves none behind), a 1-pixel outline on a 12-radius shape.
Rectangle {
    id: card
    default property alias rows: stack.data
    width: parent ? parent.width : implicitWidth
    implicitHeight: stack.implicitHeight
    height: implicitHeight
    radius: 12
    color: Theme.ploxenBg850
    border.width: 1
    border.color: Theme.ploxenBorder5

    function placeDividers() {
        let last = null
        for (let i = 0; i < stack.children.length; ++i) {
            const row = stack.children[i]
            if (row.dividerBelow !== undefined)
                row.dividerBelow = false
            if (row.visible)
                last = row
        }
        for (let j = 0; j < stack.children.length; ++j) {
            const row = stack.children[j]
            if (row.visible && row !== last && row.dividerBelow !== undefined)
                row.dividerBelow = true
        }
    }

    Column {
        id: stack
        width: parent.width
        onPositioningComplete: card.placeDividers()
    }
}

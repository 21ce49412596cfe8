import QtQuick
import Ploxen.Theme

// Anything a settings card holds: padded 16 across and 14 down, with the card's hairline below it
// (16 in from the leading edge) when the card says another row follows.
Item {
    id: item
    property bool dividerBelow: false
    default property alias content: box.data
    readonly property real contentWidth: width - 32
    width: parent ? parent.width : implicitWidth
    implicitHeight: box.childrenRect.height + 28
    height: implicitHeight

    Item {
        id: box
        x: 16
        y: 14
        width: item.width - 32
        height: childrenRect.height
    }
    Rectangle {
        objectName: "rowDivider"
        visible: item.dividerBelow
        x: 16
        anchors.bottom: parent.bottom
        width: item.width - 16
        height: 1
        color: Theme.ploxenBorder5
    }
}

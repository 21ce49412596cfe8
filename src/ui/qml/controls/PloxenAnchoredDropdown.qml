import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// A caller-drawn trigger with caller-supplied content in a panel anchored under it while
// `isExpanded` is true. Open and closed live in `isExpanded` alone: the trigger opens it, content
// that acts closes it, and a click outside (or Escape) closes it. The panel is exactly
// `panelWidth` wide and as high as its content asks; it takes no layout space. An open dropdown
// stacks above its siblings. (A popup cannot leave its window in Qt 6.4; panels stay inside it.)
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
        y: root.height + 2
        width: root.panelWidth
        padding: 0
        topPadding: 2
        visible: root.isExpanded
        closePolicy: Popup.CloseOnPressOutsideParent | Popup.CloseOnEscape
        background: Item {}
        onClosed: root.isExpanded = false
        contentItem: Loader {
            id: contentLoader
            width: root.panelWidth
            active: root.isExpanded
            sourceComponent: root.content
        }
    }
}

import QtQuick
import Ploxen.Theme

// A panel drawn inside the owner's area: a transparent catcher over the whole area (a click on
// it closes) and a white rounded panel with the content, placed by `anchor`. The panel and its
// menu rows keep their fixed light colours in both appearances.
Item {
    id: root
    property bool isPresented: false
    property int anchor: Qt.AlignTop | Qt.AlignLeft
    default property alias content: panelColumn.data
    // Rows that stretch (menu items) take this width.
    property real panelWidth: 200
    visible: isPresented || panel.opacity > 0

    MouseArea {
        objectName: "catcher"
        anchors.fill: parent
        enabled: root.isPresented
        onClicked: root.isPresented = false
    }
    PloxenShadow { source: panel; elevation: "xl" }
    Rectangle {
        id: panel
        objectName: "popoverPanel"
        x: root.anchor & Qt.AlignRight ? root.width - width : (root.anchor & Qt.AlignHCenter ? (root.width - width) / 2 : 0)
        y: root.anchor & Qt.AlignBottom ? root.height - height : (root.anchor & Qt.AlignVCenter ? (root.height - height) / 2 : 0)
        width: root.panelWidth
        height: panelColumn.implicitHeight
        radius: 12
        antialiasing: true
        color: "white"
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.1)
        opacity: root.isPresented ? 1 : 0
        scale: root.isPresented ? 1 : 0.95
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
        Column { id: panelColumn; width: root.panelWidth }
    }
}

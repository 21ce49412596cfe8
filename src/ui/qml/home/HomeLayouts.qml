import QtQuick
import Ploxen.Theme
import "../window"
import "layouts"

// The home section: the layout the user chose in the "Layout" menu (the live page unless another
// was chosen), made anew each time the layout changes. The other layouts sit under the window's
// drag bar, whose settings button opens the settings. `page` is a HomeLayoutsModel.
Item {
    id: root
    required property var page
    readonly property bool live: page.layout === "live"

    Rectangle {
        anchors.fill: parent
        color: Theme.ploxenBg
        visible: !root.live
    }
    Item {
        id: header
        width: parent.width
        height: root.live ? 44 : dragBar.implicitHeight
        // Drawn above the bar, so the keyboard reaches it after the bar's settings button.
        LayoutMenu {
            z: 1
            layouts: root.page
            anchors { right: parent.right; rightMargin: root.live ? 24 : 56; verticalCenter: parent.verticalCenter }
        }
        WindowDragBar {
            id: dragBar
            objectName: "homeDragBar"
            visible: !root.live
            anchors.fill: parent
            onShowSettingsChanged: if (showSettings !== root.page.showSettings) root.page.showSettings = showSettings
        }
        Binding {
            target: dragBar
            property: "showSettings"
            value: root.page.showSettings
        }
    }
    ContentLoader {
        id: loader
        objectName: "homeLayoutLoader"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        wanted: root.page.source
        properties: ({ page: root.page.content })
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// The dashboard home layout: the recording area on top, a rule, and the recent-history card with
// the lifetime word count below. `page` is an EarlierHomeModel.
Item {
    id: root
    required property var page

    Rectangle { anchors.fill: parent; color: Theme.ploxenBg }
    RecordingAreaView {
        id: area
        width: parent.width
        page: root.page
    }
    Rectangle {
        id: rule
        anchors.top: area.bottom
        width: parent.width
        height: 1
        color: Qt.rgba(Theme.ploxenBorder.r, Theme.ploxenBorder.g, Theme.ploxenBorder.b, Theme.ploxenBorder.a * 0.3)
    }
    HistoryListView {
        anchors { left: parent.left; right: parent.right; top: rule.bottom; bottom: parent.bottom; margins: 12 }
        page: root.page
    }
}

import QtQuick
import Ploxen.Theme

// A translucent placeholder bar where text will appear, under the shimmer while `active`. Its
// wash is white over the dark look and black over the light one, so it shows on either.
Item {
    id: root
    property real cornerRadius: 6
    property bool active: true
    Rectangle {
        id: bar
        objectName: "bar"
        anchors.fill: parent
        radius: root.cornerRadius
        color: Theme.alpha(Theme.ploxenContrast, 0.12)
        border.width: 1
        border.color: Theme.alpha(Theme.ploxenContrast, 0.08)
    }
    PloxenShimmer {
        objectName: "shimmer"
        source: bar
        active: root.active
    }
}

import QtQuick
import Ploxen.Theme

// The card's own small window while the research panel that would hold it does not exist: the
// map card on the panel's dark ground, closed with Escape.
Rectangle {
    id: root
    objectName: "windowShape"
    property QtObject card
    signal closeRequested()

    width: 352
    height: view.implicitHeight + 32
    radius: 14
    color: Theme.ploxenBg850
    border.width: 1
    border.color: Theme.ploxenBorder10

    ResearchMapPreviewView {
        id: view
        card: root.card
        x: 16
        y: 16
        width: root.width - 32
    }

    Keys.onEscapePressed: root.closeRequested()
    focus: true
}

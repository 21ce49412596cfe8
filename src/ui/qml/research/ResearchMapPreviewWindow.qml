import QtQuick
import Ploxen.Theme

// The card's own small window while the research panel that would hold it does not exist: the
// map card on the panel's ground. The window takes the height the card needs (implicitHeight).
Rectangle {
    id: root
    objectName: "windowShape"
    property QtObject card

    implicitWidth: 352
    implicitHeight: view.implicitHeight + 32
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
    focus: true
}

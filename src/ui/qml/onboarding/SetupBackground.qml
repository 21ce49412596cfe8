import QtQuick
import Ploxen.Theme

// The setup card's frame: rounded, with a hairline edge, over the setup's backdrop of glows.
Item {
    id: frame
    property real radius: 28

    Rectangle {
        anchors.fill: parent
        radius: frame.radius
        color: Theme.ploxenBg
    }
    // The glows are faint where they pass the rounded corners.
    OnboardingV2Background {
        anchors.fill: parent
        drawsBase: false
    }
    Rectangle {
        anchors.fill: parent
        radius: frame.radius
        color: "transparent"
        border.width: 1
        border.color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.08) : Qt.rgba(1, 1, 1, 0.08)
    }
}

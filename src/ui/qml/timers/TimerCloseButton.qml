import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// The close button of a timer card: "xmark" in a 26-point square on white at 0.05.
Item {
    id: root
    signal clicked()
    width: 26
    height: 26
    Accessible.role: Accessible.Button
    Accessible.name: "Close"
    Accessible.onPressAction: root.clicked()
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(1, 1, 1, 0.05)
    }
    Symbol {
        anchors.centerIn: parent
        name: "xmark"
        pointSize: 11
        weight: 700
        color: Theme.ploxenTextMuted
    }
    TapHandler { onTapped: root.clicked() }
}

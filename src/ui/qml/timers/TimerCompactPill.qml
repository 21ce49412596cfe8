import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// The timer pill at the notch: the timer's symbol, its name and its time on the notch's black.
// A click expands it into the timer card.
Item {
    id: root
    objectName: "timerCompactPill"
    property string symbol: "timer"
    property string name: ""
    property string timeText: "00:00"
    property bool paused: false
    signal tapped()

    width: 228
    height: 32
    Accessible.role: Accessible.Button
    Accessible.name: root.name + " " + root.timeText
    Accessible.onPressAction: root.tapped()

    Rectangle {
        objectName: "windowShape"
        anchors.fill: parent
        radius: height / 2
        color: "black"
    }
    Symbol {
        id: icon
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        name: root.symbol
        pointSize: 12
        weight: 600
        color: root.paused ? Theme.ploxenTextMuted : Theme.ploxenGreen
    }
    Text {
        anchors.left: icon.right
        anchors.leftMargin: 8
        anchors.right: time.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        text: root.name
        font.pixelSize: 12
        font.weight: Font.Medium
        color: "white"
        elide: Text.ElideRight
    }
    Text {
        id: time
        objectName: "pillTime"
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        text: root.timeText
        font.family: "monospace"
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: root.paused ? Qt.rgba(1, 1, 1, 0.55) : "white"
    }
    TapHandler { onTapped: root.tapped() }
}

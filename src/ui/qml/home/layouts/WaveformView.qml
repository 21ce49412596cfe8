import QtQuick

// Bars of a waveform, one per entry of `heights` (fractions of the full 28), each 4 wide and at
// least 4 high, 3 apart; each bar follows its height linearly over 0.05 s.
Row {
    id: root
    property var heights: []
    property color color: "black"
    spacing: 3
    Repeater {
        model: root.heights.length
        delegate: Rectangle {
            required property int index
            anchors.verticalCenter: parent.verticalCenter
            width: 4
            height: Math.max(28 * root.heights[index], 4)
            radius: 2
            color: root.color
            Behavior on height { NumberAnimation { duration: 50 } }
        }
    }
}

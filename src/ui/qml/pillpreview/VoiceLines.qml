import QtQuick

// The breathing bar row. Bars are redrawn up to 24 times a second while the level is at the
// animation threshold or above; below it the row stands still.
Item {
    id: lines
    property real lineScale: 1
    property real level: 0
    property var lineHeights: voiceLines.componentLineHeights
    property real time: voiceLines.referenceSeconds(Date.now())
    readonly property var heights: voiceLines.heights(lineScale, level, lineHeights, time)

    Timer {
        interval: voiceLines.frameInterval
        repeat: true
        running: lines.visible && lines.level >= voiceLines.animationThreshold
        onTriggered: lines.time = voiceLines.referenceSeconds(Date.now())
    }

    Row {
        anchors.centerIn: parent
        height: 20 * lines.lineScale
        spacing: 3 * lines.lineScale

        Repeater {
            model: lines.heights.length
            Rectangle {
                required property int index
                anchors.verticalCenter: parent.verticalCenter
                width: 3 * lines.lineScale
                height: lines.heights[index]
                radius: 1.5 * lines.lineScale
                color: Qt.rgba(1, 1, 1, 0.82)
            }
        }
    }

    // The row is squeezed horizontally about its centre.
    transform: Scale { origin.x: lines.width / 2; origin.y: lines.height / 2; xScale: 0.6; yScale: 1 }
}

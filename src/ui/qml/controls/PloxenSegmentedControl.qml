import QtQuick
import Ploxen.Theme

// A row of text segments over the owner's selection, with one white indicator that springs
// (response 0.3, damping 0.7) to the chosen segment. A selection outside the segments shows no
// indicator; choosing a segment repairs it.
Rectangle {
    id: root
    property int selection: 0
    property var segments: []
    signal selected(int index)

    readonly property bool hasIndicator: selection >= 0 && selection < segments.length
    readonly property Item selectedSegment: hasIndicator ? repeater.itemAt(selection) : null
    // Only a click springs the indicator; the owner setting the selection moves it at once.
    property bool springing: false

    implicitWidth: row.implicitWidth + 8
    implicitHeight: Math.max(row.implicitHeight, 0) + 8
    radius: 8
    color: Theme.ploxenBg850

    SpringValue {
        id: indicatorX
        response: 0.3
        dampingFraction: 0.7
        enabled: root.springing
        to: root.selectedSegment ? root.selectedSegment.x : 0
    }
    SpringValue {
        id: indicatorWidth
        response: 0.3
        dampingFraction: 0.7
        enabled: root.springing
        to: root.selectedSegment ? root.selectedSegment.width : 0
    }

    Rectangle {
        objectName: "indicator"
        visible: root.hasIndicator
        x: 4 + indicatorX.value
        y: 4
        width: indicatorWidth.value
        height: row.height
        radius: 6
        color: "white"
    }
    Row {
        id: row
        x: 4
        y: 4
        spacing: 4
        Repeater {
            id: repeater
            model: root.segments
            delegate: Item {
                required property int index
                required property var modelData
                readonly property bool isSelected: index === root.selection
                implicitWidth: title.implicitWidth + 32
                implicitHeight: title.implicitHeight + 12
                Text {
                    id: title
                    objectName: "segment" + index
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: modelData
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: parent.isSelected ? "black" : Theme.ploxenTextMuted
                }
                PloxenPressArea {
                    name: modelData
                    ringRadius: 9
                    Accessible.checkable: true
                    Accessible.checked: parent.isSelected
                    onActivated: {
                        root.springing = true
                        root.selection = index
                        root.selected(index)
                    }
                }
            }
        }
    }
}

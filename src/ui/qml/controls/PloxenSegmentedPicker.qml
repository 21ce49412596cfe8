import QtQuick
import Ploxen.Theme

// A row of text segments choosing one of a few values. Options are distinct values; `label`
// gives each one's text. A selection matching no option shows no selected segment.
Rectangle {
    id: root
    property var options: []
    property var selection
    property var label: function(option) { return String(option) }
    signal selected(var option)

    implicitWidth: row.implicitWidth + 8
    implicitHeight: row.implicitHeight + 8
    radius: 8
    color: Theme.ploxenBg
    antialiasing: true

    Row {
        id: row
        x: 4
        y: 4
        spacing: 4
        Repeater {
            model: root.options
            delegate: SegmentButton {
                required property var modelData
                required property int index
                objectName: "segment" + index
                title: root.label(modelData)
                isSelected: root.selection === modelData
                onClicked: {
                    root.selection = modelData
                    root.selected(modelData)
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// A segmented picker: one segment per option {value, title}; the one whose value is `value` is
// drawn selected, an unknown value selects none. A press only reports `picked(value)`.
Rectangle {
    id: segmented
    property var options: []
    property var value
    property string name
    signal picked(var value)

    implicitWidth: 250
    implicitHeight: 28
    radius: 8
    color: Theme.ploxenBgLight
    border.width: 1
    border.color: Theme.ploxenBorder5
    opacity: enabled ? 1 : 0.55

    Row {
        anchors.fill: parent
        anchors.margins: 2
        Repeater {
            model: segmented.options
            // Radio buttons: their own checked state is what the bus reads (a control's C++ sets
            // its accessible role and states as it completes, over constants given here).
            delegate: RadioButton {
                id: segment
                required property var modelData
                readonly property bool selected: modelData.value === segmented.value
                checked: selected
                indicator: null
                padding: 0
                spacing: 0
                width: (segmented.width - 4) / Math.max(1, segmented.options.length)
                height: parent.height
                text: modelData.title
                focusPolicy: Qt.StrongFocus
                Accessible.name: segmented.name.length > 0 ? segmented.name + " " + text : text
                Keys.onReturnPressed: clicked()
                onClicked: {
                    segmented.picked(modelData.value)
                    // A pick the owner did not take leaves the segment as its value says.
                    checked = Qt.binding(() => segment.selected)
                }
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: segment.text
                    font.pixelSize: 12
                    font.weight: segment.selected ? Font.Medium : Font.Normal
                    color: segment.selected ? Theme.ploxenText : Theme.ploxenTextMuted
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                background: Rectangle {
                    radius: 6
                    color: segment.selected ? Theme.ploxenSidebarActive : (segment.hovered ? Theme.ploxenSidebarHover : "transparent")
                    border.width: segment.visualFocus ? 2 : 0
                    border.color: Theme.ploxenBlue
                }
            }
        }
    }
}

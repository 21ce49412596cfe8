import QtQuick
import Ploxen.Theme

// A label and its value on one line, for statistics lists in the classic look.
Item {
    id: row
    property string label
    property string value
    implicitWidth: labelText.implicitWidth + valueText.implicitWidth + 16
    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight)
    Text { id: labelText; objectName: "statRowLabel"; anchors.verticalCenter: parent.verticalCenter; text: row.label; textFormat: Text.PlainText; font.pixelSize: 10; color: Theme.ploxenTextMuted }
    Text { id: valueText; objectName: "statRowValue"; anchors { right: parent.right; verticalCenter: parent.verticalCenter } text: row.value; textFormat: Text.PlainText; font.pixelSize: 11; font.weight: Font.DemiBold; color: Theme.ploxenText }
}

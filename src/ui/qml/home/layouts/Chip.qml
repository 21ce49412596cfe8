import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// A chip of the classic quick settings bar: a symbol, its text and a chevron, on a raised tile.
PlainButton {
    id: chip
    property string symbol
    property bool showsChevron: true
    property string accessibleName: text
    Accessible.name: accessibleName
    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 12
    background: Rectangle {
        radius: 6
        color: Theme.ploxenBg850
        border.width: chip.visualFocus ? 2 : 1
        border.color: chip.visualFocus ? Theme.ploxenBlue : Theme.ploxenBorder5
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Symbol { anchors.verticalCenter: parent.verticalCenter; name: chip.symbol; pointSize: 11; color: Theme.ploxenTextMuted }
            Text {
                objectName: "chipText"
                anchors.verticalCenter: parent.verticalCenter
                // Read on its own when the chip is no button (one that only shows a setting).
                Accessible.name: chip.accessibleName
                text: chip.text
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.ploxenText
            }
            Symbol { anchors.verticalCenter: parent.verticalCenter; visible: chip.showsChevron; name: "chevron.down"; pointSize: 8; weight: Font.Medium; color: Theme.ploxenTextMuted }
        }
    }
}

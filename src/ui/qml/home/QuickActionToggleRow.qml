import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// One switch of the quick actions: a symbol in an 18-wide box (so the titles line up), the title
// with a one-line subtitle when there is one, and a compact switch. Disabled, the row is dimmed
// and its switch does nothing. The parent decides what the switch drives through `toggled`.
Rectangle {
    id: row
    property string icon
    property string title
    property string subtitle
    property bool isOn: false
    property bool isEnabled: true
    signal toggled(bool on)

    HomePalette { id: palette }

    implicitHeight: Math.max(textColumn.implicitHeight, toggle.height) + 12
    radius: 10
    color: palette.alpha(palette.homeNeutral850, 0.7)
    border.width: 1
    border.color: Theme.ploxenBorder5
    opacity: isEnabled ? 1 : 0.55

    Item {
        id: iconBox
        x: 8
        width: 18
        height: parent.height
        Symbol {
            anchors.centerIn: parent
            name: row.icon
            pointSize: 12
            color: Theme.neutral400
        }
    }
    Column {
        id: textColumn
        anchors { left: iconBox.right; leftMargin: 10; right: toggle.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 1
        Text {
            objectName: "quickActionTitle"
            width: parent.width
            textFormat: Text.PlainText
            text: row.title
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Theme.ploxenText
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "quickActionSubtitle"
            visible: row.subtitle.length > 0
            width: parent.width
            textFormat: Text.PlainText
            text: row.subtitle
            font.pixelSize: 10
            color: Theme.neutral500
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
    Switch {
        id: toggle
        objectName: "quickActionSwitch"
        anchors { right: parent.right; rightMargin: 8 - (width - width * scale) / 2; verticalCenter: parent.verticalCenter }
        scale: 0.82
        checked: row.isOn
        enabled: row.isEnabled
        Accessible.name: row.title
        // The switch shows what is stored: a flip is handed on, and the binding comes back with
        // the stored value (a refused flip springs back).
        onToggled: {
            // The owner's value first, then the binding back: a flip the owner takes is one
            // change on the bus, a refused one springs back.
            const wanted = checked
            row.toggled(wanted)
            checked = Qt.binding(() => row.isOn)
        }
    }
}

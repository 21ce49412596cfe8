import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import "../window"

// A pill of the quick settings bar: a symbol, a label and a chevron or trailing symbol, resting
// at `idleOpacity` in the muted colour and taking the hover look (background, text colour, full
// opacity) under the pointer or with the keyboard focus. As wide as its content.
AbstractButton {
    id: pill
    property string symbol
    property bool showsChevron: false
    property string trailingSymbol: ""
    property real idleOpacity: 0.5
    readonly property bool lit: hovered || visualFocus || down

    padding: 0
    implicitWidth: row.implicitWidth + 24
    implicitHeight: Math.max(28, row.implicitHeight + 12)
    opacity: lit ? 1 : idleOpacity
    Accessible.role: Accessible.Button
    Accessible.name: text
    Keys.onReturnPressed: clicked()

    background: Rectangle {
        radius: 8
        color: pill.lit ? Theme.ploxenSidebarHover : "transparent"
        FocusRing { shown: pill.visualFocus; inset: -2; radius: 10 }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: pill.symbol
                pointSize: 12
                color: pill.lit ? Theme.ploxenText : Theme.neutral400
            }
            Text {
                id: label
                objectName: "quickSettingLabel"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: pill.text
                font.pixelSize: 12
                color: pill.lit ? Theme.ploxenText : Theme.neutral400
            }
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                visible: pill.showsChevron || pill.trailingSymbol.length > 0
                name: pill.showsChevron ? "chevron.down" : pill.trailingSymbol
                pointSize: pill.showsChevron ? 8 : 9
                opacity: pill.showsChevron ? 0.5 : 0.55
                color: pill.lit ? Theme.ploxenText : Theme.neutral400
            }
        }
    }
}

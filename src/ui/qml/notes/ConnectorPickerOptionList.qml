import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The first five options under a destination or channel field: a mark, the title and the
// optional subtitle; pressing a row reports its option. `options` are {id, title, subtitle,
// selected}. Keeps no state of its own.
Column {
    id: list
    property var options: []
    property color tint: Theme.ploxenBlue
    signal selected(string optionId)

    spacing: 6
    Repeater {
        model: list.options.slice(0, 5)
        delegate: AbstractButton {
            id: row
            required property var modelData
            objectName: "connectorOption"
            width: list.width
            focusPolicy: Qt.StrongFocus
            padding: 0
            leftPadding: 9
            rightPadding: 9
            topPadding: 7
            bottomPadding: 7
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: modelData.title
            Keys.onReturnPressed: clicked()
            onClicked: list.selected(modelData.id)
            background: Rectangle {
                radius: 8
                color: Theme.alpha(Theme.ploxenBg, row.modelData.selected ? 0.95 : (row.hovered ? 0.78 : 0.62))
                Behavior on color { ColorAnimation { duration: 120 } }
                border.width: row.visualFocus ? 2 : 0
                border.color: Theme.ploxenBlue
            }
            contentItem: Row {
                spacing: 8
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.modelData.selected ? "checkmark.circle.fill" : "circle"
                    pointSize: 11
                    weight: 600
                    color: list.tint
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.availableWidth - 19
                    spacing: 1
                    Text {
                        width: parent.width
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: Theme.ploxenText
                    }
                    Text {
                        visible: text.length > 0
                        width: parent.width
                        text: row.modelData.subtitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 10
                        color: Theme.ploxenTextMuted
                    }
                }
            }
        }
    }
}

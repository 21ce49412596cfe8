import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// One found file: name, kind badge and path, size and age; hovered or selected, its actions. A
// stop of the Tab chain: Space selects it (its actions then take Tab), Return opens it.
Rectangle {
    id: fileRow
    objectName: "agentFileRow"

    property var file: ({})
    property bool selected: false
    property bool copied: false
    signal select()
    signal openRequested()
    signal revealRequested()
    signal copyRequested()

    height: Math.max(32, content.item ? content.item.textHeight : 0) + 20
    radius: 10
    color: fileRow.selected ? Theme.alpha(Theme.ploxenBlue, 0.16) : Qt.rgba(1, 1, 1, hover.hovered ? 0.04 : 0.02)
    border.width: 1
    border.color: fileRow.selected ? Theme.alpha(Theme.ploxenBlue, 0.32) : Theme.alpha(Theme.ploxenText, 0.06)

    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: fileRow.file.name || ""
    Accessible.selectable: true
    Accessible.selected: fileRow.selected
    Keys.onSpacePressed: fileRow.select()
    Keys.onReturnPressed: { fileRow.select(); fileRow.openRequested() }
    Keys.onEnterPressed: { fileRow.select(); fileRow.openRequested() }
    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: -3
        radius: parent.radius + 3
        color: "transparent"
        border.width: 2
        border.color: Theme.ploxenBlue
        visible: fileRow.KeyboardLook.shown
    }

    HoverHandler { id: hover }
    TapHandler {
        onTapped: fileRow.select()
        onDoubleTapped: { fileRow.select(); fileRow.openRequested() }
    }
    Timer {
        id: copiedReset
        interval: 1500
        onTriggered: fileRow.copied = false
    }

    // The row's content is made once the row shows: an answer's rows exist also while its
    // found-files section is hidden, and a chat holds many answers.
    Loader {
        id: content
        active: fileRow.visible
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 20
        sourceComponent: Row {
            readonly property real textHeight: fileText.implicitHeight
            width: content.width
            spacing: 12
            Item {
                width: 32
                height: 32
                anchors.verticalCenter: parent.verticalCenter
                Symbol {
                    anchors.centerIn: parent
                    name: fileRow.file.kind === "Folder" ? "folder.fill" : "doc"
                    pointSize: 20
                    color: Theme.ploxenTextMuted
                }
            }
            Column {
                id: fileText
                width: parent.width - 44 - (actions.visible ? actions.width + 12 : 0)
                spacing: 2
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: fileRow.file.name || ""
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.ploxenText
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: (fileRow.file.kind || "") + "  " + (fileRow.file.shownPath || fileRow.file.path || "")
                    elide: Text.ElideMiddle
                    font.family: "monospace"
                    font.pixelSize: 11
                    color: Theme.ploxenTextMuted
                }
                Text {
                    visible: (fileRow.file.details || "").length > 0
                    textFormat: Text.PlainText
                    text: fileRow.file.details || ""
                    font.pixelSize: 10
                    color: Theme.ploxenTextSecondary
                }
            }
            // Made only while shown: a chat lists many files, and three buttons per row cost more
            // than the row itself.
            Loader {
                id: actions
                active: hover.hovered || fileRow.selected
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: Row {
                    spacing: 6
                    Button { text: "Open"; font.pixelSize: 10; onClicked: { fileRow.select(); fileRow.openRequested() } }
                    Button { text: "Reveal"; font.pixelSize: 10; onClicked: { fileRow.select(); fileRow.revealRequested() } }
                    Button {
                        text: fileRow.copied ? "Copied" : "Copy Path"
                        font.pixelSize: 10
                        onClicked: { fileRow.select(); fileRow.copyRequested(); fileRow.copied = true; copiedReset.restart() }
                    }
                }
            }
        }
    }
}

import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// The card under the pill confirming a saved note or reminder: the kind's symbol, its title,
// "Open note" or "Open reminder" when the item can be opened, and the saved text. A card that can
// open its item lifts a little under the pointer; one that cannot never reacts to it.
Item {
    id: root
    objectName: "nodePreviewCard"
    // "note" or "reminder".
    property string type: "note"
    property string text: ""
    property bool clickable: false
    signal tapped()

    readonly property bool isNote: type === "note"
    readonly property color accent: isNote ? Theme.ploxenBlue : Theme.ploxenGreen
    readonly property bool activeHover: clickable && hover.hovered
    // Fewer than six words stay on one line; longer texts may take two. Counted by the panel, over
    // the bounded text it shows.
    property int wordCount: 0

    width: 334.56
    height: 128
    // It shows for a few seconds: a screen reader announces what was saved as it comes.
    Accessible.role: Accessible.Notification
    Accessible.name: (isNote ? "Quick Note" : "Reminder") + ": " + text

    SpringValue {
        id: lift
        to: root.activeHover ? 1.015 : 1
        response: 0.18
        dampingFraction: 0.82
    }

    Loader {
        // Shadows need shader effects; the software renderer draws without them.
        active: Theme.shaderEffectsAvailable && root.activeHover
        anchors.fill: card
        scale: card.scale
        z: -1
        // By address: the effects' module is imported only once the shadow is drawn.
        Component.onCompleted: setSource(Qt.resolvedUrl("NodePreviewShadow.qml"), {preview: root, card: card})
    }

    Rectangle {
        id: card
        objectName: "windowShape"
        // Laid out 336 points wide, scaled to 0.96, 6 points in from the panel's edges.
        width: 336
        height: row.implicitHeight + 32
        anchors.centerIn: parent
        scale: 0.96 * lift.value
        radius: 12
        color: root.clickable ? Theme.alpha(Theme.ploxenBg850, 0.98) : Theme.ploxenBg850
        border.color: Theme.alpha(root.accent, root.activeHover ? 0.55 : 0.3)
        border.width: root.activeHover ? 1.4 : 1

        Row {
            id: row
            x: 16
            y: 16
            width: card.width - 32
            spacing: 12

            Symbol {
                objectName: "typeSymbol"
                anchors.verticalCenter: parent.verticalCenter
                name: root.isNote ? "note.text" : "bell.badge"
                color: root.accent
                pointSize: 20
                width: 22
                height: 22
            }

            Column {
                width: row.width - 22 - row.spacing
                spacing: 6

                Row {
                    spacing: 8
                    Text {
                        objectName: "title"
                        textFormat: Text.PlainText
                        text: root.isNote ? "Quick Note" : "Reminder"
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: Theme.ploxenTextMuted
                    }
                    Row {
                        objectName: "openLabel"
                        visible: root.clickable
                        spacing: 3
                        anchors.verticalCenter: parent.verticalCenter
                        opacity: root.activeHover ? 1 : 0.85
                        Text {
                            textFormat: Text.PlainText
                            text: root.isNote ? "Open note" : "Open reminder"
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                            color: root.accent
                        }
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "arrow.up.forward.square"
                            color: root.accent
                            pointSize: 10
                            weight: 1.25
                        }
                    }
                }

                Text {
                    objectName: "savedText"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: root.text
                    font.pixelSize: 14
                    color: Theme.ploxenText
                    wrapMode: Text.Wrap
                    maximumLineCount: root.wordCount < 6 ? 1 : 2
                    elide: Text.ElideRight
                }
            }
        }

        HoverHandler {
            id: hover
            enabled: root.clickable
        }
        TapHandler {
            enabled: root.clickable
            onTapped: root.tapped()
        }
    }
}

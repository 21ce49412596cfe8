import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// A small dark card telling a new user how to start: what the tray icon offers and which chords
// of the trigger key do what, with one button that asks the host to dismiss it. Every text is a
// constant; the key captions are the user's own bindings in this keyboard's keys (it has no Fn key
// to press), as the host gives them. The card is dark in both looks, so it takes the dark look's
// colours.
Item {
    id: root
    // Called once per press of "Got it"; the host decides what dismissing records.
    signal dismissed()
    // Each row {keys: ["Right Ctrl", "Shift"], text: "Toggle Meetings"} (HelpGuides.hotkeys).
    property var hotkeys: []

    readonly property var colors: Theme.darkColors

    implicitWidth: 382 + 8
    implicitHeight: column.implicitHeight + 40 + 8

    PloxenShadow {
        source: card
        color: Qt.rgba(0, 0, 0, 0.3)
        radius: 18
        yOffset: 10
    }
    Rectangle {
        id: card
        anchors.fill: parent
        anchors.margins: 4
        radius: 18
        color: Qt.rgba(0.09, 0.10, 0.12, 0.98)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.09)
    }

    Column {
        id: column
        x: 4 + 20
        y: 4 + 20
        width: 382 - 40
        spacing: 18

        Row {
            spacing: 14
            Item {
                width: 38
                height: 38
                // No logo image ships: the sparkles take its place.
                Symbol {
                    objectName: "welcomeCardLogo"
                    anchors.centerIn: parent
                    name: "sparkles"
                    pointSize: 24
                    weight: Font.DemiBold
                    color: root.colors.ploxenAccent
                }
            }
            PloxenText {
                objectName: "welcomeCardTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: "How to start"
                color: root.colors.ploxenText
                font.pixelSize: 21
                font.weight: Font.Bold
            }
        }

        PloxenText {
            width: parent.width
            text: "Use Ploxen from the tray anytime:"
            color: root.colors.ploxenTextMuted
            font.pixelSize: 14
            font.weight: Font.DemiBold
            wrapMode: Text.WordWrap
        }

        Column {
            spacing: 12
            Repeater {
                objectName: "welcomeCardBullets"
                model: [
                    { symbol: "record.circle.fill", text: "Start/stop dictation" },
                    { symbol: "gearshape.fill", text: "Open settings" },
                    { symbol: "clock.arrow.trianglehead.counterclockwise.rotate.90", text: "View transcription history" }
                ]
                Row {
                    spacing: 10
                    Item {
                        width: 18
                        height: 18
                        anchors.verticalCenter: parent.verticalCenter
                        Symbol {
                            anchors.centerIn: parent
                            name: modelData.symbol
                            pointSize: 12
                            weight: Font.DemiBold
                            color: Theme.alpha(root.colors.ploxenAccent, 0.95)
                        }
                    }
                    PloxenText {
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: modelData.text
                        color: root.colors.ploxenText
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: Qt.rgba(1, 1, 1, 0.08)
        }

        PloxenText {
            text: "Or use hotkeys"
            color: Theme.alpha(root.colors.ploxenText, 0.95)
            font.pixelSize: 14
            font.weight: Font.Bold
        }

        Column {
            spacing: 8
            Repeater {
                objectName: "welcomeCardHotkeys"
                model: root.hotkeys
                Row {
                    spacing: 8
                    // Read as one line: "Right Ctrl + Shift: Toggle Meetings".
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.keys.join(" + ") + ": " + modelData.text
                    Row {
                        spacing: 5
                        anchors.verticalCenter: parent.verticalCenter
                        Repeater {
                            model: modelData.keys
                            Row {
                                spacing: 5
                                PloxenText {
                                    visible: index > 0
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "+"
                                    color: Theme.alpha(root.colors.ploxenTextMuted, 0.9)
                                    font.pixelSize: 11
                                    font.weight: Font.DemiBold
                                }
                                Rectangle {
                                    objectName: "keyCap"
                                    width: capText.implicitWidth + 12
                                    height: capText.implicitHeight + 6
                                    radius: 6
                                    color: Qt.rgba(1, 1, 1, 0.09)
                                    border.width: 1
                                    border.color: Qt.rgba(1, 1, 1, 0.08)
                                    PloxenText {
                                        id: capText
                                        objectName: "keyCapText"
                                        anchors.centerIn: parent
                                        textFormat: Text.PlainText
                                        text: modelData
                                        color: Theme.alpha(root.colors.ploxenText, 0.95)
                                        font.pixelSize: 11
                                        font.weight: Font.Bold
                                    }
                                }
                            }
                        }
                    }
                    PloxenText {
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: modelData.text
                        color: root.colors.ploxenTextMuted
                        font.pixelSize: 13
                        font.weight: Font.Medium
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: gotIt.implicitHeight
            AbstractButton {
                id: gotIt
                objectName: "gotIt"
                anchors.right: parent.right
                implicitWidth: label.implicitWidth + 28
                implicitHeight: label.implicitHeight + 16
                Accessible.name: "Got it"
                onClicked: root.dismissed()
                background: Rectangle {
                    radius: height / 2
                    color: Qt.rgba(1, 1, 1, gotIt.KeyboardLook.shown ? 0.16 : 0.09)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.12)
                }
                contentItem: Text {
                    id: label
                    text: "Got it"
                    color: root.colors.ploxenText
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}

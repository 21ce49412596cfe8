import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// The Connections section: one card per cloud connector with its state and buttons, a
// confirmation before a disconnection, and the sentence of the last connector call under the
// cards. `page` is the ConnectionsSettingsModel.
Column {
    id: connections
    required property var page
    width: parent ? parent.width : 600
    spacing: 16
    readonly property color systemOrange: "#ff9f0a"

    Component.onCompleted: page.appear()

    function toneColor(tone) {
        switch (tone) {
        case "blue": return Theme.ploxenBlue
        case "green": return Theme.ploxenGreen
        case "orange": return connections.systemOrange
        default: return Theme.ploxenTextMuted
        }
    }

    Text {
        width: parent.width
        text: "Connect the tools Ploxen can read from and write to. Writes always ask before sending or creating anything."
        font.pixelSize: 12
        color: Theme.ploxenTextMuted
        wrapMode: Text.Wrap
    }

    Text {
        objectName: "connectionsUnavailable"
        visible: !connections.page.available
        width: parent.width
        text: "Connections could not be loaded."
        font.pixelSize: 12
        font.weight: Font.Medium
        color: Theme.ploxenTextSecondary
        wrapMode: Text.Wrap
    }

    Grid {
        id: grid
        // As many columns of at least 230 as fit, 12 apart; one per row when two do not.
        columns: Math.max(1, Math.floor((width + 12) / (230 + 12)))
        width: parent.width
        columnSpacing: 12
        rowSpacing: 12
        readonly property real cellWidth: (width - (columns - 1) * columnSpacing) / columns
        // Cards of a row share its height, so their buttons line up at the bottom.
        property real cellHeight: 140
        function measure() {
            let tallest = 140
            for (let i = 0; i < cards.count; ++i) {
                const card = cards.itemAt(i)
                if (card)
                    tallest = Math.max(tallest, card.naturalHeight)
            }
            cellHeight = tallest
        }
        Repeater {
            id: cards
            model: connections.page.cards
            delegate: Rectangle {
                id: card
                required property var modelData
                objectName: "connector-" + modelData.id
                readonly property real naturalHeight: body.implicitHeight + buttons.implicitHeight + 10 + 32
                onNaturalHeightChanged: Qt.callLater(grid.measure)
                width: grid.cellWidth
                height: grid.cellHeight
                radius: 12
                color: Theme.ploxenBg850
                border.width: 1
                border.color: hover.hovered ? Qt.rgba(1, 1, 1, 0.12) : Theme.ploxenBorder5
                Behavior on border.color { ColorAnimation { duration: 160; easing.type: Easing.OutQuad } }
                HoverHandler { id: hover }
                Column {
                    id: body
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 10
                    Row {
                        spacing: 10
                        Rectangle {
                            width: 32
                            height: 32
                            radius: 16
                            color: Theme.alpha(card.modelData.tint, 0.14)
                            // The connector's mark; its symbol in the tint when the build has none.
                            Image {
                                objectName: "connectorLogo-" + card.modelData.id
                                visible: card.modelData.logo.length > 0
                                anchors.centerIn: parent
                                width: 16
                                height: 16
                                source: card.modelData.logo
                                sourceSize: Qt.size(64, 64)
                                fillMode: Image.PreserveAspectFit
                                smooth: true
                                mipmap: true
                            }
                            Symbol {
                                objectName: "connectorSymbol-" + card.modelData.id
                                visible: card.modelData.logo.length === 0
                                anchors.centerIn: parent
                                name: card.modelData.symbol
                                pointSize: 13.6
                                color: card.modelData.tint
                            }
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text {
                                textFormat: Text.PlainText
                                text: card.modelData.name
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                                color: Theme.ploxenText
                            }
                            Row {
                                spacing: 5
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 5
                                    height: 5
                                    radius: 2.5
                                    color: connections.toneColor(card.modelData.statusTone)
                                }
                                Text {
                                    objectName: "connectorStatus-" + card.modelData.id
                                    textFormat: Text.PlainText
                                    text: card.modelData.status
                                    font.pixelSize: 11
                                    color: connections.toneColor(card.modelData.statusTone)
                                }
                            }
                            Text {
                                objectName: "connectorDetail-" + card.modelData.id
                                visible: text.length > 0
                                textFormat: Text.PlainText
                                text: card.modelData.detail
                                font.pixelSize: 11
                                color: Theme.ploxenTextMuted
                            }
                        }
                    }
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: card.modelData.description
                        font.pixelSize: 12
                        color: Theme.ploxenTextMuted
                        wrapMode: Text.Wrap
                    }
                }
                Row {
                    id: buttons
                    x: 16
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 16
                    spacing: 8
                    component CardButton: AbstractButton {
                        id: cardButton
                        property bool strong: true
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: card.modelData.name + " " + text
                        Keys.onReturnPressed: clicked()
                        leftPadding: 12
                        rightPadding: 12
                        topPadding: 6
                        bottomPadding: 6
                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: cardButton.text
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: cardButton.strong ? Theme.ploxenText : Theme.ploxenTextMuted
                        }
                        background: Rectangle {
                            radius: 7
                            color: Theme.alpha(Theme.ploxenText, cardButton.strong ? 0.08 : 0.04)
                            border.width: cardButton.visualFocus ? 2 : 0
                            border.color: Theme.ploxenBlue
                        }
                    }
                    CardButton {
                        objectName: "connectorPrimary-" + card.modelData.id
                        visible: text.length > 0
                        text: card.modelData.primary
                        strong: !card.modelData.connected
                        onClicked: connections.page.primary(card.modelData.id)
                    }
                    CardButton {
                        visible: card.modelData.connected
                        text: "Test"
                        strong: false
                        onClicked: connections.page.test(card.modelData.id)
                    }
                }
            }
        }
    }

    PloxenAnnouncedText {
        objectName: "connectorMessage"
        visible: connections.page.message.length > 0
        width: parent.width
        topPadding: 2
        textFormat: Text.PlainText
        text: connections.page.message
        font.pixelSize: 12
        color: Theme.ploxenTextSecondary
        wrapMode: Text.Wrap
    }

    SettingsConfirmation {
        id: disconnect
        title: connections.page.pendingDisconnectTitle
        message: "Ploxen will stop using this connection for assistant, note, and meeting actions."
        confirmText: "Disconnect"
        destructive: true
        onConfirmed: connections.page.confirmDisconnect()
        // Later than onConfirmed, which runs after the dialog closed: a confirmed disconnection goes first.
        onClosed: Qt.callLater(connections.page.cancelDisconnect)
    }
    Connections {
        target: connections.page
        function onPendingChanged() {
            if (connections.page.disconnectPending)
                disconnect.open()
        }
    }
}

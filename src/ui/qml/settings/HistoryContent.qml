import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The History tab of "More settings": the ten newest dictations under "Recent (N)" and a button
// that empties the history, or a card saying there is none yet. `page` is the HistoryContentModel.
Column {
    id: history
    required property var page
    width: parent ? parent.width : 600
    spacing: 16

    // The ages keep counting while the page shows.
    Timer {
        interval: 1000
        repeat: true
        running: !history.page.empty
        onTriggered: history.page.tick()
    }

    Rectangle {
        objectName: "historyEmptyCard"
        visible: history.page.empty
        width: parent.width
        height: emptyColumn.implicitHeight + 120
        radius: 10
        color: Theme.ploxenBgLight
        border.width: 1
        border.color: Theme.alpha(Theme.ploxenBorder, 0.5)
        Column {
            id: emptyColumn
            anchors.centerIn: parent
            width: parent.width - 40
            spacing: 12
            Symbol {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "clock.arrow.circlepath"
                pointSize: 32
                color: Theme.alpha(Theme.ploxenTextMuted, 0.5)
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "No transcription history"
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Theme.ploxenTextMuted
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Your recent transcriptions will appear here"
                font.pixelSize: 11
                color: Theme.alpha(Theme.ploxenTextMuted, 0.7)
                wrapMode: Text.Wrap
            }
        }
    }

    SettingsSection {
        objectName: "historyRecent"
        visible: !history.page.empty
        title: history.page.title
        SettingsGroupCard {
            Repeater {
                model: history.page.rows
                delegate: Item {
                    id: row
                    required property var modelData
                    required property int index
                    width: parent ? parent.width : 0
                    height: rowColumn.implicitHeight + 20
                    Column {
                        id: rowColumn
                        x: 14
                        y: 10
                        width: parent.width - 28
                        spacing: 6
                        Text {
                            objectName: "historyRowText" + row.index
                            width: parent.width
                            text: row.modelData.text
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Theme.ploxenText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Flow {
                            width: parent.width
                            spacing: 8
                            Row {
                                spacing: 4
                                Symbol {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "clock"
                                    pointSize: 10
                                    color: Theme.ploxenTextMuted
                                }
                                Text { textFormat: Text.PlainText; text: row.modelData.age; font.pixelSize: 10; color: Theme.ploxenTextMuted }
                            }
                            Text { text: "•"; font.pixelSize: 10; color: Theme.ploxenTextMuted }
                            Text { textFormat: Text.PlainText; text: row.modelData.latency; font.pixelSize: 10; color: Theme.ploxenTextMuted }
                            Text { text: "•"; font.pixelSize: 10; color: Theme.ploxenTextMuted }
                            Text { textFormat: Text.PlainText; text: row.modelData.words; font.pixelSize: 10; color: Theme.ploxenTextMuted }
                            Text { text: "•"; font.pixelSize: 10; color: Theme.ploxenTextMuted }
                            Row {
                                spacing: 4
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 5
                                    height: 5
                                    radius: 2.5
                                    color: row.modelData.isLocal ? Theme.ploxenGreen : Theme.ploxenCyan
                                }
                                Text { textFormat: Text.PlainText; text: row.modelData.origin; font.pixelSize: 10; color: Theme.ploxenTextMuted }
                            }
                        }
                    }
                    Rectangle {
                        visible: row.modelData.divider
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: Theme.alpha(Theme.ploxenBorder, 0.3)
                    }
                }
            }
        }
    }

    Item {
        visible: !history.page.empty
        width: parent.width
        height: clearButton.implicitHeight
        AbstractButton {
            id: clearButton
            objectName: "clearHistory"
            anchors.right: parent.right
            text: "Clear History"
            focusPolicy: Qt.StrongFocus
            Accessible.name: text
            Keys.onReturnPressed: clicked()
            leftPadding: 16
            rightPadding: 16
            topPadding: 8
            bottomPadding: 8
            onClicked: history.page.clearHistory()
            contentItem: Row {
                spacing: 6
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "trash"
                    pointSize: 11
                    color: Theme.ploxenTextMuted
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: clearButton.text
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: Theme.ploxenTextMuted
                }
            }
            background: Rectangle {
                radius: 6
                color: clearButton.hovered ? Theme.ploxenSidebarHover : Theme.ploxenBgLight
                border.width: clearButton.visualFocus ? 2 : 1
                border.color: clearButton.visualFocus ? Theme.ploxenBlue : Theme.alpha(Theme.ploxenBorder, 0.5)
            }
        }
    }
}

// One stored research answer in full: "Research Details" with retry and close, then the retry's
// error, the question, the answer as selectable plain text ("Retrying…" while a retry runs) and
// the numbered sources, each opening its web link. The entry is looked up by the page on every
// change: once it is gone, the detail says so.
import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

Rectangle {
    id: root

    // One source of the stored answer: its number, title, site and link, opened on a click.
    component SourceCard: AbstractButton {
        id: sourceCard
        required property var modelData
        signal openRequested(string url)
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: modelData.title
        implicitHeight: sourceColumn.implicitHeight + 24
        onClicked: sourceCard.openRequested(modelData.url)
        background: Rectangle {
            radius: 8
            color: sourceCard.hovered ? Theme.neutral800 : Theme.neutral850
            border.width: 1
            border.color: sourceCard.KeyboardLook.shown ? Theme.ploxenAccent : Qt.rgba(1, 1, 1, sourceCard.hovered ? 0.12 : 0.08)
            Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }
        }
        contentItem: Item {
            Rectangle {
                x: 12
                y: 12
                width: 24
                height: 24
                radius: 6
                color: Qt.rgba(Theme.ploxenAccent.r, Theme.ploxenAccent.g, Theme.ploxenAccent.b, 0.15)
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: String(sourceCard.modelData.number)
                    font.pixelSize: 12
                    font.bold: true
                    color: Theme.ploxenAccent
                }
            }
            Column {
                id: sourceColumn
                x: 12 + 24 + 12
                y: 12
                width: sourceCard.width - x - 12 - 12 - 14
                spacing: 4
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: sourceCard.modelData.title
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.ploxenText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    visible: sourceCard.modelData.snippet.length > 0
                    textFormat: Text.PlainText
                    text: sourceCard.modelData.snippet
                    font.pixelSize: 12
                    color: Theme.neutral500
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: sourceCard.modelData.url
                    font.pixelSize: 11
                    color: Qt.rgba(Theme.ploxenAccent.r, Theme.ploxenAccent.g, Theme.ploxenAccent.b, 0.7)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Symbol {
                anchors.right: parent.right
                anchors.rightMargin: 12
                y: 14
                name: "arrow.up.right"
                pointSize: 12
                color: Theme.neutral500
            }
        }
    }
    objectName: "researchHistoryDetail"
    property var page: null
    property bool revealed: false
    color: Theme.neutral900
    radius: 12
    border.width: 1
    border.color: Theme.ploxenBorder10
    clip: true

    function reveal() {
        revealed = false
        revealTimer.restart()
    }
    Timer { id: revealTimer; interval: 1; onTriggered: root.revealed = true }

    // Clicks inside stay inside.
    MouseArea { anchors.fill: parent }

    Column {
        anchors.fill: parent
        spacing: 0
        Rectangle {
            id: header
            width: parent.width
            height: 30 + 48
            color: Theme.neutral850
            radius: 12
            Text {
                x: 24
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: "Research Details"
                font.pixelSize: 18
                font.bold: true
                color: Theme.ploxenText
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                AbstractButton {
                    id: retryButton
                    objectName: "researchHistoryRetry"
                    width: 30
                    height: 30
                    enabled: root.page && root.page.detailExists && !root.page.isRetrying
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: "Retry this research"
                    // A hint that leaves Escape to the detail.
                    ToolTip {
                        visible: retryButton.hovered
                        text: "Retry this research"
                        closePolicy: Popup.NoAutoClose
                    }
                    hoverEnabled: true
                    // The button is disabled while the retry runs: the detail keeps the focus.
                    onClicked: {
                        root.forceActiveFocus()
                        root.page.retry()
                    }
                    background: Rectangle {
                        radius: 15
                        color: Qt.rgba(1, 1, 1, retryButton.hovered || retryButton.KeyboardLook.shown ? 0.1 : 0.04)
                    }
                    contentItem: Item {
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 18
                            height: 18
                            visible: root.page && root.page.isRetrying
                            running: visible
                        }
                        Symbol {
                            anchors.centerIn: parent
                            visible: !(root.page && root.page.isRetrying)
                            name: "arrow.clockwise"
                            pointSize: 14
                            color: Theme.neutral400
                            opacity: retryButton.enabled ? 1 : 0.4
                        }
                    }
                }
                AbstractButton {
                    id: closeButton
                    objectName: "researchHistoryDetailClose"
                    width: 26
                    height: 26
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: "Close"
                    onClicked: root.page.closeDetail()
                    background: Rectangle { radius: 13; color: "transparent"; border.width: closeButton.KeyboardLook.shown ? 1 : 0; border.color: Theme.ploxenBorder10 }
                    contentItem: Symbol { name: "xmark.circle.fill"; pointSize: 20; color: Theme.neutral500 }
                }
            }
        }
        Flickable {
            id: scroll
            width: parent.width
            height: parent.height - header.height
            contentWidth: width
            contentHeight: (root.page && root.page.detailExists ? content.implicitHeight : missing.implicitHeight) + 48
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            Column {
                id: missing
                visible: !(root.page && root.page.detailExists)
                x: 24
                y: 24
                width: scroll.width - 48
                spacing: 12
                Symbol { anchors.horizontalCenter: parent.horizontalCenter; name: "tray"; pointSize: 28; color: Theme.neutral500 }
                Text {
                    objectName: "researchHistoryDetailMissing"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: "This research entry is no longer available."
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.neutral400
                    wrapMode: Text.Wrap
                }
            }

            Column {
                id: content
                visible: root.page && root.page.detailExists
                x: 24
                y: 24
                width: scroll.width - 48
                spacing: 24

                Rectangle {
                    objectName: "researchHistoryRetryError"
                    visible: root.page && root.page.retryError.length > 0
                    width: parent.width
                    height: errorRow.implicitHeight + 24
                    radius: 10
                    color: Qt.rgba(1, 0.58, 0, 0.08)
                    border.width: 1
                    border.color: Qt.rgba(1, 0.58, 0, 0.2)
                    Row {
                        id: errorRow
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 8
                        Symbol { name: "exclamationmark.triangle.fill"; pointSize: 12; color: Qt.rgba(1, 0.58, 0, 1) }
                        Text {
                            objectName: "researchHistoryRetryErrorText"
                            width: parent.width - 28
                            textFormat: Text.PlainText
                            text: root.page ? root.page.retryError : ""
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: Theme.neutral400
                            wrapMode: Text.Wrap
                        }
                    }
                }

                Column {
                    width: parent.width
                    spacing: 8
                    opacity: root.revealed ? 1 : 0
                    transform: Translate { y: root.revealed ? 0 : -12; Behavior on y { NumberAnimation { duration: 450; easing.type: Easing.OutCubic } } }
                    Behavior on opacity { NumberAnimation { duration: 450; easing.type: Easing.OutCubic } }
                    Text { textFormat: Text.PlainText; text: "QUESTION"; font.pixelSize: 10; font.weight: Font.DemiBold; font.letterSpacing: 0.5; color: Theme.neutral500 }
                    Text {
                        objectName: "researchHistoryDetailQuestion"
                        width: parent.width
                        textFormat: Text.PlainText
                        text: root.page ? root.page.detailQuestion : ""
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        color: Theme.ploxenText
                        wrapMode: Text.Wrap
                    }
                }

                Rectangle {
                    width: parent.width
                    height: answerColumn.implicitHeight + 32
                    radius: 12
                    color: Theme.neutral850
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.08)
                    opacity: root.revealed ? 1 : 0
                    transform: Translate { y: root.revealed ? 0 : -12; Behavior on y { NumberAnimation { duration: 450; easing.type: Easing.OutCubic } } }
                    Behavior on opacity { NumberAnimation { duration: 450; easing.type: Easing.OutCubic } }
                    Column {
                        id: answerColumn
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 8
                        Item {
                            width: parent.width
                            height: answerLabel.implicitHeight
                            Text { id: answerLabel; textFormat: Text.PlainText; text: "ANSWER"; font.pixelSize: 10; font.weight: Font.DemiBold; font.letterSpacing: 0.5; color: Theme.neutral500 }
                            Text {
                                objectName: "researchHistoryRetrying"
                                anchors.right: parent.right
                                visible: root.page && root.page.isRetrying
                                textFormat: Text.PlainText
                                text: "Retrying…"
                                font.pixelSize: 10
                                font.weight: Font.DemiBold
                                color: Theme.ploxenBlue
                            }
                        }
                        TextEdit {
                            objectName: "researchHistoryDetailAnswer"
                            width: parent.width
                            textFormat: TextEdit.PlainText
                            text: root.page ? root.page.detailAnswer : ""
                            readOnly: true
                            // Read out as the answer it holds.
                            Accessible.name: text
                            selectByMouse: true
                            activeFocusOnPress: true
                            font.pixelSize: 14
                            color: Theme.neutral400
                            selectionColor: Theme.ploxenAccent
                            wrapMode: TextEdit.Wrap
                        }
                    }
                }

                Column {
                    visible: root.page && root.page.detailSources.length > 0
                    width: parent.width
                    spacing: 12
                    opacity: root.revealed ? 1 : 0
                    transform: Translate { y: root.revealed ? 0 : -12; Behavior on y { NumberAnimation { duration: 450; easing.type: Easing.OutCubic } } }
                    Behavior on opacity { NumberAnimation { duration: 450; easing.type: Easing.OutCubic } }
                    Text { textFormat: Text.PlainText; text: "SOURCES"; font.pixelSize: 10; font.weight: Font.DemiBold; font.letterSpacing: 0.5; color: Theme.neutral500 }
                    Repeater {
                        model: root.page ? root.page.detailSources : []
                        SourceCard {
                            objectName: "researchHistorySourceCard"
                            width: parent.width
                            onOpenRequested: (url) => root.page.openSource(url)
                        }
                    }
                }
            }
        }
    }
}

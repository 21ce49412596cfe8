// The "AI Research" page: title with its how-to tag and "Clear All" (which asks first), the
// search field, the answered questions as cards, and the empty state; a card opens the entry's
// detail over the page, whose retry answers the question again. Everything goes through `page`
// (a ResearchHistoryViewModel); the retry goes through the window's `researchRetry` bridge.
import QtQuick
import QtQuick.Window
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

Rectangle {
    id: root
    objectName: "researchHistoryView"
    required property var page
    color: Theme.ploxenPageBase
    implicitWidth: 900
    implicitHeight: 640

    Binding {
        target: root.page
        property: "retryBridge"
        value: root.Window.window ? root.Window.window.researchRetry : null
        when: root.page !== null
    }

    Keys.onEscapePressed: (event) => {
        if (root.page.detailOpen) { root.page.closeDetail(); event.accepted = true }
        else event.accepted = false
    }

    Column {
        id: column
        anchors.fill: parent
        spacing: 0
        // The detail is modal: the page behind it steps aside.
        visible: !root.page.detailOpen

        // Header: title, how-to tag, "Clear All"; the search field below.
        Item {
            id: header
            width: parent.width
            height: headerColumn.implicitHeight + 48
            Column {
                id: headerColumn
                x: 24
                y: 24
                width: parent.width - 48
                spacing: 16
                Item {
                    width: parent.width
                    height: Math.max(titleRow.implicitHeight, clearAll.implicitHeight)
                    Row {
                        id: titleRow
                        spacing: 8
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            objectName: "researchHistoryTitle"
                            textFormat: Text.PlainText
                            text: "AI Research History"
                            font.pixelSize: 24
                            font.bold: true
                            color: Theme.ploxenText
                        }
                        FeatureHowToGhostTag {
                            anchors.verticalCenter: parent.verticalCenter
                            steps: root.page.howToSteps
                        }
                    }
                    AbstractButton {
                        id: clearAll
                        objectName: "researchHistoryClearAll"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.page.hasHistory
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: "Clear All"
                        implicitWidth: clearLabel.implicitWidth + 12
                        implicitHeight: clearLabel.implicitHeight + 8
                        onClicked: root.page.requestClearAll()
                        background: Rectangle {
                            radius: 6
                            color: "transparent"
                            border.width: clearAll.KeyboardLook.shown ? 1 : 0
                            border.color: Theme.ploxenBorder10
                        }
                        contentItem: Text {
                            id: clearLabel
                            textFormat: Text.PlainText
                            text: "Clear All"
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            color: Qt.rgba(Theme.ploxenRed.r, Theme.ploxenRed.g, Theme.ploxenRed.b, 0.8)
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
                Rectangle {
                    width: parent.width
                    height: searchRow.implicitHeight + 24
                    radius: 8
                    color: Theme.neutral850
                    border.width: 1
                    border.color: searchInput.activeFocus ? Theme.ploxenBorder10 : Qt.rgba(1, 1, 1, 0.08)
                    Row {
                        id: searchRow
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 8
                        Symbol { anchors.verticalCenter: parent.verticalCenter; name: "magnifyingglass"; pointSize: 14; color: Theme.neutral500 }
                        TextInput {
                            id: searchInput
                            objectName: "researchHistorySearch"
                            width: searchRow.width - 22 - (clearSearch.visible ? 30 : 0)
                            anchors.verticalCenter: parent.verticalCenter
                            font.pixelSize: 14
                            color: Theme.ploxenText
                            selectByMouse: true
                            clip: true
                            activeFocusOnTab: true
                            text: root.page.searchText
                            onTextEdited: root.page.searchText = text
                            Accessible.name: "Search research history"
                            Text {
                                anchors.fill: parent
                                visible: searchInput.text.length === 0
                                textFormat: Text.PlainText
                                text: "Search research history..."
                                font.pixelSize: 14
                                color: Theme.neutral500
                                elide: Text.ElideRight
                            }
                        }
                        AbstractButton {
                            id: clearSearch
                            objectName: "researchHistorySearchClear"
                            visible: root.page.searchText.length > 0
                            anchors.verticalCenter: parent.verticalCenter
                            width: 22
                            height: 22
                            focusPolicy: Qt.StrongFocus
                            Accessible.name: "Clear search"
                            onClicked: root.page.searchText = ""
                            contentItem: Symbol { name: "xmark.circle.fill"; pointSize: 14; color: Theme.neutral500 }
                            background: null
                        }
                    }
                }
            }
        }

        // The cards, or the empty state.
        Item {
            width: parent.width
            height: parent.height - header.height
            ListView {
                id: list
                objectName: "researchHistoryList"
                anchors.fill: parent
                visible: count > 0
                clip: true
                spacing: 16
                topMargin: 24
                bottomMargin: 24
                boundsBehavior: Flickable.StopAtBounds
                model: root.page.entries
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                delegate: AbstractButton {
                    id: card
                    objectName: "researchHistoryCard"
                    required property var modelData
                    x: 24
                    width: list.width - 48
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: modelData.question
                    implicitHeight: cardColumn.implicitHeight + 32
                    onClicked: root.page.openEntry(modelData.id)
                    background: Rectangle {
                        radius: 12
                        color: card.hovered ? Theme.neutral800 : Theme.neutral850
                        border.width: 1
                        border.color: card.KeyboardLook.shown ? Theme.ploxenAccent : Qt.rgba(1, 1, 1, card.hovered ? 0.12 : 0.08)
                        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }
                    }
                    contentItem: Item {
                        Column {
                            id: cardColumn
                            x: 16
                            y: 16
                            width: card.width - 32
                            spacing: 12
                            Row {
                                width: parent.width
                                spacing: 8
                                Symbol { id: questionIcon; name: "questionmark.circle.fill"; pointSize: 14; color: Theme.ploxenAccent; y: 1 }
                                Text {
                                    objectName: "researchHistoryQuestion"
                                    width: parent.width - questionIcon.width - 8
                                    textFormat: Text.PlainText
                                    text: card.modelData.question
                                    font.pixelSize: 14
                                    font.weight: Font.DemiBold
                                    color: Theme.ploxenText
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                }
                            }
                            Text {
                                objectName: "researchHistoryPreview"
                                width: parent.width
                                textFormat: Text.PlainText
                                text: card.modelData.preview
                                font.pixelSize: 13
                                color: Theme.neutral400
                                wrapMode: Text.Wrap
                                maximumLineCount: 3
                                elide: Text.ElideRight
                            }
                            Item {
                                width: parent.width
                                height: timeText.implicitHeight
                                Text { id: timeText; textFormat: Text.PlainText; text: card.modelData.time; font.pixelSize: 11; color: Theme.neutral500 }
                                Text {
                                    anchors.right: parent.right
                                    textFormat: Text.PlainText
                                    text: card.modelData.sourceCount
                                    font.pixelSize: 11
                                    font.weight: Font.Medium
                                    color: Theme.neutral500
                                }
                            }
                        }
                    }
                }
            }
            Column {
                objectName: "researchHistoryEmpty"
                visible: list.count === 0
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                spacing: 16
                Symbol { anchors.horizontalCenter: parent.horizontalCenter; name: "sparkles.rectangle.stack"; pointSize: 48; color: Theme.neutral500 }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: "No research history yet"
                    font.pixelSize: 16
                    font.weight: Font.Medium
                    color: Theme.neutral500
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: root.page.emptyHint
                    font.pixelSize: 13
                    color: Theme.neutral500
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    // The detail over the page.
    Rectangle {
        id: scrim
        anchors.fill: parent
        visible: root.page.detailOpen
        color: Qt.rgba(0, 0, 0, 0.45)
        MouseArea { anchors.fill: parent; onClicked: root.page.closeDetail() }
        ResearchHistoryDetailView {
            id: detail
            anchors.centerIn: parent
            width: Math.min(600, parent.width - 40)
            height: Math.min(700, parent.height - 40)
            page: root.page
        }
        onVisibleChanged: {
            if (visible) {
                detail.reveal()
                detail.forceActiveFocus()
            } else {
                root.forceActiveFocus()
            }
        }
    }

    // What the page's buttons did, said to a screen reader (the history cleared).
    PloxenAnnouncement { id: pageNews; objectName: "researchHistoryAnnouncement" }
    Connections {
        target: root.page
        function onAnnounced(words) { pageNews.announce(words) }
    }

    // "Clear All" asks first, over the page, with the focus on Cancel; Escape is its Cancel.
    PloxenQuestion {
        objectName: "researchHistoryClearConfirm"
        title: "Clear all research history?"
        message: "This cannot be undone."
        confirmText: "Clear"
        visible: root.page.confirmingClearAll
        onClosed: root.page.cancelClearAll()
        onConfirmed: root.page.confirmClearAll()
    }
}

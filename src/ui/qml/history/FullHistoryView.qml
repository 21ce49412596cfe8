import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls
import "../window"

// The history page: the title, search and menu above; below them, scrolling, the retention choice
// and where the history is kept, the four tabs, and the day groups of the selected tab (or the
// saved meetings, or the empty state). `page` is a HistoryViewModel.
Rectangle {
    id: root
    required property var page
    color: Theme.neutral900

    // A control of the lists' top part took the keyboard focus: show it.
    function revealTop() {
        list.positionViewAtBeginning()
        meetingList.positionViewAtBeginning()
    }

    // The card at the top of the scrolling part: how long history is kept, and where.
    component RedesignedHistorySettingsBlock: Rectangle {
        id: block
        required property var page
        // A control of the block took the keyboard focus.
        signal revealRequested()
        objectName: "historySettings"
        height: settingsColumn.implicitHeight + 48
        radius: 12
        color: Theme.alpha(Theme.neutral850, 0.5)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.05)
        Column {
            id: settingsColumn
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 24
            Row {
                width: parent.width
                spacing: 12
                Symbol { y: 2; name: "clock"; pointSize: 16; color: Theme.neutral400 }
                Column {
                    width: parent.width - 16 - 12 - 12 - retentionBox.width
                    spacing: 4
                    PloxenText { text: "Keep history"; font.pixelSize: 14; font.weight: Font.Medium; color: Theme.ploxenText }
                    PloxenText {
                        width: parent.width
                        text: "How long do you want to keep your dictation history on your device?"
                        font.pixelSize: 12
                        color: Theme.neutral500
                        wrapMode: Text.Wrap
                    }
                }
                PloxenComboBox {
                    id: retentionBox
                    objectName: "historyRetention"
                    width: 120
                    model: block.page.retentionOptions
                    currentIndex: block.page.retentionOptions.indexOf(block.page.retention)
                    Accessible.name: "Keep history"
                    onActiveFocusChanged: if (activeFocus) block.revealRequested()
                    onActivated: (index) => block.page.chooseRetention(textAt(index))
                    leftPadding: 12
                    rightPadding: 12
                    implicitHeight: 28
                    background: Rectangle {
                        radius: 6
                        color: Theme.neutral800
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.08)
                        FocusRing { shown: retentionBox.visualFocus; inset: -2; radius: 8 }
                    }
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: retentionBox.displayText
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: Theme.neutral200
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                    indicator: Symbol {
                        x: retentionBox.width - width - 10
                        anchors.verticalCenter: parent.verticalCenter
                        name: retentionBox.popup.visible ? "chevron.up" : "chevron.down"
                        pointSize: 9
                        color: Theme.neutral400
                    }
                    Connections {
                        target: block.page
                        function onRetentionChanged() { retentionBox.currentIndex = block.page.retentionOptions.indexOf(block.page.retention) }
                    }
                }
            }
            Row {
                width: parent.width
                spacing: 12
                Symbol { y: 2; name: "lock"; pointSize: 16; color: Theme.neutral400 }
                Column {
                    width: parent.width - 16 - 12
                    spacing: 4
                    PloxenText { text: "Stored on this computer"; font.pixelSize: 14; font.weight: Font.Medium; color: Theme.ploxenText }
                    PloxenText {
                        objectName: "historyPrivacyText"
                        width: parent.width
                        text: "Your dictation history is kept on this computer only. While cloud transcription or cloud clean-up is on, "
                              + "a dictation's audio or text is sent to that service to be processed."
                        font.pixelSize: 12
                        lineHeight: 1.15
                        color: Theme.neutral500
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    // --- Header ---------------------------------------------------------------------------
    // The fixed bar: the title, the search field and the page's action menu.
    component RedesignedHistoryHeader: Item {
        id: bar
        required property var page
        objectName: "historyHeader"
        height: 36 + 48

        PloxenText {
            objectName: "historyTitle"
            x: 32
            anchors.verticalCenter: parent.verticalCenter
            text: "History"
            font.pixelSize: 24
            font.bold: true
            color: Theme.ploxenText
        }
        Rectangle {
            id: searchBox
            anchors { right: menuButton.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
            width: 240
            height: 34
            radius: 8
            color: search.activeFocus ? Theme.neutral800 : Theme.alpha(Theme.neutral800, 0.5)
            border.width: 1
            border.color: search.activeFocus ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
            Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
            Symbol {
                id: glass
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "magnifyingglass"
                pointSize: 14
                color: search.activeFocus ? Theme.ploxenText : Theme.neutral500
            }
            TextField {
                id: search
                objectName: "historySearch"
                anchors { left: glass.right; leftMargin: 8; right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                placeholderText: "Search history..."
                placeholderTextColor: Theme.neutral500
                color: Theme.ploxenText
                font.pixelSize: 13
                background: null
                padding: 0
                Accessible.name: "Search history"
                text: bar.page.searchText
                onTextEdited: bar.page.searchText = text
            }
        }
        ChromeIconButton {
            id: menuButton
            objectName: "historyMenu"
            anchors { right: parent.right; rightMargin: 32; verticalCenter: parent.verticalCenter }
            width: 36
            height: 36
            radius: 10
            symbol: "ellipsis"
            symbolSize: 16
            tooltip: "History actions"
            symbolColor: historyMenu.visible ? Theme.ploxenText : Theme.neutral500
            faceColor: historyMenu.visible ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
            onClicked: historyMenu.open()
            PloxenMenu {
                id: historyMenu
                title: "History actions"
                y: menuButton.height + 4
                x: menuButton.width - width
                MenuItem { text: "Refresh"; onTriggered: bar.page.refresh() }
                MenuItem { text: "Export All"; onTriggered: bar.page.exportAll() }
                MenuItem { text: "Clear All"; onTriggered: bar.page.clearAll() }
            }
        }
    }

    RedesignedHistoryHeader {
        id: header
        width: parent.width
        page: root.page
    }

    // --- Scrolling content -------------------------------------------------------------------
    Component {
        id: top
        Column {
            id: topPart
            width: list.width
            spacing: 24
            bottomPadding: 24

            RedesignedHistorySettingsBlock {
                x: 32
                width: parent.width - 64
                page: root.page
                onRevealRequested: root.revealTop()
            }

            // The tabs, centred.
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: tabsRow.implicitWidth + 12
                height: tabsRow.implicitHeight + 12
                radius: 14
                color: Theme.alpha(Theme.neutral850, 0.65)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.08)
                Row {
                    id: tabsRow
                    x: 6
                    y: 6
                    spacing: 8
                    Repeater {
                        model: root.page.tabs
                        delegate: AbstractButton {
                            id: tab
                            required property string modelData
                            readonly property bool selected: root.page.selectedTab === modelData
                            objectName: "historyTab" + modelData
                            focusPolicy: Qt.StrongFocus
                            Accessible.role: Accessible.PageTab
                            Accessible.name: modelData
                            Accessible.selected: selected
                            Keys.onReturnPressed: clicked()
                            onActiveFocusChanged: if (activeFocus) root.revealTop()
                            padding: 0
                            implicitWidth: tabLabel.implicitWidth + 36
                            implicitHeight: tabLabel.implicitHeight + 18
                            onClicked: root.page.selectedTab = modelData
                            background: Rectangle {
                                radius: 10
                                color: tab.selected ? Qt.rgba(46 / 255, 207 / 255, 179 / 255, 0.85) : "transparent"
                                FocusRing { shown: tab.visualFocus; inset: -2; radius: 12 }
                            }
                            contentItem: Text {
                                id: tabLabel
                                textFormat: Text.PlainText
                                text: tab.modelData
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                                color: tab.selected ? Qt.rgba(0, 0, 0, 0.86) : Theme.neutral400
                            }
                        }
                    }
                }
            }

            // The empty state.
            Column {
                objectName: "historyEmptyState"
                visible: root.page.showsEmptyState
                width: parent.width
                topPadding: 56
                bottomPadding: 80
                spacing: 12
                Symbol { anchors.horizontalCenter: parent.horizontalCenter; name: "clock"; pointSize: 48; color: Theme.neutral700 }
                PloxenText { anchors.horizontalCenter: parent.horizontalCenter; textFormat: Text.PlainText; text: root.page.emptyTitle; font.pixelSize: 16; color: Theme.neutral500 }
                PloxenText { anchors.horizontalCenter: parent.horizontalCenter; textFormat: Text.PlainText; text: root.page.emptySubtitle; font.pixelSize: 13; color: Theme.neutral700 }
            }

            // Only the meetings list has it: the top part of a list keeps its height across tabs,
            // since a list keeps its first row in place and would slide a taller top part up
            // under the page header.
            PloxenText {
                visible: topPart.ListView.view === meetingList && !root.page.showsEmptyState
                x: 36
                text: "Meetings"
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.neutral500
            }
        }
    }

    // The day groups, newest first (each row handles its own keys).
    ListView {
        id: list
        objectName: "historyList"
        visible: root.page.selectedTab !== "Meetings"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        header: top
        footer: Item { width: list.width; height: 32 }
        model: root.page.rows
        currentIndex: 0
        keyNavigationEnabled: false
        highlightFollowsCurrentItem: false
        Accessible.role: Accessible.List
        Accessible.name: "Dictations"
        delegate: RedesignedHistoryRow {
            page: root.page
            x: 32
            width: list.width - 64
        }
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
    }
    ListView {
        id: meetingList
        objectName: "meetingList"
        visible: root.page.selectedTab === "Meetings"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        header: top
        footer: Item { width: meetingList.width; height: 32 }
        spacing: 12
        model: visible ? root.page.meetings : []
        keyNavigationEnabled: false
        delegate: MeetingSessionCard {
            required property var modelData
            required property int index
            page: root.page
            meeting: modelData
            x: 32
            width: meetingList.width - 64
            onActiveFocusChanged: if (activeFocus) meetingList.positionViewAtIndex(index, ListView.Contain)
        }
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
    }

    // --- Undo, errors, questions --------------------------------------------------------------
    // A screen reader hears what the bar comes to say (a row deleted, with its Undo; an export),
    // and what a question's answer did, where the keyboard is.
    PloxenAnnouncement { id: pageNews; objectName: "historyAnnouncement" }
    Connections {
        target: root.page
        function onUndoChanged() { if (root.page.undoText.length > 0) pageNews.announce(root.page.undoText) }
        function onStatusTextChanged() { if (root.page.statusText.length > 0) pageNews.announce(root.page.statusText) }
        function onAnnounced(words) { pageNews.announce(words) }
    }
    Rectangle {
        id: undoBar
        objectName: "historyUndoBar"
        visible: root.page.undoText.length > 0 || root.page.statusText.length > 0
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
        width: undoRow.implicitWidth + 32
        height: undoRow.implicitHeight + 16
        radius: 10
        color: Theme.neutral800
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
        Row {
            id: undoRow
            anchors.centerIn: parent
            spacing: 16
            PloxenText {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: root.page.undoText.length > 0 ? root.page.undoText : root.page.statusText
                font.pixelSize: 13
                color: Theme.ploxenText
            }
            Button {
                objectName: "historyUndo"
                visible: root.page.undoText.length > 0
                text: "Undo"
                onClicked: root.page.undo()
            }
        }
    }

    PloxenPopup {
        id: question
        objectName: "historyConfirmation"
        title: root.page.confirmationText
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, parent.width - 96)
        modal: true
        focus: true
        visible: root.page.confirmationText.length > 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: root.page.cancelConfirmation()
        padding: 24
        background: Rectangle { radius: 14; color: Theme.ploxenBg; border.width: 1; border.color: Theme.ploxenBorder10 }
        contentItem: Column {
            spacing: 20
            PloxenText {
                objectName: "historyConfirmationText"
                width: question.availableWidth
                textFormat: Text.PlainText
                text: root.page.confirmationText
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: Theme.ploxenText
            }
            Row {
                anchors.right: parent.right
                spacing: 12
                Button { objectName: "historyCancel"; text: "Cancel"; onClicked: question.close() }
                Button {
                    objectName: "historyConfirm"
                    text: root.page.confirmationAction
                    palette.buttonText: Theme.ploxenRed
                    onClicked: root.page.confirm()
                }
            }
        }
    }
}

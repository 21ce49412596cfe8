import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals
import "../reminders"

// The notes page: "Notes" with the count of all notes, the search and the add button; the
// category chips; the board of note cards in three columns; the editor card over the page; the
// saved and copied toasts and the delete question. `page` is a NotesViewModel.
Rectangle {
    id: root
    required property var page
    objectName: "notesPage"
    color: Theme.neutral900

    Component.onCompleted: root.page.pageAppeared()

    // Where the chips are on the page, for the drop under the pointer.
    function reportDragGeometry() {
        root.page.setDragContainerSize(root.width, root.height)
        for (let i = 0; i < chipRepeater.count; ++i) {
            const chip = chipRepeater.itemAt(i)
            if (!chip || chip.modelData.categoryName.length === 0)
                continue
            const at = chip.mapToItem(root, 0, 0)
            // A chip scrolled out of the bar is no target.
            const left = Math.max(at.x, chipBar.mapToItem(root, 0, 0).x)
            const right = Math.min(at.x + chip.width, chipBar.mapToItem(root, chipBar.width, 0).x)
            if (right > left)
                root.page.setChipFrame(chip.modelData.categoryName, left, at.y, right - left, chip.height)
            else
                root.page.removeChipFrame(chip.modelData.categoryName)
        }
    }
    Component.onDestruction: root.page.pageDisappeared()

    // The page beneath the editor card is not drawn: Tab stays in the card, and no text shows
    // through its dimmed backdrop.
    readonly property bool editorOpen: root.page.editor !== null

    Column {
        id: top
        visible: !root.editorOpen
        x: 32
        y: 24
        width: root.width - 64
        spacing: 10
        z: 10

        Item {
            width: parent.width
            height: Math.max(titles.implicitHeight, tools.implicitHeight)
            Column {
                id: titles
                spacing: 4
                Row {
                    spacing: 8
                    Text {
                        objectName: "notesTitle"
                        text: "Notes"
                        font.pixelSize: 24
                        font.weight: Font.DemiBold
                        color: Theme.ploxenText
                    }
                    FeatureHowToGhostTag {
                        objectName: "notesHowTo"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.page.howToSteps.length > 0
                        steps: root.page.howToSteps
                    }
                }
                Text {
                    objectName: "notesTotal"
                    textFormat: Text.PlainText
                    text: root.page.totalText
                    font.pixelSize: 12
                    color: Theme.neutral500
                }
            }
            Row {
                id: tools
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Rectangle {
                    width: 260 + 24 + 22
                    height: 38
                    radius: 10
                    color: Theme.alpha(Theme.neutral850, 0.6)
                    border.width: 1
                    border.color: search.activeFocus ? Theme.alpha(Theme.ploxenBlue, 0.6) : Qt.rgba(1, 1, 1, 0.06)
                    Symbol {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        name: "magnifyingglass"
                        pointSize: 12
                        color: Theme.neutral500
                    }
                    TextField {
                        id: search
                        objectName: "notesSearch"
                        x: 34
                        width: 260
                        anchors.verticalCenter: parent.verticalCenter
                        placeholderText: "Search notes…"
                        placeholderTextColor: Theme.neutral500
                        text: root.page.searchText
                        onTextEdited: root.page.searchText = text
                        background: null
                        padding: 0
                        font.pixelSize: 13
                        color: Theme.neutral200
                        Accessible.name: "Search notes"
                    }
                }
                ReminderPlainButton {
                    id: addNoteButton
                    objectName: "addNote"
                    symbol: "plus"
                    symbolSize: 15
                    frameSide: 38
                    radius: 10
                    foreground: Theme.neutral500
                    fill: Theme.alpha(Theme.neutral850, 0.46)
                    help: "Add note or todo manually"
                    onClicked: root.page.newNote()
                }
            }
        }

        // The bar scrolls sideways and cuts its chips off at its ends only: a chip's badge, ring
        // and glow reach past its top and bottom.
        Item {
            width: parent.width
            height: 36
            Item {
                anchors.fill: parent
                anchors.topMargin: -chipBar.reach
                anchors.bottomMargin: -chipBar.reach
                clip: true
                Flickable {
                    id: chipBar
                    objectName: "categoryBar"
                    readonly property real reach: 16
                    y: reach
                    width: parent.width
                    height: 36
                    contentWidth: chipRow.implicitWidth
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    Row {
                        id: chipRow
                        spacing: 8
                        anchors.verticalCenter: parent.verticalCenter
                        Repeater {
                            id: chipRepeater
                            model: root.page.chips
                            delegate: NotesCategoryChip {
                                page: root.page
                                onClicked: root.page.selectedCategoryFilter = modelData.categoryName
                                onActiveFocusChanged: if (activeFocus) chipBar.contentX = Math.max(0, Math.min(x - 32, chipBar.contentWidth - chipBar.width))
                            }
                        }
                        ReminderPlainButton {
                            id: addChip
                            objectName: "addCategory"
                            title: "Add"
                            symbol: "plus"
                            titleSize: 12
                            horizontalPadding: 10
                            verticalPadding: 7
                            radius: 9
                            foreground: Theme.neutral400
                            fill: Theme.alpha(Theme.ploxenBg850, 0.75)
                            stroke: Qt.rgba(1, 1, 1, 0.07)
                            strokeWidth: 1
                            onClicked: {
                                root.page.showCategoryQuickAddPopover = true
                                quickAddField.forceActiveFocus()
                            }
                            onActiveFocusChanged: if (activeFocus) chipBar.contentX = Math.max(0, chipBar.contentWidth - chipBar.width)
                        }
                    }
                }
            }
        }
    }

    Item {
        id: selectionBar
        objectName: "selectionBar"
        visible: !root.editorOpen && root.page.selectedCount > 0
        x: 32
        y: top.y + top.height + 10
        width: root.width - 64
        height: visible ? 34 : 0
        z: 10
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: selectedLabel.implicitWidth + 20
                height: selectedLabel.implicitHeight + 12
                radius: 8
                color: Qt.rgba(1, 1, 1, 0.06)
                Text {
                    id: selectedLabel
                    objectName: "selectedCount"
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: root.page.selectedCount + " selected"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.neutral200
                }
            }
            ReminderPlainButton {
                objectName: "clearSelection"
                anchors.verticalCenter: parent.verticalCenter
                title: "Clear"
                titleSize: 12
                foreground: Theme.neutral400
                onClicked: root.page.clearSelection()
            }
        }
        ReminderPlainButton {
            objectName: "deleteSelection"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            title: "Delete (" + root.page.selectedCount + ")"
            titleSize: 12
            horizontalPadding: 12
            verticalPadding: 8
            radius: 10
            foreground: "white"
            fill: Theme.alpha(Theme.ploxenRed, 0.9)
            onClicked: root.page.requestDeleteSelection()
        }
    }

    PloxenPopup {
        id: quickAdd
        title: "Add Category"
        y: top.y + top.height + 6
        width: 220
        padding: 12
        visible: root.page.showCategoryQuickAddPopover
        focus: true
        // Escape is the Cancel (below); a click outside closes and keeps the text.
        closePolicy: Popup.CloseOnPressOutside
        onClosed: root.page.showCategoryQuickAddPopover = false
        // Under the "Add" chip, read as it opens: a binding does not see the chip move as the bar
        // is laid out or scrolled.
        onAboutToShow: x = Math.min(root.width - width - 16, top.x + addChip.mapToItem(top, 0, 0).x - chipBar.contentX)
        onOpened: quickAddField.forceActiveFocus()
        background: Rectangle { objectName: "categoryQuickAdd"; radius: 12; color: Theme.neutral900; border.width: 1; border.color: Qt.rgba(1, 1, 1, 0.08) }
        contentItem: Column {
            spacing: 10
            Keys.onEscapePressed: root.page.cancelCategoryQuickAdd()
            PloxenText { text: "Add Category"; font.pixelSize: 13; font.weight: Font.DemiBold; color: Theme.neutral200 }
            TextField {
                id: quickAddField
                objectName: "quickAddField"
                width: 196
                placeholderText: "Category name"
                placeholderTextColor: Theme.neutral500
                color: Theme.neutral200
                font.pixelSize: 12
                leftPadding: 10
                rightPadding: 10
                topPadding: 7
                bottomPadding: 7
                background: Rectangle {
                    radius: 8
                    color: Theme.alpha(Theme.neutral850, 0.6)
                    border.width: quickAddField.activeFocus ? 1 : 0
                    border.color: Theme.alpha(Theme.ploxenBlue, 0.6)
                }
                Accessible.name: "Category name"
                text: root.page.quickAddCategoryName
                onTextEdited: root.page.quickAddCategoryName = text
                onAccepted: root.page.addCategory(text)
            }
            Item {
                width: 196
                height: quickAddConfirm.implicitHeight
                ReminderPlainButton {
                    objectName: "quickAddCancel"
                    title: "Cancel"
                    horizontalPadding: 4
                    foreground: Theme.neutral500
                    onClicked: root.page.cancelCategoryQuickAdd()
                }
                ReminderPlainButton {
                    id: quickAddConfirm
                    objectName: "quickAddConfirm"
                    anchors.right: parent.right
                    title: "Add"
                    horizontalPadding: 4
                    foreground: Theme.ploxenBlue
                    onClicked: root.page.addCategory(quickAddField.text)
                }
            }
        }
    }

    Flickable {
        id: board
        objectName: "notesBoard"
        visible: !root.editorOpen
        anchors.fill: parent
        anchors.topMargin: top.y + top.height + 16 + (selectionBar.visible ? selectionBar.height + 10 : 0)
        contentHeight: boardColumn.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        // A click on the board between the cards clears the selection.
        MouseArea {
            objectName: "boardBackground"
            width: board.width
            height: Math.max(board.height, board.contentHeight)
            onClicked: root.page.clearSelection()
        }

        Column {
            id: boardColumn
            x: 32
            width: board.width - 64
            spacing: 0

            // A search or a category that leaves no card says so instead of a bare board, and a
            // screen reader hears it as it comes (the search it answers has stood still by then);
            // the page kept with its search when the user comes back says nothing of it again.
            PloxenAnnouncedText {
                objectName: "notesEmptyResult"
                keptAs: "notesEmptyResult"
                visible: root.page.emptyResultText.length > 0
                width: parent.width
                topPadding: 48
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: root.page.emptyResultText
                font.pixelSize: 15
                color: Theme.neutral500
            }

            MasonryGrid {
                id: grid
                objectName: "masonryGrid"
                width: parent.width
                columns: root.page.columns
                card: Component {
                    NoteCard {
                        id: noteCard
                        required property string noteId
                        readonly property var modelData: grid.cardsById[noteId]
                        width: parent ? parent.width : 0
                        page: root.page
                        note: modelData
                        nearView: y + height > board.contentY - board.height && y < board.contentY + 2 * board.height
                        onDragMoved: function(scenePosition) {
                            if (root.page.draggingNoteId !== modelData.id)
                                root.reportDragGeometry()
                            const at = root.mapFromItem(null, scenePosition.x, scenePosition.y)
                            root.page.handleNoteDragChanged(modelData.id, at.x, at.y)
                        }
                        onDragEnded: function(scenePosition) {
                            const at = root.mapFromItem(null, scenePosition.x, scenePosition.y)
                            root.page.handleNoteDragEnded(modelData.id, at.x, at.y)
                        }
                        // Under the pointer for a click; from the keyboard, over the card.
                        onMenuRequested: {
                            cardMenu.note = modelData
                            if (noteCard.activeFocus)
                                cardMenu.popup(noteCard, 16, 40)
                            else
                                cardMenu.popup()
                        }
                        onActiveFocusChanged: if (activeFocus) {
                            if (y < board.contentY)
                                board.contentY = y
                            else if (y + height > board.contentY + board.height)
                                board.contentY = Math.min(y + height - board.height + 24, Math.max(0, board.contentHeight - board.height))
                        }
                    }
                }
            }

            Row {
                objectName: "loadingMoreNotes"
                visible: root.page.isLoadingMoreNotes
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: 14
                bottomPadding: 14
                spacing: 8
                BusyIndicator { width: 16; height: 16; running: parent.visible }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Loading more notes…"
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.alpha(Theme.ploxenTextMuted, 0.75)
                }
            }
        }
    }

    // The drag ghost, above the page.
    NoteDragGhost {
        z: 100
        page: root.page
    }

    // The menu of the card clicked with the right button, one for all cards: every section, then
    // the custom categories after a divider; each moves the note there. The note's own category is
    // the one checked, and the menu opens on it, as the editor's Category list does.
    PloxenMenu {
        id: cardMenu
        objectName: "noteCardMenu"
        title: "Move to category"
        property var note: ({})
        function isCurrent(name) {
            return !!cardMenu.note.categoryName && name.toLowerCase() === cardMenu.note.categoryName.toLowerCase()
        }
        openOn: root.page.menuCategories.findIndex(category => cardMenu.isCurrent(category.name))
        Repeater {
            model: root.page.menuCategories
            delegate: MenuItem {
                required property var modelData
                objectName: "moveTo:" + modelData.name
                text: modelData.name
                readonly property bool current: cardMenu.isCurrent(modelData.name)
                checkable: true
                checked: current
                // A press is a move, not a toggle: the item stays checked while its note is here.
                onToggled: checked = Qt.binding(() => current)
                // Marked by its look beside its symbol, as the editor's list marks its row.
                indicator: null
                onTriggered: root.page.moveNote(cardMenu.note.id, modelData.name)
                contentItem: Row {
                    spacing: 8
                    Symbol { anchors.verticalCenter: parent.verticalCenter; name: modelData.icon; pointSize: 12; color: current ? Theme.ploxenBlue : Theme.ploxenTextMuted }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.name
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: current ? Font.DemiBold : Font.Normal
                        color: Theme.ploxenText
                    }
                    Symbol { visible: current; anchors.verticalCenter: parent.verticalCenter; name: "checkmark"; pointSize: 11; color: Theme.ploxenBlue }
                }
                // The divider before the first custom category.
                topInset: modelData.firstCustom ? 9 : 0
                Rectangle {
                    visible: modelData.firstCustom
                    x: 8
                    y: 4
                    width: parent.width - 16
                    height: 1
                    color: Theme.ploxenBorder
                }
            }
        }
    }

    // Cards of different heights in side-by-side columns of equal width, each column stacking its
    // cards from the top. `columns` holds each column's items; `card` makes the view of one from
    // its `noteId` (its item in `cardsById`). A card stays as its note changes, and with it the
    // keyboard's focus on it; only cards that come, go or change column are made or removed.
    component MasonryGrid: Row {
        id: masonry
        property var columns: []
        property Component card
        property int columnCount: 3
        readonly property real columnWidth: (width - (columnCount - 1) * spacing) / columnCount
        property var cardsById: ({})
        spacing: 24
        // The cards column by column, each top to bottom: the order Tab walks them.
        function cardsInOrder() {
            const found = []
            for (let i = 0; i < columnRepeater.count; ++i) {
                const column = columnRepeater.itemAt(i)
                const cards = []
                const children = column ? column.children : []
                for (let j = 0; j < children.length; ++j) {
                    if (children[j].noteId !== undefined)
                        cards.push(children[j])
                }
                cards.sort((a, b) => a.y - b.y)
                found.push(...cards)
            }
            return found
        }
        // The card made for the note of `id`; null when none shows.
        function cardOf(id) {
            for (let i = 0; i < columnRepeater.count; ++i) {
                const column = columnRepeater.itemAt(i)
                const cards = column ? column.children : []
                for (let j = 0; j < cards.length; ++j) {
                    if (cards[j].noteId === id)
                        return cards[j]
                }
            }
            return null
        }
        function sync() {
            const byId = {}
            for (const column of columns) {
                for (const item of column)
                    byId[item.id] = item
            }
            // The cards that go keep their note until they are removed.
            cardsById = Object.assign({}, cardsById, byId)
            for (let i = 0; i < columnRepeater.count; ++i) {
                const column = columnRepeater.itemAt(i)
                if (column)
                    column.sync()
            }
            cardsById = byId
        }
        onColumnsChanged: sync()
        Repeater {
            id: columnRepeater
            model: masonry.columns.length
            delegate: Column {
                id: masonryColumn
                required property int index
                width: masonry.columnWidth
                spacing: masonry.spacing
                function sync() {
                    const items = masonry.columns[index] || []
                    ids.sync(items.map(item => ({ id: item.id, noteId: item.id })))
                }
                Component.onCompleted: sync()
                PloxenKeyedListModel { id: ids }
                Repeater {
                    model: ids
                    delegate: masonry.card
                }
            }
        }
    }

    // The due reminder's banner: its text, when it was due, and done, snooze, open and close.
    component NotesReminderBanner: Rectangle {
        id: banner
        // The due reminder: its text and when it was due.
        property var due: ({})
        signal doneRequested()
        signal snoozeRequested()
        signal openRequested()
        signal closeRequested()
        height: bannerRow.implicitHeight + 24
        radius: 12
        color: Theme.alpha(Theme.neutral850, 0.96)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
        Row {
            id: bannerRow
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 24
            spacing: 12
            Column {
                width: bannerRow.width - bannerActions.width - bannerRow.spacing - 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text { text: "Reminder"; font.pixelSize: 11; font.bold: true; color: Theme.ploxenBlue }
                Text {
                    objectName: "bannerText"
                    width: parent.width
                    text: banner.due.text || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.neutral200
                }
                Text { text: banner.due.dueText || ""; textFormat: Text.PlainText; font.pixelSize: 11; color: Theme.neutral500 }
            }
            Row {
                id: bannerActions
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Repeater {
                    model: [["Done", Theme.alpha(Theme.ploxenGreen, 0.22)], ["Snooze 10m", Theme.alpha(Theme.ploxenBlue, 0.2)],
                            ["Open", Qt.rgba(1, 1, 1, 0.12)]]
                    delegate: ReminderPlainButton {
                        required property var modelData
                        required property int index
                        anchors.verticalCenter: parent.verticalCenter
                        title: modelData[0]
                        foreground: Theme.neutral200
                        fill: modelData[1]
                        onClicked: index === 0 ? banner.doneRequested() : (index === 1 ? banner.snoozeRequested() : banner.openRequested())
                    }
                }
                ReminderPlainButton {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "xmark"
                    symbolSize: 10
                    frameSide: 22
                    radius: 7
                    foreground: Theme.neutral400
                    fill: Qt.rgba(1, 1, 1, 0.08)
                    help: "Close"
                    onClicked: banner.closeRequested()
                }
            }
        }
    }

    // The due reminder, top centre; where the reminder's own card lies over that place on the
    // screen, just under the card, which would hide its text and buttons.
    // The banner's shadow, where shader effects draw (the software renderer leaves it flat).
    PloxenShadow {
        objectName: "notesReminderBannerShadow"
        source: reminderBanner
        visible: reminderBanner.visible
        opacity: reminderBanner.opacity
        z: reminderBanner.z - 1
        color: Qt.rgba(0, 0, 0, 0.28)
        radius: 14
        yOffset: 6
    }

    NotesReminderBanner {
        id: reminderBanner
        objectName: "notesReminderBanner"
        due: root.page.dueReminder
        visible: due.text !== undefined && !root.editorOpen
        anchors.horizontalCenter: parent.horizontalCenter
        y: {
            const card = root.page.dueAlertCardArea
            const window = root.Window.window
            // Read so that the window moved places it anew.
            const placedAt = window ? Qt.point(window.x, window.y) : Qt.point(0, 0)
            if (!window || card.width <= 0 || card.height <= 0)
                return 10
            const topLeft = root.mapFromGlobal(card.x, card.y)
            const clear = topLeft.y + card.height + 8
            const over = topLeft.x < x + width && topLeft.x + card.width > x && topLeft.y < 10 + height && clear > 10
            return over ? Math.min(clear, Math.max(10, root.height - height - 10)) : 10
        }
        z: 150
        width: Math.min(root.width - 48, 620)
        onDoneRequested: root.page.reminderDone()
        onSnoozeRequested: root.page.reminderSnooze()
        onOpenRequested: root.page.reminderOpen()
        onCloseRequested: root.page.reminderClose()
    }

    // The saved toast, bottom centre.
    Rectangle {
        objectName: "noteSavedToast"
        visible: opacity > 0
        opacity: root.page.showNoteSavedToast ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        z: 300
        width: savedRow.implicitWidth + 32
        height: savedRow.implicitHeight + 20
        radius: 12
        color: Theme.ploxenBg850
        border.width: 1
        border.color: Theme.alpha(Theme.ploxenGreen, 0.3)
        Row {
            id: savedRow
            anchors.centerIn: parent
            spacing: 10
            Symbol { name: "checkmark.circle.fill"; pointSize: 14; color: Theme.ploxenGreen; anchors.verticalCenter: parent.verticalCenter }
            Text { text: "Note saved successfully"; font.pixelSize: 13; font.weight: Font.Medium; color: Theme.ploxenText; anchors.verticalCenter: parent.verticalCenter }
        }
    }

    // The copied toast, bottom left.
    Rectangle {
        objectName: "noteCopiedToast"
        visible: root.page.copiedToast.length > 0
        x: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        z: 300
        width: copiedText.implicitWidth + 20
        height: copiedText.implicitHeight + 12
        radius: 10
        color: Theme.alpha(Theme.neutral850, 0.95)
        Text { id: copiedText; anchors.centerIn: parent; textFormat: Text.PlainText; text: root.page.copiedToast; font.pixelSize: 12; font.weight: Font.Medium; color: Theme.neutral200 }
    }

    // What a change made on the page says to a screen reader (a note moved by its menu).
    PloxenAnnouncement { id: pageAnnouncement; objectName: "notesAnnouncement" }
    Connections {
        target: root.page
        function onAnnounced(words) { pageAnnouncement.announce(words) }
        function onNotesAboutToBeDeleted(ids) {
            root.focusAfterDeletion = root.successorOfCards(ids)
        }
        // The board holds the cards as they now stand (one may have moved to another column),
        // and the question of the deletion is still open: the keyboard goes on now, as closing
        // would hand it back to the card that went. The editor it was deleted in has closed:
        // the window's focus keeper, about to hand the keyboard on, hands it there.
        function onNotesDeleted() {
            const target = root.deletionTarget()
            root.focusAfterDeletion = ""
            if (!target)
                return
            editorLayer.focusGoesTo = target
            if (!root.editorOpen)
                target.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    // Where the keyboard goes once notes the user deleted have gone: the card that came after the
    // first of them in the Tab order (else the one before), or "Add note or todo manually" when
    // none is left; not back onto a card that is gone, nor on to whatever stands where it stood.
    // A note's id, "add", or empty: nothing to do.
    property string focusAfterDeletion: ""
    function successorOfCards(ids) {
        // The cards in the Tab order, column by column, each top to bottom (the board may be
        // hidden under the editor, which takes them out of the focus chain).
        const cards = grid.cardsInOrder()
        const first = cards.findIndex(card => card.noteId === ids[0])
        if (first < 0)
            return ""
        for (let i = first + 1; i < cards.length; ++i) {
            if (ids.indexOf(cards[i].noteId) < 0)
                return cards[i].noteId
        }
        for (let i = first - 1; i >= 0; --i) {
            if (ids.indexOf(cards[i].noteId) < 0)
                return cards[i].noteId
        }
        return "add"
    }
    function deletionTarget() {
        return focusAfterDeletion === "add" ? addNoteButton : (focusAfterDeletion.length > 0 ? grid.cardOf(focusAfterDeletion) : null)
    }

    // The editor card over a dimmed page; a click on the dimmed part closes it without saving.
    Item {
        id: editorLayer
        objectName: "noteEditorLayer"
        // Where the keyboard goes as the editor closes, when its note was deleted in it.
        property Item focusGoesTo: null
        onVisibleChanged: if (visible) focusGoesTo = null
        anchors.fill: parent
        z: 200
        // Not drawn under the connector sheet either: its text would show through the dimming.
        visible: root.page.editor !== null && root.page.connectorSheet === null
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.56)
            TapHandler { onTapped: root.page.closeEditor() }
        }
        Loader {
            id: editorLoader
            anchors.fill: parent
            anchors.margins: 24
            active: root.page.editor !== null
            sourceComponent: ModernNoteEditorSheet {
                model: root.page.editor
                Keys.onEscapePressed: root.page.closeEditor()
            }
            onLoaded: item.forceActiveFocus()
        }
    }
    Shortcut {
        sequence: "Escape"
        // Not while the category dropdown is open: Escape closes the dropdown alone.
        enabled: root.page.editor !== null && !root.page.editor.confirmingDelete && root.page.connectorSheet === null
                 && !root.page.editor.isCategoryDropdownOpen
        onActivated: root.page.closeEditor()
    }

    // The connector sheet of the pending request, centred over a dimmed page.
    Item {
        objectName: "connectorSheetLayer"
        anchors.fill: parent
        z: 250
        visible: root.page.connectorSheet !== null
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.45)
            TapHandler {}
        }
        Loader {
            anchors.centerIn: parent
            active: root.page.connectorSheet !== null
            sourceComponent: NoteConnectorActionSheet {
                model: root.page.connectorSheet
            }
            onLoaded: item.forceActiveFocus()
        }
    }
    Shortcut {
        sequence: "Escape"
        enabled: root.page.connectorSheet !== null
        onActivated: root.page.connectorSheet.dismiss()
    }
    Shortcut {
        sequence: "Escape"
        enabled: root.page.editor !== null && root.page.editor.confirmingDelete
        onActivated: root.page.editor.cancelDelete()
    }

    // The delete question of the selection.
    PloxenPopup {
        id: bulkQuestion
        readonly property var asked: root.page.bulkDeletion
        title: asked.title || ""
        question: asked.message || ""
        visible: asked.title !== undefined
        anchors.centerIn: parent
        width: 380
        padding: 20
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        onClosed: if (asked.title !== undefined) root.page.cancelDeleteSelection()
        onOpened: keepSelection.forceActiveFocus()
        // Over a scrim, as the other dialogs of the window.
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }
        background: Rectangle { objectName: "bulkDeleteConfirmation"; radius: 12; color: Theme.ploxenBg; border.width: 1; border.color: Qt.rgba(1, 1, 1, 0.1) }
        contentItem: Column {
            spacing: 14
            PloxenText { text: bulkQuestion.asked.title || ""; textFormat: Text.PlainText; font.pixelSize: 15; font.bold: true; color: Theme.ploxenText }
            PloxenText {
                objectName: "bulkDeleteMessage"
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: bulkQuestion.asked.message || ""
                font.pixelSize: 13
                color: Theme.ploxenTextMuted
            }
            Item {
                width: parent.width
                height: bulkRemove.implicitHeight
                ReminderPlainButton {
                    id: keepSelection
                    objectName: "bulkDeleteCancel"
                    title: "Cancel"
                    titleSize: 13
                    horizontalPadding: 14
                    foreground: Theme.ploxenTextMuted
                    fill: Theme.ploxenBg850
                    onClicked: root.page.cancelDeleteSelection()
                }
                ReminderPlainButton {
                    id: bulkRemove
                    objectName: "bulkDeleteConfirm"
                    anchors.right: parent.right
                    title: "Delete"
                    titleSize: 13
                    horizontalPadding: 18
                    foreground: "white"
                    fill: Theme.ploxenRed
                    onClicked: root.page.confirmDeleteSelection()
                }
            }
        }
    }

    // The delete question of a card.
    PloxenPopup {
        id: deleteQuestion
        readonly property var pending: root.page.pendingDeletion
        title: "Delete this note?"
        question: preview.text
        visible: pending.id !== undefined
        anchors.centerIn: parent
        width: 360
        padding: 20
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        onClosed: if (pending.id !== undefined) root.page.cancelDeletion()
        onOpened: keepButton.forceActiveFocus()
        background: Rectangle { objectName: "noteDeleteConfirmation"; radius: 12; color: Theme.ploxenBg; border.width: 1; border.color: Qt.rgba(1, 1, 1, 0.1) }
        contentItem: Column {
            spacing: 14
            PloxenText { text: "Delete this note?"; font.pixelSize: 15; font.bold: true; color: Theme.ploxenText }
            PloxenText {
                id: preview
                objectName: "noteDeletePreview"
                width: parent.width
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: "\u201C" + (deleteQuestion.pending.preview || "") + "\u201D will be removed. This cannot be undone."
                font.pixelSize: 13
                color: Theme.ploxenTextMuted
            }
            Item {
                width: parent.width
                height: removeButton.implicitHeight
                ReminderPlainButton {
                    id: keepButton
                    objectName: "noteDeleteKeep"
                    title: "Cancel"
                    titleSize: 13
                    horizontalPadding: 14
                    foreground: Theme.ploxenTextMuted
                    fill: Theme.ploxenBg850
                    onClicked: root.page.cancelDeletion()
                }
                ReminderPlainButton {
                    id: removeButton
                    objectName: "noteDeleteRemove"
                    anchors.right: parent.right
                    title: "Delete"
                    titleSize: 13
                    horizontalPadding: 18
                    foreground: "white"
                    fill: Theme.ploxenRed
                    onClicked: root.page.confirmDeletion()
                }
            }
        }
    }
}

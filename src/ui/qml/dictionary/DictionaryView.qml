// The dictionary page: header, origin tabs with search and "Clear auto-added", the pending
// suggestions, the words as cards packed into rows, the empty state, the editor and the clear
// confirmation. Everything it shows and does goes through `page` (a DictionaryPageModel).
import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

Rectangle {
    id: root
    required property var page
    color: Theme.ploxenPageBase
    implicitWidth: 900
    implicitHeight: 640

    Column {
        id: column
        anchors.fill: parent

        // Header
        Item {
            width: parent.width
            height: 20 + header.height + 14
            Row {
                id: header
                x: 20; y: 20
                width: parent.width - 40
                Column {
                    spacing: 3
                    width: parent.width - newWordButton.width
                    Text { text: "Dictionary"; font.pixelSize: 24; font.bold: true; color: Theme.ploxenText }
                    Text {
                        text: "Words Ploxen preserves and corrects while polishing your dictation."
                        font.pixelSize: 12; color: Theme.ploxenTextSecondary
                    }
                }
                PloxenButton {
                    id: newWordButton
                    objectName: "newWordButton"
                    title: "New word"
                    icon: "plus"
                    variant: PloxenButton.Variant.Black
                    onClicked: root.page.newWord()
                }
            }
        }

        // Controls
        Item {
            width: parent.width
            height: controls.height + 14
            Row {
                id: controls
                x: 20
                width: parent.width - 40
                spacing: 12
                DictionaryTabs {
                    id: tabs
                    tabs: root.page.tabs
                    selection: root.page.selectedTab
                    onSelected: raw => root.page.selectedTab = raw
                }
                Item { width: Math.max(0, controls.width - tabs.width - clearButton.width - search.width - 36); height: 1 }
                Rectangle {
                    id: clearButton
                    objectName: "clearAutoAddedButton"
                    visible: root.page.showsClearAutoAdded
                    width: visible ? clearLabel.implicitWidth + 20 : 0
                    height: clearLabel.implicitHeight + 16
                    radius: 8
                    color: Theme.ploxenBg850
                    border.color: Theme.ploxenBorder5
                    Text {
                        id: clearLabel
                        anchors.centerIn: parent
                        text: "Clear auto-added"; font.pixelSize: 12; font.weight: Font.DemiBold
                        color: Theme.ploxenTextSecondary
                    }
                    PloxenPressArea { name: "Clear auto-added"; onActivated: root.page.requestClearAutoAdded() }
                }
                Item {
                    id: search
                    width: root.page.searchExpanded ? Math.min(240, searchField.width) : searchButton.width
                    height: Math.max(searchField.implicitHeight, searchButton.height)
                    PloxenSearchField {
                        id: searchField
                        objectName: "searchField"
                        visible: root.page.searchExpanded
                        anchors.verticalCenter: parent.verticalCenter
                        placeholder: "Search words..."
                        text: root.page.searchText
                        onTextChanged: if (root.page.searchText !== text) root.page.searchText = text
                    }
                    PloxenIconButton {
                        id: searchButton
                        objectName: "searchButton"
                        visible: !root.page.searchExpanded
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "magnifyingglass"
                        name: "Search words"
                        onClicked: root.page.expandSearch()
                    }
                }
            }
        }

        // Words
        ScrollView {
            id: wordArea
            width: parent.width
            height: root.height - y
            clip: true
            onWidthChanged: root.page.availableWidth = width
            Component.onCompleted: root.page.availableWidth = width

            Column {
                width: wordArea.width
                spacing: 0

                Column {
                    objectName: "suggestions"
                    visible: root.page.suggestions.length > 0
                    x: 20
                    width: parent.width - 40
                    spacing: 10
                    bottomPadding: 18
                    Text { text: "Suggestions"; font.pixelSize: 13; font.weight: Font.DemiBold; color: Theme.ploxenText }
                    Repeater {
                        model: root.page.suggestions
                        delegate: Rectangle {
                            required property var modelData
                            width: parent.width
                            height: suggestionRow.implicitHeight + 20
                            radius: 10
                            color: Theme.ploxenBg
                            border.color: Theme.ploxenBorder5
                            Row {
                                id: suggestionRow
                                x: 10; y: 10
                                width: parent.width - 20
                                spacing: 10
                                Column {
                                    spacing: 2
                                    width: parent.width - ignoreButton.width - addButton.width - 20
                                    Text { textFormat: Text.PlainText; text: modelData.text; font.pixelSize: 13; font.weight: Font.Medium; color: Theme.ploxenText; elide: Text.ElideRight; width: parent.width }
                                    Text { text: "Suggested from your recent correction"; font.pixelSize: 11; color: Theme.ploxenTextSecondary }
                                }
                                Text {
                                    id: ignoreButton
                                    text: "Ignore"; font.pixelSize: 11; font.weight: Font.DemiBold; color: Theme.ploxenTextSecondary
                                    PloxenPressArea { name: "Ignore"; Accessible.description: modelData.text; ringRadius: 4; onActivated: root.page.ignoreSuggestion(modelData.id) }
                                }
                                Rectangle {
                                    id: addButton
                                    width: addLabel.implicitWidth + 20; height: addLabel.implicitHeight + 12
                                    radius: 7; color: Theme.ploxenBg850
                                    Text { id: addLabel; anchors.centerIn: parent; text: "Add"; font.pixelSize: 11; font.weight: Font.DemiBold; color: Theme.ploxenText }
                                    PloxenPressArea { name: "Add"; Accessible.description: modelData.text; onActivated: root.page.acceptSuggestion(modelData.id) }
                                }
                            }
                        }
                    }
                }

                Column {
                    objectName: "wordRows"
                    visible: root.page.rows.length > 0
                    x: 20
                    spacing: 10
                    bottomPadding: 20
                    Repeater {
                        model: root.page.rows
                        delegate: Row {
                            required property var modelData
                            spacing: 10
                            Repeater {
                                model: modelData
                                delegate: DictionaryCompactCard {
                                    required property var modelData
                                    word: modelData.word
                                    cardWidth: modelData.width
                                    isAutoAdded: modelData.isAutoAdded
                                    onEdit: root.page.editWord(modelData.word)
                                    onRemove: root.page.deleteWord(modelData.word)
                                }
                            }
                        }
                    }
                }

                Column {
                    objectName: "emptyState"
                    visible: root.page.rows.length === 0
                    width: parent.width
                    topPadding: 56
                    spacing: 12
                    Symbol {
                        objectName: "emptyIcon"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 40; height: 40
                        name: "book.closed"
                        pointSize: 40
                        weight: 0.6
                        opacity: 0.35
                        color: Theme.ploxenTextMuted
                    }
                    Text { objectName: "emptyTitle"; anchors.horizontalCenter: parent.horizontalCenter; textFormat: Text.PlainText; text: root.page.emptyTitle; font.pixelSize: 15; font.weight: Font.DemiBold; color: Theme.ploxenText }
                    Text { objectName: "emptyHint"; anchors.horizontalCenter: parent.horizontalCenter; textFormat: Text.PlainText; text: root.page.emptyHint; font.pixelSize: 12; color: Theme.ploxenTextSecondary }
                }
            }
        }
    }

    // The editor: a dimmed layer that blocks the page, and the modal in front of it.
    Rectangle {
        anchors.fill: parent
        visible: root.page.editorOpen
        color: "black"
        opacity: 0.48
        MouseArea { anchors.fill: parent }
    }
    DictionaryEditorModal {
        objectName: "editor"
        anchors.centerIn: parent
        visible: root.page.editorOpen
        title: root.page.editorTitle
        confirmTitle: root.page.editorConfirmTitle
        text: root.page.editorText
        canConfirm: root.page.editorCanConfirm
        error: root.page.editorError
        onTextEdited: value => root.page.editorText = value
        onCancel: root.page.closeEditor()
        onSave: root.page.saveEditor()
    }

    // What a card's Delete or the clear did, said to a screen reader.
    PloxenAnnouncement { id: pageNews; objectName: "dictionaryAnnouncement" }
    Connections {
        target: root.page
        function onAnnounced(words) { pageNews.announce(words) }
    }

    // The clear confirmation: the page dimmed and blocked, a card with the question and its two
    // answers in front.
    Rectangle {
        anchors.fill: parent
        visible: root.page.showClearAutoConfirm
        color: "black"
        opacity: 0.48
        MouseArea { anchors.fill: parent }
    }
    Rectangle {
        objectName: "clearConfirmation"
        visible: root.page.showClearAutoConfirm
        // A dialog over the page: it takes the keyboard as it shows and keeps it (ui/theme/KeyboardFocus).
        Accessible.role: Accessible.Dialog
        Accessible.name: "Clear auto-added words?"
        Accessible.description: "This removes only auto-added dictionary terms and keeps manual entries."
        onVisibleChanged: if (visible) forceActiveFocus()
        // Escape is its Cancel.
        Keys.onEscapePressed: event => {
            event.accepted = true
            root.page.answerClearAutoAdded(false)
        }
        anchors.centerIn: parent
        width: 420
        height: confirmation.implicitHeight + 40
        radius: 16
        color: Theme.ploxenBg850
        border.color: Theme.ploxenBorder10
        Column {
            id: confirmation
            x: 20; y: 20
            width: parent.width - 40
            spacing: 12
            PloxenText { width: parent.width; text: "Clear auto-added words?"; font.pixelSize: 16; font.weight: Font.DemiBold; color: Theme.ploxenText; wrapMode: Text.Wrap }
            PloxenText {
                width: parent.width
                text: "This removes only auto-added dictionary terms and keeps manual entries."
                font.pixelSize: 13
                color: Theme.ploxenTextSecondary
                wrapMode: Text.Wrap
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                PloxenButton {
                    objectName: "clearCancelButton"
                    title: "Cancel"
                    variant: PloxenButton.Variant.Outline
                    onClicked: root.page.answerClearAutoAdded(false)
                }
                PloxenButton {
                    objectName: "clearConfirmButton"
                    title: "Clear"
                    variant: PloxenButton.Variant.Danger
                    onClicked: root.page.answerClearAutoAdded(true)
                }
            }
        }
    }
}

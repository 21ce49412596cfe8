import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// The assistant chat: the header, the conversation (the cards placed above it, one bubble per
// message, the typing row) and the composer with its quick actions and Send or Stop. `page` is an
// AssistantChatViewModel; everything the user does goes through it.
Rectangle {
    id: root
    objectName: "assistantChatView"
    required property var page
    color: Theme.ploxenPageBase
    implicitWidth: 900
    implicitHeight: 640

    readonly property int chatHorizontalPadding: 40
    readonly property int composerHorizontalPadding: 32
    readonly property var composerModel: page.composer
    // The composer's text item.
    readonly property Item composerInput: composerView.input
    property bool isInputFocused: composerInput.activeFocus
    readonly property bool hasDraftText: root.page.inputText.trim().length > 0
    // Tab from the composer walks on into the chips: the row stays while one of them has the focus.
    readonly property bool chipFocused: !!root.Window.activeFocusItem && root.Window.activeFocusItem.parent === quickActions
    readonly property bool showsQuickActionsRow: isInputFocused || chipFocused || inputFrame.height > 45 || root.composerModel.isChecklistDrafting

    function scrollToBottom() {
        messageList.pinnedToEnd = true
        Qt.callLater(messageList.showEnd)
    }
    // After the collapse that a click outside the composer queues (and the list's own tap), so
    // that a reply's button that puts a draft into the composer leaves it open to edit.
    function focusComposer() {
        Qt.callLater(composerView.focusAtEnd)
    }
    function collapseComposer() {
        if (!composerInput.activeFocus)
            return
        // The list takes the keyboard where the user was reading: a list given the focus brings
        // its current (first) message into view, which is put back.
        const at = messageList.contentY
        messageList.forceActiveFocus()
        if (messageList.pinnedToEnd)
            messageList.showEnd()
        else
            messageList.contentY = at
    }
    // The composer keeps the keyboard after a send (and takes it back from Send), so the next
    // message can be typed straight away.
    function submit() {
        if (!hasDraftText)
            return
        root.page.send()
        if (!composerInput.activeFocus)
            focusComposer()
    }

    Connections {
        target: root.page
        function onMessagesChanged() { root.scrollToBottom() }
        function onSendingChanged() { root.scrollToBottom() }
    }
    Component.onCompleted: {
        root.page.attachComposer(composerInput)
        root.page.attachPage(root, composer)
        scrollToBottom()
    }

    // Ctrl+C with nothing selected in a text copies the selected reply.
    Shortcut {
        sequences: [StandardKey.Copy]
        enabled: root.page.selectedAssistantMessageID.length > 0 && !composerInput.activeFocus
                 && !(root.Window.activeFocusItem && root.Window.activeFocusItem.selectedText && root.Window.activeFocusItem.selectedText.length > 0)
        onActivated: root.page.copySelectedAssistantMessage()
    }

    Column {
        anchors.fill: parent

        Item {
            id: header
            width: parent.width
            height: 18 + titleText.implicitHeight + 10
            Row {
                x: root.chatHorizontalPadding
                y: 18
                spacing: 8
                PloxenText {
                    id: titleText
                    objectName: "assistantChatTitle"
                    text: qsTr("Assistant")
                    color: Theme.ploxenText
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                }
                FeatureHowToGhostTag {
                    anchors.verticalCenter: titleText.verticalCenter
                    visible: root.page.howToSteps.length > 0
                    steps: root.page.howToSteps
                }
            }
            TranscriptionModeGhostTag {
                objectName: "assistantChatRouteTag"
                visible: root.page.routeTag.length > 0
                anchors.right: parent.right
                anchors.rightMargin: root.chatHorizontalPadding
                y: 18 + (titleText.implicitHeight - height) / 2
                text: root.page.routeTag
            }
        }

        Rectangle { width: parent.width; height: 1; color: Theme.ploxenBorder5 }

        ListView {
            id: messageList
            objectName: "assistantChatMessages"
            width: parent.width
            height: parent.height - header.height - composer.height - undoBar.height - 2
            clip: true
            spacing: 8
            topMargin: 16
            bottomMargin: 16
            model: root.page.messages
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            // Replies finish their layout after they are placed (an answer's files, Markdown): the
            // list stays at its end while it was there, until the user scrolls away.
            property bool pinnedToEnd: true
            onMovementEnded: pinnedToEnd = atYEnd
            onContentHeightChanged: if (pinnedToEnd) Qt.callLater(messageList.showEnd)
            onHeightChanged: if (pinnedToEnd) Qt.callLater(messageList.showEnd)
            // The end of the conversation at the bottom; a conversation shorter than the list
            // starts at its top margin instead, so its first bubble is never cut by the top edge.
            function showEnd() {
                if (contentHeight + topMargin + bottomMargin <= height)
                    contentY = originY - topMargin
                else
                    positionViewAtEnd()
            }
            // The control the keyboard reached in a bubble (its buttons, its files, a card's)
            // scrolls into view; the list no longer keeps to its end. Only a move from one control
            // to another (a Tab) does: the focus that comes back with the window, or that is given
            // to a control as the page is made again or a layer over it closes (from nothing, or
            // from the window as a whole), leaves the list where the user left it.
            property Item focusBefore: null
            function showFocused() {
                const item = root.Window.activeFocusItem
                const from = focusBefore
                focusBefore = item
                if (!item || !from || from === item || !from.activeFocusOnTab || !from.visible)
                    return
                let inside = false
                for (let above = item; above; above = above.parent)
                    inside = inside || above === contentItem
                if (!inside)
                    return
                const top = item.mapToItem(contentItem, 0, 0).y
                const bottom = top + item.height
                if (top < contentY) {
                    pinnedToEnd = false
                    contentY = top - 12
                } else if (bottom > contentY + height) {
                    pinnedToEnd = false
                    contentY = bottom - height + 12
                }
            }
            Connections {
                target: root.Window.window
                function onActiveFocusItemChanged() { messageList.showFocused() }
            }
            // The rows just past the screen are made once the page has drawn, not before its first
            // frame.
            cacheBuffer: 0
            Timer {
                interval: 200
                running: true
                onTriggered: messageList.cacheBuffer = 320
            }
            // Whether the rows make their bubbles: once the list has stood at its end.
            property bool placed: false
            Component.onCompleted: {
                positionViewAtEnd()
                placed = true
                positionViewAtEnd()
            }
            TapHandler {
                onTapped: root.collapseComposer()
            }

            header: Column {
                width: messageList.width
                Column {
                    x: root.chatHorizontalPadding
                    width: parent.width - 2 * root.chatHorizontalPadding
                    spacing: 10
                    bottomPadding: root.page.rootCards.length > 0 ? 14 : 0
                    Repeater {
                        model: root.page.rootCards
                        delegate: AssistantActionCard {
                            required property var modelData
                            width: parent.width
                            card: modelData
                            onConfirmRequested: nextActionId => root.page.confirm(modelData.id, nextActionId)
                            onRejectRequested: root.page.reject(modelData.id)
                            onUseFinderRequested: root.page.useFinder(modelData.id)
                            onShowTerminalRequested: root.page.showTerminalCommands(modelData.id)
                            onEditRequested: revision => {
                                root.page.prepareRevisionDraft(modelData.id, revision)
                                root.focusComposer()
                            }
                            onRevisionEdited: text => root.page.setRevisionDraft(modelData.id, text)
                        }
                    }
                }
            }

            delegate: Item {
                id: row
                required property var modelData
                width: messageList.width
                // Until the list stands at its end a row only holds the place, at the list's height:
                // opening a long chat makes the few bubbles on screen at its newest messages, never
                // the oldest ones first.
                height: bubbleLoader.item ? bubbleLoader.item.implicitHeight : Math.max(messageList.height, 400)
                Loader {
                    id: bubbleLoader
                    active: messageList.placed
                    x: root.chatHorizontalPadding
                    width: row.width - 2 * root.chatHorizontalPadding
                    sourceComponent: AssistantBubble {
                        id: bubble
                        // An agent answer's content model is made now, for the bubble on screen.
                        message: row.modelData.kind === "agentAnswer"
                                 ? Object.assign({ agent: root.page.agentTurn(row.modelData.id) }, row.modelData)
                                 : row.modelData
                        selected: root.page.selectedAssistantMessageID === row.modelData.id
                        actionsEnabled: !root.page.isSending
                        onSelectRequested: root.page.selectAssistantMessage(row.modelData.id)
                        onCopyRequested: {
                            if (root.page.copyMessage(row.modelData.id))
                                bubble.markCopied()
                        }
                        onEditRequested: {
                            root.page.inputText = row.modelData.content
                            root.focusComposer()
                        }
                        onResendRequested: {
                            if (!root.page.isSending)
                                root.page.sendPrompt(row.modelData.content)
                        }
                        onConfirmRequested: (cardId, nextActionId) => root.page.confirm(cardId, nextActionId)
                        onRejectRequested: cardId => root.page.reject(cardId)
                        onUseFinderRequested: cardId => root.page.useFinder(cardId)
                        onShowTerminalRequested: cardId => root.page.showTerminalCommands(cardId)
                        onReviseRequested: (cardId, revision) => {
                            root.page.prepareRevisionDraft(cardId, revision)
                            root.focusComposer()
                        }
                        onRevisionEdited: (cardId, text) => root.page.setRevisionDraft(cardId, text)
                        onSourceOpened: index => root.page.openSource(row.modelData.id, index)
                        // A reference nothing can open is copied instead, with the confirmation.
                        onSavedNoteOpened: reference => {
                            if (!root.page.openSourceReference(reference) && root.page.copyText(reference))
                                bubble.markCopied()
                        }
                        onSuggestionTapped: suggestionId => {
                            if (root.page.applySuggestion(row.modelData.id, suggestionId))
                                root.focusComposer()
                        }
                        onFollowUpTapped: text => root.page.sendPrompt(text)
                        onRowAction: (rowId, action) => root.page.handleStructuredResultAction(row.modelData.id, rowId, action)
                        onOpenInPanelRequested: root.page.openInPanel(row.modelData.id)
                        canShare: root.page.canShare
                        onShareRequested: {
                            if (root.page.shareMessage(row.modelData.id))
                                bubble.markCopied()
                        }
                        onThumbRequested: vote => root.page.thumb(row.modelData.id, vote)
                        onReasonRequested: reasonId => root.page.chooseReason(row.modelData.id, reasonId)
                    }
                }
            }

            footer: Item {
                width: messageList.width
                height: typing.visible ? typing.height + 12 : 1
                Row {
                    id: typing
                    objectName: "assistantTyping"
                    visible: root.page.showsTypingIndicator
                    x: root.chatHorizontalPadding
                    y: 6
                    spacing: 10
                    BusyIndicator {
                        width: 18
                        height: 18
                        running: typing.visible
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    ThinkingWordCycler {
                        anchors.verticalCenter: parent.verticalCenter
                        color: Theme.ploxenTextMuted
                        interval: 2.4
                    }
                }
            }
        }

        Rectangle {
            id: undoBar
            objectName: "assistantUndoBar"
            visible: root.page.undoText.length > 0
            width: parent.width
            height: visible ? 40 : 0
            color: Theme.ploxenBgLight
            PloxenText {
                x: root.chatHorizontalPadding
                anchors.verticalCenter: parent.verticalCenter
                text: root.page.undoText
                textFormat: Text.PlainText
                color: Theme.ploxenText
                font.pixelSize: 13
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: root.chatHorizontalPadding
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                PloxenButton {
                    objectName: "assistantUndo"
                    title: qsTr("Undo")
                    size: PloxenButton.Size.Small
                    variant: PloxenButton.Variant.Outline
                    onClicked: root.page.undoDeletion()
                }
                PloxenButton {
                    title: qsTr("Dismiss")
                    size: PloxenButton.Size.Small
                    variant: PloxenButton.Variant.Ghost
                    onClicked: root.page.dismissUndo()
                }
            }
        }

        Rectangle { width: parent.width; height: 1; color: Theme.ploxenBorder5 }

        Item {
            id: composer
            objectName: "assistantComposer"
            width: parent.width
            height: composerColumn.implicitHeight + composerColumn.y + composerColumn.bottomGap

            Column {
                id: composerColumn
                x: root.composerHorizontalPadding
                y: root.showsQuickActionsRow ? 14 : 10
                readonly property int bottomGap: inputFrame.height > 45 || root.composerModel.isChecklistDrafting ? 28 : 12
                width: parent.width - 2 * root.composerHorizontalPadding
                spacing: 10

                Flickable {
                    visible: root.showsQuickActionsRow
                    width: parent.width
                    height: quickActions.height
                    contentWidth: quickActions.width
                    clip: true
                    Row {
                        id: quickActions
                        spacing: 8
                        Repeater {
                            model: root.composerModel.quickActions
                            delegate: AssistantComposerChip {
                                required property var modelData
                                objectName: "assistantQuickAction_" + modelData.action
                                symbol: modelData.icon
                                title: modelData.title
                                onClicked: {
                                    root.composerModel.applyTemplate(modelData.action)
                                    root.focusComposer()
                                }
                            }
                        }
                    }
                }

                // The templates the text holds.
                Flickable {
                    objectName: "assistantTemplateTags"
                    visible: root.showsQuickActionsRow && root.composerModel.templateTokens.length > 0
                    width: parent.width
                    height: templateTags.height
                    contentWidth: templateTags.width
                    clip: true
                    Row {
                        id: templateTags
                        spacing: 8
                        Repeater {
                            model: root.composerModel.templateTokens
                            delegate: AssistantComposerChip {
                                required property var modelData
                                objectName: "assistantTemplateTag_" + modelData.action
                                interactive: false
                                symbol: modelData.icon
                                title: modelData.title
                            }
                        }
                    }
                }

                ChecklistComposerCard {
                    visible: root.composerModel.isChecklistDrafting
                    width: parent.width
                    height: visible ? implicitHeight : 0
                    composer: root.composerModel
                    opacity: visible ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 200 } }
                }

                Item {
                    width: parent.width
                    height: inputFrame.height
                    Rectangle {
                        id: inputFrame
                        width: parent.width - sendButton.width - 10
                        height: composerView.measuredHeight
                        radius: 10
                        color: Theme.alpha(Theme.ploxenText, 0.035)
                        border.color: composerInput.activeFocus ? Theme.alpha(Theme.ploxenAccent, 0.25) : Theme.alpha(Theme.ploxenText, 0.06)
                        border.width: composerInput.activeFocus ? 1 : 0.5
                        AssistantComposerTextView {
                            id: composerView
                            anchors.fill: parent
                            composer: root.composerModel
                            enabled: root.page.signedIn
                            placeholder: root.page.signedIn ? root.composerModel.placeholder : qsTr("Sign in to use the assistant.")
                            onSubmit: root.submit()
                            onEscapePressed: root.collapseComposer()
                        }
                    }
                    // Send, or Stop while a reply is produced (enabled only when it can be stopped):
                    // a word in the expanded composer, a symbol in the one-line one.
                    AbstractButton {
                        id: sendButton
                        readonly property bool sending: root.page.isSending
                        readonly property bool expanded: inputFrame.height > 45 || root.composerModel.isChecklistDrafting
                        objectName: sending ? "assistantChatStop" : "assistantChatSend"
                        anchors.right: parent.right
                        anchors.bottom: inputFrame.bottom
                        implicitWidth: expanded ? sendLabel.implicitWidth + 28 : 44
                        implicitHeight: 44
                        focusPolicy: Qt.StrongFocus
                        enabled: sending ? root.page.canCancelCurrentRequest : (root.hasDraftText && root.page.signedIn)
                        Accessible.name: sending ? qsTr("Stop") : qsTr("Send")
                        opacity: enabled ? 1 : 0.45
                        contentItem: Item {
                            PloxenText {
                                id: sendLabel
                                visible: sendButton.expanded
                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: sendButton.sending ? qsTr("Stop") : qsTr("Send")
                                font.pixelSize: 12
                                font.weight: Font.Medium
                                color: "white"
                            }
                            Symbol {
                                visible: !sendButton.expanded
                                anchors.centerIn: parent
                                name: sendButton.sending ? "stop.fill" : "paperplane.fill"
                                pointSize: 13
                                color: "white"
                            }
                        }
                        background: Rectangle {
                            radius: 12
                            color: sendButton.sending ? Theme.alpha(Theme.ploxenYellow, 0.7) : Theme.alpha(Theme.ploxenAccent, 0.65)
                            border.width: sendButton.visualFocus ? 2 : 0
                            border.color: Theme.ploxenText
                        }
                        onClicked: {
                            if (sendButton.sending)
                                root.page.stop()
                            else
                                root.submit()
                        }
                    }
                }
            }
        }
    }

    // A screen reader hears a reply as it arrives, and a card as it comes up, each once; what the
    // chat held when the page opened is read where it is, not said again, nor is a reply whose
    // words were said where the request was made (a spoken command's hint).
    PloxenAnnouncement {
        id: arrivals
        objectName: "assistantChatAnnouncement"
        // What a card's button did that the chat does not show (a card dismissed).
        Connections {
            target: root.page
            function onAnnounced(words) { arrivals.announce(words) }
        }
        readonly property var messages: root.page.messages
        readonly property var rootCards: root.page.rootCards
        property var said: ({})
        property bool primed: false
        onMessagesChanged: Qt.callLater(look)
        onRootCardsChanged: Qt.callLater(look)
        Component.onCompleted: look()
        function look() {
            const news = []
            const sayOnce = (key, words) => {
                if (said[key] || !words || words.length === 0)
                    return
                said[key] = true
                if (primed)
                    news.push(words)
            }
            const cardsOf = (cards) => {
                for (const card of cards || [])
                    sayOnce("card:" + card.id, card.title)
            }
            cardsOf(root.page.rootCards)
            for (const message of root.page.messages || []) {
                if (message.role === "assistant" && !message.pending)
                    sayOnce("reply:" + message.id, message.heardAlready ? "" : message.content)
                cardsOf(message.cards)
            }
            primed = true
            if (news.length > 0)
                announce(news.join(" "))
        }
    }
}

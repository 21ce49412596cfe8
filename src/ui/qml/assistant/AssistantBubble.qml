import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals
import "../agent"

// One message of the chat: the user's text on the right, or a reply on the left in the richest
// form it supports (progress, the agent's answer, notes and reminders, a chip, Markdown, or
// paragraphs with a key-points or next-steps card and a checklist), its suggestion chips and the
// cards placed in it, and a toolbar. A click on a reply selects it for Ctrl+C.
Item {
    id: root
    objectName: "assistantBubble"

    // A row of AssistantChatViewModel.messages.
    required property var message
    property bool selected: false
    property bool actionsEnabled: true
    signal selectRequested()
    signal copyRequested()
    signal editRequested()
    signal resendRequested()
    signal confirmRequested(string cardId, string nextActionId)
    signal rejectRequested(string cardId)
    signal useFinderRequested(string cardId)
    signal showTerminalRequested(string cardId)
    signal reviseRequested(string cardId, string revision)
    signal revisionEdited(string cardId, string text)
    signal suggestionTapped(string suggestionId)
    signal sourceOpened(int index)
    // The saved-note chip's "Open note": the reference of the note the reply saved.
    signal savedNoteOpened(string reference)
    signal followUpTapped(string text)
    signal rowAction(string rowId, string action)
    signal openInPanelRequested()
    signal shareRequested()
    property bool canShare: false
    signal thumbRequested(string vote)
    signal reasonRequested(string reasonId)

    readonly property bool isUser: message.role === "user"
    // A reply in progress and the thinking label sit on the page without a card.
    readonly property bool plainShell: !isUser && (message.kind === "pending" || message.kind === "thinking")
    property bool didCopy: false
    // The ids of this reply's checklist items the user tapped an odd number of times (a set: the
    // ids are its keys). View state: not saved, gone when the bubble is made afresh.
    property var toggledChecklistItems: ({})

    implicitHeight: column.implicitHeight

    function markCopied() {
        didCopy = true
        copiedReset.restart()
    }
    Timer {
        id: copiedReset
        interval: 1200
        onTriggered: root.didCopy = false
    }
    // The user toolbar's button last used stays lit for 0.9 s; a newer one outlives the older timer.
    property string lastUserToolbarAction: ""
    // The toolbar's buttons take Tab, at rest too; a button pressed from the keyboard at rest
    // brings the toolbar in use, and the focus goes on with the same button there.
    property string pendingToolbarFocus: ""
    // The name and the action of a toolbar button by its symbol, shared by the buttons and the
    // picture of them at rest, which stands for them on the accessibility bus.
    function toolbarActionName(symbol) {
        switch (symbol) {
        case "square.and.arrow.up": return qsTr("Share message")
        case "arrow.clockwise": return qsTr("Send again")
        case "square.and.pencil": return qsTr("Edit message")
        case "doc.on.doc": return root.isUser ? qsTr("Copy message") : qsTr("Copy")
        case "hand.thumbsup": return "Mark response as helpful"
        case "hand.thumbsdown": return "Mark response as needing improvement"
        }
        return ""
    }
    function runToolbarAction(symbol) {
        switch (symbol) {
        case "square.and.arrow.up":
            root.markUserToolbarAction("share")
            root.shareRequested()
            break
        case "arrow.clockwise":
            if (!root.actionsEnabled)
                return
            root.markUserToolbarAction("resend")
            root.resendRequested()
            break
        case "square.and.pencil":
            root.markUserToolbarAction("edit")
            root.editRequested()
            break
        case "doc.on.doc":
            root.markUserToolbarAction("copy")
            root.copyRequested()
            break
        case "hand.thumbsup":
            root.thumbRequested("up")
            break
        case "hand.thumbsdown":
            root.thumbRequested("down")
            break
        }
    }
    function markUserToolbarAction(action) {
        if (!isUser)
            return
        lastUserToolbarAction = action
        toolbarMarkReset.restart()
    }
    Timer {
        id: toolbarMarkReset
        interval: 900
        onTriggered: root.lastUserToolbarAction = ""
    }

    HoverHandler { id: hover }

    Column {
        id: column
        width: root.width
        spacing: 6

        Rectangle {
            id: shell
            objectName: root.isUser ? "assistantUserBubble" : "assistantReplyBubble"
            readonly property real maxWidth: root.isUser ? Math.min(600, root.width * 0.8) : root.width
            width: root.isUser ? Math.min(maxWidth, plain.implicitWidth + 28) : root.width
            height: root.isUser ? plain.implicitHeight + 18 : reply.height + (root.plainShell ? 4 : 20)
            x: root.isUser ? root.width - width : 0
            radius: root.isUser ? 18 : 14
            color: root.isUser ? Qt.rgba(Theme.ploxenAccent.r, Theme.ploxenAccent.g, Theme.ploxenAccent.b, 0.16)
                               : (root.plainShell ? "transparent" : (root.selected ? Theme.ploxenBg850 : Theme.ploxenBgLight))
            border.color: root.selected ? Theme.ploxenAccent : Theme.ploxenBorder5
            border.width: root.plainShell ? 0 : 1

            // A click on a reply selects it; one on the user's own bubble does nothing.
            TapHandler {
                enabled: !root.isUser
                onTapped: root.selectRequested()
            }
            Loader {
                id: reply
                objectName: "assistantReplyBody"
                visible: !root.isUser
                active: !root.isUser
                x: root.plainShell ? 0 : 14
                y: root.plainShell ? 2 : 10
                width: shell.width - (root.plainShell ? 0 : 28)
                sourceComponent: {
                    switch (root.message.kind) {
                    case "pending": return pendingBody
                    case "thinking": return thinkingBody
                    case "agentAnswer": return agentBody
                    case "structuredResult": return structuredBody
                    case "savedNote": return chipBody
                    case "status": return chipBody
                    case "reminderSummary": return reminderBody
                    case "markdown": return markdownBody
                    default: return parsedBody
                    }
                }
            }
            PloxenText {
                id: plain
                objectName: "assistantBubbleText"
                visible: root.isUser
                x: 14
                y: 9
                width: Math.min(shell.maxWidth - 28, implicitWidth)
                text: root.message.content
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.ploxenText
                lineHeight: 1.2
                font.pixelSize: 14
            }
        }

        // The web pages a lookup's answer rests on, each opening in the browser.
        Column {
            objectName: "assistantReplySources"
            visible: !root.isUser && root.message.sources !== undefined && root.message.sources.length > 0
            width: column.width
            spacing: 2
            PloxenText {
                text: qsTr("Sources")
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: Theme.ploxenTextMuted
            }
            Repeater {
                model: root.isUser || root.message.sources === undefined ? [] : root.message.sources
                delegate: PloxenButton {
                    required property var modelData
                    required property int index
                    objectName: "assistantReplySource"
                    title: modelData.title
                    size: PloxenButton.Size.Small
                    variant: PloxenButton.Variant.Ghost
                    isDisabled: modelData.address === ""
                    onClicked: root.sourceOpened(index)
                }
            }
        }

        Flickable {
            objectName: "assistantSuggestionChips"
            visible: !root.isUser && root.message.suggestions !== undefined && root.message.suggestions.length > 0
            width: column.width
            height: visible ? chips.height : 0
            contentWidth: chips.width
            clip: true
            Row {
                id: chips
                spacing: 6
                Repeater {
                    model: root.isUser ? [] : root.message.suggestions
                    delegate: PloxenButton {
                        required property var modelData
                        objectName: "assistantSuggestionChip"
                        title: modelData.title
                        size: PloxenButton.Size.Small
                        variant: PloxenButton.Variant.Outline
                        isDisabled: !root.actionsEnabled
                        onClicked: root.suggestionTapped(modelData.id)
                    }
                }
            }
        }

        Repeater {
            model: root.message.cards
            delegate: AssistantActionCard {
                required property var modelData
                width: column.width
                card: modelData
                onConfirmRequested: nextActionId => root.confirmRequested(modelData.id, nextActionId)
                onRejectRequested: root.rejectRequested(modelData.id)
                onUseFinderRequested: root.useFinderRequested(modelData.id)
                onShowTerminalRequested: root.showTerminalRequested(modelData.id)
                onEditRequested: revision => root.reviseRequested(modelData.id, revision)
                onRevisionEdited: text => root.revisionEdited(modelData.id, text)
            }
        }

        Row {
            id: toolbar
            // The buttons are made while the toolbar is in use; at rest a picture of them, as
            // they look at rest, holds their place: a long chat would otherwise make its bubbles'
            // buttons before the first frame.
            readonly property bool inUse: hover.hovered || root.selected || root.didCopy || (root.message.vote || "") !== "" || root.lastUserToolbarAction !== ""
            spacing: 4
            x: root.isUser ? column.width - width : 0
            height: 32
            opacity: inUse ? 1 : 0.55
            visible: !root.message.pending && !root.plainShell
            Loader {
                objectName: "assistantBubbleToolbar"
                sourceComponent: !toolbar.inUse ? restingToolbar : (root.isUser ? userToolbar : assistantToolbar)
            }
            PloxenButton {
                visible: !root.isUser && root.message.opensInPanel === true
                objectName: "assistantBubbleOpenInPanel"
                anchors.verticalCenter: parent.verticalCenter
                title: qsTr("Open in panel")
                size: PloxenButton.Size.Small
                variant: PloxenButton.Variant.Ghost
                onClicked: root.openInPanelRequested()
            }
        }

        // After a vote: what the reply should do more or less of, and that it was kept.
        Column {
            objectName: "assistantFeedbackReasons"
            visible: !root.isUser && (root.message.vote || "") !== ""
            topPadding: 4
            spacing: 5
            PloxenText {
                textFormat: Text.PlainText
                text: root.message.feedbackPrompt || ""
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.ploxenTextMuted
            }
            Flow {
                width: column.width
                spacing: 6
                Repeater {
                    model: root.message.feedbackReasons || []
                    delegate: AbstractButton {
                        id: reasonChip
                        required property var modelData
                        readonly property bool chosen: root.message.reason === modelData.id
                        objectName: "assistantFeedbackReason_" + modelData.id
                        width: reasonText.implicitWidth + 18
                        height: reasonText.implicitHeight + 10
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: modelData.title
                        onClicked: root.reasonRequested(modelData.id)
                        contentItem: Text {
                            id: reasonText
                            textFormat: Text.PlainText
                            text: reasonChip.modelData.title
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: reasonChip.chosen ? Theme.ploxenText : Theme.ploxenTextMuted
                        }
                        background: Rectangle {
                            radius: height / 2
                            color: reasonChip.chosen ? Theme.alpha(Theme.ploxenText, 0.1) : Theme.alpha(Theme.ploxenBg925, 0.34)
                            border.width: reasonChip.visualFocus ? 2 : 1
                            border.color: reasonChip.visualFocus ? Theme.ploxenBlue : Theme.alpha(Theme.ploxenText, reasonChip.chosen ? 0.14 : 0.08)
                        }
                    }
                }
            }
            PloxenText {
                objectName: "assistantFeedbackSaved"
                width: column.width
                textFormat: Text.PlainText
                text: root.message.feedbackConfirmation || ""
                wrapMode: Text.Wrap
                font.pixelSize: 10
                font.weight: Font.Medium
                color: Theme.alpha(Theme.ploxenGreen, 0.85)
            }
        }
    }

    Component {
        id: pendingBody
        Row {
            spacing: 8
            BusyIndicator {
                width: 16
                height: 16
                running: true
                anchors.verticalCenter: parent.verticalCenter
            }
            PloxenText {
                objectName: "assistantPendingText"
                width: reply.width - 24
                anchors.verticalCenter: parent.verticalCenter
                text: root.message.pendingText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Theme.ploxenTextMuted
                font.pixelSize: 12
                font.weight: Font.DemiBold
                // The software renderer draws no shimmer: a slow pulse stands in.
                SequentialAnimation on opacity {
                    running: Theme.allowsIdleRepeatAnimations
                    loops: Animation.Infinite
                    NumberAnimation { from: 1; to: 0.55; duration: 725 }
                    NumberAnimation { from: 0.55; to: 1; duration: 725 }
                }
            }
        }
    }
    Component {
        id: thinkingBody
        PloxenText {
            text: qsTr("Thinking...")
            color: Theme.ploxenTextMuted
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }
    Component {
        id: agentBody
        AgentTurnContentView {
            turn: root.message.agent
        }
    }
    Component {
        id: structuredBody
        AssistantStructuredResultCard {
            result: root.message.structured
            onRowAction: (rowId, action) => root.rowAction(rowId, action)
        }
    }
    Component {
        id: chipBody
        Column {
            spacing: 8
            Row {
                readonly property bool isStatus: root.message.kind === "status"
                readonly property bool reminderTint: isStatus && root.message.status.reminder
                spacing: 8
                Rectangle {
                    width: chipLabel.implicitWidth + 14
                    height: chipLabel.implicitHeight + 6
                    radius: height / 2
                    color: parent.reminderTint ? Qt.rgba(Theme.ploxenCyan.r, Theme.ploxenCyan.g, Theme.ploxenCyan.b, 0.16) : Theme.ploxenBorder5
                    PloxenText {
                        id: chipLabel
                        anchors.centerIn: parent
                        text: parent.parent.isStatus ? root.message.status.label : (root.message.savedNoteLabel || qsTr("Saved note"))
                        textFormat: Text.PlainText
                        color: parent.parent.reminderTint ? Theme.ploxenCyan : Theme.ploxenTextMuted
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }
                PloxenText {
                    objectName: "assistantChipText"
                    width: reply.width - chipLabel.implicitWidth - 22
                    text: parent.isStatus ? root.message.status.message : root.message.savedNote
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.ploxenText
                    font.pixelSize: 13
                }
            }
            // The note the reply saved, opened on the Notes page.
            PloxenButton {
                objectName: "assistantSavedNoteOpen"
                visible: root.message.kind === "savedNote" && (root.message.savedNoteRef || "").length > 0
                title: qsTr("Open note")
                icon: "arrow.up.forward.square"
                iconPosition: PloxenButton.IconPosition.Trailing
                size: PloxenButton.Size.Small
                variant: PloxenButton.Variant.Ghost
                Accessible.description: qsTr("Open saved note")
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: qsTr("Open saved note")
                onClicked: root.savedNoteOpened(root.message.savedNoteRef)
            }
        }
    }
    Component {
        id: reminderBody
        Column {
            spacing: 8
            PloxenText {
                width: reply.width
                text: root.message.reminderSummary.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.ploxenText
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Repeater {
                model: root.message.reminderSummary.items
                delegate: PloxenText {
                    required property var modelData
                    width: reply.width
                    text: (modelData.isDone ? "\u2714 " : "\u25cb ") + modelData.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.strikeout: modelData.isDone
                    color: modelData.isDone ? Theme.ploxenTextMuted : Theme.ploxenText
                    font.pixelSize: 13
                }
            }
        }
    }
    Component {
        id: markdownBody
        AgentMarkdownView {
            objectName: "assistantReplyMarkdown"
            text: root.message.displayText
        }
    }
    Component {
        id: parsedBody
        Column {
            spacing: 11
            Repeater {
                model: root.message.paragraphs
                delegate: PloxenText {
                    required property var modelData
                    required property int index
                    objectName: "assistantParagraph"
                    width: reply.width
                    topPadding: modelData.heading && index > 0 ? 2 : 0
                    text: modelData.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    lineHeight: modelData.heading ? 1 : 1.25
                    color: Theme.ploxenText
                    font.pixelSize: modelData.heading ? 15 : 14
                    font.weight: modelData.heading ? Font.DemiBold : Font.Normal
                }
            }
            Rectangle {
                objectName: "assistantListCard"
                visible: root.message.numbered.length > 0 || root.message.bullets.length > 0
                width: reply.width
                height: visible ? listColumn.implicitHeight + 24 : 0
                radius: 14
                color: Theme.ploxenBg
                border.color: Theme.ploxenBorder5
                border.width: 1
                Column {
                    id: listColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 10
                    PloxenText {
                        text: (root.message.numbered.length > 0 ? "\u2234  " : "\u2022  ") + root.message.listTitle.toUpperCase()
                        textFormat: Text.PlainText
                        color: Theme.ploxenTextMuted
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                    }
                    Column {
                        width: listColumn.width
                        spacing: 8
                        Repeater {
                            model: root.message.numbered
                            delegate: AssistantBulletRow {
                                required property var modelData
                                width: listColumn.width
                                text: modelData.text
                                index: modelData.index
                                badgeText: modelData.badge
                                mainText: modelData.mainText
                                style: AssistantBulletRow.RowStyle.Step
                                offersTextAction: true
                                onTapTextAction: text => root.followUpTapped(text)
                            }
                        }
                        Rectangle {
                            visible: root.message.numbered.length > 0 && root.message.bullets.length > 0
                            width: listColumn.width
                            height: 5
                            color: "transparent"
                            Rectangle { y: 2; width: parent.width; height: 1; color: Theme.alpha(Theme.ploxenText, 0.06) }
                        }
                        Repeater {
                            model: root.message.bullets
                            delegate: AssistantBulletRow {
                                required property var modelData
                                width: listColumn.width
                                text: modelData.text
                                badgeText: modelData.badge
                                mainText: modelData.mainText
                                style: AssistantBulletRow.RowStyle.KeyPoint
                                actionSuggestion: modelData.suggestionId.length > 0 ? { id: modelData.suggestionId, title: modelData.actionTitle } : null
                                enabled: root.actionsEnabled || !actionSuggestion
                                onTapAction: suggestion => root.suggestionTapped(suggestion.id)
                            }
                        }
                    }
                }
            }
            AssistantChecklistCard {
                objectName: "assistantChecklistCard"
                visible: root.message.checklist.length > 0
                width: reply.width
                height: visible ? implicitHeight : 0
                items: root.message.checklist
                toggledItemIDs: root.toggledChecklistItems
                onToggledItemIDsEdited: ids => root.toggledChecklistItems = ids
            }
        }
    }
    Component {
        id: userToolbar
        Row {
            spacing: 4
            AssistantUtilityIconButton {
                keyboardReachable: true
                pendingFocus: root.pendingToolbarFocus
                visible: root.canShare
                objectName: "assistantBubbleShare"
                systemName: "square.and.arrow.up"
                isActive: root.lastUserToolbarAction === "share"
                Accessible.name: qsTr("Share message")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Share message")
                onClicked: {
                    root.markUserToolbarAction("share")
                    root.shareRequested()
                }
            }
            AssistantUtilityIconButton {
                keyboardReachable: true
                pendingFocus: root.pendingToolbarFocus
                objectName: "assistantBubbleResend"
                systemName: "arrow.clockwise"
                isActive: root.lastUserToolbarAction === "resend"
                enabled: root.actionsEnabled
                Accessible.name: qsTr("Send again")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Send again")
                onClicked: {
                    root.markUserToolbarAction("resend")
                    root.resendRequested()
                }
            }
            AssistantUtilityIconButton {
                keyboardReachable: true
                pendingFocus: root.pendingToolbarFocus
                objectName: "assistantBubbleEdit"
                systemName: "square.and.pencil"
                isActive: root.lastUserToolbarAction === "edit"
                Accessible.name: qsTr("Edit message")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Edit message")
                onClicked: {
                    root.markUserToolbarAction("edit")
                    root.editRequested()
                }
            }
            Loader { sourceComponent: copyControl }
        }
    }
    Component {
        id: assistantToolbar
        Row {
            spacing: 4
            Loader { sourceComponent: copyControl }
            AssistantUtilityIconButton {
                keyboardReachable: true
                pendingFocus: root.pendingToolbarFocus
                objectName: "assistantBubbleThumbUp"
                toggles: true
                systemName: root.message.vote === "up" ? "hand.thumbsup.fill" : "hand.thumbsup"
                isActive: root.message.vote === "up"
                Accessible.name: "Mark response as helpful"
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Helpful answer")
                onClicked: root.thumbRequested("up")
            }
            AssistantUtilityIconButton {
                keyboardReachable: true
                pendingFocus: root.pendingToolbarFocus
                objectName: "assistantBubbleThumbDown"
                toggles: true
                systemName: root.message.vote === "down" ? "hand.thumbsdown.fill" : "hand.thumbsdown"
                isActive: root.message.vote === "down"
                Accessible.name: "Mark response as needing improvement"
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Needs improvement")
                onClicked: root.thumbRequested("down")
            }
        }
    }
    // Copy, or "Copied" for a moment after a copy.
    Component {
        id: copyControl
        Row {
            AssistantUtilityIconButton {
                keyboardReachable: true
                pendingFocus: root.pendingToolbarFocus
                visible: !root.didCopy
                objectName: "assistantBubbleCopy"
                systemName: "doc.on.doc"
                isActive: root.lastUserToolbarAction === "copy"
                Accessible.name: root.isUser ? qsTr("Copy message") : qsTr("Copy")
                ToolTip.visible: root.isUser && hovered
                ToolTip.text: qsTr("Copy message")
                onClicked: {
                    root.markUserToolbarAction("copy")
                    root.copyRequested()
                }
            }
            Row {
                objectName: "assistantBubbleCopied"
                visible: root.didCopy
                height: 32
                spacing: 7
                leftPadding: 6
                rightPadding: 6
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "checkmark"
                    pointSize: 12
                    color: Theme.alpha(Theme.ploxenGreen, 0.9)
                }
                PloxenText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Copied")
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.alpha(Theme.ploxenGreen, 0.9)
                }
            }
        }
    }
    // The buttons at rest: not hovered, not active; the keyboard's as the real ones are.
    Component {
        id: restingToolbar
        Row {
            spacing: 4
            Repeater {
                model: root.isUser ? (root.canShare ? ["square.and.arrow.up"] : []).concat(["arrow.clockwise", "square.and.pencil", "doc.on.doc"])
                                   : ["doc.on.doc", "hand.thumbsup", "hand.thumbsdown"]
                delegate: Item {
                    required property string modelData
                    // Named for the button it stands for: a pointer resting here brings the buttons.
                    objectName: "assistantBubbleResting:" + modelData
                    width: 32
                    height: 32
                    // Assistive technology and the keyboard see the button it stands for, and
                    // can press it.
                    PloxenPressArea {
                        name: root.toolbarActionName(parent.modelData)
                        ringRadius: 9
                                onActivated: {
                            if (byKeyboard)
                                root.pendingToolbarFocus = parent.modelData
                            root.runToolbarAction(parent.modelData)
                            Qt.callLater(function() { root.pendingToolbarFocus = "" })
                        }
                    }
                    Symbol {
                        anchors.centerIn: parent
                        name: parent.modelData
                        pointSize: 11
                        weight: Font.DemiBold
                        color: Theme.alpha(Theme.ploxenTextMuted, 0.95)
                    }
                }
            }
        }
    }
}

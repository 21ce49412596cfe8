import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls
import "../window"

// One dictation of the history page: its day's title above the first row of a day, then the time,
// the text (a click copies it), the original and the processing trace when there are, a line
// saying so when nothing was pasted, and the actions: "Copied!" after a copy, otherwise, under the
// pointer or while it is the list's current row, copy, retry, delete and more. Rows of one day
// share a rounded card. From the keyboard the list's current row is its one Tab stop: the arrows
// move between rows, Return copies, Delete deletes, R retries, the menu key (or Shift+F10) opens
// the other actions.
Item {
    id: row
    required property var page
    required property int index
    required property string entryId
    required property string text
    required property string original
    required property string trace
    required property string delivery
    required property string time
    required property string group
    required property bool firstInGroup
    required property bool lastInGroup
    required property bool isNote
    required property bool isFailure
    required property bool retryOffered
    required property bool recoveryMissing
    required property bool canCopyOriginal
    required property bool canCopyTrace
    required property bool copied
    readonly property bool keyboardCurrent: activeFocus

    readonly property bool hovering: hover.hovered
    readonly property bool showsActions: (hovering || keyboardCurrent) && !copied
    function openMore() { if (moreButton.visible) moreMenu.open() }
    readonly property real titleBlock: dayGroup.titleBlock

    implicitHeight: titleBlock + body.implicitHeight
    Accessible.role: Accessible.ListItem
    Accessible.name: text
    activeFocusOnTab: ListView.isCurrentItem
    onActiveFocusChanged: if (activeFocus) ListView.view.positionViewAtIndex(index, ListView.Contain)

    function moveTo(step) {
        const list = ListView.view
        const target = Math.max(0, Math.min(list.count - 1, index + step))
        if (target === index)
            return
        list.currentIndex = target
        list.positionViewAtIndex(target, ListView.Contain)
        if (list.currentItem)
            list.currentItem.forceActiveFocus(Qt.TabFocusReason)
    }
    Keys.onUpPressed: moveTo(-1)
    Keys.onDownPressed: moveTo(1)
    Keys.onReturnPressed: page.copy(entryId)
    Keys.onEnterPressed: page.copy(entryId)
    Keys.onDeletePressed: page.remove(entryId)
    Keys.onMenuPressed: openMore()
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            openMore()
            event.accepted = true
        } else if (event.key === Qt.Key_R && event.modifiers === Qt.NoModifier && retryOffered) {
            page.retry(entryId)
            event.accepted = true
        }
    }

    // The row's share of its day's group: the day's title above the day's first row, and the
    // day's card, rounded only at its first and last rows.
    component RedesignedHistoryGroup: Item {
        id: group
        required property string title
        required property bool isFirst
        required property bool isLast
        // The gap above the title (none for the list's first day).
        property real titleTop: 0
        property real cardHeight: 0
        property color fill: "transparent"
        property bool focusShown: false
        readonly property real titleBlock: isFirst ? titleTop + groupTitle.implicitHeight + 12 : 0
        objectName: "historyGroup"
        implicitHeight: titleBlock + cardHeight

        PloxenText {
            id: groupTitle
            objectName: "historyGroupTitle"
            visible: group.isFirst
            y: group.titleTop
            textFormat: Text.PlainText
            text: group.title
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.neutral500
        }
        Item {
            y: group.titleBlock
            width: parent.width
            height: group.cardHeight
            clip: true
            Rectangle {
                x: 0
                y: group.isFirst ? 0 : -13
                width: parent.width
                height: parent.height + (group.isFirst ? 0 : 13) + (group.isLast ? 0 : 13)
                radius: 12
                color: Theme.neutral850
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.08)
            }
            Rectangle {
                anchors.fill: parent
                anchors.margins: 1
                color: group.fill
            }
            Rectangle {
                visible: !group.isLast
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: Qt.rgba(1, 1, 1, 0.05)
            }
            FocusRing { shown: group.focusShown; inset: 2; radius: 10 }
        }
    }

    RedesignedHistoryGroup {
        id: dayGroup
        width: parent.width
        title: row.group
        isFirst: row.firstInGroup
        isLast: row.lastInGroup
        titleTop: row.index === 0 ? 0 : 24
        cardHeight: body.implicitHeight
        fill: row.hovering ? Qt.rgba(1, 1, 1, 0.03) : (row.isNote ? Theme.alpha(Theme.ploxenBlue, 0.22) : "transparent")
        focusShown: row.keyboardCurrent
    }

    Item {
        id: body
        y: row.titleBlock
        width: parent.width
        implicitHeight: Math.max(content.implicitHeight, actions.implicitHeight) + 24

        Rectangle {
            objectName: "noteMarker"
            visible: row.isNote
            x: 16
            y: 12 + 6
            width: 3
            height: content.implicitHeight - 12
            radius: 2
            color: Theme.alpha(Theme.ploxenBlue, 0.85)
        }
        Row {
            id: content
            x: 16 + (row.isNote ? 15 : 0)
            y: 12
            width: body.width - x - actionsFrame.width - 12 - 16
            spacing: 12
            // The whole text area copies on a click.
            TapHandler { onTapped: row.page.copy(row.entryId) }
            PloxenText {
                objectName: "historyRowTime"
                width: 65
                textFormat: Text.PlainText
                text: row.time
                font.pixelSize: 11
                font.family: "monospace"
                color: Theme.neutral500
            }
            Column {
                width: content.width - 65 - 12
                spacing: 6
                PloxenText {
                    objectName: "historyRowText"
                    width: parent.width
                    text: row.text
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.neutral200
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                PloxenText {
                    objectName: "historyRowOriginal"
                    visible: row.original.length > 0
                    width: parent.width
                    text: row.original
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.neutral500
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                PloxenText {
                    objectName: "historyRowTrace"
                    visible: row.trace.length > 0
                    width: parent.width
                    text: row.trace
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    font.family: "monospace"
                    color: Theme.neutral500
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                PloxenText {
                    objectName: "historyRowDelivery"
                    visible: row.delivery.length > 0
                    width: parent.width
                    text: row.delivery
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.ploxenTextMuted
                    wrapMode: Text.Wrap
                }
                PloxenText {
                    visible: row.recoveryMissing
                    width: parent.width
                    text: "Recovery audio is no longer available."
                    font.pixelSize: 11
                    color: Theme.ploxenTextMuted
                    wrapMode: Text.Wrap
                }
            }
        }

        Item {
            id: actionsFrame
            anchors { right: parent.right; rightMargin: 16 + 4; top: parent.top; topMargin: 12 }
            width: 118 + (retryButton.visible ? retryButton.width + 6 : 0)
            height: actions.implicitHeight

            Row {
                id: actions
                anchors.right: parent.right
                spacing: 6
                Button {
                    id: retryButton
                    objectName: "historyRetryTranscription"
                    visible: row.isFailure && row.retryOffered
                    text: "Retry transcription"
                    icon.name: ""
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    focusPolicy: Qt.NoFocus
                    // The pointer's: the row's own keys do the same, and the bus reads the row.
                    Accessible.ignored: true
                    ToolTip.visible: hovered
                    ToolTip.text: "Retry using the saved recording"
                    onClicked: row.page.retry(row.entryId)
                }
                Rectangle {
                    objectName: "copiedBadge"
                    visible: row.copied
                    width: copiedText.implicitWidth + 12
                    height: copiedText.implicitHeight + 6
                    radius: 4
                    color: Qt.rgba(0.2, 0.78, 0.35, 0.15)
                    PloxenText {
                        id: copiedText
                        anchors.centerIn: parent
                        text: "Copied!"
                        font.pixelSize: 10
                        font.weight: Font.Medium
                        color: "#34c759"
                    }
                }
                ChromeIconButton {
                    objectName: "historyCopy"
                    focusPolicy: Qt.NoFocus
                    // The pointer's: the row's own keys do the same, and the bus reads the row.
                    Accessible.ignored: true
                    visible: row.showsActions
                    symbol: "doc.on.doc"
                    tooltip: "Copy"
                    symbolColor: Theme.neutral400
                    onClicked: row.page.copy(row.entryId)
                }
                ChromeIconButton {
                    objectName: "historyRetry"
                    focusPolicy: Qt.NoFocus
                    // The pointer's: the row's own keys do the same, and the bus reads the row.
                    Accessible.ignored: true
                    visible: row.showsActions && row.retryOffered && !row.isFailure
                    symbol: "arrow.clockwise"
                    tooltip: "Retry from cached audio"
                    symbolColor: Theme.ploxenBlue
                    faceColor: Theme.alpha(Theme.ploxenBlue, 0.12)
                    onClicked: row.page.retry(row.entryId)
                }
                ChromeIconButton {
                    objectName: "historyDelete"
                    focusPolicy: Qt.NoFocus
                    // The pointer's: the row's own keys do the same, and the bus reads the row.
                    Accessible.ignored: true
                    visible: row.showsActions
                    symbol: "trash"
                    tooltip: "Delete"
                    symbolColor: Theme.alpha(Theme.ploxenRed, 0.8)
                    onClicked: row.page.remove(row.entryId)
                }
                ChromeIconButton {
                    id: moreButton
                    objectName: "historyMore"
                    focusPolicy: Qt.NoFocus
                    // The pointer's: the row's own keys do the same, and the bus reads the row.
                    Accessible.ignored: true
                    visible: row.showsActions && (row.canCopyOriginal || row.canCopyTrace)
                    symbol: "ellipsis"
                    tooltip: "More actions"
                    symbolColor: moreMenu.visible ? Theme.ploxenText : Theme.neutral400
                    faceColor: moreMenu.visible ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(1, 1, 1, 0.05)
                    onClicked: moreMenu.open()
                    PloxenMenu {
                        id: moreMenu
                        title: "More actions"
                        y: moreButton.height + 4
                        MenuItem {
                            text: "Copy original"
                            visible: row.canCopyOriginal
                            height: visible ? implicitHeight : 0
                            onTriggered: row.page.copyOriginal(row.entryId)
                        }
                        MenuItem {
                            text: "Copy processing trace"
                            visible: row.canCopyTrace
                            height: visible ? implicitHeight : 0
                            onTriggered: row.page.copyTrace(row.entryId)
                        }
                    }
                }
            }
        }
    }

    HoverHandler { id: hover }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls
import "../window"

// One dictation of the home page's recent-history card: its text on one line (a click copies
// it), the raw transcript when clean-up changed it, and its word count and age. Under the pointer
// (or while its menu is open) the actions show on the right: copy, retry from the saved recording,
// delete and, for a cleaned-up text, a menu to copy the original; after a copy a green
// confirmation stands in their place. From the keyboard the card's current row is one Tab stop:
// the arrows move, Return copies, Delete deletes, R retries, the menu key opens the menu.
Item {
    id: row
    required property var history
    required property int index
    required property string entryId
    required property string text
    required property string original
    required property string meta
    required property bool retryOffered
    required property bool canCopyOriginal
    required property string feedback

    HomePalette { id: palette }

    readonly property bool hovering: hover.hovered
    readonly property bool menuOpen: moreMenu.visible
    readonly property bool keyboardCurrent: activeFocus
    readonly property bool showsButtons: feedback.length === 0 && (hovering || menuOpen || keyboardCurrent)

    implicitHeight: textColumn.implicitHeight + 24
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
    Keys.onReturnPressed: history.copy(entryId)
    Keys.onEnterPressed: history.copy(entryId)
    Keys.onDeletePressed: history.remove(entryId)
    Keys.onMenuPressed: if (canCopyOriginal) moreMenu.open()
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_R && event.modifiers === Qt.NoModifier && retryOffered) {
            history.retry(entryId)
            event.accepted = true
        }
    }

    // Under the pointer: a faint aurora wash and a hairline edge.
    Rectangle {
        anchors.fill: parent
        radius: 12
        visible: row.hovering
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.ploxenSidebarHover }
            GradientStop { position: 0.5; color: palette.alpha(palette.auroraTeal, 0.06) }
            GradientStop { position: 1; color: palette.alpha(palette.auroraPurpleSoft, 0.04) }
        }
        border.width: 0.8
        border.color: Theme.ploxenBorder10
    }
    FocusRing { shown: row.keyboardCurrent; inset: 1; radius: 12 }

    Column {
        id: textColumn
        x: 12
        y: 12
        width: row.width - 24 - 12 - actionsFrame.width
        spacing: 3
        Text {
            objectName: "recentRowText"
            width: parent.width
            text: row.text
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: row.hovering ? Theme.ploxenText : palette.alpha(Theme.ploxenText, 0.86)
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Text {
            objectName: "recentRowOriginal"
            visible: row.original.length > 0
            width: parent.width
            text: row.original
            textFormat: Text.PlainText
            font.pixelSize: 10
            color: Theme.neutral500
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Text {
            objectName: "recentRowMeta"
            width: parent.width
            height: 12
            text: row.meta
            textFormat: Text.PlainText
            font.pixelSize: 9
            font.family: "monospace"
            color: Theme.neutral600
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 7
            elide: Text.ElideRight
        }
        // A click on the text copies it, unless the actions or their menu are in the way.
        TapHandler { enabled: !actionsHover.hovered && !row.menuOpen; onTapped: row.history.copy(row.entryId) }
    }

    Item {
        id: actionsFrame
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        z: 2
        width: Math.max(actions.implicitWidth, confirmation.visible ? confirmation.width : 0)
        height: Math.max(actions.implicitHeight, confirmation.height)
        HoverHandler { id: actionsHover }

        Rectangle {
            id: confirmation
            objectName: "recentRowConfirmation"
            visible: row.feedback.length > 0
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            width: confirmationText.implicitWidth + 16
            height: confirmationText.implicitHeight + 12
            radius: height / 2
            color: palette.alpha(Theme.ploxenGreen, 0.14)
            Text {
                id: confirmationText
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: row.feedback
                font.pixelSize: 10
                font.weight: Font.Medium
                color: Theme.ploxenGreen
            }
        }

        Row {
            id: actions
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            spacing: 6
            visible: row.showsButtons
            HomeIconButton {
                objectName: "recentRowCopy"
                symbol: "doc.on.doc"
                tooltip: "Copy text"
                symbolColor: Theme.neutral500
                onClicked: row.history.copy(row.entryId)
            }
            HomeIconButton {
                objectName: "recentRowRetry"
                visible: row.retryOffered
                symbol: "arrow.clockwise"
                tooltip: "Retry from cached audio"
                symbolColor: Theme.ploxenBlue
                onClicked: row.history.retry(row.entryId)
            }
            HomeIconButton {
                objectName: "recentRowDelete"
                symbol: "trash"
                tooltip: "Delete"
                symbolColor: palette.alpha(Theme.ploxenRed, 0.8)
                onClicked: row.history.remove(row.entryId)
            }
            HomeIconButton {
                id: moreButton
                objectName: "recentRowMore"
                visible: row.canCopyOriginal
                implicitWidth: 38
                implicitHeight: 34
                active: row.menuOpen
                symbol: "ellipsis"
                tooltip: "More actions"
                symbolColor: row.menuOpen ? Theme.ploxenText : Theme.neutral500
                onClicked: row.menuOpen ? moreMenu.close() : moreMenu.open()
                PloxenMenu {
                    id: moreMenu
                    title: "More actions"
                    objectName: "recentRowMenu"
                    x: moreButton.width - width
                    y: moreButton.height + 4
                    width: 180
                    MenuItem {
                        objectName: "recentRowCopyOriginal"
                        text: "Copy original"
                        onTriggered: row.history.copyOriginal(row.entryId)
                    }
                }
            }
        }
    }

    HoverHandler { id: hover }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// The reminders page: the title with the count of active reminders, the how-to tag and "Create
// Reminder" with its popover; then the empty-state card, or the active reminders by due date and
// the completed section. `page` is a RemindersViewModel.
Rectangle {
    id: root
    required property var page
    color: Theme.neutral900

    Component.onCompleted: root.page.consumePendingDeepLinkIfPossible()

    Item {
        id: header
        objectName: "remindersHeader"
        x: 32
        y: 24
        width: root.width - 64
        height: Math.max(titles.implicitHeight, createButton.implicitHeight)
        z: 10

        Column {
            id: titles
            spacing: 4
            Row {
                spacing: 8
                PloxenText {
                    objectName: "remindersTitle"
                    text: "Reminders"
                    font.pixelSize: 26
                    font.bold: true
                    color: Theme.ploxenText
                }
                FeatureHowToGhostTag {
                    objectName: "remindersHowTo"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.page.howToSteps.length > 0
                    steps: root.page.howToSteps
                }
            }
            PloxenText {
                objectName: "activeCount"
                textFormat: Text.PlainText
                text: root.page.activeCountText
                font.pixelSize: 12
                color: Theme.neutral500
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        ReminderPlainButton {
            id: createButton
            objectName: "createReminderButton"
            anchors.right: parent.right
            symbol: "plus.circle.fill"
            title: "Create Reminder"
            titleSize: 12
            horizontalPadding: 14
            foreground: "black"
            fill: "white"
            onClicked: {
                root.page.openCreatePopover()
                form.textField.forceActiveFocus()
            }

            PloxenPopup {
                id: createPopover
                title: "Create Reminder"
                y: createButton.height + 8
                x: createButton.width - width
                width: 320
                padding: 20
                focus: true
                visible: root.page.isCreatePopoverShown
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                onClosed: root.page.isCreatePopoverShown = false
                background: Rectangle { objectName: "createReminderPopover"; radius: 12; color: Theme.ploxenBg; border.width: 1; border.color: Qt.rgba(1, 1, 1, 0.08) }
                contentItem: CreateReminderForm {
                    id: form
                    page: root.page
                    width: 280
                }
            }
        }
    }

    Rectangle {
        objectName: "remindersEmptyState"
        visible: root.page.isEmpty
        x: 32
        y: header.y + header.height + 16
        width: root.width - 64
        height: emptyColumn.implicitHeight + 40
        radius: 14
        color: Theme.alpha(Theme.neutral850, 0.62)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
        Column {
            id: emptyColumn
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 10
            PloxenText { text: "No active reminders"; font.pixelSize: 16; font.weight: Font.DemiBold; color: Theme.neutral200 }
            PloxenText {
                objectName: "remindersEmptyHint"
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: root.page.emptyHint
                font.pixelSize: 13
                color: Theme.neutral500
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "remindersList"
        visible: !root.page.isEmpty
        anchors.fill: parent
        anchors.topMargin: header.y + header.height + 16
        contentHeight: list.implicitHeight + 24
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: list
            x: 32
            width: scroller.width - 64
            spacing: 12

            PloxenText {
                objectName: "noActiveReminders"
                visible: root.page.upcoming.length === 0
                topPadding: 4
                width: parent.width
                text: "No active reminders"
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Theme.neutral500
            }
            // Rows kept in place as their due lines change, so the focus in one stays.
            PloxenKeyedListModel { id: upcomingRows }
            Connections {
                target: root.page
                function onListsChanged() { upcomingRows.sync(root.page.upcoming) }
            }
            Component.onCompleted: upcomingRows.sync(root.page.upcoming)
            Repeater {
                model: upcomingRows
                delegate: ReminderRow {
                    required property var model
                    width: list.width
                    page: root.page
                    reminder: model
                }
            }
            Item {
                visible: root.page.completedCount > 0
                width: parent.width
                height: completed.height + 6
                CompletedRemindersSection {
                    id: completed
                    y: 6
                    width: parent.width
                    page: root.page
                }
            }
        }
    }

    // What the page's buttons did, said to a screen reader (a reminder made, done, snoozed, deleted).
    PloxenAnnouncement { id: pageNews; objectName: "remindersAnnouncement" }
    Connections {
        target: root.page
        function onAnnounced(words) { pageNews.announce(words) }
    }

    // A removal that cannot be taken back waits for the user's answer here.
    PloxenPopup {
        id: confirm
        readonly property var asked: root.page.confirmation
        title: asked.title || ""
        question: asked.message || ""
        visible: asked.kind !== undefined
        anchors.centerIn: parent
        width: 360
        padding: 20
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        onClosed: if (visible === false && asked.kind !== undefined) root.page.cancelPending()
        onOpened: cancelAnswer.forceActiveFocus()
        background: Rectangle { objectName: "reminderConfirmation"; radius: 12; color: Theme.ploxenBg; border.width: 1; border.color: Qt.rgba(1, 1, 1, 0.1) }
        contentItem: Column {
            spacing: 14
            PloxenText {
                objectName: "confirmationTitle"
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: confirm.asked.title || ""
                font.pixelSize: 15
                font.bold: true
                color: Theme.ploxenText
            }
            PloxenText {
                objectName: "confirmationMessage"
                width: parent.width
                wrapMode: Text.Wrap
                text: confirm.asked.message || ""
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.ploxenTextMuted
            }
            Item {
                width: parent.width
                height: confirmAnswer.implicitHeight
                ReminderPlainButton {
                    id: cancelAnswer
                    objectName: "confirmationCancel"
                    title: "Cancel"
                    titleSize: 13
                    horizontalPadding: 14
                    foreground: Theme.ploxenTextMuted
                    fill: Theme.ploxenBg850
                    onClicked: root.page.cancelPending()
                }
                ReminderPlainButton {
                    id: confirmAnswer
                    objectName: "confirmationConfirm"
                    anchors.right: parent.right
                    title: confirm.asked.confirmTitle || ""
                    titleSize: 13
                    horizontalPadding: 18
                    foreground: "white"
                    fill: Theme.ploxenRed
                    onClicked: root.page.confirmPending()
                }
            }
        }
    }
}

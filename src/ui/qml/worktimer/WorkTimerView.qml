import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The work timer page: the header (title, number of sessions, grouping, summary by topic, Start
// Timer with its popover), the running or paused timer, the last seven days and the sessions.
// `page` is a WorkTimerPageModel.
Rectangle {
    id: root
    required property var page
    color: Theme.ploxenBg

    // The row in edit state keeps its values here while the user edits.
    property var editValues: ({})

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight + 24 + 26
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: column
            x: 30
            y: 24
            width: scroller.width - 60
            spacing: 18

            // --- Header -------------------------------------------------------------------
            Item {
                id: header
                objectName: "workTimerHeader"
                width: parent.width
                height: Math.max(titles.implicitHeight, controls.implicitHeight)
                z: 3200

                Column {
                    id: titles
                    spacing: 4
                    Row {
                        spacing: 8
                        PloxenText {
                            objectName: "workTimerTitle"
                            text: "Work Timer"
                            font.pixelSize: 28
                            font.bold: true
                            color: Theme.ploxenText
                        }
                        HowToTag {
                            objectName: "workTimerHowTo"
                            anchors.verticalCenter: parent.verticalCenter
                            steps: root.page.howToSteps
                        }
                    }
                    Text {
                        objectName: "sessionCount"
                        textFormat: Text.PlainText
                        text: root.page.countText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: Theme.ploxenTextMuted
                    }
                }

                Row {
                    id: controls
                    anchors.right: parent.right
                    spacing: 10

                    Row {
                        spacing: 6
                        z: 3000
                        anchors.verticalCenter: parent.verticalCenter
                        Symbol { name: "line.3.horizontal.decrease.circle"; pointSize: 14; color: Theme.ploxenTextMuted; anchors.verticalCenter: parent.verticalCenter }
                        PloxenSelectionDropdown {
                            id: grouping
                            objectName: "groupingDropdown"
                            width: 170
                            panelWidth: 190
                            maxHeight: 180
                            options: root.page.groupingOptions.map(o => o.value)
                            selection: root.page.groupingMode
                            displayText: function(value) {
                                const found = root.page.groupingOptions.find(o => o.value === value)
                                return found ? found.title : String(value)
                            }
                            onSelected: option => root.page.groupingMode = option
                            accessibleName: "Grouping: " + grouping.displayText(grouping.selection)
                            trigger: Rectangle {
                                width: 170
                                height: 32
                                radius: 10
                                color: grouping.isExpanded ? Theme.ploxenBgLight : Theme.alpha(Theme.ploxenBg850, 0.9)
                                border.width: 1
                                border.color: grouping.isExpanded ? Theme.alpha(Theme.ploxenBlue, 0.55) : Qt.rgba(1, 1, 1, 0.08)
                                Text {
                                    x: 12
                                    width: parent.width - 40
                                    anchors.verticalCenter: parent.verticalCenter
                                    textFormat: Text.PlainText
                                    text: grouping.displayText(grouping.selection)
                                    font.pixelSize: 12
                                    font.weight: Font.Medium
                                    color: Theme.ploxenText
                                    elide: Text.ElideRight
                                }
                                Symbol {
                                    anchors.right: parent.right
                                    anchors.rightMargin: 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: grouping.isExpanded ? "chevron.up" : "chevron.down"
                                    pointSize: 10
                                    color: Theme.ploxenTextMuted
                                }
                            }
                        }
                    }

                    Rectangle {
                        id: summarize
                        objectName: "summarizeButton"
                        visible: root.page.showsSummarizeButton
                        anchors.verticalCenter: parent.verticalCenter
                        width: summarizeRow.implicitWidth + 24
                        height: 32
                        radius: 8
                        color: Theme.alpha(Theme.ploxenBg850, 0.8)
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.1)
                        readonly property color tint: root.page.summaryNotice !== "" ? Theme.ploxenRed
                                                      : (root.page.showSummarizeSuccess ? Theme.ploxenGreen : Theme.ploxenTextMuted)
                        Row {
                            id: summarizeRow
                            anchors.centerIn: parent
                            spacing: 6
                            BusyIndicator {
                                visible: root.page.isSummarizing
                                running: visible
                                width: 14
                                height: 14
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Symbol {
                                visible: !root.page.isSummarizing
                                name: root.page.showSummarizeSuccess ? "checkmark" : "text.badge.star"
                                pointSize: 12
                                color: summarize.tint
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                id: summarizeText
                                textFormat: Text.PlainText
                                text: root.page.summaryNotice !== "" ? root.page.summaryNotice
                                      : (root.page.showSummarizeSuccess ? "Saved to Notes" : "Summarize by Topic")
                                font.pixelSize: 12
                                font.weight: Font.Medium
                                color: summarize.tint
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                        PloxenPressArea {
                            name: summarizeText.text
                            enabled: !root.page.isSummarizing
                            onActivated: root.page.summarizeByTopic()
                        }
                    }

                    Rectangle {
                        id: startButton
                        objectName: "startTimerButton"
                        anchors.verticalCenter: parent.verticalCenter
                        width: startRow.implicitWidth + 24
                        height: 32
                        radius: 8
                        color: "white"
                        opacity: root.page.startEnabled ? 1 : 0.4
                        Row {
                            id: startRow
                            anchors.centerIn: parent
                            spacing: 6
                            Symbol { name: "play.fill"; pointSize: 11; color: "black"; anchors.verticalCenter: parent.verticalCenter }
                            Text { text: "Start Timer"; font.pixelSize: 12; font.weight: Font.DemiBold; color: "black"; anchors.verticalCenter: parent.verticalCenter }
                        }
                        PloxenPressArea {
                            id: startTimerPress
                            name: "Start Timer"
                            enabled: root.page.startEnabled
                            onActivated: root.page.openStartPopover()
                        }

                        PloxenPopup {
                            id: startPopover
                            title: "Start Work Timer"
                            objectName: "startPopover"
                            y: startButton.height + 8
                            x: startButton.width - width
                            width: 300
                            padding: 20
                            modal: false
                            focus: true
                            // Escape is the form's Cancel (below); a click outside closes and keeps the text.
                            closePolicy: Popup.CloseOnPressOutside
                            visible: root.page.isStartPopoverShown
                            onOpened: taskField.forceActiveFocus()
                            onClosed: {
                                startPopover.filled = false
                                startCategory.isExpanded = false
                                root.page.isStartPopoverShown = false
                            }
                            background: Rectangle { radius: 12; color: Theme.ploxenBg; border.width: 1; border.color: Qt.rgba(1, 1, 1, 0.08) }

                            // The fields open with what was typed and not started or cancelled, or as new.
                            property bool filled: false
                            onAboutToShow: {
                                const kept = root.page.startValues
                                taskField.text = kept.taskName ?? ""
                                projectField.text = kept.projectName ?? "Uncategorized"
                                startCategory.selection = kept.categoryName ?? "General"
                                startCategory.newCategoryName = kept.newCategoryName ?? ""
                                startCategory.isExpanded = false
                                startPopover.filled = true
                            }
                            function edited() {
                                if (!startPopover.filled || !root.page.isStartPopoverShown)
                                    return
                                root.page.editStartValues(taskField.text, projectField.text, startCategory.selection, startCategory.newCategoryName)
                            }
                            function confirm() {
                                startCategory.isExpanded = false
                                root.page.confirmStartTimer(taskField.text, projectField.text, startCategory.selection)
                            }

                            contentItem: Column {
                                spacing: 16
                                Keys.onEscapePressed: root.page.cancelStart()
                                // Started, the keyboard goes on to the timer's Pause, which stands
                                // where Start Timer was pressed; cancelled, back to Start Timer.
                                readonly property Item focusGoesTo: root.page.timerState !== "idle" ? pausePress : null
                                PloxenText { text: "Start Work Timer"; font.pixelSize: 15; font.bold: true; color: Theme.ploxenText }
                                Column {
                                    width: parent.width
                                    spacing: 6
                                    PloxenText { text: "Task Name"; font.pixelSize: 11; color: Theme.ploxenTextMuted }
                                    TextField {
                                        id: taskField
                                        objectName: "taskNameField"
                                        Accessible.name: "Task Name"
                                        width: parent.width
                                        placeholderText: "e.g. Review PR #42"
                                        onTextEdited: startPopover.edited()
                                        color: Theme.ploxenText
                                        padding: 9
                                        background: Rectangle { radius: 8; color: Theme.ploxenBg850; border.width: 1; border.color: Qt.rgba(1, 1, 1, 0.1) }
                                        onAccepted: startPopover.confirm()
                                    }
                                }
                                Column {
                                    width: parent.width
                                    spacing: 6
                                    PloxenText { text: "Project (optional)"; font.pixelSize: 11; color: Theme.ploxenTextMuted }
                                    TextField {
                                        id: projectField
                                        objectName: "projectField"
                                        Accessible.name: "Project"
                                        width: parent.width
                                        placeholderText: "Uncategorized"
                                        onTextEdited: startPopover.edited()
                                        color: Theme.ploxenText
                                        padding: 9
                                        background: Rectangle { radius: 8; color: Theme.ploxenBg850; border.width: 1; border.color: Qt.rgba(1, 1, 1, 0.1) }
                                    }
                                }
                                Column {
                                    width: parent.width
                                    spacing: 6
                                    z: 10
                                    PloxenText { text: "Category (optional)"; font.pixelSize: 11; color: Theme.ploxenTextMuted }
                                    WorkTimerCategoryDropdown {
                                        id: startCategory
                                        page: root.page
                                        onSelectionChanged: startPopover.edited()
                                        onNewCategoryNameChanged: startPopover.edited()
                                    }
                                }
                                Row {
                                    width: parent.width
                                    spacing: 10
                                    Rectangle {
                                        width: cancelText.implicitWidth + 24
                                        height: 30
                                        radius: 8
                                        color: Theme.ploxenBg850
                                        Text { id: cancelText; anchors.centerIn: parent; text: "Cancel"; font.pixelSize: 12; color: Theme.ploxenTextMuted }
                                        PloxenPressArea { name: "Cancel"; onActivated: root.page.cancelStart() }
                                    }
                                    Item { width: parent.width - 20 - 2 * 60 - 4; height: 1 }
                                    Rectangle {
                                        objectName: "startButton"
                                        width: confirmText.implicitWidth + 24
                                        height: 30
                                        radius: 8
                                        color: "white"
                                        Text { id: confirmText; anchors.centerIn: parent; text: "Start"; font.pixelSize: 12; font.weight: Font.DemiBold; color: "black" }
                                        PloxenPressArea { name: "Start"; onActivated: startPopover.confirm() }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // --- Active timer ---------------------------------------------------------------
            Rectangle {
                id: banner
                objectName: "activeTimerBanner"
                visible: root.page.timerState !== "idle"
                readonly property bool running: root.page.timerState === "running"
                // Stopped, the keyboard goes back to Start Timer, which starts the next one.
                readonly property Item focusGoesTo: startTimerPress
                width: parent.width
                height: 28 + Math.max(bannerText.implicitHeight, 28)
                radius: 12
                color: Theme.alpha(Theme.ploxenBg850, 0.85)
                border.width: 1
                border.color: running ? Theme.alpha(Theme.ploxenGreen, 0.25) : Qt.rgba(1, 1, 1, 0.06)
                Row {
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    Rectangle {
                        width: 8
                        height: 8
                        radius: 4
                        anchors.verticalCenter: parent.verticalCenter
                        color: banner.running ? Theme.ploxenGreen : Theme.ploxenTextMuted
                    }
                    Column {
                        id: bannerText
                        spacing: 2
                        Text {
                            objectName: "activeTaskName"
                            textFormat: Text.PlainText
                            text: root.page.activeTaskName
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Theme.ploxenText
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        PloxenText {
                            objectName: "activeElapsed"
                            textFormat: Text.PlainText
                            text: root.page.elapsedText
                            font.family: "monospace"
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: Theme.ploxenTextMuted
                        }
                    }
                }
                Row {
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    Rectangle {
                        objectName: banner.running ? "pauseButton" : "resumeButton"
                        width: 28
                        height: 28
                        radius: 6
                        color: Theme.ploxenBg850
                        Symbol { anchors.centerIn: parent; name: banner.running ? "pause.fill" : "play.fill"; pointSize: 11; color: Theme.ploxenTextMuted }
                        PloxenPressArea { id: pausePress; name: banner.running ? "Pause" : "Resume"; onActivated: banner.running ? root.page.pause() : root.page.resume() }
                    }
                    Rectangle {
                        objectName: "stopButton"
                        width: 28
                        height: 28
                        radius: 6
                        color: Theme.ploxenBg850
                        Symbol { anchors.centerIn: parent; name: "stop.fill"; pointSize: 11; color: Theme.ploxenRed }
                        PloxenPressArea { name: "Stop"; onActivated: root.page.stop() }
                    }
                }
            }

            // --- Last 7 days ----------------------------------------------------------------
            Rectangle {
                objectName: "weeklySummary"
                width: parent.width
                height: weeklyColumn.implicitHeight + 32
                radius: 14
                color: Theme.alpha(Theme.ploxenBg850, 0.74)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.08)
                Column {
                    id: weeklyColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 12
                    PloxenText { text: "Last 7 Days"; font.pixelSize: 16; font.weight: Font.DemiBold; color: Theme.ploxenText }
                    Row {
                        id: days
                        width: parent.width
                        spacing: 10
                        Repeater {
                            model: root.page.weekly
                            delegate: Column {
                                required property var modelData
                                width: (days.width - 60) / 7
                                spacing: 6
                                PloxenText { anchors.horizontalCenter: parent.horizontalCenter; textFormat: Text.PlainText; text: modelData.label; font.pixelSize: 11; font.weight: Font.Medium; color: Theme.ploxenTextMuted }
                                Item {
                                    width: parent.width
                                    height: 120
                                    Rectangle {
                                        anchors.bottom: parent.bottom
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        width: 24
                                        height: modelData.barHeight
                                        radius: 5
                                        color: Theme.alpha(Theme.ploxenAccent, 0.55)
                                    }
                                }
                                PloxenText { anchors.horizontalCenter: parent.horizontalCenter; textFormat: Text.PlainText; text: modelData.durationText; font.pixelSize: 10; font.weight: Font.Medium; color: Theme.ploxenTextMuted }
                            }
                        }
                    }
                }
            }

            // --- Sessions -------------------------------------------------------------------
            Rectangle {
                objectName: "sessionsList"
                width: parent.width
                height: sessionsColumn.implicitHeight + 32
                radius: 14
                color: Theme.alpha(Theme.ploxenBg850, 0.74)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.08)
                Column {
                    id: sessionsColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 12
                    PloxenText { text: "Sessions"; font.pixelSize: 16; font.weight: Font.DemiBold; color: Theme.ploxenText }

                    Column {
                        objectName: "emptySessions"
                        visible: root.page.sessionCount === 0
                        width: parent.width
                        topPadding: 20
                        bottomPadding: 20
                        spacing: 8
                        Symbol { anchors.horizontalCenter: parent.horizontalCenter; name: "timer"; pointSize: 24; color: Theme.ploxenTextMuted }
                        PloxenText { anchors.horizontalCenter: parent.horizontalCenter; text: "No sessions yet"; font.pixelSize: 13; font.weight: Font.Medium; color: Theme.ploxenTextMuted }
                        PloxenText { anchors.horizontalCenter: parent.horizontalCenter; textFormat: Text.PlainText; text: "Click \"Start Timer\" to begin tracking your work."; font.pixelSize: 12; color: Theme.alpha(Theme.ploxenTextMuted, 0.7) }
                    }

                    Column {
                        visible: root.page.sessionCount > 0
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: root.page.groups
                            delegate: Column {
                                required property var modelData
                                width: sessionsColumn.width
                                spacing: 8
                                Item {
                                    visible: modelData.showsHeader
                                    width: parent.width
                                    height: visible ? 22 : 0
                                    PloxenText { x: 2; anchors.bottom: parent.bottom; textFormat: Text.PlainText; text: modelData.title; font.pixelSize: 12; font.weight: Font.DemiBold; color: Theme.ploxenTextMuted }
                                    PloxenText { anchors.right: parent.right; anchors.rightMargin: 2; anchors.bottom: parent.bottom; textFormat: Text.PlainText; text: modelData.count; font.pixelSize: 11; font.weight: Font.DemiBold; color: Theme.alpha(Theme.ploxenTextMuted, 0.8) }
                                }
                                Repeater {
                                    model: modelData.sessions
                                    delegate: WorkTimerSessionRow {
                                        required property var modelData
                                        width: sessionsColumn.width
                                        page: root.page
                                        session: modelData
                                        // Made anew after a deletion: the row now in the deleted
                                        // one's place takes the keyboard.
                                        Component.onCompleted: if (session.id === root.sessionAfterDeletion) deletion.focusGoesTo = firstControl
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // What the page's keys did, said to a screen reader (the timer started, paused, resumed or
    // stopped; a session deleted).
    PloxenAnnouncement { id: pageNews; objectName: "workTimerAnnouncement" }
    Connections {
        target: root.page
        function onAnnounced(words) { pageNews.announce(words) }
    }

    // A session's Delete asks first. Once it is gone the keyboard goes to the session after it
    // (else the one before), or to Start Timer when it was the last.
    property string sessionAfterDeletion: ""
    PloxenQuestion {
        id: deletion
        objectName: "sessionDeleteQuestion"
        readonly property var pending: root.page.pendingDeletion
        title: "Delete this session?"
        message: "\u201C" + (pending.taskName || "") + "\u201D will be removed. This cannot be undone."
        visible: pending.id !== undefined
        onClosed: root.page.cancelDeletion()
        onConfirmed: {
            const ids = []
            for (const group of root.page.groups)
                for (const session of group.sessions)
                    ids.push(session.id)
            const at = ids.indexOf(pending.id)
            root.sessionAfterDeletion = at < 0 ? "" : (ids[at + 1] || ids[at - 1] || "")
            deletion.focusGoesTo = startTimerPress
            root.page.confirmDeletion()
            root.sessionAfterDeletion = ""
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The insights column beside the transcript: "Insights", the four tabs, the connector chips while
// the meeting has something to send, the running job with "Cancel", and the selected tab's card
// (the overview, the top key points, the meeting's status and export, the recent meetings).
// Every value comes in through `insights` and `recent` (MeetingScreenController); every tap
// leaves through a signal.
MeetingGlassPanel {
    id: panel
    property var insights: ({})
    property var recent: []
    property string selectedTab: "summary"
    signal tabChosen(string tab)
    signal connectorChosen(string kind)
    signal cancelProcessing()
    signal sessionChosen(string id)
    signal exportChosen()
    signal documentChosen(string kind)


    cornerRadius: 20
    whiteOverlay: 0.008
    borderOpacity: 0.042
    includeTint: true

    // A tab of the insights: the one shown is the chosen one on the bus too.
    component Pill: Item {
        id: pill
        property string caption
        property bool isSelected: false
        signal clicked()
        // 10 rather than 14 at the sides: four captions fit the column's 284 points then.
        implicitWidth: pillText.implicitWidth + 20
        implicitHeight: pillText.implicitHeight + 16
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: Qt.rgba(1, 1, 1, pill.isSelected ? 0.04 : 0.026)
            border.width: 1
            border.color: pillPress.KeyboardLook.shown ? Theme.alpha(Theme.ploxenCyan, 0.5) : Qt.rgba(1, 1, 1, pill.isSelected ? 0.11 : 0.04)
        }
        Text {
            id: pillText
            anchors.centerIn: parent
            text: pill.caption
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: pill.isSelected ? Theme.alpha(Theme.ploxenText, 0.9) : Theme.ploxenTextMuted
        }
        // A press here is the tab's alone, not the page's behind it as well.
        TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds }
        PloxenPressArea {
            id: pillPress
            ringRadius: 13
            name: pill.caption
            Accessible.role: Accessible.PageTab
            Accessible.checkable: true
            Accessible.checked: pill.isSelected
            onActivated: pill.clicked()
        }
    }

    component Chip: AbstractButton {
        id: chip
        property string caption
        property string symbol
        padding: 0
        leftPadding: 9
        rightPadding: 9
        topPadding: 7
        bottomPadding: 7
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: caption
        background: Rectangle {
            radius: 8
            color: Qt.rgba(1, 1, 1, 0.026)
            border.width: 0.8
            border.color: chip.KeyboardLook.shown ? Theme.alpha(Theme.ploxenCyan, 0.5) : Qt.rgba(1, 1, 1, 0.072)
        }
        contentItem: Row {
            spacing: 6
            Symbol { anchors.verticalCenter: parent.verticalCenter; name: chip.symbol; pointSize: 10; weight: 600; color: Theme.alpha(Theme.ploxenText, 0.9) }
            PloxenText {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.caption
                textFormat: Text.PlainText
                font.pixelSize: 10
                font.weight: Font.DemiBold
                color: Theme.alpha(Theme.ploxenText, 0.9)
            }
        }
    }

    component CardHeading: PloxenText {
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
        font.letterSpacing: 1
        color: Theme.ploxenCyan
    }

    component OpenLink: AbstractButton {
        id: link
        property string caption
        padding: 0
        topPadding: 2
        bottomPadding: 2
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: caption
        contentItem: Text {
            text: link.caption
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.DemiBold
            font.underline: link.hovered || link.KeyboardLook.shown
            color: Theme.ploxenCyan
        }
    }

    component EmptyLine: PloxenText {
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.ploxenTextMuted
    }

    // Why no summary or key points were made, under the empty card's line.
    component WhyNotLine: PloxenText {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.ploxenText
    }

    // The Summary tab's card: the overview paragraph and the link to the whole summary.
    component MeetingSideSummaryPreview: MeetingGlassPanel {
        id: summaryPreview
        // The overview as the screen shows it: whether there is one, its paragraph, its lines.
        property var summary: ({shown: false})
        signal openRequested()
        height: summaryColumn.implicitHeight + 32
        cornerRadius: 12
        whiteOverlay: 0.006
        borderOpacity: 0.045
        Column {
            id: summaryColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10
            CardHeading { visible: summaryPreview.summary.shown; text: "Overview" }
            PloxenText {
                objectName: "meetingSummaryParagraph"
                visible: summaryPreview.summary.shown
                width: parent.width
                text: summaryPreview.summary.paragraph || ""
                // Read out whole, also where the card cuts it short.
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: summaryPreview.summary.lineLimit || 4
                elide: Text.ElideRight
                lineHeightMode: Text.FixedHeight
                lineHeight: 13 * 1.25 + 4
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Theme.ploxenText
            }
            EmptyLine { visible: !summaryPreview.summary.shown; text: "No summary yet" }
            // Where a summary was asked for and none could be made: why.
            WhyNotLine {
                objectName: "meetingSummaryWhyNot"
                visible: !summaryPreview.summary.shown && text !== ""
                width: parent.width
                text: summaryPreview.summary.whyNot || ""
            }
            OpenLink {
                objectName: "meetingOpenSummary"
                visible: summaryPreview.summary.shown
                caption: "Open summary"
                onClicked: summaryPreview.openRequested()
            }
        }
    }

    // The Key Points tab's card: the top key points and the link to all of them.
    component MeetingSideKeyPointsPreview: MeetingGlassPanel {
        id: keyPointsPreview
        // The first key points, each a headline and its detail.
        property var items: []
        // Why the last request made none, when it made none.
        property string whyNot: ""
        signal openRequested()
        height: keyColumn.implicitHeight + 32
        cornerRadius: 12
        whiteOverlay: 0.006
        borderOpacity: 0.045
        Column {
            id: keyColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
            readonly property var items: keyPointsPreview.items
            CardHeading { visible: keyColumn.items.length > 0; text: "Top Key Points" }
            Repeater {
                model: keyColumn.items
                delegate: Row {
                    required property var modelData
                    width: keyColumn.width
                    spacing: 8
                    Rectangle {
                        y: 6
                        width: 5
                        height: 5
                        radius: 2.5
                        gradient: MeetingAurora {}
                    }
                    Column {
                        width: parent.width - 13
                        spacing: 3
                        PloxenText {
                            width: parent.width
                            text: modelData.headline
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Theme.ploxenText
                        }
                        PloxenText {
                            visible: modelData.detail !== ""
                            width: parent.width
                            text: modelData.detail
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.pixelSize: 12
                            color: Theme.ploxenTextMuted
                        }
                    }
                }
            }
            EmptyLine { visible: keyColumn.items.length === 0; text: "No key points yet" }
            WhyNotLine {
                objectName: "meetingKeyPointsWhyNot"
                visible: keyColumn.items.length === 0 && text !== ""
                width: parent.width
                text: keyPointsPreview.whyNot
            }
            OpenLink {
                objectName: "meetingOpenKeyPoints"
                visible: keyColumn.items.length > 0
                caption: "Open key points"
                onClicked: keyPointsPreview.openRequested()
            }
        }
    }

    Column {
        id: rows
        x: 18
        y: 18
        width: parent.width - 36
        spacing: 14

        PloxenText {
            text: "Insights"
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.ploxenText
        }

        Row {
            objectName: "meetingInsightTabs"
            spacing: 8
            Repeater {
                model: [{tab: "summary", caption: "Summary"}, {tab: "keyPoints", caption: "Key Points"},
                        {tab: "info", caption: "Info"}, {tab: "recent", caption: "Recent"}]
                delegate: Pill {
                    required property var modelData
                    objectName: "meetingTab_" + modelData.tab
                    caption: modelData.caption
                    isSelected: panel.selectedTab === modelData.tab
                    onClicked: panel.tabChosen(modelData.tab)
                }
            }
        }

        Row {
            objectName: "meetingConnectorChips"
            visible: panel.insights.canUseConnectorActions === true
            spacing: 8
            Chip { objectName: "meetingChip_notion"; caption: "Notion"; symbol: "doc.text"; onClicked: panel.connectorChosen("notion") }
            Chip { objectName: "meetingChip_slack"; caption: "Slack"; symbol: "bubble.left.and.bubble.right"; onClicked: panel.connectorChosen("slack") }
            Chip { objectName: "meetingChip_calendar"; caption: "Follow-up"; symbol: "calendar.badge.plus"; onClicked: panel.connectorChosen("calendar") }
        }

        Item {
            objectName: "meetingProcessingRow"
            visible: panel.insights.processing !== undefined && panel.insights.processing.shown === true
            width: parent.width
            height: visible ? Math.max(jobText.implicitHeight, cancelButton.implicitHeight) + 4 : 0
            PloxenText {
                id: jobText
                objectName: "meetingProcessingMessage"
                anchors { left: parent.left; right: cancelButton.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                text: panel.insights.processing ? panel.insights.processing.message : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.ploxenTextMuted
            }
            AbstractButton {
                id: cancelButton
                objectName: "meetingCancelProcessing"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                padding: 0
                leftPadding: 10
                rightPadding: 10
                topPadding: 6
                bottomPadding: 6
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: "Cancel"
                background: Rectangle {
                    radius: 8
                    color: Qt.rgba(1, 1, 1, 0.045)
                    border.width: 0.8
                    border.color: cancelButton.KeyboardLook.shown ? Theme.alpha(Theme.ploxenCyan, 0.5) : Qt.rgba(1, 1, 1, 0.08)
                }
                contentItem: Text {
                    text: "Cancel"
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.ploxenText
                }
                onClicked: panel.cancelProcessing()
            }
        }
    }

    // The selected tab's content fills what is left; only the recent list scrolls.
    Item {
        id: tabArea
        anchors { left: parent.left; right: parent.right; top: rows.bottom; bottom: parent.bottom; leftMargin: 18; rightMargin: 18; topMargin: 14; bottomMargin: 18 }
        clip: true

        MeetingSideSummaryPreview {
            objectName: "meetingSummaryPreview"
            visible: panel.selectedTab === "summary"
            width: parent.width
            summary: panel.insights.summary || ({shown: false})
            onOpenRequested: panel.documentChosen("summary")
        }

        MeetingSideKeyPointsPreview {
            objectName: "meetingKeyPointsPreview"
            visible: panel.selectedTab === "keyPoints"
            width: parent.width
            items: panel.insights.keyPoints || []
            whyNot: panel.insights.keyPointsWhyNot || ""
            onOpenRequested: panel.documentChosen("keyPoints")
        }

        MeetingGlassPanel {
            objectName: "meetingInfoCard"
            visible: panel.selectedTab === "info"
            width: parent.width
            height: infoColumn.implicitHeight + 28
            cornerRadius: 12
            whiteOverlay: 0.006
            borderOpacity: 0.045
            Column {
                id: infoColumn
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 12
                Repeater {
                    model: [{label: "Status", value: panel.insights.status || ""}, {label: "Segments", value: panel.insights.segments || "0"},
                            {label: "Duration", value: panel.insights.duration || "00:00:00"}]
                    delegate: Item {
                        required property var modelData
                        width: infoColumn.width
                        height: Math.max(infoLabel.implicitHeight, infoValue.implicitHeight)
                        PloxenText {
                            id: infoLabel
                            text: modelData.label
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: Theme.ploxenTextMuted
                        }
                        PloxenText {
                            id: infoValue
                            anchors.right: parent.right
                            width: Math.min(implicitWidth, parent.width - infoLabel.implicitWidth - 8)
                            text: modelData.value
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignRight
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: Theme.ploxenText
                        }
                    }
                }
                AbstractButton {
                    id: exportButton
                    objectName: "meetingExportButton"
                    enabled: panel.insights.canExport === true
                    opacity: enabled ? 1 : 0.5
                    padding: 0
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 7
                    bottomPadding: 7
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: "Export transcript"
                    background: Rectangle {
                        radius: 8
                        color: Qt.rgba(1, 1, 1, 0.045)
                        border.width: 0.8
                        border.color: exportButton.KeyboardLook.shown ? Theme.alpha(Theme.ploxenCyan, 0.5) : Theme.ploxenBorder10
                    }
                    contentItem: Row {
                        spacing: 6
                        Symbol { anchors.verticalCenter: parent.verticalCenter; name: "square.and.arrow.up"; pointSize: 11; weight: 600; color: Theme.ploxenText }
                        PloxenText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Export transcript"
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: Theme.ploxenText
                        }
                    }
                    onClicked: panel.exportChosen()
                }
            }
        }

        Flickable {
            objectName: "meetingRecentList"
            visible: panel.selectedTab === "recent"
            anchors.fill: parent
            contentHeight: recentColumn.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Column {
                id: recentColumn
                width: parent.width
                spacing: 10
                EmptyLine { visible: panel.recent.length === 0; text: "No meetings yet" }
                Repeater {
                    model: panel.recent
                    delegate: AbstractButton {
                        id: recentCard
                        required property var modelData
                        required property int index
                        objectName: "meetingRecentCard" + index
                        width: recentColumn.width
                        height: cardColumn.implicitHeight + 28
                        enabled: panel.insights.canSelectRecentSessions === true
                        opacity: enabled ? 1 : 0.45
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.Button
                        // A screen reader hears the mark of a meeting cut short by a crash too.
                        Accessible.name: modelData.interrupted ? modelData.title + ", interrupted" : modelData.title
                        onClicked: panel.sessionChosen(modelData.id)
                        background: Item {
                            Rectangle { anchors.fill: parent; radius: 12; color: Qt.rgba(1, 1, 1, recentCard.modelData.selected ? 0.06 : 0.01) }
                            MeetingGlassPanel {
                                anchors.fill: parent
                                cornerRadius: 12
                                whiteOverlay: recentCard.modelData.selected ? 0.01 : 0.005
                                borderOpacity: recentCard.KeyboardLook.shown ? 0.5 : (recentCard.modelData.selected ? 0.11 : 0.045)
                            }
                        }
                        contentItem: Item {
                            Column {
                                id: cardColumn
                                x: 14
                                y: 14
                                width: recentCard.width - 28
                                spacing: 10
                                Column {
                                    width: parent.width
                                    spacing: 4
                                    PloxenText {
                                        objectName: "meetingRecentTitle" + recentCard.index
                                        width: parent.width
                                        text: recentCard.modelData.title
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font.pixelSize: 13
                                        font.weight: Font.DemiBold
                                        color: Theme.ploxenText
                                    }
                                    PloxenText {
                                        width: parent.width
                                        text: recentCard.modelData.dateLine
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        font.pixelSize: 11
                                        font.weight: Font.Medium
                                        color: Theme.ploxenTextMuted
                                    }
                                }
                                PloxenText {
                                    objectName: "meetingRecentPreview" + recentCard.index
                                    width: parent.width
                                    text: recentCard.modelData.preview
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 3
                                    elide: Text.ElideRight
                                    font.pixelSize: 12
                                    color: Theme.ploxenTextMuted
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

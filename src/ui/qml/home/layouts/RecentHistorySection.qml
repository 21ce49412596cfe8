import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The professional layout's recent history: "RECENT HISTORY" with the size of the whole history
// and the five newest dictations in one card, or a note that there are none yet.
Column {
    id: section
    required property var page
    spacing: 12

    Item {
        width: parent.width
        height: title.implicitHeight + 4
        Text {
            id: title
            objectName: "professionalHistoryTitle"
            text: "RECENT HISTORY"
            font.pixelSize: 11
            font.weight: Font.DemiBold
            font.letterSpacing: 0.5
            color: Theme.ploxenTextMuted
        }
        Text {
            objectName: "professionalHistoryTotal"
            anchors.right: parent.right
            visible: section.page.totalCount > 0
            textFormat: Text.PlainText
            text: "%1 total".arg(section.page.totalCount)
            font.pixelSize: 11
            color: Theme.ploxenTextSecondary
        }
    }
    Rectangle {
        objectName: "professionalHistoryCard"
        visible: section.page.totalCount > 0
        width: parent.width
        height: rowsColumn.implicitHeight
        radius: 12
        color: Theme.ploxenBg850
        border.width: 1
        border.color: Theme.ploxenBorder5
        Column {
            id: rowsColumn
            width: parent.width
            Repeater {
                id: rows
                model: section.page.rows
                delegate: Column {
                    required property int index
                    required property string entryId
                    required property string text
                    required property string clockTime
                    required property int wordCount
                    required property int latencyMs
                    required property bool canRetry
                    width: rowsColumn.width
                    ProfessionalHistoryRow {
                        width: parent.width
                        page: section.page
                        entryId: parent.entryId
                        rowText: parent.text
                        clockTime: parent.clockTime
                        wordCount: parent.wordCount
                        latencyMs: parent.latencyMs
                        canRetry: parent.canRetry
                    }
                    Rectangle {
                        visible: index < rows.count - 1
                        x: 12
                        width: parent.width - 24
                        height: 1
                        color: Theme.ploxenBorder5
                    }
                }
            }
        }
    }
    Rectangle {
        objectName: "professionalHistoryEmpty"
        visible: section.page.totalCount === 0
        width: parent.width
        height: emptyColumn.implicitHeight + 80
        radius: 12
        color: Theme.ploxenBg850
        border.width: 1
        border.color: Theme.ploxenBorder5
        Column {
            id: emptyColumn
            anchors.centerIn: parent
            spacing: 10
            Symbol { anchors.horizontalCenter: parent.horizontalCenter; name: "waveform"; pointSize: 28; color: Qt.rgba(Theme.ploxenTextMuted.r, Theme.ploxenTextMuted.g, Theme.ploxenTextMuted.b, 0.25) }
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "No transcriptions yet"; font.pixelSize: 12; color: Theme.ploxenTextMuted }
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "Start recording to see your history here"; font.pixelSize: 11; color: Theme.ploxenTextSecondary }
        }
    }
    UndoBar {
        width: parent.width
        message: section.page.undoText.length > 0 ? section.page.undoText : section.page.statusText
        undoable: section.page.undoText.length > 0
        onUndoRequested: section.page.undo()
    }
}

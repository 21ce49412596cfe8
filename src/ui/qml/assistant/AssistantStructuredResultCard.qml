import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls

// The notes and reminders a reply looked up or changed: a header with the title and kind, one row
// per entry whose five actions appear while the pointer is over it, and the footer. The card only
// reports an action; the chat carries it out.
Column {
    id: root
    objectName: "assistantStructuredResult"

    // {title, kind, footer, rows: [{id, kind, title, body, secondaryText, isDone}]}
    required property var result
    signal rowAction(string rowId, string action)
    property string hoveredRowId: ""

    spacing: 10

    Item {
        width: root.width
        height: Math.max(resultTitle.implicitHeight, kindLabel.implicitHeight)
        PloxenText {
            id: resultTitle
            width: parent.width - kindLabel.implicitWidth - 8
            text: root.result.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.ploxenText
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        PloxenText {
            id: kindLabel
            anchors.right: parent.right
            anchors.baseline: resultTitle.baseline
            // What the card holds in words, never the kind's raw name ("mixed").
            text: root.result.kind === "mixed" ? "NOTES & REMINDERS" : root.result.kind === "reminders" ? "REMINDERS" : "NOTES"
            textFormat: Text.PlainText
            color: Theme.ploxenTextMuted
            font.pixelSize: 10
            font.weight: Font.DemiBold
        }
    }

    Repeater {
        model: root.result.rows
        delegate: Rectangle {
            id: row
            objectName: "assistantStructuredRow"
            required property var modelData
            readonly property bool hovered: root.hoveredRowId === modelData.id
            readonly property bool done: modelData.isDone === true
            width: root.width
            height: Math.max(textColumn.implicitHeight, 24) + 20
            radius: 10
            color: Qt.rgba(Theme.ploxenBg925.r, Theme.ploxenBg925.g, Theme.ploxenBg925.b, hovered ? 0.48 : 0.3)
            border.color: hovered ? Theme.ploxenBorder10 : Theme.ploxenBorder5
            border.width: 1
            Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.InOutQuad } }

            HoverHandler {
                onHoveredChanged: {
                    if (hovered)
                        root.hoveredRowId = row.modelData.id
                    else if (root.hoveredRowId === row.modelData.id)
                        root.hoveredRowId = ""
                }
            }

            Column {
                id: textColumn
                x: 10
                y: 10
                width: row.width - 20 - actions.width - 8
                spacing: 4
                Row {
                    spacing: 8
                    width: parent.width
                    PloxenText {
                        id: kindIcon
                        text: row.modelData.kind === "note" ? "\u270e" : (row.done ? "\u2714" : "\u23f0")
                        textFormat: Text.PlainText
                        color: row.modelData.kind === "note" ? Theme.ploxenCyan : (row.done ? Theme.ploxenGreen : Theme.ploxenBlue)
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                    PloxenText {
                        objectName: "assistantStructuredRowTitle"
                        width: parent.width - kindIcon.width - 8
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.strikeout: row.done
                        color: row.done ? Theme.ploxenTextMuted : Theme.ploxenText
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }
                PloxenText {
                    width: parent.width
                    text: row.modelData.body
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    color: Theme.ploxenTextSecondary
                    font.pixelSize: 11
                    font.weight: Font.Medium
                }
                PloxenText {
                    visible: row.modelData.secondaryText.length > 0
                    width: parent.width
                    text: row.modelData.secondaryText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.ploxenTextMuted
                    font.pixelSize: 10
                }
            }

            Row {
                id: actions
                anchors.right: parent.right
                anchors.rightMargin: 10 - (row.hovered ? 0 : 6)
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                opacity: row.hovered ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.InOutQuad } }
                Repeater {
                    model: [
                        { action: "edit", glyph: "\u270f", tip: qsTr("Edit") },
                        { action: "copy", glyph: "\u2398", tip: qsTr("Copy") },
                        { action: "duplicate", glyph: "\u2795", tip: qsTr("Duplicate") },
                        { action: "openInEditor", glyph: "\u2197", tip: qsTr("Open") },
                        { action: "delete", glyph: "\u2716", tip: qsTr("Delete") }
                    ]
                    delegate: Rectangle {
                        required property var modelData
                        objectName: "assistantRowAction_" + modelData.action
                        width: 24
                        height: 24
                        radius: 6
                        color: Qt.rgba(0, 0, 0, 0.16)
                        border.color: Theme.ploxenBorder10
                        border.width: 1
                        PloxenText {
                            anchors.centerIn: parent
                            text: parent.modelData.glyph
                            textFormat: Text.PlainText
                            color: parent.modelData.action === "delete" ? Theme.ploxenRed : Theme.ploxenTextMuted
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                        }
                        HoverHandler { id: actionHover }
                        ToolTip.visible: actionHover.hovered
                        ToolTip.text: modelData.tip
                        TapHandler {
                            enabled: row.hovered
                            onTapped: root.rowAction(row.modelData.id, parent.modelData.action)
                        }
                    }
                }
            }
        }
    }

    PloxenText {
        visible: root.result.footer.trim().length > 0
        width: root.width
        text: root.result.footer
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.ploxenTextMuted
        font.pixelSize: 11
        font.weight: Font.Medium
    }
}

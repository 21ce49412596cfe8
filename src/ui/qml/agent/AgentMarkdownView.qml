import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Agent

// Answer text as paragraphs, flat lists, fenced code and three levels of headings. Paragraphs and
// items are our own escaped rich text (only web links are anchors); everything else is plain.
Column {
    id: root

    property string text: ""
    // Where a clicked link went (false when it was refused); for the views around it.
    signal linkOpened(string link, bool opened)

    spacing: 12

    function openLink(link) {
        root.linkOpened(link, AgentMarkdown.openLink(link))
    }

    Repeater {
        model: AgentMarkdown.blocks(root.text)

        delegate: Loader {
            required property var modelData
            width: root.width
            sourceComponent: {
                switch (modelData.kind) {
                case "bulletList":
                case "orderedList":
                    return listBlock
                case "codeBlock":
                    return codeBlock
                case "heading":
                    return headingBlock
                default:
                    return textBlock
                }
            }
            property var block: modelData
        }
    }

    Component {
        id: textBlock
        AgentMarkdownRun {
            width: parent ? parent.width : 0
            content: parent ? parent.block : ({})
            selectable: true
            onLinkClicked: link => root.openLink(link)
        }
    }

    Component {
        id: listBlock
        Column {
            readonly property var block: parent ? parent.block : ({})
            width: parent ? parent.width : 0
            spacing: 7
            topPadding: 2
            bottomPadding: 2
            Repeater {
                model: parent.block.items
                delegate: Row {
                    required property var modelData
                    required property int index
                    width: parent.width
                    spacing: 10
                    topPadding: 2
                    bottomPadding: 2
                    Item {
                        width: 18
                        height: 18
                        visible: listMarkerNumbered
                        readonly property bool listMarkerNumbered: block.kind === "orderedList"
                        Rectangle {
                            anchors.fill: parent
                            radius: 9
                            color: Theme.alpha(Theme.ploxenText, 0.06)
                        }
                        PloxenText {
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: Number(index + 1).toLocaleString(Qt.locale(), "f", 0)
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                            color: Theme.ploxenTextMuted
                        }
                    }
                    Item {
                        width: 5
                        height: 11
                        visible: block.kind === "bulletList"
                        Rectangle {
                            y: 6
                            width: 5
                            height: 5
                            radius: 2.5
                            color: Theme.ploxenTextMuted
                            opacity: 0.85
                        }
                    }
                    AgentMarkdownRun {
                        width: parent.width - (block.kind === "orderedList" ? 18 : 5) - parent.spacing
                        content: modelData
                        selectable: false
                        onLinkClicked: link => root.openLink(link)
                    }
                }
            }
        }
    }

    Component {
        id: codeBlock
        Rectangle {
            readonly property var block: parent ? parent.block : ({})
            width: parent ? parent.width : 0
            height: codeColumn.implicitHeight
            radius: 8
            color: Qt.rgba(0, 0, 0, 0.3)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.06)
            Column {
                id: codeColumn
                width: parent.width
                PloxenText {
                    visible: block.language.length > 0
                    width: parent.width
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 6
                    bottomPadding: 2
                    textFormat: Text.PlainText
                    text: block.language
                    elide: Text.ElideRight
                    font.family: "monospace"
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: Theme.ploxenTextMuted
                }
                TextEdit {
                    width: parent.width
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 8
                    bottomPadding: 8
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    text: block.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    font.family: "monospace"
                    font.pixelSize: 12
                    color: Theme.ploxenText
                    selectionColor: Theme.alpha(Theme.ploxenAccent, 0.4)
                }
            }
        }
    }

    Component {
        id: headingBlock
        PloxenText {
            readonly property var block: parent ? parent.block : ({})
            width: parent ? parent.width : 0
            topPadding: block.level === 1 ? 4 : 2
            textFormat: Text.PlainText
            text: block.text
            wrapMode: Text.Wrap
            font.bold: true
            font.pixelSize: block.level === 1 ? 19 : block.level === 2 ? 15 : 14
            color: Theme.ploxenText
        }
    }
}

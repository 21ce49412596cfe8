import QtQuick
import Ploxen.Theme

// One group of found files: its title and count, the combined size, a subtitle, every file card
// it carries and a note of the entries the agent left out. One selection serves the whole answer.
Rectangle {
    id: section
    objectName: "agentFileGroup"

    required property var group
    property string selectedPath: ""
    signal select(string path)
    signal openRequested(string path)
    signal revealRequested(string path)
    signal copyRequested(string path)

    height: groupColumn.implicitHeight + 24
    radius: 12
    color: Theme.alpha(Theme.ploxenText, 0.02)
    border.width: 1
    border.color: Theme.alpha(Theme.ploxenText, 0.04)

    Column {
        id: groupColumn
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8
        Row {
            width: parent.width
            spacing: 8
            Text {
                id: groupTitle
                width: Math.min(implicitWidth, parent.width - groupCount.implicitWidth - groupSize.implicitWidth - 16)
                textFormat: Text.PlainText
                text: section.group.title
                elide: Text.ElideRight
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.ploxenText
            }
            Text {
                id: groupCount
                anchors.baseline: groupTitle.baseline
                textFormat: Text.PlainText
                text: section.group.count
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.ploxenTextSecondary
            }
            Item {
                width: parent.width - groupTitle.width - groupCount.implicitWidth - groupSize.implicitWidth - 16
                height: 1
            }
            Text {
                id: groupSize
                anchors.baseline: groupTitle.baseline
                textFormat: Text.PlainText
                text: section.group.size
                font.pixelSize: 10
                color: Theme.ploxenTextSecondary
            }
        }
        Text {
            visible: section.group.subtitle !== ""
            width: parent.width
            textFormat: Text.PlainText
            text: section.group.subtitle
            wrapMode: Text.Wrap
            font.pixelSize: 11
            color: Theme.ploxenTextMuted
        }
        Repeater {
            model: section.group.files
            delegate: AgentFileRow {
                required property var modelData
                width: groupColumn.width
                file: modelData
                selected: section.selectedPath === modelData.path
                onSelect: section.select(modelData.path)
                onOpenRequested: section.openRequested(modelData.path)
                onRevealRequested: section.revealRequested(modelData.path)
                onCopyRequested: section.copyRequested(modelData.path)
            }
        }
        Text {
            objectName: "agentFileGroupHidden"
            visible: section.group.hiddenNote !== ""
            leftPadding: 4
            rightPadding: 4
            textFormat: Text.PlainText
            text: section.group.hiddenNote
            font.pixelSize: 10
            font.weight: Font.Medium
            color: Theme.ploxenTextSecondary
        }
    }
}

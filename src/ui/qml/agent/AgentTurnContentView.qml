import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// One agent answer in its fixed order: progress, tool calls, the orchestration strip, plan and
// receipt cards, found files, reasoning, confirmations, repair advice, errors, then the answer.
// Every section is decided by the model; the view only draws what it is given.
Column {
    id: root

    required property QtObject turn
    property string selectedFilePath: ""

    spacing: 12

    AgentToolTraceSection {
        objectName: "agentTurnProgress"
        visible: root.turn.showsProgress
        width: root.width
        label: root.turn.progressHeader
        traces: root.turn.progressTraces
    }

    AgentToolTraceSection {
        objectName: "agentTurnToolCalls"
        visible: root.turn.showsToolCalls
        width: root.width
        label: root.turn.toolCallsHeader
        traces: root.turn.toolTraces
    }

    AgentOrchestrationStripView {
        objectName: "agentTurnStrip"
        visible: root.turn.strip.title !== undefined
        width: root.width
        strip: root.turn.strip
    }

    Repeater {
        model: root.turn.summaryCards
        delegate: AgentFileSummaryCard {
            required property var modelData
            width: root.width
            summary: modelData
        }
    }

    Column {
        objectName: "agentTurnFoundFiles"
        visible: root.turn.showsFoundFiles
        width: root.width
        spacing: root.turn.fileGroups.length > 0 ? 10 : 4
        Text {
            leftPadding: 4
            rightPadding: 4
            textFormat: Text.PlainText
            text: root.turn.foundFilesHeader
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Theme.ploxenTextMuted
        }
        Repeater {
            model: root.turn.fileGroups
            delegate: AgentFileGroupSection {
                required property var modelData
                width: root.width
                group: modelData
                selectedPath: root.selectedFilePath
                onSelect: path => root.selectedFilePath = path
                onOpenRequested: path => root.turn.openFile(path)
                onRevealRequested: path => root.turn.revealFile(path)
                onCopyRequested: path => root.turn.copyPath(path)
            }
        }
        Repeater {
            model: root.turn.files
            delegate: AgentFileRow {
                required property var modelData
                width: root.width
                file: modelData
                selected: root.selectedFilePath === modelData.path
                onSelect: root.selectedFilePath = modelData.path
                onOpenRequested: root.turn.openFile(modelData.path)
                onRevealRequested: root.turn.revealFile(modelData.path)
                onCopyRequested: root.turn.copyPath(modelData.path)
            }
        }
    }

    AgentReasoningCard {
        objectName: "agentTurnReasoning"
        visible: root.turn.showsReasoning
        width: root.width
        snippet: root.turn.reasoningSnippet
        details: root.turn.reasoningText
    }

    Repeater {
        model: root.turn.confirmations
        delegate: AgentBanner {
            required property var modelData
            objectName: "agentTurnConfirmation"
            width: root.width
            tint: Theme.ploxenGreen
            glyph: "\u2713"
            title: modelData.action
            detail: modelData.detail
        }
    }

    AgentBanner {
        objectName: "agentTurnRepair"
        visible: root.turn.repairAdvice.title !== undefined
        width: root.width
        tint: Theme.ploxenYellow
        glyph: "!"
        title: root.turn.repairAdvice.title || ""
        detail: root.turn.repairAdvice.detail || ""
    }

    Repeater {
        model: root.turn.errors
        delegate: Rectangle {
            required property var modelData
            objectName: "agentTurnError"
            width: root.width
            height: errorRow.implicitHeight + 16
            radius: 8
            color: Qt.rgba(1, 1, 1, 0.02)
            border.width: 0.5
            border.color: Theme.alpha(Theme.ploxenText, 0.06)
            Row {
                id: errorRow
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 20
                spacing: 8
                Text {
                    id: errorMessage
                    width: parent.width - parent.spacing - (retry.visible ? retry.width + parent.spacing : 0) - 10
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: "\u26a0  " + modelData.message
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 11
                    color: Theme.ploxenTextMuted
                }
                Button {
                    id: retry
                    objectName: "agentTurnRetry"
                    visible: modelData.canRetry
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Retry"
                    font.pixelSize: 11
                    onClicked: root.turn.retry()
                }
            }
        }
    }

    AgentMarkdownView {
        objectName: "agentTurnAnswer"
        visible: root.turn.markdown.length > 0
        width: root.width
        text: root.turn.markdown
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// One agent answer in its fixed order: progress, tool calls, the orchestration strip, plan and
// receipt cards, found files, reasoning, confirmations, repair advice, errors, then the answer.
// Every section is decided by the model; the view only draws what it is given. A section that
// does not show is not made: a chat bubble hides most of them, and a chat holds many answers.
Column {
    id: root

    required property QtObject turn
    property string selectedFilePath: ""

    spacing: 12

    Loader {
        active: root.turn.showsProgress
        visible: active
        width: root.width
        sourceComponent: AgentToolTraceSection {
            objectName: "agentTurnProgress"
            label: root.turn.progressHeader
            traces: root.turn.progressTraces
        }
    }

    Loader {
        active: root.turn.showsToolCalls
        visible: active
        width: root.width
        sourceComponent: AgentToolTraceSection {
            objectName: "agentTurnToolCalls"
            label: root.turn.toolCallsHeader
            traces: root.turn.toolTraces
        }
    }

    Loader {
        active: root.turn.strip.title !== undefined
        visible: active
        width: root.width
        sourceComponent: AgentOrchestrationStripView {
            objectName: "agentTurnStrip"
            strip: root.turn.strip
        }
    }

    Repeater {
        model: root.turn.summaryCards
        delegate: AgentFileSummaryCard {
            required property var modelData
            width: root.width
            summary: modelData
        }
    }

    Loader {
        active: root.turn.showsFoundFiles
        visible: active
        width: root.width
        sourceComponent: Column {
            objectName: "agentTurnFoundFiles"
            spacing: root.turn.fileGroups.length > 0 ? 10 : 4
            PloxenText {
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
    }

    Loader {
        active: root.turn.showsReasoning
        visible: active
        width: root.width
        sourceComponent: AgentReasoningCard {
            objectName: "agentTurnReasoning"
            snippet: root.turn.reasoningSnippet
            details: root.turn.reasoningText
        }
    }

    Repeater {
        model: root.turn.confirmations
        delegate: AgentBanner {
            required property var modelData
            objectName: "agentTurnConfirmation"
            width: root.width
            tint: Theme.ploxenGreen
            title: modelData.action
            detail: modelData.detail
        }
    }

    Loader {
        active: root.turn.repairAdvice.title !== undefined
        visible: active
        width: root.width
        sourceComponent: AgentBanner {
            objectName: "agentTurnRepair"
            tint: Theme.ploxenYellow
            symbol: "exclamationmark.triangle.fill"
            symbolSize: 15
            symbolOpacity: 0.9
            symbolAtTop: true
            titleSize: 12
            lineSpacing: 3
            borderOpacity: 0.18
            title: root.turn.repairAdvice.title || ""
            detail: root.turn.repairAdvice.detail || ""
        }
    }

    // An error of the turn, quiet: its triangle, its message in two lines at most and, where the
    // caller can retry, Retry in the accent colour.
    Repeater {
        model: root.turn.errors
        delegate: Rectangle {
            required property var modelData
            objectName: "agentTurnError"
            width: root.width
            height: Math.max(errorMessage.implicitHeight, retry.visible ? retry.implicitHeight : 0) + 16
            radius: 8
            color: Qt.rgba(1, 1, 1, 0.02)
            border.width: 0.5
            border.color: Qt.rgba(1, 1, 1, 0.06)
            Symbol {
                id: errorIcon
                objectName: "agentTurnErrorSymbol"
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "exclamationmark.triangle"
                pointSize: 11
                weight: 500
                color: Theme.ploxenTextMuted
            }
            PloxenText {
                id: errorMessage
                objectName: "agentTurnErrorMessage"
                x: errorIcon.x + errorIcon.width + 8
                width: parent.width - x - 10 - (retry.visible ? retry.width + 8 : 0)
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: modelData.message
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
                anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                text: "Retry"
                leftPadding: 10
                rightPadding: 10
                topPadding: 5
                bottomPadding: 5
                font.pixelSize: 11
                font.weight: Font.Medium
                onClicked: root.turn.retry()
                contentItem: Text {
                    objectName: "agentTurnRetryLabel"
                    textFormat: Text.PlainText
                    text: retry.text
                    font: retry.font
                    color: Theme.ploxenAccent
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 6
                    color: Theme.alpha(Theme.ploxenAccent, 0.15)
                    border.width: retry.visualFocus ? 2 : 0
                    border.color: Theme.ploxenBlue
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

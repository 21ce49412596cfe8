import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// The top of the Assistant page: the local agent's status card with its master switch and the
// lightweight-tools switch, the agent's actions, what is not in order and the file-access
// repair. `status` is the AssistantStatusModel.
Column {
    id: sections
    required property var status
    readonly property var card: status.card
    width: parent ? parent.width : 600
    spacing: 24

    function toneColor(tone) {
        switch (tone) {
        case "green": case "good": return Theme.ploxenGreen
        case "blue": return Theme.ploxenBlue
        case "yellow": case "warning": return Theme.ploxenYellow
        case "red": return Theme.ploxenRed
        case "neutral": return Theme.ploxenTextSecondary
        default: return Theme.ploxenTextMuted
        }
    }

    Component.onCompleted: status.appear()
    Component.onDestruction: if (status) status.disappear()

    SettingsSection {
        title: "Assistant Status"
        Rectangle {
            objectName: "agentStatusCard"
            width: parent.width
            height: statusColumn.implicitHeight + 36
            radius: 12
            color: Theme.ploxenBg850
            border.width: 1
            border.color: Theme.ploxenBorder5
            Column {
                id: statusColumn
                x: 18
                y: 18
                width: parent.width - 36
                spacing: 16
                Item {
                    width: parent.width
                    height: Math.max(headerText.implicitHeight, headerControls.implicitHeight)
                    Rectangle {
                        y: 4
                        width: 11
                        height: 11
                        radius: 5.5
                        color: sections.toneColor(sections.card.dotTone)
                    }
                    Column {
                        id: headerText
                        x: 25
                        width: parent.width - x - headerControls.width - 14
                        spacing: 6
                        Row {
                            spacing: 10
                            Text {
                                objectName: "agentStateTitle"
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: sections.card.title
                                font.pixelSize: 16
                                font.weight: Font.DemiBold
                                color: Theme.ploxenText
                            }
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: badge.implicitWidth + 16
                                height: badge.implicitHeight + 8
                                radius: height / 2
                                color: Theme.alpha(sections.toneColor(sections.card.badgeTone), 0.12)
                                Text {
                                    id: badge
                                    objectName: "agentBadge"
                                    anchors.centerIn: parent
                                    textFormat: Text.PlainText
                                    text: sections.card.badge
                                    font.pixelSize: 11
                                    font.weight: Font.DemiBold
                                    color: sections.toneColor(sections.card.badgeTone)
                                }
                            }
                        }
                        Text {
                            objectName: "agentHeadline"
                            width: parent.width
                            textFormat: Text.PlainText
                            text: sections.card.headline
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            color: Theme.ploxenText
                            wrapMode: Text.Wrap
                        }
                    }
                    Column {
                        id: headerControls
                        anchors.right: parent.right
                        spacing: 10
                        AbstractButton {
                            id: openChat
                            objectName: "openAssistantChat"
                            anchors.right: parent.right
                            text: "Open full Assistant chat"
                            focusPolicy: Qt.StrongFocus
                            Accessible.name: text
                            Keys.onReturnPressed: clicked()
                            onClicked: sections.status.openAssistantChat()
                            contentItem: Row {
                                spacing: 6
                                Symbol {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "bubble.left.and.text.bubble.right"
                                    pointSize: 12
                                    color: Theme.ploxenTextSecondary
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    textFormat: Text.PlainText
                                    text: openChat.text
                                    font.pixelSize: 12
                                    font.weight: Font.Medium
                                    color: openChat.hovered ? Theme.ploxenText : Theme.ploxenTextSecondary
                                }
                            }
                            background: Rectangle {
                                color: "transparent"
                                radius: 6
                                border.width: openChat.visualFocus ? 2 : 0
                                border.color: Theme.ploxenBlue
                            }
                        }
                        SettingsSwitch {
                            objectName: "agentMasterSwitch"
                            anchors.right: parent.right
                            // Turning off always works; turning on only where the agent can answer.
                            enabled: sections.status.actionsAvailable || sections.status.agentEnabled
                            Accessible.name: "Agent"
                            checked: sections.status.agentEnabled
                            onToggled: {
                                // The owner's value first, then the binding back: a flip the owner takes is one
                                // change on the bus, a refused one springs back.
                                const wanted = checked
                                sections.status.setAgentEnabled(wanted)
                                checked = Qt.binding(() => sections.status.agentEnabled)
                            }
                        }
                    }
                }
                Text {
                    objectName: "agentDetail"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: sections.card.detail
                    font.pixelSize: 12
                    color: Theme.ploxenTextSecondary
                    wrapMode: Text.Wrap
                }
                Item {
                    width: parent.width
                    height: Math.max(toolsText.implicitHeight, toolsSwitch.implicitHeight)
                    Column {
                        id: toolsText
                        width: parent.width - toolsSwitch.width - 16
                        spacing: 4
                        Text {
                            text: "Lightweight local tools"
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: Theme.ploxenText
                        }
                        Text {
                            width: parent.width
                            text: "Starts only on your command. File changes always ask first."
                            font.pixelSize: 11
                            color: Theme.ploxenTextSecondary
                            wrapMode: Text.Wrap
                        }
                    }
                    SettingsSwitch {
                        id: toolsSwitch
                        objectName: "localToolsSwitch"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.name: "Lightweight local tools"
                        checked: sections.status.localToolsEnabled
                        onToggled: {
                            // The owner's value first, then the binding back: a flip the owner takes is one
                            // change on the bus, a refused one springs back.
                            const wanted = checked
                            sections.status.setLocalToolsEnabled(wanted)
                            checked = Qt.binding(() => sections.status.localToolsEnabled)
                        }
                    }
                }
                Row {
                    visible: sections.card.hint.length > 0
                    spacing: 6
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow.triangle.2.circlepath.circle"
                        pointSize: 12
                        color: Theme.ploxenTextSecondary
                    }
                    Text {
                        objectName: "agentHint"
                        width: statusColumn.width - 24
                        textFormat: Text.PlainText
                        text: sections.card.hint
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: Theme.ploxenTextSecondary
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    SettingsSection {
        title: "Agent Control"
        Column {
            width: parent.width
            spacing: 14
            Text {
                width: parent.width
                text: "One switch turns the agent's tools on. The managed cloud is used automatically when it is available; your own provider keys under Advanced stay optional."
                font.pixelSize: 12
                color: Theme.ploxenTextSecondary
                wrapMode: Text.Wrap
            }
            SettingsButton {
                objectName: "showAgentCapabilities"
                text: "What can the agent do?"
                fill: "transparent"
                textColor: Theme.ploxenBlue
                leftPadding: 0
                onClicked: capabilities.open()
            }
            // Without a runtime, or with nothing to answer the agent, none of these can work: the
            // status card above says why.
            Flow {
                visible: sections.status.actionsAvailable
                width: parent.width
                spacing: 10
                AssistantActionButton {
                    objectName: "agentSetup"
                    // None while the runtime rests: the next request starts it by itself.
                    visible: sections.status.setupTitle.length > 0
                    text: sections.status.setupTitle
                    symbol: "power"
                    actionState: sections.status.setupState
                    onClicked: sections.status.runQuickSetup()
                }
                AssistantActionButton {
                    objectName: "agentRestart"
                    text: "Restart"
                    symbol: "arrow.clockwise"
                    actionState: sections.status.restartState
                    onClicked: sections.status.restartAgent()
                }
                AssistantActionButton {
                    objectName: "agentCheck"
                    text: "Check"
                    symbol: "bolt.horizontal.circle"
                    actionState: sections.status.connectionState
                    onClicked: sections.status.checkAgentConnection()
                }
            }
            PloxenAnnouncedText {
                objectName: "agentActionMessage"
                readonly property var shown: [sections.status.setupState, sections.status.restartState, sections.status.connectionState]
                                             .filter((s) => s.kind === "failure" || s.kind === "success")
                visible: shown.length > 0
                width: parent.width
                textFormat: Text.PlainText
                text: shown.length > 0 ? shown[0].text : ""
                font.pixelSize: 11
                color: shown.length > 0 && shown[0].kind === "failure" ? Theme.ploxenYellow : Theme.ploxenGreen
                wrapMode: Text.Wrap
            }
        }
    }

    AdvancedDisclosureCard {
        id: whyCard
        visible: sections.status.showsWhyCard
        title: "Why it looks like this"
        symbol: "questionmark.circle"
        Column {
            width: parent.width
            spacing: 12
            Repeater {
                model: sections.status.diagnostics
                delegate: Column {
                    id: row
                    required property var modelData
                    objectName: "agentDiagnostic-" + modelData.title
                    width: parent ? parent.width : 0
                    spacing: 4
                    Item {
                        width: parent.width
                        height: Math.max(rowTitle.implicitHeight, rowValue.implicitHeight)
                        Row {
                            spacing: 8
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 8
                                height: 8
                                radius: 4
                                color: sections.toneColor(row.modelData.tone)
                            }
                            Text {
                                id: rowTitle
                                textFormat: Text.PlainText
                                text: row.modelData.title
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: Theme.ploxenText
                            }
                        }
                        Text {
                            id: rowValue
                            anchors.right: parent.right
                            textFormat: Text.PlainText
                            text: row.modelData.value
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: sections.toneColor(row.modelData.tone)
                        }
                    }
                    Text {
                        visible: row.modelData.detail.length > 0
                        x: 16
                        width: parent.width - 16
                        textFormat: Text.PlainText
                        text: row.modelData.detail
                        font.pixelSize: 11
                        color: Theme.ploxenTextSecondary
                        wrapMode: Text.Wrap
                    }
                }
            }
            Text {
                visible: sections.status.attention.length > 0
                width: parent.width
                textFormat: Text.PlainText
                text: sections.status.attention
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.ploxenRed
                wrapMode: Text.Wrap
            }
            Text {
                visible: sections.status.diagnosticHint.length > 0
                width: parent.width
                textFormat: Text.PlainText
                text: sections.status.diagnosticHint
                font.pixelSize: 12
                color: Theme.ploxenTextSecondary
                wrapMode: Text.Wrap
            }
        }
    }

    AdvancedDisclosureCard {
        visible: sections.status.showsFileAccessCard
        title: "File Access"
        symbol: "folder"
        Column {
            width: parent.width
            spacing: 12
            Text {
                text: "Local file access is the only thing still missing."
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.ploxenText
            }
            Text {
                width: parent.width
                text: "Desktop access usually needs one manual approval. After that, the assistant can search files on this computer."
                font.pixelSize: 12
                color: Theme.ploxenTextSecondary
                wrapMode: Text.Wrap
            }
            Row {
                spacing: 10
                SettingsButton {
                    anchors.verticalCenter: parent.verticalCenter
                    objectName: "openDesktop"
                    text: "Open Desktop"
                    fill: "transparent"
                    textColor: Theme.ploxenBlue
                    onClicked: sections.status.openDesktopFolder()
                }
                AssistantActionButton {
                    objectName: "agentRepair"
                    text: "Auto repair"
                    symbol: "wrench.adjustable"
                    actionState: sections.status.repairState
                    onClicked: sections.status.repairDesktopWorkflow()
                }
            }
        }
    }

    AgentCapabilitiesView {
        id: capabilities
        keyNames: sections.status.keyNames
    }
}

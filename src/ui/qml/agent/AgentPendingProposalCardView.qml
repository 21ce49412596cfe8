import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// A proposal of the agent that waits for the user: its title and details, and one button per
// action it can run. Only a click on a button confirms; all are disabled while a request runs.
Rectangle {
    id: card
    objectName: "agentPendingProposal"
    property var proposal: ({})
    property bool inFlight: false
    signal confirmRequested(string actionId)

    height: column.implicitHeight + 28
    radius: 12
    color: Theme.alpha(Theme.ploxenText, 0.045)
    border.width: 1
    border.color: Theme.alpha(Theme.ploxenText, 0.08)

    Column {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 10
        Row {
            width: parent.width
            spacing: 8
            Column {
                width: parent.width - tag.width - 16
                spacing: 4
                Text {
                    objectName: "agentProposalTitle"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: card.proposal.title || ""
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.ploxenText
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: card.proposal.details || ""
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: Theme.ploxenTextSecondary
                }
            }
            Rectangle {
                id: tag
                width: tagText.implicitWidth + 16
                height: tagText.implicitHeight + 8
                radius: height / 2
                color: Theme.alpha(Theme.ploxenText, 0.06)
                Text {
                    id: tagText
                    anchors.centerIn: parent
                    text: qsTr("Action")
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    color: Theme.ploxenTextMuted
                }
            }
        }
        Text {
            visible: !card.proposal.actions || card.proposal.actions.length === 0
            text: qsTr("No runnable action available.")
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.ploxenTextMuted
        }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: card.proposal.actions || []
                delegate: AbstractButton {
                    id: action
                    required property var modelData
                    objectName: "tuskel-agent-proposal-action-" + modelData.id
                    enabled: !card.inFlight
                    focusPolicy: Qt.StrongFocus
                    width: label.implicitWidth + 24
                    height: label.implicitHeight + 16
                    Accessible.name: modelData.title
                    onClicked: card.confirmRequested(modelData.id)
                    contentItem: Text {
                        id: label
                        textFormat: Text.PlainText
                        text: action.modelData.title
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: action.modelData.primary ? "black" : Theme.ploxenText
                    }
                    background: Rectangle {
                        radius: 9
                        opacity: action.enabled ? 1 : 0.5
                        color: action.modelData.primary ? Theme.ploxenAccent : Theme.alpha(Theme.ploxenText, 0.07)
                        border.width: action.visualFocus ? 2 : 0
                        border.color: Theme.ploxenBlue
                    }
                }
            }
        }
    }
}

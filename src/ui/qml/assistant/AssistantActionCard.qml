import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls

// One card waiting for the user: the "Next step" row after a file inspection, or the framed card
// with its title, details, buttons and (for ordinary drafts) a refinement field. The buttons only
// report; the host confirms, dismisses or drafts the refinement.
Item {
    id: root
    objectName: "assistantActionCard"

    // {id, title, details, face, inFlight, nextActionRow, bottomRow} of AssistantChatViewModel.
    required property var card
    signal confirmRequested(string nextActionId)
    signal rejectRequested()
    signal useFinderRequested()
    signal showTerminalRequested()
    signal editRequested(string revision)
    // The field's text as the user types it: the host keeps it while the card is made anew, and
    // a Run takes it along.
    signal revisionEdited(string text)

    readonly property bool compact: card.face === "compactInspect"
    readonly property bool fileWorkflow: card.face === "fileWorkflow"
    readonly property bool ordinary: card.face === "ordinary"
    property string revisionDraft: card.revisionDraft !== undefined ? card.revisionDraft : ""

    implicitHeight: compact ? compactColumn.implicitHeight + 2 : frame.height

    function press(button) {
        if (card.inFlight)
            return
        if (button.role === "confirm")
            root.confirmRequested(button.nextActionId)
        else if (button.role === "dismiss")
            root.rejectRequested()
        else if (button.role === "finder")
            root.useFinderRequested()
        else if (button.role === "terminal")
            root.showTerminalRequested()
    }
    function submitRevision() {
        const text = revisionDraft.trim()
        if (text.length > 0 && !card.inFlight)
            root.editRequested(text)
    }

    component CardButton: PloxenButton {
        required property var modelData
        objectName: modelData.role === "confirm" ? "assistantCardConfirm"
                    : modelData.role === "dismiss" ? "assistantCardDismiss"
                    : modelData.role === "finder" ? "assistantCardFinder"
                    : modelData.role === "terminal" ? "assistantCardTerminal" : "assistantCardButton"
        title: modelData.title
        size: PloxenButton.Size.Small
        variant: modelData.primary ? (Theme.lightMode ? PloxenButton.Variant.Black : PloxenButton.Variant.Primary) : PloxenButton.Variant.Secondary
        isDisabled: root.card.inFlight
        onClicked: root.press(modelData)
    }

    Column {
        id: compactColumn
        visible: root.compact
        y: 2
        width: root.width
        spacing: 8
        PloxenText {
            text: qsTr("NEXT STEP")
            color: Theme.ploxenTextMuted
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        Row {
            spacing: 8
            Repeater {
                model: root.compact ? root.card.bottomRow : []
                delegate: CardButton {}
            }
        }
        PloxenText {
            visible: root.card.details.length > 0
            width: parent.width
            text: root.card.details
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.ploxenTextMuted
            font.pixelSize: 12
            font.weight: Font.Medium
        }
    }

    Rectangle {
        id: frame
        visible: !root.compact
        width: Math.min(root.width, 600)
        x: (root.width - width) / 2
        height: fullColumn.implicitHeight + 24
        radius: 12
        color: Theme.ploxenBgLight
        border.color: Qt.rgba(Theme.ploxenAccent.r, Theme.ploxenAccent.g, Theme.ploxenAccent.b, 0.35)
        border.width: 1

        Column {
            id: fullColumn
            x: 12
            y: 12
            width: frame.width - 24
            spacing: 12

            Item {
                width: parent.width
                height: Math.max(titleColumn.implicitHeight, badge.height)
                Column {
                    id: titleColumn
                    width: parent.width - (badge.visible ? badge.width + 10 : 0)
                    spacing: 4
                    PloxenText {
                        objectName: "assistantCardTitle"
                        width: parent.width
                        text: root.card.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: Theme.ploxenText
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    PloxenText {
                        visible: root.ordinary
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: qsTr("Run it as-is or refine the request inline.")
                        color: Theme.ploxenTextMuted
                        font.pixelSize: 11
                        font.weight: Font.Medium
                    }
                }
                Rectangle {
                    id: badge
                    visible: root.ordinary
                    anchors.right: parent.right
                    width: badgeText.implicitWidth + 16
                    height: badgeText.implicitHeight + 8
                    radius: height / 2
                    color: Theme.ploxenBorder5
                    PloxenText {
                        id: badgeText
                        anchors.centerIn: parent
                        text: qsTr("Draft")
                        color: Theme.ploxenTextMuted
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                    }
                }
            }

            PloxenText {
                objectName: "assistantCardDetails"
                width: parent.width
                text: root.card.details
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: root.fileWorkflow ? 3 : 100000
                elide: root.fileWorkflow ? Text.ElideRight : Text.ElideNone
                color: Theme.ploxenTextSecondary
                font.pixelSize: 13
            }

            Flow {
                visible: root.fileWorkflow && root.card.nextActionRow.length > 0
                width: parent.width
                spacing: 8
                Repeater {
                    model: root.fileWorkflow ? root.card.nextActionRow : []
                    delegate: CardButton {}
                }
            }

            Column {
                visible: root.ordinary
                width: parent.width
                spacing: 8
                PloxenText {
                    text: qsTr("ADJUST REQUEST")
                    color: Theme.ploxenTextMuted
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
                TextField {
                    id: revisionField
                    objectName: "assistantCardRevision"
                    Accessible.name: qsTr("Adjust request")
                    width: parent.width
                    placeholderText: qsTr("Optional tweak before running…")
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    text: root.revisionDraft
                    onTextEdited: {
                        root.revisionDraft = text
                        root.revisionEdited(text)
                    }
                    onAccepted: root.submitRevision()
                }
            }

            Item {
                width: parent.width
                height: bottomRow.height
                PloxenButton {
                    objectName: "assistantCardApplyEdit"
                    visible: root.ordinary && root.revisionDraft.trim().length > 0
                    title: qsTr("Apply edit")
                    size: PloxenButton.Size.Small
                    variant: PloxenButton.Variant.Secondary
                    isDisabled: root.card.inFlight
                    onClicked: root.submitRevision()
                }
                Row {
                    id: bottomRow
                    anchors.right: parent.right
                    spacing: 8
                    Repeater {
                        model: root.compact ? [] : root.card.bottomRow
                        delegate: CardButton {}
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The help popover's card: the global shortcuts with the key caps in force, the diagnostics
// actions and their status line, the getting-started guides, the maker credit and the
// documentation link. Reads and acts on `help`, a HelpPopoverModel the window's controller makes
// for this card alone (it ends with the card); the guides and the tour go to the host through the
// two signals.
Item {
    id: root
    required property var controller
    readonly property var help: controller.makeHelpPopover(root)
    readonly property bool tourAvailable: controller.compactTourAvailable
    readonly property bool guidesAvailable: controller.helpGuides !== null
    signal guideRequested(string name)
    signal tourRequested()

    implicitWidth: 280
    implicitHeight: column.implicitHeight + 32

    component PlainButton: AbstractButton {
        id: plain
        property color textColor: Theme.ploxenText
        property color fill: "transparent"
        property int fontWeight: Font.Medium
        property real padH: 10
        property real padV: 6
        implicitWidth: label.implicitWidth + 2 * padH
        implicitHeight: label.implicitHeight + 2 * padV
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: text
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        Keys.onSpacePressed: clicked()
        opacity: enabled ? 1 : 0.55
        background: Rectangle {
            radius: 8
            color: plain.fill
            FocusRing { shown: plain.visualFocus; inset: -2; radius: 10 }
        }
        contentItem: Text {
            id: label
            text: plain.text
            textFormat: Text.PlainText
            color: plain.textColor
            font.pixelSize: 12
            font.weight: plain.fontWeight
            font.underline: plain.hovered && plain.fill === Qt.color("transparent")
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12

        PloxenText {
            text: "Keyboard Shortcuts"
            textFormat: Text.PlainText
            color: Theme.ploxenText
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        Column {
            objectName: "helpShortcuts"
            width: parent.width
            spacing: 8
            Repeater {
                model: root.help.shortcuts
                delegate: ShortcutRow {
                    required property var modelData
                    width: parent.width
                    keys: modelData.keys
                    description: modelData.description
                    animate: modelData.animate
                    pulse: root.help.keysPressed
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.ploxenBorder }

        PloxenText {
            visible: root.help.diagnosticsAvailable
            text: "Help & Diagnostics"
            textFormat: Text.PlainText
            color: Theme.ploxenText
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Row {
            visible: root.help.diagnosticsAvailable
            spacing: 8
            PlainButton {
                objectName: "copyDiagnostics"
                text: "Copy diagnostics"
                fill: Theme.ploxenBgLight
                onClicked: root.help.copyDiagnostics()
            }
            PlainButton {
                objectName: "sendDiagnostics"
                text: "Send diagnostics"
                textColor: Theme.ploxenBlue
                fill: Theme.alpha(Theme.ploxenBlue, 0.12)
                enabled: !root.help.isSendingDiagnostics
                onClicked: root.help.sendDiagnostics()
            }
        }
        PlainButton {
            objectName: "openPermissionsHelp"
            text: "Open Permissions Help"
            textColor: Theme.ploxenTextMuted
            padH: 0
            padV: 2
            onClicked: root.help.openDocumentation()
        }
        PloxenAnnouncedText {
            objectName: "diagnosticsStatus"
            visible: root.help.diagnosticsStatus !== ""
            width: parent.width
            text: root.help.diagnosticsStatus
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: root.help.diagnosticsStatusTone === "red" ? Theme.ploxenRed
                 : root.help.diagnosticsStatusTone === "blue" ? Theme.ploxenBlue : Theme.ploxenGreen
            font.pixelSize: 11
            font.weight: Font.Medium
        }

        // The guides of the first run, to see again at any time.
        Rectangle {
            visible: root.tourAvailable || root.guidesAvailable
            width: parent.width; height: 1; color: Theme.ploxenBorder
        }
        PloxenText {
            visible: root.tourAvailable || root.guidesAvailable
            text: "Getting Started"
            textFormat: Text.PlainText
            color: Theme.ploxenText
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Flow {
            objectName: "gettingStarted"
            visible: root.tourAvailable || root.guidesAvailable
            width: parent.width
            spacing: 8
            PlainButton {
                objectName: "helpQuickTour"
                visible: root.tourAvailable
                text: "Quick tour"
                fill: Theme.ploxenBgLight
                onClicked: root.tourRequested()
            }
            PlainButton {
                objectName: "helpHowToStart"
                visible: root.guidesAvailable
                text: "How to start"
                fill: Theme.ploxenBgLight
                onClicked: root.guideRequested("howToStart")
            }
            PlainButton {
                objectName: "helpFeatures"
                visible: root.guidesAvailable
                text: "Features"
                fill: Theme.ploxenBgLight
                onClicked: root.guideRequested("features")
            }
            PlainButton {
                objectName: "helpMicrophone"
                visible: root.guidesAvailable
                text: "Microphone"
                fill: Theme.ploxenBgLight
                onClicked: root.guideRequested("microphone")
            }
        }

        Rectangle { width: parent.width; height: 1; color: Theme.ploxenBorder }
        Row {
            spacing: 8
            PlainButton {
                objectName: "makerCredit"
                text: "Made by Brisktide"
                textColor: Theme.ploxenTextMuted
                padH: 0
                padV: 2
                onClicked: root.help.openMakerProfile()
            }
            Symbol {
                id: rabbit
                objectName: "makerCreditHint"
                anchors.verticalCenter: parent.verticalCenter
                name: "sparkle.magnifyingglass"
                pointSize: 11
                color: Theme.alpha(Theme.ploxenTextMuted, 0.75)
                HoverHandler { id: rabbitHover }
                ToolTip.visible: rabbitHover.hovered
                ToolTip.delay: 400
                ToolTip.text: ".: Follow the white rabbit. This is a metaphor that means pursuing a curious clue or idea that leads you into an extraordinary, unexpected, or transformative situation. The phrase comes from Lewis Carroll's 1865 novel Alice's Adventures in Wonderland."
            }
        }
        AbstractButton {
            id: docs
            objectName: "viewDocumentation"
            implicitWidth: docsRow.implicitWidth
            implicitHeight: docsRow.implicitHeight + 4
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.Link
            Accessible.name: "View Documentation"
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: root.help.openDocumentation()
            background: FocusRing { shown: docs.visualFocus; inset: -2; radius: 6 }
            contentItem: Row {
                id: docsRow
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "View Documentation"
                    textFormat: Text.PlainText
                    color: Theme.ploxenBlue
                    font.pixelSize: 13
                    font.underline: docs.hovered
                }
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow.up.right"
                    pointSize: 11
                    color: Theme.ploxenBlue
                }
            }
        }
    }
}

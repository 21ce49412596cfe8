import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// "Quick Clarification": what was heard, up to four choices and a close button, on a dark panel.
// No behind-window blur exists here: the panel's ground is the background colour, near-opaque,
// and the shadow is a faint outline.
Rectangle {
    id: root
    objectName: "windowShape"
    // The ResearchClarificationPanelController: heardText, options, showsScroll, choose(), dismiss().
    property QtObject panel: null
    readonly property QtObject c: Theme.darkColors
    property string hoveredOption: ""

    implicitWidth: 512
    radius: 16
    color: Qt.rgba(c.ploxenBg.r, c.ploxenBg.g, c.ploxenBg.b, 0.96)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.13)
    focus: true

    Column {
        anchors.fill: parent
        spacing: 0
        Item {
            id: header
            width: parent.width
            height: headerRow.implicitHeight + 32
            Row {
                id: headerRow
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12
                // The orb draws itself 176.4 wide; scaled down into its 18 point frame.
                Item {
                    width: 18
                    height: 18
                    y: 1
                    Accessible.ignored: true
                EnergyOrb {
                    width: 176.4
                    height: 176.4
                    anchors.centerIn: parent
                    scale: 18 / 176.4
                    audioLevel: 0.32
                    isRecording: true
                    appState: "recording"
                    speedMultiplier: 0.9
                    useCompactWaveformOverlay: false
                    isOnDarkSurface: true
                    animationActive: root.visible
                }
                }
                Column {
                    width: headerRow.width - 18 - 34 - 24 - 8
                    spacing: 8
                    PloxenText {
                        objectName: "clarificationTitle"
                        textFormat: Text.PlainText
                        text: "Quick Clarification"
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        color: Qt.rgba(1, 1, 1, 0.96)
                    }
                    PloxenText {
                        objectName: "clarificationHeard"
                        width: parent.width
                        visible: root.panel && root.panel.heardText.length > 0
                        textFormat: Text.PlainText
                        text: "I heard: \"" + (root.panel ? root.panel.heardText : "") + "\""
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: Qt.rgba(1, 1, 1, 0.82)
                        wrapMode: Text.Wrap
                        maximumLineCount: 4
                        elide: Text.ElideRight
                    }
                    PloxenText {
                        textFormat: Text.PlainText
                        text: "Pick what you meant:"
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: Qt.rgba(1, 1, 1, 0.88)
                    }
                }
                Item { width: 8; height: 1 }
                AbstractButton {
                    id: closeButton
                    objectName: "clarificationClose"
                    width: 34
                    height: 34
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: "Close"
                    onClicked: if (root.panel) root.panel.dismiss()
                    background: Rectangle {
                        radius: 10
                        color: Qt.rgba(1, 1, 1, closeButton.hovered || closeButton.KeyboardLook.shown ? 0.14 : 0.08)
                    }
                    contentItem: Symbol {
                        name: "xmark"
                        pointSize: 13
                        color: Qt.rgba(root.c.ploxenTextMuted.r, root.c.ploxenTextMuted.g, root.c.ploxenTextMuted.b, 0.85)
                    }
                }
            }
        }
        Flickable {
            id: choices
            x: 16
            width: parent.width - 32
            height: Math.max(0, root.height - header.height - 16)
            contentWidth: width
            contentHeight: choiceColumn.implicitHeight + 4
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: root.panel && root.panel.showsScroll ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
            Column {
                id: choiceColumn
                y: 4
                width: choices.width
                spacing: 9
                Repeater {
                    model: root.panel ? root.panel.options : []
                    AbstractButton {
                        id: choice
                        objectName: "clarificationOption"
                        required property string modelData
                        required property int index
                        readonly property bool lit: root.hoveredOption === modelData && modelData.length > 0
                        width: choiceColumn.width
                        implicitHeight: Math.max(optionText.implicitHeight, 17) + 20
                        hoverEnabled: true
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: modelData
                        onHoveredChanged: root.hoveredOption = hovered ? modelData : ""
                        onClicked: root.panel.choose(index)
                        background: Rectangle {
                            radius: 12
                            color: choice.lit || choice.KeyboardLook.shown
                                   ? Qt.rgba(root.c.ploxenAccent.r, root.c.ploxenAccent.g, root.c.ploxenAccent.b, 0.18)
                                   : Qt.rgba(root.c.ploxenBg850.r, root.c.ploxenBg850.g, root.c.ploxenBg850.b, 0.72)
                            border.width: choice.lit || choice.KeyboardLook.shown ? 1.2 : 0.9
                            border.color: choice.lit || choice.KeyboardLook.shown
                                          ? Qt.rgba(root.c.ploxenAccent.r, root.c.ploxenAccent.g, root.c.ploxenAccent.b, 0.55)
                                          : Qt.rgba(1, 1, 1, 0.1)
                        }
                        contentItem: Item {
                            PloxenText {
                                id: optionText
                                x: 13
                                y: 10
                                width: choice.width - 26 - 24
                                textFormat: Text.PlainText
                                text: choice.modelData
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                                color: Qt.rgba(1, 1, 1, choice.modelData.toLowerCase() === "try again" ? 0.64 : 0.95)
                                wrapMode: Text.Wrap
                                maximumLineCount: 3
                                elide: Text.ElideRight
                            }
                            Symbol {
                                anchors.right: parent.right
                                anchors.rightMargin: 13
                                anchors.verticalCenter: parent.verticalCenter
                                name: "arrow.right"
                                pointSize: 14
                                color: Qt.rgba(root.c.ploxenTextMuted.r, root.c.ploxenTextMuted.g, root.c.ploxenTextMuted.b, choice.lit ? 0.9 : 0.45)
                            }
                        }
                    }
                }
            }
        }
    }
}

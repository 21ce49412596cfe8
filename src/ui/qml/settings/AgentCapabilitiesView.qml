import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// What the assistant's agent can do: a heading, an introduction and five cards, each with a
// symbol, a title, what it does and an example request. Read-only; its close button and Escape
// end it. `keyNames` is {fn, option, control}: the captions of the keys of this keyboard.
PloxenPopup {
    id: sheet
    objectName: "agentCapabilitiesSheet"
    title: "What your Smart Assistant can do"
    question: "This is the part of Ploxen that can research, inspect files, and work through multi-step tasks with tools."
    property var keyNames: ({fn: "Fn", option: "Alt", control: "Ctrl"})
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(620, parent ? parent.width - 48 : 620)
    height: Math.min(700, parent ? parent.height - 48 : 700)
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
    background: Rectangle {
        radius: 16
        color: Theme.ploxenBg
        border.width: 1
        border.color: Theme.ploxenBorder5
    }

    readonly property var capabilities: [
        {symbol: "folder", title: "Find and organize files",
         body: "Search Desktop, Documents, and Downloads by name, type, or topic once the local file tools are ready.",
         example: "\"Find the latest invoice PDFs on my Desktop.\""},
        {symbol: "globe", title: "Research live information",
         body: "Browse the web, fetch live pages, and summarize what matters without leaving the app.",
         example: "\"Research the latest design system trends and give me a short brief.\""},
        {symbol: "list.bullet.rectangle.portrait", title: "Handle step-by-step work",
         body: "Break bigger asks into smaller actions, reason through them, and return a clean answer instead of a wall of output.",
         example: "\"Compare my notes from this week and pull out the top decisions.\""},
        {symbol: "link", title: "Connect more tools",
         body: "Connect Notion, Slack, Google Calendar, or Outlook Calendar when Ploxen needs to read or send work for you.",
         example: "\"Open my Google Calendar and help me plan tomorrow.\""},
        {symbol: "keyboard", title: "Use it quickly",
         body: "Hold " + keyNames.fn + "+" + keyNames.option + " to speak an agent request, use " + keyNames.fn + "+" + keyNames.control
               + " for fast AI commands, or continue in the Assistant chat.",
         example: "\"Research this topic\", \"Find those files\", or \"Plan this task for me.\""}
    ]

    contentItem: ScrollView {
        id: scroller
        clip: true
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn
        Column {
            x: 28
            width: scroller.availableWidth - 56
            spacing: 24
            topPadding: 28
            bottomPadding: 28
            Item {
                width: parent.width
                height: Math.max(heading.implicitHeight, 30)
                Column {
                    id: heading
                    width: parent.width - 46
                    spacing: 8
                    PloxenText {
                        objectName: "capabilitiesTitle"
                        width: parent.width
                        text: "What your Smart Assistant can do"
                        font.pixelSize: 28
                        font.bold: true
                        color: Theme.ploxenText
                        wrapMode: Text.Wrap
                    }
                    PloxenText {
                        width: parent.width
                        text: "This is the part of Ploxen that can research, inspect files, and work through multi-step tasks with tools."
                        font.pixelSize: 14
                        color: Theme.ploxenTextSecondary
                        wrapMode: Text.Wrap
                    }
                }
                AbstractButton {
                    id: close
                    objectName: "closeCapabilities"
                    anchors.right: parent.right
                    width: 30
                    height: 30
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: "Close"
                    Keys.onReturnPressed: clicked()
                    onClicked: sheet.close()
                    contentItem: Item {
                        Symbol { anchors.centerIn: parent; name: "xmark"; pointSize: 14; color: Theme.ploxenTextSecondary }
                    }
                    background: Rectangle {
                        radius: 15
                        color: Theme.ploxenBg850
                        border.width: close.visualFocus ? 2 : 0
                        border.color: Theme.ploxenBlue
                    }
                }
            }
            Repeater {
                model: sheet.capabilities
                delegate: Rectangle {
                    id: capability
                    required property var modelData
                    width: parent ? parent.width : 0
                    height: cardColumn.implicitHeight + 36
                    radius: 14
                    color: Theme.ploxenBg850
                    border.width: 1
                    border.color: Theme.ploxenBorder5
                    Column {
                        id: cardColumn
                        x: 18
                        y: 18
                        width: parent.width - 36
                        spacing: 10
                        Row {
                            spacing: 10
                            Rectangle {
                                width: 30
                                height: 30
                                radius: 10
                                color: Theme.alpha(Theme.ploxenAccent, 0.12)
                                Symbol { anchors.centerIn: parent; name: capability.modelData.symbol; pointSize: 13; color: Theme.ploxenAccent }
                            }
                            PloxenText {
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: capability.modelData.title
                                font.pixelSize: 16
                                font.weight: Font.DemiBold
                                color: Theme.ploxenText
                            }
                        }
                        PloxenText {
                            width: parent.width
                            textFormat: Text.PlainText
                            text: capability.modelData.body
                            font.pixelSize: 13
                            color: Theme.ploxenTextSecondary
                            wrapMode: Text.Wrap
                        }
                        PloxenText {
                            width: parent.width
                            textFormat: Text.PlainText
                            text: capability.modelData.example
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            font.italic: true
                            color: Theme.ploxenTextMuted
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }
}

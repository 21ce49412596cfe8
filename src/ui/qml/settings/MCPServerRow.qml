import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// One integration server: its switch, name, transport badge, expand and delete; expanded, the
// transport's fields and what keeps it from going live (unless its owner says it). Edits are
// committed to `page` (the AssistantSettingsModel) field by field; `live` sends the name, command
// and address as they are typed (a draft, whose readiness follows the typing); environment values
// are masked.
Rectangle {
    id: row
    required property var server
    required property var page
    property bool expanded: false
    property bool live: false
    property bool showsIssue: true
    signal deleteRequested()

    width: parent ? parent.width : 500
    implicitHeight: column.implicitHeight + 16
    height: implicitHeight
    radius: 6
    color: Theme.alpha(Theme.ploxenTextMuted, 0.05)

    component Label: Text {
        width: 60
        font.pixelSize: 11
        color: Theme.ploxenTextMuted
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    }
    component Field: SettingsTextField {
        horizontalAlignment: TextInput.AlignLeft
        implicitHeight: 28
        font.pixelSize: 11
    }

    Column {
        id: column
        x: 8
        y: 8
        width: row.width - 16
        spacing: 6
        Item {
            width: parent.width
            height: 28
            SettingsSwitch {
                id: enabledSwitch
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: (row.server.name.length > 0 ? row.server.name : "Unnamed Server") + " enabled"
                checked: row.server.enabled
                onToggled: {
                    // The owner's value first, then the binding back: a flip the owner takes is one
                    // change on the bus, a refused one springs back.
                    const wanted = checked
                    row.page.setIntegrationEnabled(row.server.id, wanted)
                    checked = Qt.binding(() => row.server.enabled)
                }
            }
            Text {
                visible: !row.expanded
                x: enabledSwitch.width + 8
                width: parent.width - x - badge.width - 80
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: row.server.name.length > 0 ? row.server.name : "Unnamed Server"
                font.pixelSize: 11
                font.weight: Font.Medium
                color: row.server.enabled ? Theme.ploxenText : Theme.ploxenTextMuted
                elide: Text.ElideRight
            }
            Field {
                visible: row.expanded
                x: enabledSwitch.width + 8
                width: parent.width - x - badge.width - 80
                anchors.verticalCenter: parent.verticalCenter
                name: "Server name"
                placeholderText: "Server name"
                text: row.server.name
                onEdited: (text) => { if (row.live) row.page.setIntegrationText(row.server.id, "name", text) }
                onCommitted: (text) => { if (text !== row.server.name) row.page.setIntegrationText(row.server.id, "name", text) }
            }
            Rectangle {
                id: badge
                anchors.right: expandButton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: badgeText.implicitWidth + 8
                height: badgeText.implicitHeight + 4
                radius: 3
                color: Theme.alpha(Theme.ploxenTextMuted, 0.1)
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: row.server.type.toUpperCase()
                    font.pixelSize: 9
                    font.weight: Font.Bold
                    color: Theme.ploxenTextMuted
                }
            }
            AbstractButton {
                id: expandButton
                anchors.right: deleteButton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                focusPolicy: Qt.StrongFocus
                Accessible.name: (row.expanded ? "Collapse " : "Expand ") + (row.server.name.length > 0 ? row.server.name : "Unnamed Server")
                Keys.onReturnPressed: clicked()
                onClicked: row.expanded = !row.expanded
                background: Rectangle { radius: 6; color: "transparent"; border.width: expandButton.visualFocus ? 2 : 0; border.color: Theme.ploxenBlue }
                contentItem: Item { Symbol { anchors.centerIn: parent; name: row.expanded ? "chevron.up" : "chevron.down"; pointSize: 11; color: Theme.ploxenTextMuted } }
            }
            AbstractButton {
                id: deleteButton
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                focusPolicy: Qt.StrongFocus
                Accessible.name: "Delete " + (row.server.name.length > 0 ? row.server.name : "Unnamed Server")
                Keys.onReturnPressed: clicked()
                onClicked: row.deleteRequested()
                background: Rectangle { radius: 6; color: "transparent"; border.width: deleteButton.visualFocus ? 2 : 0; border.color: Theme.ploxenBlue }
                contentItem: Item { Symbol { anchors.centerIn: parent; name: "trash"; pointSize: 11; color: Theme.alpha(Theme.ploxenRed, 0.7) } }
            }
        }
        Column {
            visible: row.expanded
            x: 30
            width: parent.width - 30
            spacing: 6
            Row {
                spacing: 8
                Label { text: "Type" }
                SettingsSegmented {
                    implicitWidth: 160
                    name: "Type"
                    options: [{ value: "stdio", title: "STDIO" }, { value: "http", title: "HTTP" }, { value: "sse", title: "SSE" }]
                    value: row.server.type
                    onPicked: (value) => row.page.setIntegrationType(row.server.id, value)
                }
            }
            Row {
                visible: row.server.type === "stdio"
                spacing: 8
                Label { text: "Command" }
                Field {
                    width: row.width - 150
                    name: "Command"
                    placeholderText: "e.g. /usr/bin/npx"
                    text: row.server.command
                    onEdited: (text) => { if (row.live) row.page.setIntegrationText(row.server.id, "command", text) }
                    onCommitted: (text) => { if (text !== row.server.command) row.page.setIntegrationText(row.server.id, "command", text) }
                }
            }
            Row {
                visible: row.server.type === "stdio"
                spacing: 8
                Label { text: "Args" }
                Field {
                    width: row.width - 150
                    name: "Args"
                    placeholderText: "e.g. -y @anthropic-ai/mcp-slack"
                    text: row.server.args
                    onCommitted: (text) => { if (text !== row.server.args) row.page.setIntegrationText(row.server.id, "args", text) }
                }
            }
            Column {
                visible: row.server.type === "stdio"
                width: parent.width
                spacing: 4
                Item {
                    width: parent.width
                    height: 24
                    Label { text: "Env Vars" }
                    AbstractButton {
                        id: addEnv
                        anchors.right: parent.right
                        anchors.rightMargin: 30
                        width: 24
                        height: 24
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: "Add an environment variable"
                        Keys.onReturnPressed: clicked()
                        onClicked: row.page.addEnvironmentVariable(row.server.id)
                        background: Rectangle { radius: 6; color: "transparent"; border.width: addEnv.visualFocus ? 2 : 0; border.color: Theme.ploxenBlue }
                        contentItem: Item { Symbol { anchors.centerIn: parent; name: "plus"; pointSize: 11; color: Theme.ploxenAccent } }
                    }
                }
                Repeater {
                    model: row.server.env
                    delegate: Row {
                        id: variable
                        required property var modelData
                        spacing: 4
                        Field {
                            id: keyField
                            width: 100
                            name: "Variable name"
                            placeholderText: "KEY"
                            text: variable.modelData.key
                            onCommitted: (text) => { if (text !== variable.modelData.key) row.page.setEnvironmentVariable(row.server.id, variable.modelData.id, text, valueField.text) }
                        }
                        Text { text: "="; color: Theme.ploxenTextMuted; anchors.verticalCenter: parent.verticalCenter }
                        Field {
                            id: valueField
                            objectName: "environmentValue"
                            width: row.width - 260
                            name: "Variable value"
                            secretName: name
                            placeholderText: "value"
                            echoMode: TextInput.Password
                            text: variable.modelData.value
                            onCommitted: (text) => { if (text !== variable.modelData.value) row.page.setEnvironmentVariable(row.server.id, variable.modelData.id, keyField.text, text) }
                        }
                        AbstractButton {
                            id: removeEnv
                            width: 24
                            height: 24
                            anchors.verticalCenter: parent.verticalCenter
                            focusPolicy: Qt.StrongFocus
                            Accessible.name: "Remove " + variable.modelData.key
                            Keys.onReturnPressed: clicked()
                            onClicked: row.page.removeEnvironmentVariable(row.server.id, variable.modelData.id)
                            background: Rectangle { radius: 6; color: "transparent"; border.width: removeEnv.visualFocus ? 2 : 0; border.color: Theme.ploxenBlue }
                            contentItem: Item { Symbol { anchors.centerIn: parent; name: "minus.circle"; pointSize: 11; color: Theme.alpha(Theme.ploxenRed, 0.6) } }
                        }
                    }
                }
            }
            Row {
                visible: row.server.type !== "stdio"
                spacing: 8
                Label { text: "URL" }
                Field {
                    width: row.width - 150
                    name: "URL"
                    placeholderText: "https://localhost:8080/mcp"
                    text: row.server.url
                    onEdited: (text) => { if (row.live) row.page.setIntegrationText(row.server.id, "url", text) }
                    onCommitted: (text) => { if (text !== row.server.url) row.page.setIntegrationText(row.server.id, "url", text) }
                }
            }
            Text {
                visible: row.showsIssue && row.server.issue.length > 0
                width: parent.width
                textFormat: Text.PlainText
                text: row.server.issue
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.ploxenYellow
                wrapMode: Text.Wrap
            }
        }
    }
}

import QtQuick
import QtQuick.Window
import Ploxen.Controls

// The first-use hint at the tray icon, shown once after setup: how to start and two shortcuts.
// Transient: it goes away as soon as the user turns to something else. `fnKeyName` is the key
// standing for fn on this keyboard, `ctrlKeyName` the Ctrl held with it for commands.
Window {
    id: root
    property string fnKeyName: typeof triggerKeyName === "string" && triggerKeyName.length > 0 ? triggerKeyName : "Fn"
    property string ctrlKeyName: typeof commandKeyName === "string" && commandKeyName.length > 0 ? commandKeyName : "Ctrl"
    // Signed out, a tap of the key only asks for the sign-in, so the instruction says it first.
    property bool signedIn: true
    readonly property color fill: Qt.rgba(30 / 255, 30 / 255, 32 / 255, 0.95)
    readonly property color teal: "#30b0c7"
    width: 290
    height: 230
    visible: false
    // Opaque: without a compositor a translucent window would show black corners.
    color: "#1e1e20"
    title: "Welcome"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint

    onActiveChanged: if (!active && visible) root.hide()

    component InlineKey: Rectangle {
        property string text
        // Read as a text of its own; a chord's keys are read with their row instead.
        property bool readAlone: true
        implicitWidth: Math.max(20, keyLabel.implicitWidth + 12)
        implicitHeight: keyLabel.implicitHeight + 6
        radius: 4
        color: Qt.rgba(1, 1, 1, 0.1)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
        PloxenText {
            id: keyLabel
            Accessible.ignored: !parent.readAlone
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: parent.text
            color: Qt.rgba(1, 1, 1, 0.9)
            font.pixelSize: 10
            font.weight: Font.Medium
        }
    }
    component CompactHotkey: Item {
        property string action
        property var keys: []
        width: parent.width
        // Read as one line: what the chord does, then its keys.
        Accessible.role: Accessible.StaticText
        Accessible.name: action + ": " + keys.join(" + ")
        implicitHeight: Math.max(actionText.implicitHeight, keyRow.implicitHeight)
        PloxenText {
            id: actionText
            Accessible.ignored: true
            anchors { left: parent.left; verticalCenter: parent.verticalCenter; right: keyRow.left; rightMargin: 8 }
            textFormat: Text.PlainText
            text: parent.action
            color: Qt.rgba(1, 1, 1, 0.6)
            font.pixelSize: 12
            elide: Text.ElideRight
        }
        Row {
            id: keyRow
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            spacing: 4
            Repeater {
                model: parent.parent.keys
                Row {
                    spacing: 4
                    PloxenText {
                        visible: index > 0
                        Accessible.ignored: true
                        anchors.verticalCenter: parent.verticalCenter
                        text: "+"
                        color: Qt.rgba(1, 1, 1, 0.3)
                        font.pixelSize: 11
                    }
                    InlineKey { text: modelData; readAlone: false }
                }
            }
        }
    }

    Item {
        anchors.fill: parent
        anchors.margins: 10
        // With the keyboard in it, Escape puts it away as a click does.
        focus: true
        Keys.onEscapePressed: root.hide()
        // The pointer toward the tray icon, mostly under the card.
        Rectangle {
            width: 14
            height: 14
            radius: 2
            rotation: 45
            anchors.horizontalCenter: parent.horizontalCenter
            y: -7 + 4
            color: root.fill
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.1)
        }
        Rectangle {
            id: card
            objectName: "welcomeCard"
            width: 270
            anchors.horizontalCenter: parent.horizontalCenter
            y: 4
            height: content.implicitHeight + 32
            radius: 20
            color: root.fill
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.1)
            Column {
                id: content
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 14
                Column {
                    width: parent.width
                    spacing: 6
                    Row {
                        PloxenText { text: "Hi."; color: root.teal; font.pixelSize: 14; font.weight: Font.DemiBold; font.letterSpacing: -0.2 }
                        PloxenText { text: " Let's get started."; color: Qt.rgba(1, 1, 1, 0.95); font.pixelSize: 14; font.weight: Font.DemiBold; font.letterSpacing: -0.2 }
                    }
                    Flow {
                        objectName: "instruction"
                        width: parent.width
                        spacing: 5
                        PloxenText { textFormat: Text.PlainText; text: root.signedIn ? "Tap" : "Sign in, then tap"; color: Qt.rgba(1, 1, 1, 0.6); font.pixelSize: 12; height: tapKey.height; verticalAlignment: Text.AlignVCenter }
                        InlineKey { id: tapKey; text: root.fnKeyName }
                        PloxenText { text: "once. Speak. Tap again to confirm."; color: Qt.rgba(1, 1, 1, 0.6); font.pixelSize: 12; height: tapKey.height; verticalAlignment: Text.AlignVCenter }
                    }
                }
                Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.05) }
                Column {
                    width: parent.width
                    spacing: 8
                    CompactHotkey { objectName: "meetingsShortcut"; action: "Toggle meetings"; keys: [root.fnKeyName, "Shift"] }
                    CompactHotkey { objectName: "askShortcut"; action: "Ask anything"; keys: [root.fnKeyName, root.ctrlKeyName] }
                }
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.hide()
    }
}

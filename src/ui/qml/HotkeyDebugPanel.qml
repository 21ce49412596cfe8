import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The hotkey debug panel: capture status on top, the newest events below (newest first).
Window {
    id: panel
    x: 100
    y: 100
    width: 600
    height: 800
    title: "🔍 Hotkey Debug Panel"
    flags: Qt.Window | Qt.WindowStaysOnTopHint
    color: palette.window

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 24
            color: palette.base

            ColumnLayout {
                id: header
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8

                RowLayout {
                    Label { text: "🔍 Hotkey Debug Panel"; font.pixelSize: 16; font.bold: true }
                    Item { Layout.fillWidth: true }
                    Label { textFormat: Text.PlainText; text: "Press " + debugStatus.triggerKey + " now →"; font.pixelSize: 12; opacity: 0.6 }
                }

                GridLayout {
                    columns: 2
                    columnSpacing: 12
                    rowSpacing: 6
                    Repeater {
                        model: [
                            ["Accessibility", debugStatus.accessibility],
                            ["Event Tap", debugStatus.eventTap],
                            ["Input State", debugStatus.inputState],
                            ["Hotkey", debugStatus.hotkey],
                            ["Running", debugStatus.running],
                            ["Processing", debugStatus.processing]
                        ]
                        delegate: RowLayout {
                            required property var modelData
                            Label { textFormat: Text.PlainText; text: modelData[0] + ":"; font.family: "monospace"; font.pixelSize: 11; opacity: 0.6 }
                            Label { textFormat: Text.PlainText; text: modelData[1]; font.family: "monospace"; font.pixelSize: 11; font.weight: Font.Medium }
                        }
                    }
                }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: palette.mid }

        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 4
            topMargin: 8
            bottomMargin: 8
            leftMargin: 8
            rightMargin: 8
            model: debugEvents
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

            delegate: Rectangle {
                required property string time
                required property string type
                required property string message
                required property string flags
                required property bool showsFlags
                required property string typeColor
                width: ListView.view.width - 16
                implicitHeight: row.implicitHeight + 8
                radius: 4
                color: Qt.rgba(palette.base.r, palette.base.g, palette.base.b, 0.3)

                RowLayout {
                    id: row
                    anchors.fill: parent
                    anchors.topMargin: 4
                    anchors.bottomMargin: 4
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    spacing: 8

                    Label { textFormat: Text.PlainText; text: time; font.family: "monospace"; font.pixelSize: 10; opacity: 0.6; Layout.preferredWidth: 80; Layout.alignment: Qt.AlignTop }
                    Label {
                        textFormat: Text.PlainText
                        text: type
                        font.family: "monospace"; font.pixelSize: 10; font.bold: true
                        Layout.preferredWidth: 100; Layout.alignment: Qt.AlignTop
                        color: typeColor !== "" ? typeColor : palette.text
                    }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Label { textFormat: Text.PlainText; text: message; font.pixelSize: 11; wrapMode: Text.Wrap; Layout.fillWidth: true }
                        Label { visible: showsFlags; textFormat: Text.PlainText; text: flags; font.family: "monospace"; font.pixelSize: 10; color: "blue" }
                    }
                }
            }
        }
    }
}

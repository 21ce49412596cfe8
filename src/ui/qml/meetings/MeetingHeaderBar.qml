import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// Across the top of the meeting screen: "Meetings" with the section's how-to tag, the elapsed
// time in a capsule, the insights toggle and, in the main window, "Open in own window".
Rectangle {
    id: header
    property string elapsedText: "00:00:00"
    property bool showSidePanel: true
    property var howToSteps: []
    property bool canOpenInOwnWindow: false
    signal toggleSidePanel()
    signal openInOwnWindow()

    height: 20 + 36 + 14
    color: Qt.rgba(0, 0, 0, 0.10)

    Row {
        anchors { left: parent.left; leftMargin: 24; verticalCenter: parent.verticalCenter; verticalCenterOffset: 3 }
        spacing: 10
        PloxenText {
            objectName: "meetingHeaderTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: "Meetings"
            textFormat: Text.PlainText
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: Theme.ploxenText
        }
        FeatureHowToGhostTag {
            anchors.verticalCenter: parent.verticalCenter
            visible: header.howToSteps.length > 0
            steps: header.howToSteps
        }
    }

    Row {
        anchors { right: parent.right; rightMargin: 24; verticalCenter: parent.verticalCenter; verticalCenterOffset: 3 }
        spacing: 12

        AbstractButton {
            id: ownWindow
            objectName: "meetingOpenInOwnWindow"
            visible: header.canOpenInOwnWindow
            anchors.verticalCenter: parent.verticalCenter
            height: 32
            padding: 0
            leftPadding: 12
            rightPadding: 12
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: "Open in own window"
            background: Rectangle {
                radius: 10
                color: Qt.rgba(1, 1, 1, ownWindow.hovered ? 0.04 : 0.018)
                border.width: 0.75
                border.color: ownWindow.KeyboardLook.shown ? Theme.alpha(Theme.ploxenCyan, 0.5) : Theme.ploxenBorder10
            }
            contentItem: Text {
                text: "Open in own window"
                textFormat: Text.PlainText
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.ploxenTextSecondary
            }
            onClicked: header.openInOwnWindow()
        }

        Rectangle {
            objectName: "meetingElapsedCapsule"
            anchors.verticalCenter: parent.verticalCenter
            width: capsuleRow.implicitWidth + 32
            height: capsuleRow.implicitHeight + 18
            radius: height / 2
            border.width: 0.75
            border.color: Qt.rgba(1, 1, 1, 0.05)
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.rgba(25 / 255, 25 / 255, 25 / 255, 0.16) }
                GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 0.30) }
                GradientStop { position: 1; color: Qt.rgba(22 / 255, 22 / 255, 22 / 255, 0.14) }
            }
            Row {
                id: capsuleRow
                anchors.centerIn: parent
                spacing: 8
                Symbol { anchors.verticalCenter: parent.verticalCenter; name: "clock"; pointSize: 12; weight: 600; color: Theme.alpha(Theme.ploxenCyan, 0.72) }
                PloxenText {
                    objectName: "meetingElapsed"
                    anchors.verticalCenter: parent.verticalCenter
                    text: header.elapsedText
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    font.family: "monospace"
                    color: Theme.alpha(Theme.ploxenCyan, 0.9)
                }
            }
        }

        AbstractButton {
            id: toggle
            objectName: "meetingInsightsToggle"
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 32
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: "Toggle insights panel"
            ToolTip.visible: hovered
            ToolTip.text: "Toggle insights panel"
            ToolTip.delay: 600
            background: Rectangle {
                radius: 10
                border.width: header.showSidePanel || toggle.KeyboardLook.shown ? 0.75 : 0
                border.color: toggle.KeyboardLook.shown ? Theme.alpha(Theme.ploxenCyan, 0.5) : Qt.rgba(1, 1, 1, 0.05)
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: header.showSidePanel ? Qt.rgba(25 / 255, 25 / 255, 25 / 255, 0.20) : Qt.rgba(1, 1, 1, 0.018) }
                    GradientStop { position: 0.5; color: header.showSidePanel ? Qt.rgba(0, 0, 0, 0.32) : Qt.rgba(0, 0, 0, 0.30) }
                    GradientStop { position: 1; color: header.showSidePanel ? Qt.rgba(22 / 255, 22 / 255, 22 / 255, 0.18) : Qt.rgba(1, 1, 1, 0.01) }
                }
            }
            contentItem: Item {
                Symbol {
                    anchors.centerIn: parent
                    name: "sidebar.right"
                    pointSize: 13
                    weight: 600
                    color: header.showSidePanel ? Theme.ploxenText : Theme.ploxenTextMuted
                }
            }
            onClicked: header.toggleSidePanel()
        }
    }
}

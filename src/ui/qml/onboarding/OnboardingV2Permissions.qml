import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls

// The permissions phase: the checks with what is missing and how to fix it, and one button that
// asks for the next missing one. Reads everything from `page`.
Flickable {
    id: root
    required property var page
    contentWidth: width
    contentHeight: Math.max(height, column.implicitHeight + 24)
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar { policy: root.contentHeight > root.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

    Column {
        id: column
        width: Math.min(root.width - 120, 560)
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(0, (root.height - implicitHeight) / 2)
        spacing: 0

        Item {
            id: emblem
            anchors.horizontalCenter: parent.horizontalCenter
            width: height
            // Shrinks to leave room for the rows and the button: pending rows carry a detail line,
            // and the button must never be cut off at the card's edge.
            height: Math.max(56, Math.min(root.height < 560 ? 110 : 170,
                                          root.height - 24 - title.height - subtitle.height - rows.height - spacer.height
                                          - (requestButton.visible ? requestButton.height : readyMark.height)))
            Repeater {
                model: 3
                Rectangle {
                    anchors.centerIn: parent
                    width: emblem.height * (0.72 + 0.14 * index)
                    height: width
                    radius: width / 2
                    color: "transparent"
                    border.width: 1.5
                    border.color: root.page.allGranted ? Theme.ploxenGreen : Theme.ploxenAccent
                    opacity: (0.6 - 0.15 * index) * 0.35
                }
            }
            SetupOrb {
                anchors.centerIn: parent
                width: emblem.height * 0.5
                height: width
                ready: root.page.allGranted
                level: root.page.allGranted ? 0.4 : 0.15
            }
        }
        PloxenText {
            id: title
            objectName: "permissionsTitle"
            width: parent.width
            topPadding: 20
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: root.page.permissionsTitle
            color: Theme.ploxenText
            font.pixelSize: root.height < 480 ? 30 : 38
            font.bold: true
            wrapMode: Text.WordWrap
        }
        PloxenText {
            id: subtitle
            objectName: "permissionsSubtitle"
            width: parent.width
            topPadding: 10
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: root.page.permissionsSubtitle
            color: Theme.ploxenTextMuted
            font.pixelSize: 15
            wrapMode: Text.WordWrap
            maximumLineCount: 4
        }
        Column {
            id: rows
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 420)
            topPadding: 18
            spacing: 8
            Repeater {
                model: root.page.permissionRows
                SetupStatusRow {
                    objectName: "permissionRow" + index
                    width: parent.width
                    title: modelData.title
                    state: modelData.state
                    status: modelData.status
                    detail: modelData.detail
                }
            }
        }
        Item { id: spacer; width: 1; height: 22 }
        OnboardingV2PrimaryButton {
            id: requestButton
            objectName: "requestButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !root.page.allGranted
            title: root.page.requestButtonTitle
            onClicked: root.page.requestNextPermission()
        }
        Rectangle {
            id: readyMark
            objectName: "readyMark"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.page.allGranted
            width: 32
            height: 32
            radius: 16
            color: Theme.ploxenGreen
            PloxenText { anchors.centerIn: parent; text: "✓"; color: "white"; font.pixelSize: 18; font.bold: true }
        }
    }

    // A check that changes while the step shows is said with its title ("Key press test: Received").
    SetupStatusChanges { rows: root.page.permissionRows }
}

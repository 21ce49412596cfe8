import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls

// The trigger key phase: the key must be free of other shortcuts and one real press must arrive.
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
        width: Math.min(root.width - 120, 590)
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(0, (root.height - implicitHeight) / 2)
        spacing: 0

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: root.height < 480 ? 120 : 176
            height: width
            Rectangle { anchors.fill: parent; radius: width / 2; color: Qt.rgba(Theme.ploxenAccent.r, Theme.ploxenAccent.g, Theme.ploxenAccent.b, 0.1) }
            Rectangle {
                anchors.centerIn: parent
                width: parent.width * 0.8
                height: width
                radius: width / 2
                color: "transparent"
                border.width: 2
                border.color: root.page.fnSettingFree ? Theme.ploxenGreen : Theme.ploxenAccent
                opacity: 0.45
            }
            PloxenText {
                objectName: "keyEmblem"
                anchors.centerIn: parent
                width: parent.width * 0.7
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: root.page.fnKeyName
                color: root.page.fnSettingFree ? Theme.ploxenGreen : Theme.ploxenText
                font.pixelSize: text.length > 4 ? 20 : 40
                font.bold: true
                wrapMode: Text.WordWrap
            }
        }
        PloxenText {
            width: parent.width
            topPadding: 24
            horizontalAlignment: Text.AlignHCenter
            text: "Give Ploxen Your Trigger Key"
            color: Theme.ploxenText
            font.pixelSize: root.height < 480 ? 30 : 38
            font.bold: true
            wrapMode: Text.WordWrap
        }
        PloxenText {
            objectName: "fnSubtitle"
            width: parent.width
            topPadding: 10
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: root.page.fnSubtitle
            color: Theme.ploxenTextMuted
            font.pixelSize: 15
            wrapMode: Text.WordWrap
        }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 430)
            topPadding: 22
            spacing: 10
            Repeater {
                model: root.page.fnRows
                SetupStatusRow {
                    objectName: "fnRow" + index
                    width: parent.width
                    title: modelData.title
                    state: modelData.state
                    status: modelData.status
                }
            }
        }
        Column {
            objectName: "testBlock"
            visible: root.page.fnSettingFree
            width: parent.width
            topPadding: 18
            spacing: 10
            PloxenText {
                objectName: "fnTestText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: root.page.fnTestText
                color: root.page.fnVerified ? Theme.ploxenGreen : Theme.ploxenText
                font.pixelSize: 14
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
            }
            LinkButton {
                objectName: "retryTest"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.page.fnShowsRetry
                text: "Try the Key Test Again"
                onClicked: root.page.retryVerification()
            }
        }
        Column {
            objectName: "settingsBlock"
            visible: root.page.fnActionKnown && !root.page.fnSettingFree
            width: parent.width
            topPadding: 18
            spacing: 10
            PloxenText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "This key must be free of other shortcuts before setup can continue."
                color: Theme.ploxenRed
                font.pixelSize: 13
                font.weight: Font.Medium
                wrapMode: Text.WordWrap
            }
            LinkButton {
                objectName: "openKeyboardSettings"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Open Keyboard Settings"
                onClicked: root.page.openKeyboardSettings()
            }
        }
    }

    // A check that changes while the step shows is said with its title ("Key press test: Received").
    SetupStatusChanges { rows: root.page.fnRows }
}

import QtQuick
import Ploxen.Theme
import Ploxen.Controls

// The guided modal's trigger step: the key the application should own (a picker over every
// trigger key), the card of its live check in the check's colour, the retry and the switch to Alt,
// and what Continue waits for. Everything it shows comes from `page`, the OnboardingModal.
Item {
    id: root
    required property var page
    readonly property color stateColor: page.verificationTone === "accent" ? Theme.ploxenAccent
                                        : page.verificationTone === "yellow" ? Theme.ploxenYellow : Theme.ploxenBlue
    objectName: "triggerVerification"
    implicitWidth: 520
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: root.width
        spacing: 18

        Column {
            width: parent.width
            spacing: 4
            Text {
                objectName: "triggerHeading"
                width: parent.width
                text: "Choose the key Ploxen should own"
                color: Theme.ploxenText
                font.pixelSize: 16
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
            }
            Text {
                objectName: "triggerSubtitle"
                width: parent.width
                textFormat: Text.PlainText
                text: root.page.triggerStepSubtitle
                color: Theme.ploxenTextMuted
                font.pixelSize: 12
                wrapMode: Text.WordWrap
            }
        }

        PloxenSegmentedPicker {
            objectName: "triggerKeyPicker"
            options: root.page.triggerKeys.map(key => key.value)
            selection: root.page.selectedTriggerKey
            label: function(value) {
                const key = root.page.triggerKeys.find(candidate => candidate.value === value)
                return key ? key.title : value
            }
            // The picker writes its own selection; the stored key stays what it shows.
            onSelected: option => {
                root.page.chooseTriggerKey(option)
                selection = Qt.binding(() => root.page.selectedTriggerKey)
            }
        }

        Rectangle {
            objectName: "triggerStatusCard"
            width: parent.width
            implicitHeight: status.implicitHeight + 32
            height: implicitHeight
            radius: 18
            color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.04) : Qt.rgba(1, 1, 1, 0.04)
            border.width: 1
            border.color: Qt.rgba(root.stateColor.r, root.stateColor.g, root.stateColor.b, 0.55)

            Column {
                id: status
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 10
                Row {
                    width: parent.width
                    spacing: 8
                    Rectangle {
                        objectName: "triggerStatusDot"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 10
                        height: 10
                        radius: 5
                        color: root.stateColor
                    }
                    Text {
                        objectName: "verificationText"
                        width: parent.width - 18
                        textFormat: Text.PlainText
                        text: root.page.verificationText
                        color: Theme.ploxenText
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        wrapMode: Text.WordWrap
                    }
                }
                Text {
                    objectName: "verificationMessage"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: root.page.verificationMessage
                    color: Theme.ploxenTextMuted
                    font.pixelSize: 12
                    wrapMode: Text.WordWrap
                }
                Text {
                    objectName: "fixPath"
                    visible: root.page.showsFixPath
                    width: parent.width
                    textFormat: Text.PlainText
                    text: root.page.fixPathText
                    color: Theme.ploxenAccent
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    wrapMode: Text.WordWrap
                }
            }
        }

        Row {
            spacing: 10
            ModalButton {
                objectName: "retryTest"
                title: "Retry Test"
                ghost: true
                onClicked: root.page.retryTriggerVerification()
            }
            ModalButton {
                objectName: "useAlt"
                visible: root.page.offersAlt
                title: "Use Alt Instead"
                onClicked: root.page.switchToAlt()
            }
        }

        Text {
            objectName: "triggerFootnote"
            width: parent.width
            text: "Continue unlocks once the selected trigger verifies cleanly."
            color: Theme.ploxenTextMuted
            font.pixelSize: 11
            wrapMode: Text.WordWrap
        }
    }
}

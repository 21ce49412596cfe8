import QtQuick
import QtQuick.Controls
import Ploxen.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The speech-provider picker: the on-device and the cloud card under their headings, each with its
// live status; the on-device model's download and removal; the own-key line. `picker` is the
// ProviderPickerModel.
Column {
    id: root
    required property var picker
    width: parent ? parent.width : 600
    spacing: 12

    // The cards stay in place as their statuses and the choice change: the card chosen from the
    // keyboard keeps the focus.
    PloxenKeyedListModel { id: cards }
    function syncCards() {
        cards.sync(root.picker.cards.map(card => Object.assign({ id: card.type }, card)))
    }
    Component.onCompleted: syncCards()
    Connections {
        target: root.picker
        function onChanged() { root.syncCards() }
    }

    Repeater {
        model: cards
        delegate: Column {
            id: category
            required property var model
            readonly property var modelData: model
            width: root.width
            spacing: 6
            Text {
                textFormat: Text.PlainText
                text: category.modelData.category.toUpperCase()
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.letterSpacing: 0.6
                color: Theme.ploxenTextMuted
            }
            // A radio button: its own checked state is what the bus reads.
            RadioButton {
                id: card
                objectName: "providerCard-" + category.modelData.type
                checked: category.modelData.selected
                indicator: null
                padding: 0
                spacing: 0
                width: parent.width
                text: category.modelData.title
                focusPolicy: Qt.StrongFocus
                Accessible.name: text
                Keys.onReturnPressed: clicked()
                onClicked: {
                    root.picker.select(category.modelData.type)
                    checked = Qt.binding(() => category.modelData.selected)
                }
                implicitHeight: cardBody.implicitHeight + 16
                readonly property color statusColor: category.modelData.colorRole === "green" ? Theme.ploxenGreen
                                                   : category.modelData.colorRole === "red" ? Theme.ploxenRed
                                                   : category.modelData.colorRole === "accent" ? Theme.ploxenAccent
                                                   : Theme.ploxenTextMuted
                background: Rectangle {
                    radius: 8
                    color: category.modelData.selected ? Theme.ploxenBgLight
                                                       : (card.hovered ? Theme.alpha(Theme.ploxenBg850, 0.8) : Theme.ploxenBg850)
                    border.width: card.visualFocus ? 2 : (category.modelData.selected ? 1.5 : 1)
                    border.color: card.visualFocus ? Theme.ploxenBlue
                                  : (category.modelData.selected ? Theme.alpha(Theme.ploxenText, 0.3) : Theme.ploxenBorder5)
                    Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }
                }
                contentItem: Item {
                    Column {
                        id: cardBody
                        x: 10
                        y: 8
                        width: card.width - 20
                        spacing: 4
                        Item {
                            width: parent.width
                            height: Math.max(cardTitle.implicitHeight, 14)
                            Rectangle {
                                id: dot
                                width: 8
                                height: 8
                                radius: 4
                                anchors.verticalCenter: parent.verticalCenter
                                color: category.modelData.selected ? Theme.ploxenText : "transparent"
                                border.width: 1
                                border.color: category.modelData.selected ? Theme.ploxenText : Theme.ploxenTextMuted
                            }
                            Text {
                                id: cardTitle
                                x: 16
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: category.modelData.title
                                font.pixelSize: 13
                                font.weight: category.modelData.selected ? Font.DemiBold : Font.Medium
                                color: Theme.ploxenText
                            }
                            Symbol {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                name: category.modelData.icon
                                pointSize: 12
                                color: Theme.ploxenTextMuted
                            }
                        }
                        Item {
                            width: parent.width
                            height: Math.max(caption.implicitHeight, status.implicitHeight)
                            Text {
                                id: caption
                                x: 16
                                anchors.top: parent.top
                                textFormat: Text.PlainText
                                text: category.modelData.caption
                                font.pixelSize: 11
                                color: Theme.ploxenTextMuted
                            }
                            Row {
                                id: status
                                anchors.right: parent.right
                                anchors.top: parent.top
                                spacing: 4
                                readonly property real markWidth: (loadingMark.visible ? loadingMark.width : 0) + (percentMark.visible ? percentMark.implicitWidth : 0)
                                                                  + (readyMark.visible ? readyMark.width : 0) + (symbolMark.visible ? symbolMark.implicitWidth : 0)
                                // The status's own mark: a placeholder bar while the model
                                // loads, the percentage while it downloads, else a symbol or dot.
                                PloxenSkeletonBar {
                                    id: loadingMark
                                    objectName: "providerLoading-" + category.modelData.type
                                    visible: category.modelData.statusKind === "loading" || category.modelData.statusKind === "initializing"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 28
                                    height: 8
                                    cornerRadius: 4
                                    active: visible
                                }
                                Text {
                                    id: percentMark
                                    objectName: "providerPercent-" + category.modelData.type
                                    visible: category.modelData.statusKind === "downloading"
                                    anchors.verticalCenter: parent.verticalCenter
                                    textFormat: Text.PlainText
                                    text: Math.max(0, category.modelData.progress) + "%"
                                    font.pixelSize: 11
                                    font.weight: Font.Bold
                                    color: card.statusColor
                                }
                                Rectangle {
                                    id: readyMark
                                    objectName: "providerReady-" + category.modelData.type
                                    visible: category.modelData.statusKind === "ready"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 6
                                    height: 6
                                    radius: 3
                                    color: card.statusColor
                                }
                                Symbol {
                                    id: symbolMark
                                    objectName: "providerStatusSymbol-" + category.modelData.type
                                    readonly property string symbolName: ({
                                        unavailable: "xmark.circle", error: "exclamationmark.triangle", cached: "archivebox",
                                        notInstalled: "arrow.down.circle"
                                    })[category.modelData.statusKind] || ""
                                    visible: symbolName.length > 0
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: symbolName
                                    pointSize: 10
                                    color: card.statusColor
                                }
                                // A long status (a download error) wraps beside the caption
                                // rather than pushing it out.
                                Text {
                                    objectName: "providerStatus-" + category.modelData.type
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Math.min(implicitWidth, cardBody.width - 16 - caption.implicitWidth - 24 - status.markWidth - status.spacing)
                                    textFormat: Text.PlainText
                                    text: category.modelData.statusText
                                    font.pixelSize: 11
                                    color: card.statusColor
                                    wrapMode: Text.Wrap
                                    horizontalAlignment: Text.AlignRight
                                }
                            }
                        }
                    }
                }
            }
            Row {
                visible: category.modelData.local
                         && (root.picker.canDownloadOnDevice || root.picker.canDeleteOnDevice || root.picker.onDeviceMessage.length > 0)
                x: 16
                spacing: 8
                SettingsButton {
                    visible: root.picker.canDownloadOnDevice
                    objectName: "downloadSpeechModel"
                    text: category.modelData.statusKind === "error" ? "Retry download" : "Download model"
                    onClicked: root.picker.downloadOnDevice()
                }
                SettingsButton {
                    visible: root.picker.canDeleteOnDevice
                    objectName: "deleteSpeechModel"
                    text: "Delete model"
                    onClicked: deleteSpeechModel.open()
                }
                Text {
                    visible: root.picker.onDeviceMessage.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: root.width - 260
                    textFormat: Text.PlainText
                    text: root.picker.onDeviceMessage
                    font.pixelSize: 11
                    color: Theme.ploxenRed
                    wrapMode: Text.Wrap
                }
            }
        }
    }
    Row {
        visible: root.picker.showsOwnKeyLine
        leftPadding: 4
        spacing: 6
        Symbol { name: "key.fill"; pointSize: 11; color: Theme.ploxenTextMuted; anchors.verticalCenter: parent.verticalCenter }
        Text {
            objectName: "ownKeyLine"
            text: "Cloud active via your own API key (BYOK)."
            font.pixelSize: 11
            color: Theme.ploxenTextMuted
        }
    }
    SettingsConfirmation {
        id: deleteSpeechModel
        title: "Delete the on-device speech model?"
        message: "On-device transcription needs it downloaded again before it can run."
        confirmText: "Delete"
        destructive: true
        onConfirmed: root.picker.deleteOnDevice()
    }
}

import QtQuick
import Ploxen.Theme

// Where the on-device recognizer stands, in words, with its status chip (the model step's info
// column shows it).
Rectangle {
    id: card
    required property var setup
    objectName: "transcriptionStatusCard"
    implicitWidth: 360
    implicitHeight: Math.max(texts.implicitHeight, chip.implicitHeight) + 28
    radius: 14
    color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.03) : Qt.rgba(1, 1, 1, 0.03)
    border.width: 1
    border.color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.08) : Qt.rgba(1, 1, 1, 0.08)

    Column {
        id: texts
        x: 14
        y: 14
        width: card.width - 28 - chip.width - 12
        spacing: 4
        Text {
            objectName: "transcriptionCardTitle"
            width: parent.width
            textFormat: Text.PlainText
            text: card.setup.cardTitle
            color: Theme.ploxenText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            wrapMode: Text.WordWrap
        }
        Text {
            objectName: "transcriptionCardDetail"
            width: parent.width
            textFormat: Text.PlainText
            text: card.setup.cardDetail
            color: Theme.ploxenTextMuted
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
    }
    StatusChip {
        id: chip
        objectName: "transcriptionCardChip"
        anchors { right: parent.right; top: parent.top; margins: 14 }
        text: card.setup.cardChip
        role: card.setup.cardChipRole
    }
}

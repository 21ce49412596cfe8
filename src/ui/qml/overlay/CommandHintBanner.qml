import QtQuick
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// The command hint banner's bubble: the message (two lines at most) alone and centred, or with a
// sparkle before it and one action button after it. Its implicit size is what the banner window
// is fitted to (the window adds one point each side).
Item {
    id: root
    property string text
    property string actionTitle
    signal action()
    readonly property bool hasAction: actionTitle.length > 0
    // The widest the text may be: the widest banner less the padding, sparkle and button.
    readonly property real textRoom: 558 - 24 - (hasAction ? sparkle.width + button.width + 20 : 0)
    readonly property real textWidth: Math.ceil(Math.min(measure.implicitWidth, textRoom))

    implicitWidth: 24 + textWidth + (hasAction ? sparkle.width + button.width + 20 : 0)
    implicitHeight: Math.min(76, 20 + Math.max(message.implicitHeight, hasAction ? button.height : 0))

    Text {
        id: measure
        visible: false
        textFormat: Text.PlainText
        text: root.text
        font: message.font
    }

    Rectangle {
        objectName: "windowShape"
        anchors.fill: parent
        anchors.margins: 1
        radius: 12
        color: Theme.alpha(Theme.ploxenBg, 0.94)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }

    // Centred, so a banner widened to its minimum keeps its content in the middle.
    Row {
        anchors.centerIn: parent
        spacing: 10
        Symbol {
            id: sparkle
            objectName: "sparkle"
            visible: root.hasAction
            width: root.hasAction ? implicitWidth : 0
            anchors.verticalCenter: parent.verticalCenter
            name: "sparkles"
            pointSize: 12
            color: Theme.alpha(Theme.ploxenBlue, 0.92)
        }
        PloxenAnnouncedText {
            id: message
            objectName: "message"
            width: root.textWidth
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: root.text
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Theme.alpha(Theme.ploxenText, 0.96)
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: root.hasAction ? Text.AlignLeft : Text.AlignHCenter
        }
        Rectangle {
            id: button
            objectName: "actionButton"
            visible: root.hasAction
            width: root.hasAction ? buttonLabel.implicitWidth + 20 : 0
            height: buttonLabel.implicitHeight + 12
            anchors.verticalCenter: parent.verticalCenter
            radius: 8
            color: Qt.rgba(1, 1, 1, 0.08)
            Text {
                id: buttonLabel
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: root.actionTitle
                font.pixelSize: 11
                font.bold: true
                color: Theme.ploxenText
            }
            PloxenPressArea { name: root.actionTitle; onActivated: root.action() }
        }
    }
}

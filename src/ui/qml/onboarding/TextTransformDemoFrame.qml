import QtQuick
import Ploxen.Controls
import Ploxen.Theme

// The layout the translation, summary and message demos share: the key chord with the spoken
// command, the card of what the user starts from, the demo's own middle row, and the card of what
// the command makes of it, in a column at most 480 wide with 24 of margin each side.
Item {
    id: frame
    // The chord's two keys: the trigger key and the one held with it for commands.
    property string keyName: "fn"
    property string modifierKey: "ctrl"
    property string commandText
    property string inputEyebrow
    property string inputIcon
    property string inputContent
    property string outputEyebrow
    property string outputIcon
    property color outputColor: Theme.ploxenBlue
    property string outputContent
    // False: the output card is out of the column (the summary until it is ready); it fades in and
    // out over 0.3 s.
    property bool outputShown: true
    default property alias middle: middleRow.data

    implicitWidth: column.width + 48
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.max(0, Math.min(480, frame.width - 48))
        spacing: 14

        Row {
            objectName: "commandChord"
            spacing: 8
            PloxenKey { anchors.verticalCenter: parent.verticalCenter; key: frame.keyName }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("+")
                color: Theme.ploxenTextMuted
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
            PloxenKey { anchors.verticalCenter: parent.verticalCenter; key: frame.modifierKey }
            Text {
                objectName: "commandText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, column.width - x)
                textFormat: Text.PlainText
                text: frame.commandText
                color: Theme.ploxenTextMuted
                font.pixelSize: 12
                font.weight: Font.Medium
                wrapMode: Text.WordWrap
            }
        }
        OnboardingDemoCard {
            objectName: "inputCard"
            width: column.width
            eyebrow: frame.inputEyebrow
            icon: frame.inputIcon
            accent: Theme.ploxenTextMuted
            background: Qt.rgba(1, 1, 1, 0.035)
            content: frame.inputContent
        }
        Item {
            id: middleRow
            width: column.width
            implicitHeight: childrenRect.height
            height: implicitHeight
        }
        OnboardingDemoCard {
            objectName: "outputCard"
            visible: frame.outputShown || opacity > 0
            width: column.width
            opacity: frame.outputShown ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
            eyebrow: frame.outputEyebrow
            icon: frame.outputIcon
            accent: frame.outputColor
            background: Theme.alpha(frame.outputColor, 0.12)
            content: frame.outputContent
        }
    }
}

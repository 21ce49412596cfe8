import QtQuick

// The collapsed pill's row: the voice lines, and the upper-case greeting while the idle teaser
// shows, sliding in from the trailing edge.
Item {
    id: content
    property real level: 0
    property real leadingPadding: 18
    property bool showTeaser: false
    property real teaserAmount: 0
    property string greeting: ""

    Row {
        anchors.centerIn: parent
        spacing: 0

        VoiceLines {
            anchors.verticalCenter: parent.verticalCenter
            width: 26
            height: 13
            lineScale: 0.74
            level: content.level
        }

        Text {
            objectName: "teaserGreeting"
            anchors.verticalCenter: parent.verticalCenter
            visible: content.showTeaser || content.teaserAmount > 0
            leftPadding: 12
            rightPadding: 12
            // The greeting shrinks (and at last is cut off) rather than push the lines out of
            // the pill where the system font runs wider.
            width: Math.min(implicitWidth, content.width - 2 * content.leadingPadding - 26)
            height: content.height
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: content.greeting
            font.pixelSize: 19
            font.weight: Font.DemiBold
            font.letterSpacing: -0.2
            font.capitalization: Font.AllUppercase
            color: Qt.rgba(1, 1, 1, 0.92)
            maximumLineCount: 1
            opacity: content.teaserAmount
            transform: Translate { x: (1 - content.teaserAmount) * 24 }
        }
    }
}

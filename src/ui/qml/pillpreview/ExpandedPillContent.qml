import QtQuick

// The opened card: voice lines beside the greeting and the live transcript (or the prompt line
// while there is none), and a small bar at the bottom.
Item {
    id: content
    property real level: 0
    property string previewText: ""
    property real leadingPadding: 18
    property string greeting: ""
    property string helper: ""

    Row {
        id: header
        x: content.leadingPadding
        width: content.width - content.leadingPadding
        spacing: 12

        VoiceLines {
            anchors.verticalCenter: parent.verticalCenter
            width: 26
            height: 13
            lineScale: 0.78
            level: content.level
            opacity: 0.74
        }

        Column {
            width: header.width - 26 - header.spacing
            spacing: 7

            Text {
                width: parent.width
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 14
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: content.greeting
                font.pixelSize: 21
                font.weight: Font.DemiBold
                font.letterSpacing: -0.25
                font.capitalization: Font.AllUppercase
                color: "white"
                maximumLineCount: 1
            }

            Text {
                objectName: "secondLine"
                readonly property bool showsTranscript: content.previewText !== ""
                width: Math.min(236, parent.width)
                textFormat: Text.PlainText
                text: showsTranscript ? content.previewText : content.helper
                color: Qt.rgba(1, 1, 1, showsTranscript ? 0.76 : 0.6)
                font.pixelSize: 11
                lineHeightMode: Text.FixedHeight
                lineHeight: 15
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        x: 0
        width: 34
        height: 4
        radius: 2
        color: Qt.rgba(1, 1, 1, 0.12)
    }
}

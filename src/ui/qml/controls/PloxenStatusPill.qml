import QtQuick
import Ploxen.Theme

// A frosted capsule naming a recording state: a coloured dot (ringed while the state is ongoing)
// and a short label.
Rectangle {
    id: root
    enum Status { Idle, Listening, Processing, Success, Error }
    property int status: PloxenStatusPill.Status.Idle
    property string text

    readonly property color dotColor: [Theme.ploxenTextMuted, Theme.ploxenGreen, Theme.ploxenCyan,
                                       Theme.ploxenGreen, Theme.ploxenRed][status]
    readonly property bool shouldPulse: status <= PloxenStatusPill.Status.Processing

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 12
    radius: height / 2
    color: "transparent"
    border.width: 1
    border.color: Theme.ploxenBorder

    PloxenBackdrop {
        objectName: "backdrop"
        anchors.fill: parent
        radius: parent.radius
        tint: Theme.ploxenBg
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        Rectangle {
            objectName: "dot"
            width: 8
            height: 8
            radius: 4
            anchors.verticalCenter: parent.verticalCenter
            color: root.dotColor
            PloxenPulseRing {
                objectName: "pulse"
                visible: root.shouldPulse
                ringColor: root.dotColor
                maxScale: 2.5
            }
        }
        Text {
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: root.text
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.ploxenText
        }
    }
}

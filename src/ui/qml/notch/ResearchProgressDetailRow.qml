import QtQuick
import Ploxen.Theme
import Ploxen.Controls

// The row under the notch while research or the agent works: four stage capsules (done, current,
// upcoming) and the status text without its ellipses, on a dark rounded plate.
Rectangle {
    id: row
    objectName: "researchProgressRow"
    // 0…3 for the research stages; an agent step marks the first one current.
    property int currentIndex: 0
    property string statusText: ""
    property bool shown: true

    implicitWidth: content.implicitWidth + 24
    implicitHeight: 26
    height: 26
    radius: 9
    color: Qt.rgba(0, 0, 0, 0.82)
    opacity: row.shown ? 1 : 0

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8
        Repeater {
            model: 4
            Rectangle {
                id: capsule
                objectName: "stageCapsule" + index
                readonly property bool current: index === row.currentIndex
                readonly property bool done: index < row.currentIndex
                anchors.verticalCenter: parent.verticalCenter
                width: current ? 18 : done ? 10 : 8
                height: 4
                radius: 2
                scale: current ? 1.04 : 1
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop {
                        position: 0
                        color: capsule.current ? Theme.alpha(Theme.ploxenBlue, 0.96)
                               : capsule.done ? Theme.alpha(Theme.ploxenBlue, 0.76) : Qt.rgba(1, 1, 1, 0.14)
                    }
                    GradientStop {
                        position: 1
                        color: capsule.current ? Theme.alpha(Theme.ploxenAccent, 0.96)
                               : capsule.done ? Theme.alpha(Theme.ploxenAccent, 0.72) : Qt.rgba(1, 1, 1, 0.1)
                    }
                }
                // The current stage's fixed centred highlight.
                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width * 1.45
                    height: parent.height
                    radius: 2
                    visible: capsule.current
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.55) }
                        GradientStop { position: 1; color: "transparent" }
                    }
                }
                Behavior on width { SpringAnimation { spring: 3; damping: 0.3 } }
            }
        }
        PloxenText {
            objectName: "researchProgressText"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: row.statusText.replace(/…/g, "")
            font.pixelSize: 10
            font.weight: Font.DemiBold
            color: Theme.alpha(Theme.darkColors.ploxenTextMuted, 0.88)
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            elide: Text.ElideRight
        }
    }
}

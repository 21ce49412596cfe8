import QtQuick
import Ploxen.Theme

// "Step 4 of 15" over one capsule per step, blue up to the step shown.
Column {
    id: bar
    property int currentStep: 0
    property int totalSteps: 15
    property string caption: ""
    spacing: 12

    Text {
        objectName: "stepCaption"
        anchors.horizontalCenter: parent.horizontalCenter
        textFormat: Text.PlainText
        text: bar.caption
        color: Theme.ploxenTextMuted
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
    Row {
        id: capsules
        width: bar.width
        spacing: 8
        Repeater {
            model: bar.totalSteps
            Rectangle {
                objectName: "stepCapsule"
                width: (capsules.width - capsules.spacing * (bar.totalSteps - 1)) / bar.totalSteps
                height: 4
                radius: 2
                color: index <= bar.currentStep ? Theme.ploxenBlue : Theme.ploxenBorder10
                Behavior on color { ColorAnimation { duration: 300; easing.type: Easing.InOutQuad } }
            }
        }
    }
}

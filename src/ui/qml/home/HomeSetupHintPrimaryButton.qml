import QtQuick
import QtQuick.Controls
import QtQuick.Shapes as S
import Ploxen.Theme
import "../window"

// A setup card's main action: a small teal-to-mint capsule with dark text, the title as given.
AbstractButton {
    id: button
    property string title
    HomePalette { id: palette }

    text: title
    padding: 0
    leftPadding: 12
    rightPadding: 12
    topPadding: 7
    bottomPadding: 7
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: title
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    contentItem: Text {
        textFormat: Text.PlainText
        text: button.title
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: Qt.rgba(0, 0, 0, 0.88)
    }
    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: palette.alpha(palette.auroraTeal, 0.95) }
                GradientStop { position: 1; color: palette.alpha(palette.auroraMint, 0.92) }
            }
        }
        FocusRing { shown: button.visualFocus; radius: height / 2 }
    }
}

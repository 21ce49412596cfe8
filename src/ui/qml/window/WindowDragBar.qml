import QtQuick
import QtQuick.Controls.Basic
import Ploxen.Controls as PloxenControls
import Ploxen.Theme
import Ploxen.Visuals

// The strip over a window whose title bar is see-through: the application icon and name at the
// left, a round settings button at the right. The button only flips `showSettings`; the owner
// decides what that opens.
Rectangle {
    id: bar
    property bool showSettings: false
    // The application's own icon; while there is none (or it fails to load) the gradient monogram
    // tile of the sidebar stands in.
    property url iconSource: ""
    readonly property bool isSettingsHovered: settingsHover.hovered

    implicitHeight: Math.max(24, brand.implicitHeight) + 24
    color: Theme.ploxenChromeBase

    Row {
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 8
        Item {
            width: 24
            height: 24
            anchors.verticalCenter: parent.verticalCenter
            Image {
                id: icon
                objectName: "appIcon"
                anchors.fill: parent
                source: bar.iconSource
                fillMode: Image.PreserveAspectFit
                visible: status === Image.Ready
            }
            PloxenControls.DiagonalGradientTile {
                objectName: "monogram"
                anchors.fill: parent
                visible: !icon.visible
                radius: 6
                fromColor: Theme.ploxenBlue
                toColor: Theme.ploxenAccent
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: brand.text.charAt(0)
                    color: "white"
                    font.pixelSize: 14
                    font.bold: true
                }
            }
        }
        Text {
            id: brand
            objectName: "brandName"
            anchors.verticalCenter: parent.verticalCenter
            text: "Ploxen"
            color: Theme.ploxenText
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }

    AbstractButton {
        id: settingsButton
        objectName: "settingsButton"
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        width: 24
        height: 24
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: bar.showSettings ? "Close settings" : "Settings"
        Keys.onReturnPressed: clicked()
        onClicked: bar.showSettings = !bar.showSettings
        scale: bar.isSettingsHovered ? 1.05 : 1.0
        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
        background: Rectangle {
            radius: width / 2
            color: bar.isSettingsHovered ? Theme.ploxenBgLight : Theme.ploxenBg850
            Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }
            border.width: settingsButton.visualFocus ? 1 : 0
            border.color: Theme.ploxenAccent
        }
        contentItem: Item {
            Symbol {
                objectName: "settingsSymbol"
                anchors.centerIn: parent
                name: bar.showSettings ? "xmark" : "gearshape"
                pointSize: 12
                weight: Font.Medium
                color: bar.isSettingsHovered ? Theme.ploxenText : Theme.ploxenTextMuted
            }
        }
        HoverHandler { id: settingsHover }
    }

    Rectangle {
        objectName: "bottomRule"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.alpha(Theme.ploxenBorder, 0.3)
    }
}

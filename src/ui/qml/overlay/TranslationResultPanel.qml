import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals
import Ploxen.Controls

// The translation reading panel: the text in a scrolling area (a click on it copies again) and a
// round close button in the top trailing corner. The panel moves when dragged by its background.
Item {
    id: root
    property string text
    signal copyRequested()
    signal closeRequested()
    width: 760
    height: 470

    Rectangle {
        objectName: "windowShape"
        anchors.fill: parent
        radius: 18
        color: Qt.rgba(0.12, 0.125, 0.14, 1)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }
    DragHandler {
        target: null
        onActiveChanged: if (active) root.Window.window.startSystemMove()
    }
    ScrollView {
        id: scroller
        objectName: "textArea"
        anchors.fill: parent
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn
        PloxenText {
            objectName: "text"
            width: scroller.availableWidth
            leftPadding: 36
            rightPadding: 36
            topPadding: 30
            bottomPadding: 30
            textFormat: Text.PlainText
            text: root.text
            wrapMode: Text.Wrap
            font.pixelSize: 16
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(fontMetrics.lineSpacing) + 8
            color: Qt.rgba(0.84, 0.85, 0.88, 1)
        }
        TapHandler { onTapped: root.copyRequested() }
    }
    FontMetrics { id: fontMetrics; font.pixelSize: 16 }
    // Tab reaches it, Space and Return press it.
    AbstractButton {
        id: closeButton
        objectName: "closeButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 14
        anchors.rightMargin: 14
        width: 28
        height: 28
        padding: 0
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: "Close"
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: root.closeRequested()
        background: Rectangle {
            radius: 14
            color: Qt.rgba(1, 1, 1, 0.08)
            border.width: closeButton.visualFocus ? 2 : 0
            border.color: Theme.ploxenBlue
        }
        contentItem: Item {
            Symbol {
                anchors.centerIn: parent
                name: "xmark"
                pointSize: 13
                weight: Font.DemiBold
                color: Theme.ploxenTextMuted
            }
        }
    }
}

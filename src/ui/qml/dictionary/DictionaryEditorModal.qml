// The modal editor of one entry: a word, or a correction written "wrong -> right".
import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

Item {
    id: root
    property string title
    property string confirmTitle
    property string text
    property bool canConfirm: false
    // Why the last save kept nothing; empty: no line.
    property string error
    // The modal's own colour (its face).
    property alias color: face.color
    signal textEdited(string value)
    signal cancel()
    signal save()
    // A dialog over the page, named by its title: the keyboard stays in it (ui/theme/KeyboardFocus).
    Accessible.role: Accessible.Dialog
    Accessible.name: title
    // Escape closes it unsaved, as it closes every other sheet of ours.
    Keys.onEscapePressed: event => {
        event.accepted = true
        root.cancel()
    }
    width: 496
    height: body.implicitHeight + 40

    // A soft shadow beneath the face, and the design system's gradient border, active, over it.
    PloxenShadow {
        objectName: "editorShadow"
        source: face
        color: Qt.rgba(0, 0, 0, 0.35)
        radius: 24
        yOffset: 14
    }
    Rectangle {
        id: face
        anchors.fill: parent
        radius: 24
        color: Theme.ploxenBg850
    }
    AuroraBorder {
        objectName: "editorBorder"
        anchors.fill: parent
        cornerRadius: 24
        isActive: true
        lineWidth: 1
    }

    onVisibleChanged: if (visible) focusTimer.restart()
    Timer { id: focusTimer; interval: 50; onTriggered: field.forceActiveFocus() }

    Column {
        id: body
        x: 20; y: 20
        width: parent.width - 40
        spacing: 18
        Row {
            width: parent.width
            PloxenText { width: parent.width - 30; textFormat: Text.PlainText; text: root.title; font.pixelSize: 22; font.weight: Font.DemiBold; color: Theme.ploxenText }
            Item {
                objectName: "closeButton"
                width: 30; height: 30
                Symbol { anchors.centerIn: parent; width: 16; height: 16; name: "xmark"; pointSize: 16; color: Theme.ploxenTextMuted }
                TapHandler { onTapped: root.cancel() }
            }
        }
        TextField {
            id: field
            objectName: "entryField"
            width: parent.width
            placeholderText: "Enter word"
            placeholderTextColor: Theme.ploxenTextMuted
            color: Theme.ploxenText
            font.pixelSize: 18
            font.weight: Font.Medium
            leftPadding: 14; rightPadding: 14; topPadding: 14; bottomPadding: 14
            background: Rectangle {
                radius: 16
                color: Theme.alpha(Theme.ploxenBg, 0.55)
                border.width: 1
                border.color: Theme.ploxenBorder5
            }
            text: root.text
            // The reason a save was refused is read with the field the user goes back to.
            Accessible.name: root.title
            Accessible.description: root.error
            onTextEdited: root.textEdited(text)
            // Return neither saves nor closes.
            Keys.onReturnPressed: event => event.accepted = true
        }
        PloxenAnnouncedText {
            objectName: "editorError"
            textFormat: Text.PlainText
            visible: root.error.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Theme.ploxenRed
            text: root.error
        }
        PloxenText {
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.MarkdownText
            font.pixelSize: 12
            color: Theme.ploxenTextSecondary
            text: "Tip: use `Kathrin -> Catrin` or `k8s -> Kubernetes` for a reusable correction."
            Accessible.name: "Tip: use Kathrin -> Catrin or k8s -> Kubernetes for a reusable correction."
        }
        Row {
            anchors.right: parent.right
            spacing: 10
            PloxenButton { objectName: "cancelButton"; title: "Cancel"; variant: PloxenButton.Variant.Ghost; onClicked: root.cancel() }
            PloxenButton {
                objectName: "confirmButton"
                title: root.confirmTitle
                variant: PloxenButton.Variant.Black
                enabled: root.canConfirm
                isDisabled: !root.canConfirm
                onClicked: root.save()
            }
        }
    }
}

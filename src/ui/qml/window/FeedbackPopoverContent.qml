import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The sidebar's feedback popover: a message and "Send Feedback", the last dictation offered with a
// check to send it along, and a thank-you banner for two seconds once the message is stored.
// Pasting appends at the end: from the editor's menu (Paste, Copy, Cut act on the whole message)
// or with the paste shortcut while the editor has the keyboard. `feedback` is a
// FeedbackPopoverModel made for this opening.
Rectangle {
    id: root
    required property var feedback

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 32
    color: Theme.ploxenBg
    radius: 12
    // The card fills the whole popover, so it draws the popover's edge too, in the border the
    // other popovers and menus use: over the dark window the card would otherwise not stand out.
    border.width: 1
    border.color: Theme.ploxenBorder10

    // The editor takes the keyboard once the popover is up (unless it closed at once).
    Component.onCompleted: Qt.callLater(() => {
        if (editor)
            editor.forceActiveFocus()
    })

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        PloxenText {
            objectName: "feedbackPopoverTitle"
            text: "Send Feedback"
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.ploxenText
        }
        PloxenText {
            text: "Help us improve Ploxen"
            font.pixelSize: 12
            color: Theme.ploxenTextSecondary
        }

        Rectangle {
            objectName: "feedbackPopoverBanner"
            visible: opacity > 0
            opacity: root.feedback.showSuccess ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
            width: parent.width
            height: root.feedback.showSuccess ? bannerRow.implicitHeight + 24 : 0
            radius: 8
            color: Theme.alpha(Theme.ploxenGreen, 0.1)
            Row {
                id: bannerRow
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Symbol { anchors.verticalCenter: parent.verticalCenter; name: "checkmark.circle.fill"; pointSize: 13; color: Theme.ploxenGreen }
                PloxenAnnouncedText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Feedback sent! Thank you 🙏"
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.ploxenText
                }
            }
        }

        Column {
            objectName: "feedbackPopoverForm"
            visible: !root.feedback.showSuccess
            width: parent.width
            spacing: 12

            ScrollView {
                width: parent.width
                height: 100
                background: Rectangle {
                    radius: 8
                    color: Theme.ploxenBgLight
                    border.width: 1
                    border.color: Theme.ploxenBorder
                }
                TextArea {
                    id: editor
                    objectName: "feedbackPopoverEditor"
                    text: root.feedback.feedbackText
                    onTextChanged: if (text !== root.feedback.feedbackText) root.feedback.feedbackText = text
                    font.pixelSize: 13
                    wrapMode: TextEdit.Wrap
                    color: Theme.ploxenText
                    selectByMouse: true
                    padding: 8
                    background: null
                    Accessible.name: "Feedback message"
                    // The paste shortcut appends at the end of the message, whatever the cursor.
                    Keys.onPressed: (event) => {
                        if (event.matches(StandardKey.Paste) || ((event.modifiers & Qt.ControlModifier) && event.key === Qt.Key_V)) {
                            root.feedback.pasteShortcut()
                            event.accepted = true
                        } else if (event.key === Qt.Key_Menu) {
                            editMenu.popup(editor, editor.cursorRectangle.x, editor.cursorRectangle.y + editor.cursorRectangle.height)
                            event.accepted = true
                        }
                    }
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: (point) => editMenu.popup(editor, point.position.x, point.position.y)
                    }
                }
            }

            // The last dictation goes along only as shown here and while its check stays on.
            CheckBox {
                id: include
                objectName: "feedbackPopoverIncludeTranscript"
                visible: root.feedback.hasTranscript
                width: parent.width
                checked: root.feedback.includeTranscript
                onToggled: root.feedback.includeTranscript = checked
                padding: 0
                spacing: 6
                Accessible.name: "Include my last dictation"
                indicator: Rectangle {
                    x: 0
                    y: 1
                    width: 12
                    height: 12
                    radius: 3
                    color: include.checked ? Theme.ploxenBlue : "transparent"
                    border.width: 1
                    border.color: include.checked ? Theme.ploxenBlue : Theme.ploxenTextMuted
                    Symbol { anchors.centerIn: parent; visible: include.checked; name: "checkmark"; pointSize: 8; color: "white" }
                    FocusRing { shown: include.visualFocus; radius: 4 }
                }
                contentItem: Column {
                    leftPadding: 18
                    spacing: 2
                    Text {
                        text: "Include my last dictation"
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: Theme.ploxenTextSecondary
                    }
                    Text {
                        objectName: "feedbackPopoverTranscript"
                        width: include.width - 18
                        text: root.feedback.transcript
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: Theme.ploxenTextMuted
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
            }

            PloxenAnnouncedText {
                objectName: "feedbackPopoverError"
                visible: root.feedback.errorText.length > 0
                width: parent.width
                textFormat: Text.PlainText
                text: root.feedback.errorText
                font.pixelSize: 11
                color: Theme.ploxenRed
                wrapMode: Text.Wrap
            }

            AbstractButton {
                id: send
                objectName: "feedbackPopoverSend"
                width: parent.width
                enabled: root.feedback.canSend
                topPadding: 8
                bottomPadding: 8
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: "Send Feedback"
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                Keys.onSpacePressed: clicked()
                onClicked: root.feedback.send()
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: root.feedback.sending ? "Sending…" : "Send Feedback"
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: "white"
                }
                background: Rectangle {
                    radius: 8
                    color: root.feedback.feedbackText.length > 0 ? Theme.ploxenBlue : Theme.ploxenTextMuted
                    FocusRing { shown: send.visualFocus; inset: -2; radius: 10 }
                }
            }
        }
    }

    // The editor's menu: each item acts on the whole message.
    PloxenPopup {
        id: editMenu
        objectName: "feedbackPopoverMenu"
        role: Accessible.PopupMenu
        width: 160
        padding: 6
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        function popup(over, px, py) {
            const at = over.mapToItem(root, px, py)
            x = Math.max(0, Math.min(at.x, root.width - width))
            y = at.y
            open()
        }
        background: Rectangle { radius: 10; color: Theme.ploxenBg850; border.width: 1; border.color: Theme.ploxenBorder10 }
        contentItem: Column {
            spacing: 2
            ContextMenuItem {
                objectName: "feedbackPopoverPaste"
                icon: "doc.on.clipboard"
                title: "Paste"
                action: () => { editMenu.close(); root.feedback.paste() }
            }
            ContextMenuItem {
                objectName: "feedbackPopoverCopy"
                icon: "doc.on.doc"
                title: "Copy"
                action: () => { editMenu.close(); root.feedback.copyAll() }
            }
            ContextMenuItem {
                objectName: "feedbackPopoverCut"
                icon: "scissors"
                title: "Cut"
                action: () => { editMenu.close(); root.feedback.cutAll() }
            }
        }
    }
}

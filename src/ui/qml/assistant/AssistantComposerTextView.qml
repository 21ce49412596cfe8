import QtQuick
import QtQuick.Controls

import Ploxen.Theme

// The chat composer's text: plain multi-line text that grows with its lines up to 108 points and
// then scrolls with the caret; Return (or keypad Enter) submits, Shift+Return breaks the line.
// `composer` (an AssistantComposerModel) holds the text: the user's edits go to it, and a change
// from outside (a template, the checklist, dictation) comes back as one in-place edit that keeps
// the caret and the scroll position. Paste takes plain text or a pasted image's description only.
// The placeholder shows while the field is unfocused and holds no more than blanks. The host draws
// the field's frame, `measuredHeight` high.
Item {
    id: view
    objectName: "assistantComposerTextView"

    required property var composer
    property string placeholder: ""
    readonly property bool isFocused: composerInput.activeFocus
    // The height the text needs, one line's at least (44..108).
    readonly property real measuredHeight: composer.measuredHeight(Math.ceil(composerInput.contentHeight) + composerInput.topPadding
                                                                   + composerInput.bottomPadding, metrics.height + metrics.leading)
    // The selection in the field's text, as UTF-16 offsets.
    readonly property int selectionStart: composerInput.selectionStart
    readonly property int selectionEnd: composerInput.selectionEnd
    // The text item itself, for the page's dictation bridge.
    readonly property alias input: composerInput
    signal submit()
    // Escape: the host moves the focus away.
    signal escapePressed()

    function focusAtEnd() {
        composerInput.forceActiveFocus()
        composerInput.cursorPosition = composerInput.length
    }

    FontMetrics { id: metrics; font: composerInput.font }

    // A change from outside: the field takes it in place and keeps its scroll position.
    Connections {
        target: view.composer
        function onFieldTextChanged() {
            const flick = composerScroll.contentItem
            const y = flick ? flick.contentY : 0
            view.composer.syncField(composerInput)
            if (flick && flick.contentY !== undefined)
                flick.contentY = y
        }
    }

    ScrollView {
        id: composerScroll
        anchors.fill: parent
        TextArea {
            id: composerInput
            objectName: "assistantComposerInput"
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            leftPadding: 10
            rightPadding: 10
            topPadding: 9
            bottomPadding: 9
            font.pixelSize: 14
            color: Theme.ploxenText
            background: null
            Accessible.name: composerPlaceholder.text
            Component.onCompleted: view.composer.syncField(composerInput)
            onTextChanged: view.composer.writeField(text)
            Keys.onPressed: event => {
                // Shift+Return goes on to the field, which breaks the line.
                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !(event.modifiers & Qt.ShiftModifier)) {
                    event.accepted = true
                    view.submit()
                } else if (event.matches(StandardKey.Paste)) {
                    // Plain text as it is, or what a pasted image or image file is; never styling.
                    event.accepted = true
                    view.composer.paste(composerInput)
                } else if (event.key === Qt.Key_Escape) {
                    event.accepted = true
                    view.escapePressed()
                }
            }
        }
    }
    Text {
        id: composerPlaceholder
        objectName: "assistantComposerPlaceholder"
        x: 14
        y: 12
        width: parent.width - 28
        visible: !view.composer.hidesPlaceholder(composerInput.activeFocus, composerInput.text)
        textFormat: Text.PlainText
        text: view.placeholder
        elide: Text.ElideRight
        font.pixelSize: 14
        color: Theme.alpha(Theme.ploxenTextMuted, 0.7)
    }
}

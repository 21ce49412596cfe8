import QtQuick
import QtQuick.Controls
import Ploxen.Theme

// One paragraph or list item of answer text: our rich text when it has one, else the plain text.
// A hovered link shows its address; a click is handed on, to be checked again before it opens.
TextEdit {
    id: run

    property var content: ({})
    property bool selectable: true
    signal linkClicked(string link)

    readOnly: true
    selectByMouse: selectable
    activeFocusOnPress: selectable
    wrapMode: TextEdit.Wrap
    textFormat: (run.content.richText || "").length > 0 ? TextEdit.RichText : TextEdit.PlainText
    text: (run.content.richText || "").length > 0 ? run.content.richText : (run.content.text || "")
    font.pixelSize: 14
    color: Theme.ploxenText
    selectionColor: Theme.alpha(Theme.ploxenAccent, 0.4)
    onLinkActivated: link => run.linkClicked(link)
    // Read as the words shown, without the rich text's markup; the blank line between two
    // paragraphs is read as one line break, never as a run of separators after the first sentence.
    Accessible.role: Accessible.StaticText
    Accessible.name: run.text.length >= 0 ? run.getText(0, run.length).replace(/[\n\u2028\u2029](?:[ \t]*[\n\u2028\u2029])*/g, "\n") : ""

    HoverHandler {
        cursorShape: run.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
    ToolTip.visible: run.hoveredLink.length > 0
    ToolTip.text: run.hoveredLink
}

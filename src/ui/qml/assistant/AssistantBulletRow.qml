import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// One line of a reply's key-points or next-steps card: a marker (the line's category badge, a dot,
// or the step's number), the text wrapped in full, and the action pill of a key point that has a
// suggestion. A row with a suggestion, or a step that sends its text onwards, is one button;
// other rows are static. The pointer lightens the row.
AbstractButton {
    id: row
    objectName: style === AssistantBulletRow.RowStyle.Step ? "assistantStepRow" : "assistantBulletRow"

    enum RowStyle { KeyPoint, Step }

    // `text`: the line without its bullet or number.
    // The step's number from 1; 0 for a key point.
    property int index: 0
    property int style: AssistantBulletRow.RowStyle.KeyPoint
    // The line's category ("Note", "Task"…) or empty, and the text shown after it.
    property string badgeText: ""
    property string mainText: text
    // {id, title} of the key point's suggestion, or null.
    property var actionSuggestion: null
    // A step hands its text on (`tapTextAction`) when this is set.
    property bool offersTextAction: false
    signal tapAction(var suggestion)
    signal tapTextAction(string text)

    readonly property bool isStep: style === AssistantBulletRow.RowStyle.Step
    readonly property bool hasSuggestion: !!actionSuggestion
    readonly property bool isActionable: hasSuggestion || (isStep && offersTextAction)
    readonly property bool isHovered: hovered

    hoverEnabled: true
    // A row that acts is a stop of the Tab chain, as the reply's buttons are (a click leaves the
    // focus where it was); a static row is the reply's text.
    focusPolicy: isActionable ? Qt.TabFocus : Qt.NoFocus
    Accessible.role: isActionable ? Accessible.Button : Accessible.StaticText
    // A static row is no button on the bus (a control's C++ names it one whatever it is told):
    // its texts are read as they are.
    Accessible.ignored: !isActionable
    Accessible.name: (badgeText.length > 0 ? badgeText + ": " : "") + mainText + (hasSuggestion ? ", " + actionSuggestion.title : "")
    leftPadding: 10
    rightPadding: 10
    topPadding: 9
    bottomPadding: 9
    implicitWidth: 320
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding

    onClicked: {
        if (hasSuggestion)
            tapAction(actionSuggestion)
        else if (isStep && offersTextAction)
            tapTextAction(mainText)
    }
    HoverHandler { cursorShape: row.isActionable ? Qt.PointingHandCursor : Qt.ArrowCursor }

    // White tints on the dark card (the text colour's tints in light mode).
    readonly property real backgroundOpacity: isStep ? (isHovered && offersTextAction ? 0.04 : 0.012)
                                                     : (!hasSuggestion ? 0.03 : (isHovered ? 0.08 : 0.05))
    readonly property real borderOpacity: isStep ? (isHovered && offersTextAction ? 0.08 : 0.02) : (!hasSuggestion ? 0.04 : 0.09)

    background: Rectangle {
        radius: 10
        color: Theme.alpha(Theme.ploxenText, row.backgroundOpacity)
        border.width: row.visualFocus ? 2 : 1
        border.color: row.visualFocus ? Theme.ploxenAccent : Theme.alpha(Theme.ploxenText, row.borderOpacity)
    }

    contentItem: Item {
        implicitHeight: Math.max(marker.height, shown.implicitHeight, pill.visible ? pill.height : 0)

        Item {
            id: marker
            width: badge.visible ? badge.width : (dot.visible ? dot.width : number.width)
            height: badge.visible ? badge.height : (dot.visible ? dot.height + 5 : number.height)

            Rectangle {
                id: badge
                objectName: "assistantBulletBadge"
                visible: row.badgeText.length > 0
                width: badgeLabel.implicitWidth + 14
                height: badgeLabel.implicitHeight + 6
                radius: height / 2
                color: Theme.alpha(Theme.ploxenText, 0.05)
                border.width: 1
                border.color: Theme.alpha(Theme.ploxenText, 0.08)
                PloxenText {
                    id: badgeLabel
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: row.badgeText
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    color: Theme.ploxenTextMuted
                }
            }
            Rectangle {
                id: dot
                objectName: "assistantBulletDot"
                visible: !badge.visible && row.index <= 0
                y: 5
                width: 6
                height: 6
                radius: 3
                color: Theme.ploxenTextMuted
            }
            Rectangle {
                id: number
                objectName: "assistantBulletNumber"
                visible: !badge.visible && row.index > 0
                width: row.isStep ? 24 : 20
                height: width
                radius: row.isStep ? 8 : 10
                color: Theme.alpha(Theme.ploxenText, row.isStep ? 0.12 : 0.06)
                border.width: 1
                border.color: Theme.alpha(Theme.ploxenText, 0.08)
                PloxenText {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: String(row.index)
                    font.pixelSize: row.isStep ? 11 : 10
                    font.weight: Font.DemiBold
                    color: Theme.ploxenText
                }
            }
        }
        PloxenText {
            id: shown
            objectName: "assistantBulletText"
            x: marker.width + 10
            width: parent.width - x - (pill.visible ? pill.width + 10 : 0)
            textFormat: Text.PlainText
            text: row.mainText
            wrapMode: Text.Wrap
            lineHeight: 1.23
            font.pixelSize: 13
            color: Theme.ploxenText
        }
        // Takes no pointer of its own: a click on it is a click on the row.
        Rectangle {
            id: pill
            objectName: "assistantBulletAction"
            visible: row.hasSuggestion
            anchors.right: parent.right
            width: pillRow.implicitWidth + 16
            height: pillRow.implicitHeight + 10
            radius: height / 2
            color: Theme.alpha(Theme.ploxenText, row.isHovered ? 0.12 : 0.05)
            border.width: 1
            border.color: Theme.alpha(Theme.ploxenText, row.isHovered ? 0.14 : 0.08)
            Row {
                id: pillRow
                anchors.centerIn: parent
                spacing: 5
                PloxenText {
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: row.hasSuggestion ? row.actionSuggestion.title : ""
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    color: row.isHovered ? Theme.ploxenText : Theme.ploxenTextMuted
                }
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow.up.forward"
                    pointSize: 9
                    color: row.isHovered ? Theme.ploxenText : Theme.ploxenTextMuted
                }
            }
        }
    }
}

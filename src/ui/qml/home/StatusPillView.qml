import QtQuick
import Ploxen.Theme
import Ploxen.Controls

// The home status pill: a capsule naming the application's state with a coloured dot and a word,
// shimmering while work is under way, and under it one grey line on what to do next (it keeps
// its line while hidden). `page` is the HomePageModel.
Column {
    id: pill
    required property var page
    readonly property bool hovering: hover.hovered
    spacing: 6

    HomePalette { id: palette }

    Item {
        id: capsuleFrame
        objectName: "homeStatusPill"
        width: capsule.width
        height: capsule.height
        Accessible.role: Accessible.StaticText
        Accessible.name: pill.page.statusText

        Rectangle {
            id: capsule
            width: capsuleRow.implicitWidth + 24
            height: capsuleRow.implicitHeight + 12
            radius: height / 2
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: palette.alpha(palette.homeNeutral900, 0.94) }
                GradientStop { position: 1; color: palette.alpha(palette.homeNeutral850, 0.8) }
            }
            border.width: 1
            border.color: palette.homeNeutral700
            Row {
                id: capsuleRow
                anchors.centerIn: parent
                spacing: 8
                Rectangle {
                    objectName: "homeStatusDot"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    radius: 4
                    color: ({ green: Theme.ploxenGreen, cyan: Theme.ploxenCyan, red: Theme.ploxenRed })[pill.page.statusDot]
                           || Theme.neutral500
                }
                Text {
                    objectName: "homeStatusText"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: pill.page.statusText
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: Theme.neutral400
                }
            }
        }
        PloxenShimmer { source: capsule; active: pill.page.statusShimmers }
        HoverHandler { id: hover }
    }

    ContextualHintView {
        page: pill.page
        appState: pill.page.appState
        isHovering: pill.hovering
    }

    // The grey line under the pill: what to do next or what is happening.
    component ContextualHintView: Text {
        id: hint
        required property var page
        property string appState
        property bool isHovering: false
        objectName: "homeStatusHint"
        textFormat: Text.PlainText
        text: hint.page.statusHint(hint.appState, hint.isHovering)
        font.pixelSize: 11
        color: Theme.neutral500
        opacity: hint.page.showsStatusHint(hint.appState, hint.isHovering) ? 1 : 0
        height: Math.max(implicitHeight, 14)
    }
}

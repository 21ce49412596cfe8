import QtQuick
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals
import "../reminders"

// One chip of the notes page's category bar: it filters the board, and a chip that stands for a
// category is where a dragged note drops. While a note hovers over it, is dropped into it and for
// a short pulse after the move, it shows so: a stronger fill and edge, a glow of its own colour,
// a little larger, a white sheen while hovered, a badge ("arrow.down" while the note is over it,
// then "checkmark") and a ring that pulses out after the drop. Changes of those looks follow the
// flag that changed on its spring; with reduce motion they apply at once. `page` is the
// NotesViewModel, `modelData` one entry of its chips ({title, icon, categoryName, selected}).
ReminderPlainButton {
    id: chip
    required property var page
    required property var modelData

    readonly property bool named: modelData.categoryName.length > 0
    readonly property bool hoverTarget: named && page.dragState === "hovering" && page.dragTargetName === modelData.categoryName
    readonly property bool droppingTarget: named && page.dragState === "dropping" && page.dragTargetName === modelData.categoryName
    readonly property bool committed: named && page.committedDropCategoryName === modelData.categoryName
    readonly property bool dropTarget: hoverTarget || droppingTarget
    readonly property bool isSelected: modelData.selected === true
    // The chosen category is selected on the bus as it is drawn chosen (a button's own C++ leaves
    // this state alone, as it does not its checked one).
    Accessible.selected: isSelected
    readonly property bool reduceMotion: page.reduceMotion

    // The look the flags ask for, the first row that applies.
    function lookFor() {
        const blue = Theme.ploxenBlue
        const fill = droppingTarget ? Theme.alpha(blue, 0.68)
                   : hoverTarget ? Theme.alpha(blue, 0.45)
                   : isSelected ? Theme.alpha(blue, 0.35)
                   : committed ? Theme.alpha(blue, 0.28) : Theme.alpha(Theme.ploxenBg850, 0.75)
        const foreground = droppingTarget || hoverTarget || isSelected || committed ? Qt.rgba(1, 1, 1, 1) : Theme.neutral400
        if (droppingTarget)
            return {fill: fill, foreground: foreground, stroke: Qt.rgba(1, 1, 1, 0.92), strokeWidth: 2, shadow: Theme.alpha(blue, 0.58), shadowRadius: 15, scale: 1.075}
        if (hoverTarget)
            return {fill: fill, foreground: foreground, stroke: Theme.alpha(blue, 0.85), strokeWidth: 1.5, shadow: Theme.alpha(blue, 0.35), shadowRadius: 10, scale: 1.03}
        if (committed)
            return {fill: fill, foreground: foreground, stroke: Theme.alpha(blue, 0.7), strokeWidth: 1.25, shadow: Theme.alpha(blue, 0.24), shadowRadius: 8, scale: 1.02}
        return {fill: fill, foreground: foreground, stroke: Qt.rgba(1, 1, 1, 0.07), strokeWidth: 1, shadow: Theme.alpha(blue, 0), shadowRadius: 0, scale: 1}
    }

    // The look glides from where it was (`lookFrom`) to where the flags now ask (`lookTo`); both
    // are set by `follow` only, never bound.
    property var lookFrom: ({})
    property var lookTo: ({})
    function mixNumber(a, b, t) { return a + (b - a) * t }
    function mixColor(a, b, t) {
        const u = Math.max(0, Math.min(1, t))
        return Qt.rgba(mixNumber(a.r, b.r, u), mixNumber(a.g, b.g, u), mixNumber(a.b, b.b, u), mixNumber(a.a, b.a, u))
    }
    function lookNow() {
        const t = glide.value
        return {fill: mixColor(lookFrom.fill, lookTo.fill, t), foreground: mixColor(lookFrom.foreground, lookTo.foreground, t),
                stroke: mixColor(lookFrom.stroke, lookTo.stroke, t), strokeWidth: mixNumber(lookFrom.strokeWidth, lookTo.strokeWidth, t),
                shadow: mixColor(lookFrom.shadow, lookTo.shadow, t), shadowRadius: Math.max(0, mixNumber(lookFrom.shadowRadius, lookTo.shadowRadius, t)),
                scale: mixNumber(lookFrom.scale, lookTo.scale, t)}
    }
    readonly property var shown: lookFrom.fill === undefined ? lookFor() : lookNow()

    // The flags as last shown: a change of the hover or the drop flag takes their spring, one of
    // the committed flag alone its own; a change of the selection or the look applies at once.
    property bool seenHover: false
    property bool seenDropping: false
    property bool seenCommitted: false
    Component.onCompleted: {
        seenHover = hoverTarget
        seenDropping = droppingTarget
        seenCommitted = committed
        lookFrom = lookTo = lookFor()
    }
    function follow() {
        // Called later: a chip torn down meanwhile (its note dropped into another drawer) has
        // nothing left to show.
        if (typeof lookFor !== "function")
            return
        const dragChanged = hoverTarget !== seenHover || droppingTarget !== seenDropping
        const committedChanged = committed !== seenCommitted
        const animated = (dragChanged || committedChanged) && !reduceMotion
        if (animated) {
            // Before the flags move the springs that follow them.
            const response = dragChanged ? 0.18 : 0.22
            const damping = dragChanged ? 0.8 : 0.78
            for (const spring of [glide, sheen, badgeIn, ring]) {
                spring.response = response
                spring.dampingFraction = damping
            }
        }
        // The badge keeps its last symbol while it leaves.
        if (dropTarget)
            badgeSymbol = "arrow.down"
        else if (committed)
            badgeSymbol = "checkmark"
        seenHover = hoverTarget
        seenDropping = droppingTarget
        seenCommitted = committed
        const next = lookFor()
        if (animated) {
            lookFrom = lookNow()
            lookTo = next
            glide.jumpTo(0)
            glide.to = 1
        } else {
            lookFrom = next
            lookTo = next
            glide.jumpTo(1)
        }
    }
    onHoverTargetChanged: Qt.callLater(follow)
    onDroppingTargetChanged: Qt.callLater(follow)
    onCommittedChanged: Qt.callLater(follow)
    onIsSelectedChanged: Qt.callLater(follow)
    Connections {
        target: Theme
        function onAppearanceChanged() { Qt.callLater(chip.follow) }
    }

    SpringValue { id: glide; to: 1; response: 0.18; dampingFraction: 0.8; enabled: !chip.reduceMotion }
    SpringValue { id: sheen; to: chip.seenHover ? 1 : 0; response: 0.18; dampingFraction: 0.8; enabled: !chip.reduceMotion }
    SpringValue { id: badgeIn; to: chip.seenHover || chip.seenDropping || chip.seenCommitted ? 1 : 0; response: 0.18; dampingFraction: 0.8; enabled: !chip.reduceMotion }
    SpringValue { id: ring; to: chip.seenCommitted ? 1 : 0; response: 0.18; dampingFraction: 0.8; enabled: !chip.reduceMotion }
    property string badgeSymbol: "arrow.down"

    objectName: "chip:" + modelData.title
    title: modelData.title
    symbol: modelData.icon
    titleSize: 12
    horizontalPadding: 10
    verticalPadding: 7
    radius: 9
    scale: shown.scale
    foreground: shown.foreground
    fill: shown.fill
    stroke: shown.stroke
    strokeWidth: shown.strokeWidth
    Accessible.description: dropTarget ? qsTr("Release to move the note to %1.").arg(modelData.title)
                                       : "Select this category. Use a note's context menu to move it without dragging."

    // The glow of the chip's own colour, under it.
    PloxenDrawnBlur {
        objectName: "chipShadow"
        z: -2
        outsideOnly: true
        color: chip.shown.shadow
        radius: chip.radius
        blur: chip.shown.shadowRadius
    }
    // The white sheen while a note hovers over it.
    Rectangle {
        objectName: "chipHoverSheen"
        anchors.fill: parent
        radius: chip.radius
        color: "white"
        opacity: 0.08 * Math.max(0, Math.min(1, sheen.value))
        visible: opacity > 0
        enabled: false
    }
    // The ring after a drop: in growing from 0.92 of its size, out growing on to 1.18 of it.
    Rectangle {
        objectName: "chipPulseRing"
        // The stroke lies on the chip's outline, half of it outside.
        anchors.fill: parent
        anchors.margins: -1
        z: 1
        radius: chip.radius + 1
        color: "transparent"
        border.width: 2
        border.color: Theme.alpha(Theme.ploxenBlue, 0.82)
        scale: 1.12 * (chip.seenCommitted ? 0.92 + 0.08 * ring.value : 1 + 0.18 * (1 - ring.value))
        opacity: Math.max(0, Math.min(1, ring.value))
        visible: opacity > 0.001
        enabled: false
    }
    // The badge on the top trailing corner, 7 points out and up.
    Item {
        objectName: "chipBadge"
        readonly property string symbolName: chip.badgeSymbol
        z: 2
        x: chip.width - 17 + 7
        y: -7
        width: 17
        height: 17
        scale: Math.max(0.00001, badgeIn.value)
        opacity: Math.max(0, Math.min(1, badgeIn.value))
        visible: opacity > 0.001
        enabled: false
        // The stroke lies on the circle's edge, half of it outside the 17-point disc (an even
        // side: the software renderer seams an odd circle down its middle).
        Rectangle {
            anchors.centerIn: parent
            width: 18
            height: 18
            radius: 9
            color: Theme.ploxenBlue
            border.width: 2
            border.color: Theme.neutral900
        }
        Symbol {
            anchors.centerIn: parent
            name: chip.badgeSymbol
            pointSize: 8
            weight: 700
            color: "white"
        }
    }
}

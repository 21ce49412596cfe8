import QtQuick
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// The dragged note's ghost, above the page and taking no clicks: its category and the start of
// its text, with a shadow. It follows the pointer directly while the drag's state stays, and
// glides when the state changes: shrinking beside the pointer over a chip, growing back off it,
// flying into the chip on a drop. `page` is a NotesViewModel.
//
// The shadow is drawn, not a shader effect, so the software renderer shows it too.
Rectangle {
    id: ghost
    objectName: "dragGhost"

    property var page
    // Where the ghost is heading (the page's placement), where it set off from at the last change
    // of the drag's state, and how far along it is (1: there).
    property var target: ({shown: false})
    property var from: ({})
    property real glide: 1
    property string seenState: "idle"
    readonly property bool gliding: glide < 1
    readonly property real shadowOpacity: between("shadowOpacity", 0)
    readonly property real shadowRadius: between("shadowRadius", 0)
    readonly property real shadowY: between("shadowY", 0)

    function between(key, fallback) {
        const end = target[key] === undefined ? fallback : target[key]
        const start = from[key] === undefined ? end : from[key]
        return start + (end - start) * glide
    }
    function shownNow() {
        return {shown: true, x: x, y: y, scale: scale, opacity: opacity, width: width,
                shadowOpacity: shadowOpacity, shadowRadius: shadowRadius, shadowY: shadowY}
    }
    function follow() {
        const next = page ? page.ghost : ({shown: false})
        const state = page ? page.dragState : "idle"
        const glides = state !== seenState && seenState !== "idle" && target.shown === true && next.shown === true
                       && !(page && page.reduceMotion)
        if (glides) {
            from = shownNow()
            target = next
            glideAnimation.restart()
        } else {
            // A pointer moving during a glide moves its end; the glide goes on towards it.
            if (!gliding)
                from = next
            target = next
        }
        seenState = state
    }

    Connections {
        target: ghost.page
        function onDragChanged() { ghost.follow() }
    }
    Component.onCompleted: follow()

    NumberAnimation {
        id: glideAnimation
        target: ghost
        property: "glide"
        from: 0
        to: 1
        duration: 220
        easing.type: Easing.OutCubic
    }

    visible: target.shown === true
    enabled: false
    x: between("x", 0)
    y: between("y", 0)
    width: target.width || 360
    height: ghostColumn.implicitHeight + 28
    transformOrigin: Item.TopLeft
    scale: between("scale", 1)
    opacity: between("opacity", 0.96)
    radius: 12
    color: Theme.alpha(Theme.ploxenBg850, 0.98)
    border.width: 1.25
    border.color: Theme.alpha(Theme.ploxenBlue, 0.58)

    PloxenDrawnBlur {
        objectName: "dragGhostShadow"
        // In the ghost's own units: its scale would otherwise shrink the shadow with it.
        readonly property real unit: 1 / Math.max(ghost.scale, 0.04)
        z: -1
        outsideOnly: true
        color: Qt.rgba(0, 0, 0, ghost.shadowOpacity)
        radius: ghost.radius
        blur: ghost.shadowRadius * unit
        yOffset: ghost.shadowY * unit
    }

    Column {
        id: ghostColumn
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 10
        Row {
            spacing: 7
            Symbol { name: ghost.target.categoryIcon || "folder"; pointSize: 12; weight: 600; color: Theme.ploxenBlue; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: ghost.target.categoryName || ""
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: Theme.alpha(Theme.ploxenBlue, 0.92)
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Text {
            objectName: "dragGhostText"
            width: parent.width
            text: ghost.target.text || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 8
            elide: Text.ElideRight
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Theme.ploxenText
        }
    }
}

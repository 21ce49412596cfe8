import QtQuick
import QtQuick.Window

// The component version of the recording pill: a rounded capsule with a teal gradient border and
// voice lines that follow the microphone level, opened by a click into a card with a greeting and
// the live transcript, with a status badge below it while a recording runs. Everything it shows
// comes from `previewModel` (level, recording, texts, badge) and `previewState` (expanded, teaser,
// entrance and the animated frame); `voiceLines` gives the bar heights.
Item {
    id: root
    objectName: "pillComponentPreview"
    width: 640
    height: 470

    readonly property color auroraTeal: Qt.rgba(46 / 255, 207 / 255, 179 / 255, 1)
    readonly property bool expanded: previewState.isExpanded
    // The partial transcript without surrounding white space; empty for none.
    readonly property string livePreviewText: previewModel.partialText.trim()

    // The localised text of `id`, or `fallback` when there is no translation.
    function localized(id, fallback) {
        const text = qsTrId(id)
        return text === id || text === "" ? fallback : text
    }

    // Dragging the transparent background moves the window: through the window manager where
    // there is one, otherwise by following the pointer.
    MouseArea {
        property point pressedAt
        property bool followsPointer: false
        anchors.fill: parent
        onPressed: mouse => {
            followsPointer = !root.Window.window.startSystemMove()
            pressedAt = Qt.point(mouse.x, mouse.y)
        }
        onPositionChanged: mouse => {
            if (!followsPointer)
                return
            root.Window.window.x += mouse.x - pressedAt.x
            root.Window.window.y += mouse.y - pressedAt.y
        }
        onReleased: followsPointer = false
    }

    Column {
        id: stack
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        topPadding: 34
        bottomPadding: 34
        width: parent.width - 64
        spacing: 14

        // The pill's slot keeps its settled place; the pill itself moves by the entrance offset
        // and scales about its centre.
        Item {
            width: parent.width
            height: previewState.pillHeight

            Item {
                id: pill
                objectName: "pill"
                anchors.horizontalCenter: parent.horizontalCenter
                width: previewState.pillWidth
                height: previewState.pillHeight
                transform: [
                    Scale {
                        origin.x: pill.width / 2
                        origin.y: pill.height / 2
                        xScale: previewState.pillScale
                        yScale: previewState.pillScale
                    },
                    Translate { y: previewState.pillOffsetY }
                ]

                // A soft glow under the shape: shader blur is not available here, so a few
                // widening outlines fade it out.
                Repeater {
                    model: 3
                    Rectangle {
                        required property int index
                        readonly property real spread: (index + 1) * (root.expanded ? 5 : 3.3)
                        x: -spread
                        y: -spread + (root.expanded ? 3 : 1)
                        width: pill.width + 2 * spread
                        height: pill.height + 2 * spread
                        radius: previewState.cornerRadius + spread
                        color: "transparent"
                        border.width: root.expanded ? 5 : 3.3
                        border.color: root.auroraTeal
                        opacity: (root.expanded ? 0.22 : 0.16) / (index + 2)
                    }
                }

                Rectangle {
                    anchors.fill: parent
                    radius: previewState.cornerRadius
                    color: Qt.rgba(0.04, 0.04, 0.045, root.expanded ? 0.96 : 0.98)
                }

                Canvas {
                    id: border
                    anchors.fill: parent
                    readonly property real phase: previewState.borderMotionPhase
                    readonly property bool open: root.expanded
                    onWidthChanged: requestPaint()
                    onHeightChanged: requestPaint()
                    onPhaseChanged: requestPaint()
                    onOpenChanged: requestPaint()
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        const r = Math.min(previewState.cornerRadius, width / 2, height / 2)
                        const g = ctx.createLinearGradient(phase * width, 0.28 * height,
                                                           (phase + 1) * width, 0.72 * height)
                        const stops = [
                            [46 / 255, 207 / 255, 179 / 255, 0, 0],
                            [0.09, 0.69, 0.65, 0.54, 0.48],
                            [0.3, 0.96, 0.88, 0.82, 0.72],
                            [0.46, 0.94, 0.89, 0.22, 0.18],
                            [0.3, 0.96, 0.88, 0.58, 0.5],
                            [46 / 255, 207 / 255, 179 / 255, 0, 0]
                        ]
                        for (let i = 0; i < stops.length; ++i) {
                            const s = stops[i]
                            g.addColorStop(i / (stops.length - 1), Qt.rgba(s[0], s[1], s[2], open ? s[3] : s[4]))
                        }
                        ctx.strokeStyle = g
                        ctx.lineWidth = 4
                        ctx.lineCap = "butt"
                        ctx.lineJoin = "miter"
                        ctx.miterLimit = 10
                        ctx.beginPath()
                        ctx.roundedRect(0, 0, width, height, r, r)
                        ctx.stroke()
                    }
                }

                Item {
                    anchors.fill: parent
                    clip: true

                    CollapsedPillContent {
                        anchors.fill: parent
                        visible: opacity > 0
                        opacity: 1 - previewState.expandedAmount
                        level: previewModel.audioLevel
                        leadingPadding: 18
                        showTeaser: previewState.isTeaserVisible
                        teaserAmount: previewState.teaserAmount
                        greeting: root.localized("pill.expanded.greeting", "Let's Get Some Work Done")
                    }

                    ExpandedPillContent {
                        x: 0
                        y: 18
                        width: 292 - 24
                        height: 164 - 36
                        visible: opacity > 0
                        opacity: previewState.expandedAmount
                        level: previewModel.audioLevel
                        previewText: root.livePreviewText
                        leadingPadding: 18
                        greeting: root.localized("pill.expanded.greeting", "Let's Get Some Work Done")
                        helper: root.localized("pill.expanded.helper", "Wie kann ich heute behilflich sein?")
                    }
                }

                MouseArea {
                    objectName: "pillButton"
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: previewState.click()
                }
            }
        }

        PreviewStatusBadge {
            objectName: "statusBadge"
            width: parent.width
            visible: previewModel.isRecording
            iconSource: previewModel.appIconSource
            text: previewModel.modeBadgeText
        }
    }
}

import QtQuick
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The compact capsule at the notch: the orb left of the notch, the status text right of it and,
// below the notch, the hover hint or the progress row. The window stays one size; the body grows,
// settles and fades inside it (bodyX … bodyOpacity, driven by the controller), so no window is
// resized per frame. A click or a long press opens the expanded view; the cancel button shows
// for a cancellable timer.
Item {
    id: root
    objectName: "notchCompactView"

    // The model.
    property string leadingIcon: "sparkles"
    property real leadingWaveLevel: 0.2
    property string trailingText: "Ready"
    property bool hasPhase: false
    property int phaseIndex: 0
    property string hoverHintText: ""
    property bool isExpandable: false
    property bool isTimerCancelable: false
    property bool orbActive: false
    property bool orbPaused: false
    property bool shimmerActive: false
    property string changeKey: ""
    // Geometry.
    property real trailingWidth: 60
    property real deadspaceWidth: 300
    property real deadspaceHeight: 38
    property real panelPadding: 14
    property real topCornerRadius: 7
    property real bottomCornerRadius: 16
    property real detailRowHeight: 26
    property real bodyX: 0
    property real bodyY: 0
    property real bodyWidth: width
    property real bodyHeight: height
    property real bodyOpacity: 1
    readonly property bool hovered: hover.hovered

    signal tapped()
    signal longPressed()
    signal cancelTapped()

    Accessible.role: Accessible.Button
    Accessible.name: root.trailingText
    Accessible.onPressAction: root.tapped()

    // The settle-in on every new view: from slightly small and 3 points up to rest.
    property bool hasSettledIn: false
    Component.onCompleted: hasSettledIn = true
    SpringValue { id: settle; to: root.hasSettledIn ? 1 : 0; response: 0.42; dampingFraction: 0.8 }
    // Content changes other than the text, level and time spring briefly.
    SpringValue { id: contentSpring; to: 1; response: 0.18; dampingFraction: 1 }
    onChangeKeyChanged: { contentSpring.enabled = false; contentSpring.to = 0.96; contentSpring.enabled = true; contentSpring.to = 1 }

    Item {
        id: body
        objectName: "notchCompactBody"
        x: root.bodyX
        y: root.bodyY
        width: root.bodyWidth
        height: root.bodyHeight
        opacity: root.bodyOpacity
        transform: Scale {
            origin.x: body.width / 2
            origin.y: 0
            xScale: 0.97 + 0.03 * settle.value
            yScale: (0.95 + 0.05 * settle.value) * contentSpring.value
        }

        Item {
            id: notchRow
            objectName: "notchRow"
            width: parent.width
            height: root.deadspaceHeight
            y: -3 * (1 - settle.value)

            TopAttachedNotchShape {
                objectName: "notchBackground"
                anchors.fill: parent
                topCornerRadius: root.topCornerRadius
                bottomCornerRadius: root.bottomCornerRadius
                fillColor: "black"
            }

            Row {
                anchors.centerIn: parent
                height: parent.height
                // The orb, left of the notch.
                Item {
                    width: 33
                    height: parent.height
                    EnergyOrb {
                        objectName: "notchOrb"
                        anchors.centerIn: parent
                        // Larger than the orb, whose rings reach past its own size.
                        width: 240
                        height: 240
                        scale: 0.10204081632653061
                        audioLevel: Math.max(root.leadingWaveLevel, 0.28)
                        isRecording: root.orbActive
                        appState: root.orbPaused ? "paused" : "recording"
                        speedMultiplier: root.orbActive ? 0.95 : 0.55
                        useCompactWaveformOverlay: false
                        isOnDarkSurface: true
                        animationActive: root.orbActive
                    }
                }
                // The camera housing stays clear.
                Item { width: root.deadspaceWidth; height: 1 }
                Item { width: 32; height: 1 }
                Item {
                    width: root.trailingWidth
                    height: parent.height
                    PloxenText {
                        id: status
                        objectName: "notchStatusText"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        horizontalAlignment: Text.AlignRight
                        textFormat: Text.PlainText
                        text: root.trailingText
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        font.family: "monospace"
                        color: Theme.alpha(Theme.darkColors.ploxenTextMuted, 0.96)
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 7
                        elide: Text.ElideRight
                    }
                    // The fixed highlight inside the glyphs of a working status: the same text,
                    // lighter, over a band left of its middle (a gradient mask needs shader
                    // effects, which the software renderer does not draw).
                    Item {
                        visible: root.shimmerActive
                        x: status.x + status.width - status.contentWidth * 0.8
                        width: status.contentWidth * 0.45
                        height: status.height
                        y: status.y
                        clip: true
                        PloxenText {
                            x: status.x - parent.x
                            width: status.width
                            height: status.height
                            horizontalAlignment: status.horizontalAlignment
                            verticalAlignment: Text.AlignVCenter
                            textFormat: Text.PlainText
                            text: status.text
                            font: status.font
                            fontSizeMode: status.fontSizeMode
                            minimumPixelSize: status.minimumPixelSize
                            elide: status.elide
                            color: Qt.rgba(1, 1, 1, 0.82)
                            opacity: 0.55
                        }
                    }
                }
                Item {
                    visible: root.isTimerCancelable
                    width: root.isTimerCancelable ? 20 : 0
                    height: parent.height
                    Symbol {
                        objectName: "notchCancelButton"
                        anchors.centerIn: parent
                        name: "xmark.circle.fill"
                        pointSize: 14
                        weight: 600
                        color: Qt.rgba(1, 0.23, 0.19, 0.8)
                        opacity: root.hovered ? 1 : 0
                        scale: root.hovered ? 1 : 0.8
                        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
                        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
                        TapHandler { onTapped: root.cancelTapped() }
                    }
                }
            }
            TapHandler {
                longPressThreshold: 0.22
                dragThreshold: 10
                onTapped: root.tapped()
                onLongPressed: root.longPressed()
            }
        }

        // Below the notch: the hint while hovered, else the progress row, else nothing.
        Item {
            id: detail
            anchors.top: notchRow.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width
            height: root.detailRowHeight
            readonly property bool showsHint: root.hovered && root.hoverHintText.length > 0

            Item {
                objectName: "windowShape"
                property real radius: 9
                visible: hint.visible || progressRow.visible
                anchors.fill: hint.visible ? hint : progressRow
            }
            Rectangle {
                id: hint
                objectName: "notchHoverHint"
                visible: detail.showsHint
                anchors.horizontalCenter: parent.horizontalCenter
                y: 4
                width: Math.min(hintText.implicitWidth + 24, parent.width)
                height: hintText.implicitHeight + 8
                radius: 9
                color: Qt.rgba(0, 0, 0, 0.82)
                PloxenText {
                    id: hintText
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, detail.width - 24)
                    textFormat: Text.PlainText
                    text: root.hoverHintText.replace(/\n/g, "  ·  ")
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: Theme.alpha(Theme.darkColors.ploxenTextMuted, 0.84)
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 7
                    elide: Text.ElideRight
                }
            }
            ResearchProgressDetailRow {
                id: progressRow
                visible: !detail.showsHint && root.hasPhase
                anchors.horizontalCenter: parent.horizontalCenter
                currentIndex: root.phaseIndex
                statusText: root.trailingText
            }
        }
    }
    HoverHandler { id: hover }
}

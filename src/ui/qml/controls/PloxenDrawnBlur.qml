import QtQuick

// A rounded rectangle of `color` blurred by `blur` points, or the shadow such a shape casts,
// drawn without a shader effect (the software renderer draws none): `layers` rounded rectangles
// of one faint colour, each a little wider than the one before, so that their sum falls from the
// colour inside to half of it on the outline and to clear `blur` outside it, as a blurred edge
// does. A shadow (`outsideOnly`) draws the outer half alone: its caster covers the rest. It fills
// its parent unless placed otherwise, and takes no input.
Item {
    id: root
    property color color: Qt.rgba(0, 0, 0, 0.2)
    property real radius: 0
    property real blur: 8
    property bool outsideOnly: false
    property int layers: 12
    property real xOffset: 0
    property real yOffset: 0

    // The opacity of one layer: `layers` of them over each other give the colour's own (half of
    // it for a shadow, whose layers all lie over the outline).
    readonly property real layerOpacity: 1 - Math.pow(1 - Math.min(root.color.a * (outsideOnly ? 0.5 : 1), 0.999), 1 / Math.max(layers, 1))

    anchors.fill: parent
    enabled: false
    visible: root.color.a > 0

    Repeater {
        model: root.blur > 0 ? root.layers : 1
        Rectangle {
            required property int index
            // From `blur` inside the outline (a shadow: from the outline) to `blur` outside it.
            readonly property real spread: root.blur <= 0 ? 0
                : root.outsideOnly ? root.blur * (index + 1) / root.layers
                : root.blur * (2 * (index + 0.5) / root.layers - 1)
            visible: root.width + 2 * spread > 0 && root.height + 2 * spread > 0
            x: root.xOffset - spread
            y: root.yOffset - spread
            width: Math.max(0, root.width + 2 * spread)
            height: Math.max(0, root.height + 2 * spread)
            radius: Math.max(0, Math.min(root.radius + spread, width / 2, height / 2))
            color: root.blur > 0 ? Qt.rgba(root.color.r, root.color.g, root.color.b, root.layerOpacity) : root.color
        }
    }
}

import QtQuick

// A rounded rectangle of `color` blurred by `blur` points, or the shadow such a shape casts,
// drawn without a shader effect (the software renderer draws none): `layers` rounded rectangles
// of one faint colour, each a little wider than the one before, so that their sum falls from the
// colour inside to half of it on the outline and to clear `blur` outside it, as a blurred edge
// does. A shadow (`outsideOnly`) draws the outer half alone: its caster covers the rest. It fills
// its parent unless placed otherwise, and takes no input.
// A `still` one (its colour, radius and blur do not move; its size may) is drawn as one picture
// of those layers, stretched over its size, that every still shape of the same look shares
// (DrawnBlurPicture): the layers as items cost some 16 KB each. A shape narrower than its rounded
// corners and blur need is drawn in layers all the same.
Item {
    id: root
    property color color: Qt.rgba(0, 0, 0, 0.2)
    property real radius: 0
    property real blur: 8
    property bool outsideOnly: false
    property int layers: 12
    property real xOffset: 0
    property real yOffset: 0
    property bool still: false

    // The picture's fixed corners, from its edge `blur` outside the outline (DrawnBlurPicture).
    readonly property int pictureBorder: Math.ceil(blur + Math.max(radius, blur))
    readonly property bool pictureFits: width + 2 * blur >= 2 * pictureBorder && height + 2 * blur >= 2 * pictureBorder
    // A still shape not laid out yet builds no layers it would let go of at once.
    readonly property bool drawnAsPicture: still && blur > 0 && layers > 0 && (pictureFits || width <= 0 || height <= 0)

    // The opacity of one layer: `layers` of them over each other give the colour's own (half of
    // it for a shadow, whose layers all lie over the outline).
    readonly property real layerOpacity: 1 - Math.pow(1 - Math.min(root.color.a * (outsideOnly ? 0.5 : 1), 0.999), 1 / Math.max(layers, 1))

    anchors.fill: parent
    enabled: false
    visible: root.color.a > 0

    BorderImage {
        objectName: "drawnBlurPicture"
        visible: root.drawnAsPicture && root.pictureFits
        x: root.xOffset - root.blur
        y: root.yOffset - root.blur
        width: root.width + 2 * root.blur
        height: root.height + 2 * root.blur
        border.left: root.pictureBorder
        border.right: root.pictureBorder
        border.top: root.pictureBorder
        border.bottom: root.pictureBorder
        source: !(root.drawnAsPicture && root.pictureFits) ? ""
            : "image://ploxen-drawn-blur/" + root.radius + "/" + root.blur + "/" + root.layers + "/" + (root.outsideOnly ? 1 : 0)
              + "/" + root.color.r + "," + root.color.g + "," + root.color.b + "," + root.color.a
    }
    Repeater {
        model: root.drawnAsPicture ? 0 : root.blur > 0 ? root.layers : 1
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

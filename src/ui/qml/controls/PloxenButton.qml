import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// The text button of the design system: six variants, three sizes, an optional symbol on either
// side of the title. Hover animates fill, text, border, scale and shadow together over 0.2 s; a
// press shrinks it at once. Text on a token fill uses the text token, so it stays readable when
// the fill turns light in light mode. A stop of the Tab chain: Space, Return and keypad Enter
// press it, a blue ring shows while it has the focus, and a disabled one hands the focus on.
Item {
    id: root

    enum Variant { Primary, Secondary, Ghost, Outline, Danger, Black }
    enum Size { Small, Medium, Large }
    enum IconPosition { Leading, Trailing }

    property string title
    property int variant: PloxenButton.Variant.Primary
    property int size: PloxenButton.Size.Medium
    property bool isDisabled: false
    property string icon: ""
    property int iconPosition: PloxenButton.IconPosition.Leading
    signal clicked()

    // A button on the accessibility bus, named by its title, that assistive technology can press.
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: if (!root.isDisabled) root.clicked()

    activeFocusOnTab: !isDisabled
    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return
        if ((event.modifiers & ~Qt.KeypadModifier) !== Qt.NoModifier)
            return
        event.accepted = true
        if (!event.isAutoRepeat && !root.isDisabled)
            root.clicked()
    }
    // Disabled under the focus (a step still checking, a card being answered): the focus goes on.
    onIsDisabledChanged: {
        if (isDisabled && activeFocus) {
            const next = nextItemInFocusChain(true)
            if (next && next !== root)
                next.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    readonly property bool hovered: hoverHandler.hovered
    readonly property bool pressed: tapHandler.pressed

    readonly property var sizeMetrics: [[28, 12, 12], [32, 16, 14], [48, 24, 16]][size]
    readonly property real fontSize: sizeMetrics[2]
    readonly property color platformGray: "#8e8e93"

    // The look for the current state (what the animations move towards).
    readonly property color fillColor: {
        if (isDisabled)
            return Theme.alpha(platformGray, 0.3)
        switch (variant) {
        case PloxenButton.Variant.Primary: return hovered ? Qt.rgba(1, 1, 1, 0.9) : "white"
        case PloxenButton.Variant.Secondary: return hovered ? Theme.ploxenBgLight : Theme.ploxenBg
        case PloxenButton.Variant.Ghost: return hovered ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
        case PloxenButton.Variant.Outline: return hovered ? Qt.rgba(1, 1, 1, 0.05) : "transparent"
        case PloxenButton.Variant.Danger: return hovered ? Theme.alpha(Theme.ploxenRed, 0.9) : Theme.ploxenRed
        default: return hovered ? Qt.rgba(0, 0, 0, 0.9) : "black"
        }
    }
    readonly property color foregroundColor: {
        if (isDisabled)
            return platformGray
        switch (variant) {
        case PloxenButton.Variant.Primary: return "black"
        case PloxenButton.Variant.Secondary: return Theme.ploxenText
        case PloxenButton.Variant.Ghost: return hovered ? Theme.ploxenText : Theme.ploxenTextMuted
        case PloxenButton.Variant.Outline: return Theme.ploxenText
        default: return "white"
        }
    }
    readonly property color borderColor: variant === PloxenButton.Variant.Outline
                                         ? (hovered ? Theme.ploxenBorder10 : Theme.ploxenBorder5) : "transparent"
    readonly property real borderWidth: variant === PloxenButton.Variant.Outline ? 1 : 0
    readonly property real targetScale: pressed ? 0.97 : (hovered ? 1.02 : 1)
    readonly property color shadowColor: {
        switch (variant) {
        case PloxenButton.Variant.Primary: return Qt.rgba(0, 0, 0, hovered ? 0.15 : 0.08)
        case PloxenButton.Variant.Secondary:
        case PloxenButton.Variant.Black: return Qt.rgba(0, 0, 0, hovered ? 0.2 : 0.1)
        case PloxenButton.Variant.Danger: return Theme.alpha(Theme.ploxenRed, hovered ? 0.3 : 0.15)
        default: return "transparent"
        }
    }
    readonly property real shadowRadius: hovered ? 8 : 2
    readonly property real shadowYOffset: hovered ? 4 : 1

    implicitHeight: sizeMetrics[0]
    implicitWidth: row.implicitWidth + 2 * sizeMetrics[1]
    opacity: 1

    PloxenShadow {
        source: face
        color: root.shadowColor
        radius: root.shadowRadius
        yOffset: root.shadowYOffset
        Behavior on radius { NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
        Behavior on yOffset { NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
    }

    Rectangle {
        id: face
        objectName: "face"
        anchors.fill: parent
        radius: 8
        color: root.fillColor
        border.color: root.borderColor
        border.width: root.borderWidth
        // Pressing is immediate; only the hover part of the scale animates.
        scale: root.targetScale
        Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
        Behavior on scale { enabled: !root.pressed; NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            layoutDirection: root.iconPosition === PloxenButton.IconPosition.Trailing ? Qt.RightToLeft : Qt.LeftToRight
            Symbol {
                objectName: "icon"
                visible: root.icon.length > 0
                name: root.icon
                pointSize: root.fontSize
                color: label.color
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: label
                objectName: "title"
                textFormat: Text.PlainText
                text: root.title
                font.pixelSize: root.fontSize
                font.weight: Font.Medium
                color: root.foregroundColor
                anchors.verticalCenter: parent.verticalCenter
                Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
            }
        }
    }

    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: -3
        radius: 11
        color: "transparent"
        border.width: 2
        border.color: Theme.ploxenBlue
        visible: root.KeyboardLook.shown
    }

    // Hover and press are tracked outside the disabled state: a disabled button still responds
    // in shape, but never runs its action.
    HoverHandler { id: hoverHandler }
    TapHandler {
        id: tapHandler
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: if (!root.isDisabled) root.clicked()
    }
}

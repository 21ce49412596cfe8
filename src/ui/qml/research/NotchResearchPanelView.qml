import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Ploxen.Theme
import Ploxen.Visuals
import "qrc:/qml/notch"
import Ploxen.Controls

// The research panel hanging from the notch: a black notch-shaped body that widens out of the
// notch (model.stretch), then grows down (model.reveal) into a panel with a header and one of three
// contents: result cards, a how-to guide, or a factual answer. Always dark, whatever the app's look.
// Behind the header a blue glow and a slow orb, both blurred as drawn pictures (no shader effect:
// the software renderer shows them); the content fades and slides in without a blur of its own,
// which the software renderer would have to draw afresh over the whole panel on every frame.
Item {
    id: root
    objectName: "notchResearchPanelView"
    property QtObject model: null
    readonly property QtObject c: Theme.darkColors
    readonly property real s: model ? model.stretch.value : 0
    readonly property real r: model ? model.reveal.value : 0
    readonly property real w0: model ? model.deadspaceWidth : 300
    readonly property real h0: model ? model.deadspaceHeight : 38
    readonly property real pw: model ? model.panelWidth : 684
    readonly property real ph: model ? model.panelHeight : 560
    readonly property real t0: 7
    readonly property real b0: 16
    readonly property bool shrinking: model && (model.introPhase === "collapsing" || model.introPhase === "retracting")
    readonly property real sidePadding: 32

    implicitWidth: 684
    implicitHeight: ph
    focus: true

    // The panel is as tall as its cards (within its limits; the content scrolls beyond): the body
    // below the notch is the top space, the header and the content's full height.
    function reportBody(contentHeight) {
        if (root.model)
            root.model.reportBodyHeight(46 + header.height + contentHeight)
    }

    Item {
        id: body
        anchors.horizontalCenter: parent.horizontalCenter
        width: root.w0 + (Math.max(root.w0, root.pw) - root.w0) * root.s
        height: root.h0 + Math.max(root.ph - root.h0, 1) * root.r

        TopAttachedNotchShape {
            id: shape
            anchors.fill: parent
            topCornerRadius: root.t0 + (10 - root.t0) * root.r
            bottomCornerRadius: root.b0 + (22 - root.b0) * root.r
            fillColor: "black"
        }

        Item {
            id: contentClip
            x: shape.topCornerRadius
            y: root.h0
            width: Math.max(parent.width - 2 * shape.topCornerRadius, 0)
            height: Math.max(Math.max(root.ph - root.h0, 1) * root.r, 1)
            clip: true

            Item {
                id: expanded
                objectName: "researchPanelContent"
                anchors.horizontalCenter: parent.horizontalCenter
                width: root.pw - 2 * shape.topCornerRadius
                height: root.ph - root.h0
                opacity: root.r
                y: 28 * root.r - 28
                visible: opacity > 0.01
                transform: Scale {
                    origin.y: 0
                    origin.x: expanded.width / 2
                    yScale: (0.82 + 0.18 * root.r) * (root.shrinking ? 0.94 : 1)
                }

                // Background: black, the blue glow around the orb, the brand mark.
                Rectangle { anchors.fill: parent; color: "black" }
                // The glow and the orb, centred 79 below the top (a band 170 high, raised by 6):
                // both blurred as drawn pictures, which the software renderer shows. Decoration:
                // no input, nothing for a screen reader.
                Item {
                    id: glowAndOrb
                    objectName: "researchPanelGlowAndOrb"
                    width: parent.width
                    height: 170
                    y: -6
                    enabled: false
                    Accessible.ignored: true
                    Item {
                        anchors.centerIn: parent
                        width: 220
                        height: 220
                        PloxenDrawnBlur {
                            objectName: "researchPanelGlow"
                            color: Qt.rgba(root.c.ploxenBlue.r, root.c.ploxenBlue.g, root.c.ploxenBlue.b, 0.14)
                            radius: 110
                            blur: 48
                            still: true
                        }
                    }
                    // Framed 168; the box leaves room for the rings, tilted towards the eye (they
                    // reach some 170 points from the middle), and for the blur to spread.
                    EnergyOrb {
                        objectName: "researchPanelOrb"
                        anchors.centerIn: parent
                        width: 380
                        height: 380
                        audioLevel: 0.08
                        isRecording: false
                        appState: "idle"
                        speedMultiplier: 0.42
                        useCompactWaveformOverlay: false
                        isOnDarkSurface: true
                        animationActive: root.visible && expanded.visible
                        blur: 12
                        opacity: 0.78
                    }
                }
                PloxenText {
                    objectName: "researchPanelBrandMark"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 12
                    textFormat: Text.PlainText
                    text: "Ploxen"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, 0.9)
                    opacity: 0.92
                    Accessible.ignored: true
                }

                Column {
                    id: column
                    anchors.fill: parent
                    spacing: 0
                    Item { width: 1; height: 46 }
                    Item {
                        id: header
                        width: parent.width
                        height: headerRow.implicitHeight + 32
                        Row {
                            id: headerRow
                            x: root.sidePadding
                            y: 16
                            width: parent.width - 2 * root.sidePadding
                            spacing: 12
                            Row {
                                id: titleBlock
                                spacing: 10
                                width: headerRow.width - buttons.width - 12
                                CompactParticleOrb {
                                    width: 18
                                    height: 18
                                    y: 2
                                    level: 0.28
                                    isPaused: false
                                    Accessible.ignored: true
                                }
                                Column {
                                    spacing: 3
                                    width: titleBlock.width - 28
                                    PloxenText {
                                        objectName: "researchPanelTitle"
                                        textFormat: Text.PlainText
                                        text: root.model ? root.model.title : ""
                                        font.pixelSize: 16
                                        font.weight: Font.DemiBold
                                        color: root.c.ploxenText
                                    }
                                    PloxenText {
                                        objectName: "researchPanelTopic"
                                        width: parent.width
                                        textFormat: Text.PlainText
                                        text: root.model ? root.model.topic : ""
                                        font.pixelSize: 12
                                        font.weight: Font.Medium
                                        color: root.c.ploxenTextMuted
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                }
                            }
                            Row {
                                id: buttons
                                spacing: 12
                                anchors.verticalCenter: titleBlock.verticalCenter
                                PanelTextButton {
                                    objectName: "researchPanelOpenDocument"
                                    visible: root.model && root.model.hasOpenDocument
                                    label: "Open in Workspace"
                                    fill: Qt.rgba(1, 1, 1, 0.08)
                                    onClicked: root.model.openDocument()
                                }
                                PanelTextButton {
                                    objectName: "researchPanelOpenSearch"
                                    visible: root.model && root.model.hasOpenSearch
                                    label: "Open search in browser"
                                    fill: Qt.rgba(root.c.ploxenBlue.r, root.c.ploxenBlue.g, root.c.ploxenBlue.b, 0.16)
                                    onClicked: root.model.openSearch()
                                }
                                AbstractButton {
                                    id: closeButton
                                    objectName: "researchPanelClose"
                                    width: 28
                                    height: 28
                                    focusPolicy: Qt.StrongFocus
                                    Accessible.name: "Close"
                                    onClicked: if (root.model) root.model.close()
                                    background: Rectangle {
                                        radius: 8
                                        color: Qt.rgba(1, 1, 1, closeButton.hovered || closeButton.KeyboardLook.shown ? 0.1 : 0.05)
                                    }
                                    contentItem: Symbol {
                                        name: "xmark"
                                        pointSize: 12
                                        color: root.c.ploxenTextMuted
                                    }
                                }
                            }
                        }
                    }
                    Loader {
                        id: contentLoader
                        width: parent.width
                        height: parent.height - 46 - header.height
                        sourceComponent: !root.model ? null
                                         : root.model.contentKind === "answer" ? answerContent
                                         : root.model.contentKind === "howTo" ? howToContent : resultsContent
                    }
                }
            }
        }
    }

    component PanelTextButton: AbstractButton {
        id: textButton
        property string label
        property color fill
        focusPolicy: Qt.StrongFocus
        Accessible.name: label
        implicitWidth: buttonLabel.implicitWidth + 20
        implicitHeight: buttonLabel.implicitHeight + 12
        background: Rectangle {
            radius: 8
            color: textButton.fill
            border.width: textButton.KeyboardLook.shown ? 1 : 0
            border.color: Qt.rgba(1, 1, 1, 0.3)
        }
        contentItem: Text {
            id: buttonLabel
            textFormat: Text.PlainText
            text: textButton.label
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Theme.darkColors.ploxenText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    // The card look of results, sources and answers: a dark fill running diagonally from the
    // top-left corner to the bottom-right one, with a faint outline. The gradient's vector is
    // chosen so its bands run parallel to the other diagonal whatever the card's proportions:
    // the top-right and bottom-left corners take the same colour.
    component CardFill: Item {
        id: cardFill
        objectName: "researchCardFill"
        property real strength: 0.18
        property real outline: 0.12
        property real radius: 14
        readonly property real diagonalScale: width > 0 && height > 0 ? 2 * width * height / (width * width + height * height) : 0
        Shape {
            anchors.fill: parent
            ShapePath {
                id: edge
                readonly property real w: cardFill.width
                readonly property real h: cardFill.height
                readonly property real r: Math.min(cardFill.radius, w / 2, h / 2)
                strokeColor: "transparent"
                fillGradient: LinearGradient {
                    x1: 0; y1: 0
                    x2: cardFill.height * cardFill.diagonalScale
                    y2: cardFill.width * cardFill.diagonalScale
                    GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0.048) }
                    GradientStop { position: 1 / 3; color: Qt.rgba(Theme.darkColors.ploxenBg925.r, Theme.darkColors.ploxenBg925.g, Theme.darkColors.ploxenBg925.b, 0.94) }
                    GradientStop { position: 2 / 3; color: Qt.rgba(Theme.darkColors.ploxenBlue.r, Theme.darkColors.ploxenBlue.g, Theme.darkColors.ploxenBlue.b, Math.max(cardFill.strength * 0.55, 0.06)) }
                    GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.86) }
                }
                startX: edge.r; startY: 0
                PathLine { x: edge.w - edge.r; y: 0 }
                PathArc { x: edge.w; y: edge.r; radiusX: edge.r; radiusY: edge.r }
                PathLine { x: edge.w; y: edge.h - edge.r }
                PathArc { x: edge.w - edge.r; y: edge.h; radiusX: edge.r; radiusY: edge.r }
                PathLine { x: edge.r; y: edge.h }
                PathArc { x: 0; y: edge.h - edge.r; radiusX: edge.r; radiusY: edge.r }
                PathLine { x: 0; y: edge.r }
                PathArc { x: edge.r; y: 0; radiusX: edge.r; radiusY: edge.r }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: cardFill.radius
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, cardFill.outline)
        }
    }

    component SourceBadge: Rectangle {
        property string label
        implicitWidth: badgeText.implicitWidth + 14
        implicitHeight: badgeText.implicitHeight + 6
        radius: height / 2
        color: Qt.rgba(Theme.darkColors.ploxenBlue.r, Theme.darkColors.ploxenBlue.g, Theme.darkColors.ploxenBlue.b, 0.12)
        PloxenText {
            id: badgeText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: parent.label
            font.pixelSize: 10
            font.weight: Font.Bold
            color: Qt.rgba(Theme.darkColors.ploxenBlue.r, Theme.darkColors.ploxenBlue.g, Theme.darkColors.ploxenBlue.b, 0.9)
        }
    }

    // One result or source: badge, title, snippet, venue • date and "Open".
    component ResultCard: Item {
        id: resultCard
        property var entry: ({})
        property bool compact: false
        property QtObject panelModel: null
        implicitHeight: cardColumn.implicitHeight + (compact ? 32 : 36)
        CardFill {
            anchors.fill: parent
            strength: resultCard.compact ? 0.16 : 0.18
            outline: resultCard.compact ? 0.11 : 0.12
            radius: resultCard.compact ? 12 : 14
        }
        Column {
            id: cardColumn
            x: resultCard.compact ? 16 : 18
            y: x
            width: parent.width - 2 * x
            spacing: 8
            SourceBadge { label: resultCard.entry.badge || "" }
            PloxenText {
                objectName: "researchResultTitle"
                width: parent.width
                textFormat: Text.PlainText
                text: resultCard.entry.title || ""
                font.pixelSize: resultCard.compact ? 13 : 14
                font.weight: Font.DemiBold
                color: resultCard.compact ? Qt.rgba(Theme.darkColors.ploxenText.r, Theme.darkColors.ploxenText.g, Theme.darkColors.ploxenText.b, 0.88) : Theme.darkColors.ploxenText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            PloxenText {
                width: parent.width
                visible: (resultCard.entry.snippet || "").length > 0
                textFormat: Text.PlainText
                text: resultCard.entry.snippet || ""
                font.pixelSize: resultCard.compact ? 11 : 12
                color: Theme.darkColors.ploxenTextMuted
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                lineHeight: resultCard.compact ? 1 : 1.15
            }
            Item {
                width: parent.width
                height: Math.max(meta.implicitHeight, openButton.implicitHeight)
                Row {
                    id: meta
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    width: parent.width - openButton.width - 8
                    clip: true
                    PloxenText { textFormat: Text.PlainText; text: resultCard.entry.venue || ""; font.pixelSize: 11; font.weight: Font.Medium; color: Theme.darkColors.ploxenTextMuted; elide: Text.ElideRight; width: Math.min(implicitWidth, meta.width - 120) }
                    PloxenText { objectName: "researchResultSeparator"; textFormat: Text.PlainText; text: "•"; visible: !!resultCard.entry.date; font.pixelSize: 11; font.weight: Font.Medium; color: Theme.darkColors.ploxenTextMuted; opacity: 0.6 }
                    PloxenText { textFormat: Text.PlainText; text: resultCard.entry.date || ""; visible: !!resultCard.entry.date; font.pixelSize: 11; font.weight: Font.Medium; color: Theme.darkColors.ploxenTextMuted }
                }
                AbstractButton {
                    id: openButton
                    objectName: "researchResultOpen"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: "Open " + (resultCard.entry.title || "")
                    implicitWidth: openLabel.implicitWidth + 20
                    implicitHeight: openLabel.implicitHeight + (resultCard.compact ? 10 : 12)
                    onClicked: if (resultCard.panelModel) resultCard.panelModel.open(resultCard.entry.url || "")
                    background: Rectangle {
                        radius: resultCard.compact ? 6 : 8
                        color: resultCard.compact ? Qt.rgba(1, 1, 1, 0.08)
                                                  : Qt.rgba(Theme.darkColors.ploxenAccent.r, Theme.darkColors.ploxenAccent.g, Theme.darkColors.ploxenAccent.b, 0.2)
                        border.width: openButton.KeyboardLook.shown ? 1 : 0
                        border.color: Qt.rgba(1, 1, 1, 0.35)
                    }
                    contentItem: Text {
                        id: openLabel
                        textFormat: Text.PlainText
                        text: "Open"
                        font.pixelSize: resultCard.compact ? 11 : 12
                        font.weight: Font.DemiBold
                        color: resultCard.compact ? Theme.darkColors.ploxenTextMuted : Theme.darkColors.ploxenText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }

    component InfoCard: Rectangle {
        id: info
        property string title
        property string body
        implicitHeight: infoColumn.implicitHeight + 28
        radius: 11
        color: Qt.rgba(0, 0, 0, 0.74)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.07)
        Column {
            id: infoColumn
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 6
            PloxenText { textFormat: Text.PlainText; text: info.title; font.pixelSize: 11; font.weight: Font.Bold; color: Qt.rgba(Theme.darkColors.ploxenBlue.r, Theme.darkColors.ploxenBlue.g, Theme.darkColors.ploxenBlue.b, 0.9) }
            PloxenText { width: parent.width; textFormat: Text.PlainText; text: info.body; font.pixelSize: 12; color: Theme.darkColors.ploxenTextMuted; wrapMode: Text.Wrap }
        }
    }

    Component {
        id: resultsContent
        Flickable {
            objectName: "researchResultsList"
            clip: true
            contentWidth: width
            contentHeight: resultsColumn.implicitHeight + 38
            onContentHeightChanged: root.reportBody(contentHeight)
            Component.onCompleted: root.reportBody(contentHeight)
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Column {
                id: resultsColumn
                x: root.sidePadding
                y: 20
                width: parent.width - 2 * root.sidePadding
                spacing: 14
                Repeater {
                    model: root.model ? root.model.results : []
                    ResultCard { width: resultsColumn.width; entry: modelData; panelModel: root.model }
                }
            }
        }
    }

    Component {
        id: howToContent
        Flickable {
            objectName: "researchHowToGuide"
            clip: true
            contentWidth: width
            contentHeight: howToColumn.implicitHeight + 38
            onContentHeightChanged: root.reportBody(contentHeight)
            Component.onCompleted: root.reportBody(contentHeight)
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Column {
                id: howToColumn
                x: root.sidePadding
                y: 18
                width: parent.width - 2 * root.sidePadding
                spacing: 16
                InfoCard { width: parent.width; title: "Prep"; body: root.model ? root.model.prep : "" }
                Repeater {
                    model: root.model ? root.model.steps : []
                    AbstractButton {
                        id: stepRow
                        objectName: "researchHowToStep"
                        required property var modelData
                        required property int index
                        readonly property bool done: modelData.checked
                        width: howToColumn.width
                        visible: index < (root.model ? root.model.visibleStepCount : 0)
                        opacity: visible ? 1 : 0
                        Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
                        hoverEnabled: true
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: modelData.text
                        Accessible.checkable: true
                        Accessible.checked: done
                        scale: hovered ? 1.01 : 1
                        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
                        implicitHeight: stepText.implicitHeight + 30
                        onClicked: root.model.toggleStep(index)
                        background: Rectangle {
                            radius: 11
                            color: Qt.rgba(root.c.ploxenBg850.r, root.c.ploxenBg850.g, root.c.ploxenBg850.b, stepRow.hovered ? 0.85 : 0.72)
                            border.width: 1
                            border.color: stepRow.done ? Qt.rgba(root.c.ploxenGreen.r, root.c.ploxenGreen.g, root.c.ploxenGreen.b, stepRow.hovered ? 0.6 : 0.45)
                                                          : Qt.rgba(1, 1, 1, stepRow.hovered || stepRow.KeyboardLook.shown ? 0.12 : 0.07)
                        }
                        contentItem: Item {
                            Symbol {
                                id: stepIcon
                                x: 15
                                y: 16
                                name: stepRow.done ? "checkmark.circle.fill" : "circle"
                                pointSize: 15
                                color: stepRow.done ? root.c.ploxenGreen : root.c.ploxenTextMuted
                            }
                            PloxenText {
                                id: stepText
                                x: 15 + 20 + 10
                                y: 15
                                width: stepRow.width - x - 15
                                textFormat: Text.PlainText
                                text: stepRow.modelData.text
                                font.pixelSize: 13
                                font.weight: Font.Medium
                                color: stepRow.done ? root.c.ploxenTextMuted : root.c.ploxenText
                                wrapMode: Text.Wrap
                                lineHeight: 1.2
                            }
                        }
                    }
                }
                InfoCard { width: parent.width; title: "Pitfalls"; body: root.model ? root.model.caveats : "" }
            }
        }
    }

    Component {
        id: answerContent
        Flickable {
            id: answerFlick
            objectName: "researchFactualAnswer"
            clip: true
            contentWidth: width
            readonly property var market: root.model ? root.model.marketSnapshot : ({})
            readonly property var primary: root.model ? root.model.primaryValue : ({})
            readonly property var sourceList: root.model ? root.model.sources : []
            contentHeight: answerColumn.implicitHeight + 24 + (sourceList.length > 0 ? 20 : 16)
            onContentHeightChanged: root.reportBody(contentHeight)
            Component.onCompleted: root.reportBody(contentHeight)
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Column {
                id: answerColumn
                x: root.sidePadding
                y: 24
                width: parent.width - 2 * root.sidePadding
                spacing: 16

                // Market snapshot.
                Rectangle {
                    objectName: "researchMarketSnapshot"
                    visible: answerFlick.market.rows !== undefined
                    width: parent.width
                    height: marketColumn.implicitHeight + 32
                    radius: 12
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.14)
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.rgba(root.c.ploxenBlue.r, root.c.ploxenBlue.g, root.c.ploxenBlue.b, 0.14) }
                        GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.82) }
                    }
                    Column {
                        id: marketColumn
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 12
                        readonly property var snapshot: answerFlick.market
                        Item {
                            width: parent.width
                            height: marketTitle.implicitHeight
                            Row {
                                spacing: 8
                                Symbol { name: "chart.line.uptrend.xyaxis"; pointSize: 13; color: root.c.ploxenBlue }
                                PloxenText { id: marketTitle; textFormat: Text.PlainText; text: (marketColumn.snapshot.title || "").toUpperCase(); font.pixelSize: 11; font.weight: Font.Bold; color: Qt.rgba(root.c.ploxenBlue.r, root.c.ploxenBlue.g, root.c.ploxenBlue.b, 0.95) }
                            }
                            PloxenText {
                                anchors.right: parent.right
                                visible: (marketColumn.snapshot.asOf || "").length > 0
                                textFormat: Text.PlainText
                                text: "As of " + (marketColumn.snapshot.asOf || "")
                                font.pixelSize: 11
                                font.weight: Font.Medium
                                color: root.c.ploxenTextMuted
                                elide: Text.ElideRight
                                width: Math.min(implicitWidth, parent.width / 2)
                            }
                        }
                        Repeater {
                            model: marketColumn.snapshot.rows || []
                            Rectangle {
                                width: marketColumn.width
                                height: Math.max(rowLabel.implicitHeight, rowValue.implicitHeight) + 18
                                radius: 10
                                color: Qt.rgba(1, 1, 1, 0.04)
                                PloxenText { id: rowLabel; x: 12; anchors.verticalCenter: parent.verticalCenter; textFormat: Text.PlainText; text: modelData.label; font.pixelSize: 12; font.weight: Font.DemiBold; color: root.c.ploxenTextMuted }
                                PloxenText {
                                    id: rowValue
                                    objectName: "researchMarketValue"
                                    anchors.right: parent.right
                                    anchors.rightMargin: 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Math.min(implicitWidth, parent.width - rowLabel.implicitWidth - 44)
                                    textFormat: Text.PlainText
                                    text: modelData.value
                                    font.pixelSize: 15
                                    font.weight: Font.Bold
                                    color: root.c.ploxenText
                                    horizontalAlignment: Text.AlignRight
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }

                // The large value.
                Rectangle {
                    objectName: "researchPrimaryValue"
                    visible: answerFlick.primary.value !== undefined
                    width: parent.width
                    height: primaryColumn.implicitHeight + 32
                    radius: 12
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.15)
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.rgba(root.c.ploxenBlue.r, root.c.ploxenBlue.g, root.c.ploxenBlue.b, 0.18) }
                        GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.82) }
                    }
                    Column {
                        id: primaryColumn
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 10
                        readonly property var snapshot: answerFlick.primary
                        Item {
                            width: parent.width
                            height: Math.max(primaryLabel.implicitHeight, primaryDetail.implicitHeight)
                            Row {
                                spacing: 8
                                Symbol { name: "number"; pointSize: 12; color: root.c.ploxenBlue }
                                PloxenText { id: primaryLabel; textFormat: Text.PlainText; text: (primaryColumn.snapshot.label || "").toUpperCase(); font.pixelSize: 11; font.weight: Font.Bold; color: Qt.rgba(root.c.ploxenBlue.r, root.c.ploxenBlue.g, root.c.ploxenBlue.b, 0.95) }
                            }
                            PloxenText {
                                id: primaryDetail
                                anchors.right: parent.right
                                width: Math.min(implicitWidth, parent.width - primaryLabel.implicitWidth - 48)
                                visible: (primaryColumn.snapshot.detail || "").length > 0
                                textFormat: Text.PlainText
                                text: primaryColumn.snapshot.detail || ""
                                font.pixelSize: 11
                                font.weight: Font.Medium
                                color: root.c.ploxenTextMuted
                                horizontalAlignment: Text.AlignRight
                                wrapMode: Text.Wrap
                            }
                        }
                        PloxenText {
                            objectName: "researchPrimaryValueText"
                            width: parent.width
                            height: 52
                            textFormat: Text.PlainText
                            text: primaryColumn.snapshot.value || ""
                            font.pixelSize: 42
                            font.weight: Font.Bold
                            color: root.c.ploxenText
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 25
                            maximumLineCount: 1
                        }
                    }
                }

                // The answer text.
                Item {
                    objectName: "researchAnswerDetails"
                    visible: root.model ? root.model.showsDetails : false
                    width: parent.width
                    height: visible ? detailsColumn.implicitHeight + 40 : 0
                    CardFill { anchors.fill: parent; strength: 0.26; outline: 0.13; radius: 12 }
                    Column {
                        id: detailsColumn
                        x: 20
                        y: 20
                        width: parent.width - 40
                        spacing: 10
                        PloxenText { textFormat: Text.PlainText; text: root.model ? root.model.detailsHeading : ""; font.pixelSize: 11; font.weight: Font.Bold; color: root.c.ploxenTextMuted; opacity: 0.92 }
                        PloxenText {
                            objectName: "researchAnswerText"
                            width: parent.width
                            textFormat: Text.PlainText
                            text: root.model ? root.model.detailsText : ""
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                            color: root.c.ploxenText
                            wrapMode: Text.Wrap
                            lineHeight: 1.15
                        }
                    }
                }

                // The map of an answer about a place.
                ResearchMapPreviewView {
                    visible: root.model !== null && root.model.mapCard !== null
                    card: root.model ? root.model.mapCard : null
                    tokens: root.c
                    width: parent.width
                }

                Column {
                    visible: answerFlick.sourceList.length > 0
                    width: parent.width
                    spacing: 10
                    PloxenText { x: 2; textFormat: Text.PlainText; text: "SOURCES"; font.pixelSize: 11; font.weight: Font.Bold; color: Qt.rgba(root.c.ploxenBlue.r, root.c.ploxenBlue.g, root.c.ploxenBlue.b, 0.9) }
                    Repeater {
                        model: answerFlick.sourceList
                        ResultCard { width: answerColumn.width; entry: modelData; compact: true; panelModel: root.model }
                    }
                }
            }
        }
    }

    // A screen reader says the answer as it comes, whichever window has the keyboard: the question
    // asked, then the figure with its label or the answer's text. A panel still working says
    // nothing yet.
    PloxenAnnouncement {
        objectName: "researchPanelAnnouncement"
        sayWhenShown: {
            if (!root.model)
                return ""
            const value = root.model.primaryValue
            const figure = value && value.value ? (value.label ? value.label + ": " : "") + value.value : ""
            const details = root.model.showsDetails ? root.model.detailsText : ""
            if (figure.length === 0 && details.length === 0)
                return ""
            const question = root.model.topic.length > 0 ? root.model.topic : root.model.title
            return [question, figure, details].filter(part => part && part.length > 0).join(" ")
        }
    }
}

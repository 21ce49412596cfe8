import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Ploxen.Theme
import Ploxen.Visuals

// The map card under a factual answer about a place: a 16:9 map area (the snapshot with its pin,
// or a placeholder while loading and after a failure) and a caption row with "Open in Google Maps".
// Both the map area and the link hand the search link to the card's owner (`card.openMap()`); the
// map data's attribution over the snapshot opens its copyright page in the browser.
// The software renderer draws no shader effects, so the rounded corners are the shapes' own radius
// and the shadow is a faint outline offset below the map.
Item {
    id: root
    objectName: "researchMapPreviewView"
    // The ResearchMapPreviewCard: query, state, caption, snapshotSource, legalLink, openMap().
    property QtObject card
    property bool previewHovered: mapButton.hovered
    property bool linkHovered: openLink.hovered
    // The colour tokens: the app's look, or a fixed palette where the card sits on a surface that
    // keeps its own (the research panel is always dark).
    property QtObject tokens: Theme

    readonly property string loadState: card ? card.state : "loading"
    readonly property string query: card ? card.query : ""
    readonly property real cornerRadius: 8

    implicitWidth: 420
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: root.width
        spacing: 9

        Item {
            id: mapSlot
            objectName: "researchMapSlot"
            width: column.width
            height: Math.round(width * 9 / 16)

            // The shadow: an outline a little below the map, stronger under the pointer.
            Rectangle {
                anchors.fill: mapArea
                anchors.topMargin: 4
                anchors.bottomMargin: -4
                scale: mapArea.scale
                radius: root.cornerRadius
                color: "transparent"
                border.width: root.previewHovered ? 3 : 2
                border.color: Qt.rgba(0, 0, 0, root.previewHovered ? 0.34 : 0.18)
                Behavior on border.color { ColorAnimation { duration: 160; easing.type: Easing.OutCubic } }
            }

            AbstractButton {
                id: mapButton
                objectName: "research-map-preview"
                anchors.fill: parent
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: "Open " + root.query + " in Google Maps"
                onClicked: if (root.card) root.card.openMap()
                background: null
                contentItem: null
            }

            Item {
                id: mapArea
                anchors.fill: parent
                scale: root.previewHovered ? 1.008 : 1
                Behavior on scale { NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }

                // Placeholder: a diagonal gradient from the top leading to the bottom trailing corner.
                Shape {
                    id: placeholder
                    anchors.fill: parent
                    visible: root.loadState !== "loaded"
                    ShapePath {
                        strokeWidth: -1
                        fillGradient: LinearGradient {
                            x1: 0; y1: 0
                            x2: placeholder.width; y2: placeholder.height
                            GradientStop { position: 0; color: root.tokens.ploxenBg925 }
                            GradientStop { position: 0.55; color: Theme.alpha(root.tokens.ploxenBlue, 0.2) }
                            GradientStop { position: 1; color: "black" }
                        }
                        startX: root.cornerRadius; startY: 0
                        PathLine { x: placeholder.width - root.cornerRadius; y: 0 }
                        PathArc { x: placeholder.width; y: root.cornerRadius; radiusX: root.cornerRadius; radiusY: root.cornerRadius }
                        PathLine { x: placeholder.width; y: placeholder.height - root.cornerRadius }
                        PathArc { x: placeholder.width - root.cornerRadius; y: placeholder.height; radiusX: root.cornerRadius; radiusY: root.cornerRadius }
                        PathLine { x: root.cornerRadius; y: placeholder.height }
                        PathArc { x: 0; y: placeholder.height - root.cornerRadius; radiusX: root.cornerRadius; radiusY: root.cornerRadius }
                        PathLine { x: 0; y: root.cornerRadius }
                        PathArc { x: root.cornerRadius; y: 0; radiusX: root.cornerRadius; radiusY: root.cornerRadius }
                    }
                }

                Column {
                    objectName: "researchMapPlaceholder"
                    anchors.centerIn: parent
                    visible: root.loadState !== "loaded"
                    spacing: 9
                    Symbol {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: root.loadState === "failed" ? "map.fill" : "map"
                        pointSize: 27
                        color: root.tokens.ploxenTextMuted
                        width: 32
                        height: 32
                    }
                    Text {
                        objectName: "researchMapPlaceholderTitle"
                        anchors.horizontalCenter: parent.horizontalCenter
                        textFormat: Text.PlainText
                        text: root.loadState === "failed" ? "Map preview unavailable" : "Loading map…"
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: root.tokens.ploxenTextMuted
                    }
                    BusyIndicator {
                        objectName: "researchMapProgress"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: root.loadState === "loading"
                        running: visible
                        width: 18
                        height: 18
                        palette.dark: root.tokens.ploxenBlue
                        Accessible.ignored: true
                    }
                }

                Image {
                    objectName: "researchMapSnapshot"
                    anchors.fill: parent
                    visible: root.loadState === "loaded"
                    source: root.card ? root.card.snapshotSource : ""
                    fillMode: Image.PreserveAspectCrop
                    smooth: true
                    mipmap: true
                    clip: true
                    Accessible.ignored: true
                }

                // The pin: white on red, over the middle of the snapshot.
                Item {
                    anchors.centerIn: parent
                    visible: root.loadState === "loaded"
                    width: 31
                    height: 31
                    Accessible.ignored: true
                    Rectangle {
                        anchors.centerIn: parent
                        anchors.verticalCenterOffset: 2
                        width: 28; height: 28; radius: 14
                        color: "transparent"
                        border.width: 2
                        border.color: Qt.rgba(0, 0, 0, 0.42)
                    }
                    Rectangle { anchors.centerIn: parent; width: 26; height: 26; radius: 13; color: "white" }
                    Symbol { anchors.centerIn: parent; name: "mappin.circle.fill"; pointSize: 31; weight: 600; color: root.tokens.ploxenRed }
                }

                // The stroke around the map, stronger under the pointer.
                Rectangle {
                    anchors.fill: parent
                    radius: root.cornerRadius
                    color: "transparent"
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, root.previewHovered ? 0.2 : 0.11)
                }

                // The map data's attribution, only over a loaded snapshot that has one: the
                // copyright page opens in the browser, not through the card's owner.
                AbstractButton {
                    id: attribution
                    objectName: "research-map-apple-attribution"
                    visible: root.loadState === "loaded" && root.card && root.card.legalLink !== ""
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    anchors.leftMargin: 7
                    anchors.bottomMargin: 10
                    leftPadding: 6; rightPadding: 6; topPadding: 4; bottomPadding: 4
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: "Map data legal notice and attribution"
                    Accessible.description: "© OpenStreetMap contributors"
                    onClicked: Qt.openUrlExternally(root.card.legalLink)
                    background: Rectangle {
                        radius: 5
                        color: Qt.rgba(0, 0, 0, 0.66)
                        border.width: attribution.visualFocus ? 1 : 0
                        border.color: root.tokens.ploxenBlue
                    }
                    contentItem: Row {
                        spacing: 3
                        Text {
                            textFormat: Text.PlainText
                            text: "©"
                            font.pixelSize: 9
                            font.weight: Font.Medium
                            color: Qt.rgba(1, 1, 1, 0.9)
                            Accessible.ignored: true
                        }
                        Text {
                            objectName: "researchMapAttribution"
                            textFormat: Text.PlainText
                            text: "OpenStreetMap contributors"
                            font.underline: true
                            font.pixelSize: 9
                            font.weight: Font.Medium
                            color: Qt.rgba(1, 1, 1, 0.9)
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }

        Item {
            width: column.width
            height: Math.max(captionText.implicitHeight, openLink.implicitHeight)

            Text {
                id: captionText
                objectName: "researchMapCaption"
                anchors.left: parent.left
                anchors.right: openLink.left
                anchors.rightMargin: 12
                anchors.baseline: openLink.baseline
                textFormat: Text.PlainText
                text: root.card ? root.card.caption : ""
                font.pixelSize: 12
                color: root.tokens.ploxenTextMuted
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            AbstractButton {
                id: openLink
                objectName: "research-map-open-link"
                anchors.right: parent.right
                anchors.top: parent.top
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: "Open in Google Maps"
                onClicked: if (root.card) root.card.openMap()
                background: Rectangle {
                    color: "transparent"
                    radius: 4
                    border.width: openLink.visualFocus ? 1 : 0
                    border.color: root.tokens.ploxenBlue
                }
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: "Open in Google Maps"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    font.underline: root.linkHovered
                    color: root.tokens.ploxenBlue
                }
            }
        }
    }
}

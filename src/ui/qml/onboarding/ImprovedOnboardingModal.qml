import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Shapes
import Ploxen.Theme
import Ploxen.Controls

// The compact walk-through over a dark backdrop: a header with the step counter, the step's
// emoji, title, subtitle and bullets beside a panel where a sample sentence types itself, and
// Previous, Skip and Next below. Reads everything from `page` (ImprovedOnboardingModal). The card
// keeps 1000x700 where the window has room and shrinks with it; Escape skips.
Item {
    id: root
    objectName: "improvedOnboarding"
    required property var page
    // As large as the window it covers, wherever it is hosted.
    readonly property var win: Window.window
    implicitWidth: win ? win.width : 1280
    implicitHeight: win ? win.height : 800
    focus: true
    Keys.onEscapePressed: root.page.skip()
    Component.onCompleted: {
        root.forceActiveFocus()
        root.page.appear()
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: "black" }
            GradientStop { position: 1; color: Qt.rgba(15 / 255, 15 / 255, 20 / 255, 1) }
        }
    }
    // The soft glow in the top leading corner: a 300-point circle blurred by 60, drawn as a radial
    // fade (blur does not render everywhere), its centre moved 100 points left and up.
    Shape {
        x: 150 - 100 - 210
        y: 150 - 100 - 210
        width: 420
        height: 420
        ShapePath {
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: 210; centerY: 210; centerRadius: 210
                focalX: 210; focalY: 210
                GradientStop { position: 0; color: Theme.alpha(Theme.ploxenCyan, 0.08) }
                GradientStop { position: 0.5; color: Theme.alpha(Theme.ploxenCyan, 0.05) }
                GradientStop { position: 1; color: Theme.alpha(Theme.ploxenCyan, 0) }
            }
            startX: 0; startY: 0
            PathLine { x: 420; y: 0 }
            PathLine { x: 420; y: 420 }
            PathLine { x: 0; y: 420 }
            PathLine { x: 0; y: 0 }
        }
    }
    MouseArea { anchors.fill: parent }  // the backdrop takes the clicks meant for the window below

    Rectangle {
        id: card
        objectName: "improvedCard"
        anchors.centerIn: parent
        width: Math.min(1000, root.width - 48)
        height: Math.min(700, root.height - 48)
        radius: 16
        color: Theme.ploxenBg
        clip: true

        Item {
            id: header
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 24 * 2 + Math.max(brand.implicitHeight, counterText.implicitHeight)
            Text {
                id: brand
                anchors { left: parent.left; leftMargin: 32; verticalCenter: parent.verticalCenter }
                text: "Ploxen"
                color: Theme.ploxenText
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            Text {
                id: counterText
                objectName: "stepCounter"
                anchors { right: parent.right; rightMargin: 32; verticalCenter: parent.verticalCenter }
                textFormat: Text.PlainText
                text: root.page.counter
                color: Theme.ploxenTextMuted
                font.pixelSize: 12
                font.weight: Font.Medium
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: Theme.ploxenBorder5
            }
        }

        Item {
            id: content
            anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: footer.top; margins: 32 }

            Flickable {
                id: info
                anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                width: (content.width - 48 - 1) / 2
                contentHeight: infoColumn.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Column {
                    id: infoColumn
                    width: info.width
                    spacing: 20
                    Text {
                        objectName: "stepEmoji"
                        textFormat: Text.PlainText
                        text: root.page.emoji
                        font.pixelSize: 48
                    }
                    Text {
                        objectName: "stepTitle"
                        width: parent.width
                        textFormat: Text.PlainText
                        text: root.page.title
                        color: Theme.ploxenText
                        font.pixelSize: 28
                        font.weight: Font.DemiBold
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        objectName: "stepSubtitle"
                        width: parent.width
                        textFormat: Text.PlainText
                        text: root.page.subtitle
                        color: Theme.ploxenTextSecondary
                        font.pixelSize: 14
                        lineHeightMode: Text.FixedHeight
                        lineHeight: 19
                        wrapMode: Text.WordWrap
                    }
                    Column {
                        width: parent.width
                        spacing: 12
                        Repeater {
                            model: root.page.bullets
                            Row {
                                spacing: 12
                                width: parent.width
                                Rectangle {
                                    y: 6
                                    width: 4
                                    height: 4
                                    radius: 2
                                    color: Theme.ploxenCyan
                                }
                                Text {
                                    objectName: "stepBullet"
                                    width: parent.width - 16
                                    textFormat: Text.PlainText
                                    text: modelData
                                    color: Theme.ploxenTextSecondary
                                    font.pixelSize: 13
                                    wrapMode: Text.WordWrap
                                }
                            }
                        }
                    }
                }
            }
            Rectangle {
                anchors { left: info.right; leftMargin: 24; top: parent.top; bottom: parent.bottom }
                width: 1
                color: Theme.ploxenBorder5
            }
            Item {
                id: demo
                anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
                width: info.width

                Column {
                    width: parent.width
                    spacing: 20
                    Column {
                        width: parent.width
                        spacing: 12
                        Rectangle {
                            objectName: "recordingBadge"
                            visible: root.page.isFeature
                            width: badgeRow.implicitWidth + 24
                            height: badgeRow.implicitHeight + 16
                            radius: 6
                            color: Theme.alpha(Theme.ploxenRed, 0.1)
                            Row {
                                id: badgeRow
                                anchors.centerIn: parent
                                spacing: 8
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 8
                                    height: 8
                                    radius: 4
                                    color: Theme.ploxenRed
                                    opacity: root.page.isAnimating ? 1 : 0.5
                                }
                                Text {
                                    text: "Recording"
                                    color: Theme.ploxenRed
                                    font.pixelSize: 12
                                    font.weight: Font.Medium
                                }
                            }
                        }
                        Rectangle {
                            objectName: "demoPanel"
                            width: parent.width
                            height: Math.max(100, demoColumn.implicitHeight + 32)
                            radius: 8
                            color: Theme.ploxenBgLight
                            border.width: 1
                            border.color: Theme.ploxenBorder5
                            Column {
                                id: demoColumn
                                x: 16
                                y: 16
                                width: parent.width - 32
                                Text {
                                    objectName: "demoText"
                                    width: parent.width
                                    textFormat: Text.PlainText
                                    text: root.page.demoText
                                    color: Theme.ploxenText
                                    font.family: "monospace"
                                    font.pixelSize: 13
                                    wrapMode: Text.WrapAnywhere
                                    maximumLineCount: 3
                                    elide: Text.ElideRight
                                }
                                Text {
                                    objectName: "demoCursor"
                                    visible: root.page.showCursor
                                    text: "|"
                                    color: Theme.ploxenCyan
                                    font.family: "monospace"
                                    font.pixelSize: 13
                                    opacity: root.page.isAnimating ? 1 : 0
                                }
                            }
                        }
                    }
                    Text {
                        objectName: "demoCaption"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        textFormat: Text.PlainText
                        text: root.page.caption
                        color: Theme.ploxenTextMuted
                        font.pixelSize: 12
                        wrapMode: Text.WordWrap
                    }
                }
                Row {
                    objectName: "progressBar"
                    anchors { bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
                    spacing: 6
                    Repeater {
                        model: root.page.stepCount
                        Rectangle {
                            // Read as the steps they stand for, the current one checked; no
                            // choice the keyboard goes to.
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: "Step " + (index + 1) + " of " + root.page.stepCount
                            Accessible.focusable: false
                            Accessible.checkable: true
                            Accessible.checked: index === root.page.step
                            width: index === root.page.step ? 24 : 6
                            height: 3
                            radius: 1.5
                            color: index === root.page.step ? Theme.ploxenCyan
                                 : index < root.page.step ? Theme.alpha(Theme.ploxenCyan, 0.4) : Theme.ploxenBorder5
                        }
                    }
                }
            }
        }

        Item {
            id: footer
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 24 * 2 + nextButton.implicitHeight
            Rectangle {
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: 1
                color: Theme.ploxenBorder5
            }
            PloxenButton {
                objectName: "previousStep"
                anchors { left: parent.left; leftMargin: 24; verticalCenter: parent.verticalCenter }
                title: "Previous"
                variant: PloxenButton.Variant.Ghost
                isDisabled: !root.page.canGoBack
                onClicked: root.page.previous()
            }
            Row {
                anchors { right: parent.right; rightMargin: 24; verticalCenter: parent.verticalCenter }
                spacing: 12
                PloxenButton {
                    objectName: "skipSteps"
                    title: "Skip"
                    variant: PloxenButton.Variant.Ghost
                    onClicked: root.page.skip()
                }
                PloxenButton {
                    id: nextButton
                    objectName: "nextStep"
                    title: root.page.nextTitle
                    onClicked: root.page.next()
                }
            }
        }
    }
}

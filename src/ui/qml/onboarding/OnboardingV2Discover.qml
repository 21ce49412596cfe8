import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The tour: eight feature cards, one at a time, browsed with two arrows and a row of dots. It
// never wraps and never moves by itself.
Item {
    id: root
    property int currentIndex: 0
    readonly property var features: [
        { icon: "mic.fill", title: "Dictation", tagline: "Speak naturally, text appears instantly.", tint: Theme.ploxenBlue },
        { icon: "note.text.badge.plus", title: "Notes & Reminders", tagline: "Capture thoughts with a voice command.", tint: Theme.ploxenGreen },
        { icon: "timer", title: "Timers & Focus", tagline: "Start countdowns and work sessions by voice.", tint: Theme.ploxenAccent },
        { icon: "person.2.wave.2", title: "Meeting Recording", tagline: "Automatic transcription and AI summaries.", tint: Theme.ploxenRed },
        { icon: "app.badge", title: "Voice Commands", tagline: "Control your computer hands-free.", tint: Theme.ploxenGreen },
        { icon: "sparkles", title: "AI Research", tagline: "Grounded answers with sources.", tint: Theme.ploxenAccent },
        { icon: "globe", title: "Translate & Summarize", tagline: "Instant translation and concise summaries.", tint: Theme.ploxenBlue },
        { icon: "text.bubble.fill", title: "Message Writing", tagline: "Draft and rewrite in any tone.", tint: Theme.ploxenAccent }
    ]

    component Arrow: AbstractButton {
        property string glyph
        width: 28
        height: 28
        opacity: enabled ? 1 : 0.4
        background: Rectangle {
            radius: 14
            color: Theme.lightMode ? Qt.rgba(0, 0, 0, parent.enabled ? 0.08 : 0.03) : Qt.rgba(1, 1, 1, parent.enabled ? 0.08 : 0.03)
            border.width: parent.activeFocus ? 2 : 1
            border.color: parent.activeFocus ? Theme.ploxenBlue : (Theme.lightMode ? Qt.rgba(0, 0, 0, 0.12) : Qt.rgba(1, 1, 1, 0.12))
        }
        contentItem: Text {
            textFormat: Text.PlainText
            text: parent.glyph
            color: Theme.ploxenText
            font.pixelSize: 14
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 700)
        spacing: 0
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "What Ploxen can do"
            color: Theme.ploxenText
            font.pixelSize: root.height < 420 ? 28 : 36
            font.bold: true
        }
        Text {
            width: parent.width
            topPadding: 8
            horizontalAlignment: Text.AlignHCenter
            text: "Use the arrows or dots to browse."
            color: Theme.ploxenTextMuted
            font.pixelSize: 16
        }
        Item {
            objectName: "carousel"
            width: parent.width
            height: Math.min(336, Math.max(200, root.height - 160))
            Column {
                objectName: "featureCard"
                anchors.centerIn: parent
                width: Math.min(parent.width - 144, 420)
                spacing: 20
                Rectangle {
                    objectName: "featureEmblem"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 96
                    height: 96
                    radius: 48
                    readonly property color tint: root.features[root.currentIndex].tint
                    color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)
                    border.width: 1.5
                    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.5)
                    // The card's symbol in its first colour (the software renderer fills no glyph
                    // with a gradient).
                    Symbol {
                        objectName: "featureIcon"
                        anchors.centerIn: parent
                        name: root.features[root.currentIndex].icon
                        pointSize: 40
                        color: parent.tint
                    }
                }
                Text {
                    objectName: "featureTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: root.features[root.currentIndex].title
                    color: Theme.ploxenText
                    font.pixelSize: 24
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "featureTagline"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(parent.width, 340)
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: root.features[root.currentIndex].tagline
                    color: Theme.ploxenTextMuted
                    font.pixelSize: 16
                    wrapMode: Text.WordWrap
                }
            }
            Arrow {
                objectName: "previousFeature"
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                glyph: "‹"
                Accessible.name: "Previous feature"
                enabled: root.currentIndex > 0
                onClicked: if (root.currentIndex > 0) root.currentIndex -= 1
            }
            Arrow {
                objectName: "nextFeature"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                glyph: "›"
                Accessible.name: "Next feature"
                enabled: root.currentIndex < root.features.length - 1
                onClicked: if (root.currentIndex < root.features.length - 1) root.currentIndex += 1
            }
        }
        Row {
            objectName: "featureDots"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            Repeater {
                model: root.features.length
                AbstractButton {
                    width: index === root.currentIndex ? 20 : 6
                    height: 6
                    Accessible.name: root.features[index].title
                    onClicked: root.currentIndex = index
                    Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.OutBack } }
                    background: Rectangle {
                        radius: 3
                        color: index === root.currentIndex ? Theme.ploxenAccent
                                                           : (Theme.lightMode ? Qt.rgba(0, 0, 0, 0.15) : Qt.rgba(1, 1, 1, 0.15))
                        border.width: parent.activeFocus ? 1 : 0
                        border.color: Theme.ploxenBlue
                    }
                }
            }
        }
    }
}

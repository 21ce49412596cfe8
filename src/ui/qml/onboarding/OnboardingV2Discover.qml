import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The tour: eight feature cards, one at a time, browsed with two arrows and a row of dots. It
// never wraps and never moves by itself.
Item {
    id: root
    property int currentIndex: 0
    // Drives the entrance: false until the screen is on, then true for its life.
    property bool isVisible: false
    // Each card shown gets a serial of its own: a change of index replaces the card (its accent
    // starts again from 0) while the one before fades out.
    property int cardSerial: 0
    property real cardDamping: 0.82
    readonly property var features: [
        { icon: "mic.fill", title: "Dictation", tagline: "Speak naturally, text appears instantly.",
          gradientColors: [Theme.ploxenBlue, Theme.ploxenCyan], accentAnimation: "wave" },
        { icon: "note.text.badge.plus", title: "Notes & Reminders", tagline: "Capture thoughts with a voice command.",
          gradientColors: [Theme.ploxenGreen, Theme.ploxenCyan], accentAnimation: "pulse" },
        { icon: "timer", title: "Timers & Focus", tagline: "Start countdowns and work sessions by voice.",
          gradientColors: [Theme.ploxenAccent, Theme.ploxenBlue], accentAnimation: "glow" },
        { icon: "person.2.wave.2", title: "Meeting Recording", tagline: "Automatic transcription and AI summaries.",
          gradientColors: [Theme.ploxenRed, Theme.ploxenAccent], accentAnimation: "pulse" },
        { icon: "app.badge", title: "Voice Commands", tagline: "Control your computer hands-free.",
          gradientColors: [Theme.ploxenGreen, Theme.ploxenBlue], accentAnimation: "glow" },
        { icon: "sparkles", title: "AI Research", tagline: "Grounded answers with sources.",
          gradientColors: [Theme.ploxenAccent, Theme.ploxenCyan], accentAnimation: "wave" },
        { icon: "globe", title: "Translate & Summarize", tagline: "Instant translation and concise summaries.",
          gradientColors: [Theme.ploxenBlue, Theme.ploxenGreen], accentAnimation: "pulse" },
        { icon: "text.bubble.fill", title: "Message Writing", tagline: "Draft and rewrite in any tone.",
          gradientColors: [Theme.ploxenAccent, Theme.ploxenBlue], accentAnimation: "glow" }
    ]

    Component.onCompleted: {
        shownCards.append({cardIndex: 0, serial: 0, entering: false})
        isVisible = true
    }
    // The arrows step with a spring of damping 0.82, the dots jump with 0.8.
    function show(index, damping) {
        if (index < 0 || index >= features.length || index === currentIndex)
            return
        cardDamping = damping
        currentIndex = index
    }
    onCurrentIndexChanged: {
        cardSerial += 1
        shownCards.append({cardIndex: currentIndex, serial: cardSerial, entering: true})
        // The arrows and the dots keep the focus: the card they bring is said.
        featureNews.announce(featureWords(currentIndex))
    }
    // A feature as a reader hears it.
    function featureWords(index) { return features[index].title + ". " + features[index].tagline }
    readonly property string shownFeature: featureWords(currentIndex)
    PloxenAnnouncement { id: featureNews; objectName: "featureAnnouncement" }
    function forget(serial) {
        for (let i = 0; i < shownCards.count; ++i) {
            if (shownCards.get(i).serial === serial && serial !== cardSerial) {
                shownCards.remove(i)
                return
            }
        }
    }
    ListModel { id: shownCards }

    // The entrance: each item from clear (the texts a few points down) on its own delay.
    SpringValue { id: headingIn; to: root.isVisible ? 1 : 0; response: 0.6; dampingFraction: 0.8; delay: 0.1 }
    SpringValue { id: hintIn; to: root.isVisible ? 1 : 0; response: 0.6; dampingFraction: 0.8; delay: 0.2 }
    SpringValue { id: carouselIn; to: root.isVisible ? 1 : 0; response: 0.6; dampingFraction: 0.8; delay: 0.3 }
    SpringValue { id: dotsIn; to: root.isVisible ? 1 : 0; response: 0.6; dampingFraction: 0.8; delay: 0.4 }

    component Arrow: AbstractButton {
        property string glyph
        width: 28
        height: 28
        opacity: enabled ? 1 : 0.4
        background: Rectangle {
            radius: 14
            color: Theme.lightMode ? Qt.rgba(0, 0, 0, parent.enabled ? 0.08 : 0.03) : Qt.rgba(1, 1, 1, parent.enabled ? 0.08 : 0.03)
            border.width: parent.KeyboardLook.shown ? 2 : 1
            border.color: parent.KeyboardLook.shown ? Theme.ploxenBlue : (Theme.lightMode ? Qt.rgba(0, 0, 0, 0.12) : Qt.rgba(1, 1, 1, 0.12))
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
        PloxenText {
            objectName: "discoverHeading"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            opacity: Math.max(0, Math.min(1, headingIn.value))
            transform: Translate { y: 12 * (1 - headingIn.value) }
            text: "What Ploxen can do"
            color: Theme.ploxenText
            font.pixelSize: root.height < 420 ? 28 : 36
            font.bold: true
        }
        PloxenText {
            objectName: "discoverHint"
            width: parent.width
            topPadding: 8
            horizontalAlignment: Text.AlignHCenter
            opacity: Math.max(0, Math.min(1, hintIn.value))
            transform: Translate { y: 10 * (1 - hintIn.value) }
            text: "Use the arrows or dots to browse."
            color: Theme.ploxenTextMuted
            font.pixelSize: 16
        }
        Item {
            width: parent.width
            height: 18
        }
        Item {
            objectName: "carousel"
            width: parent.width
            height: Math.min(336, Math.max(200, root.height - 178))
            opacity: Math.max(0, Math.min(1, carouselIn.value))
            Repeater {
                model: shownCards
                FeatureCardView {
                    id: shownCard
                    required property int cardIndex
                    required property int serial
                    required property bool entering
                    readonly property bool current: serial === root.cardSerial
                    // Off screen until made: a new card comes in from 0, the first one is there.
                    property bool appeared: !entering
                    Component.onCompleted: appeared = true
                    objectName: current ? "featureCard" : "leavingFeatureCard"
                    feature: root.features[cardIndex]
                    read: current
                    anchors.centerIn: parent
                    width: parent.width - 144
                    height: parent.height
                    // In scaling up from 0.98 and fading; out fading, both on the step's spring.
                    opacity: Math.max(0, Math.min(1, presence.value))
                    scale: current ? 0.98 + 0.02 * presence.value : 1
                    SpringValue {
                        id: presence
                        to: shownCard.current && shownCard.appeared ? 1 : 0
                        response: 0.35
                        dampingFraction: root.cardDamping
                        onRunningChanged: if (!running && !shownCard.current) Qt.callLater(root.forget, shownCard.serial)
                    }
                }
            }
            Arrow {
                objectName: "previousFeature"
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                glyph: "‹"
                Accessible.name: "Previous feature"
                enabled: root.currentIndex > 0
                onClicked: if (root.currentIndex > 0) root.show(root.currentIndex - 1, 0.82)
            }
            Arrow {
                objectName: "nextFeature"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                glyph: "›"
                Accessible.name: "Next feature"
                enabled: root.currentIndex < root.features.length - 1
                onClicked: if (root.currentIndex < root.features.length - 1) root.show(root.currentIndex + 1, 0.82)
            }
        }
        Row {
            objectName: "featureDots"
            anchors.horizontalCenter: parent.horizontalCenter
            opacity: Math.max(0, Math.min(1, dotsIn.value))
            spacing: 6
            Repeater {
                model: root.features.length
                AbstractButton {
                    id: dot
                    required property int index
                    // Width and colour follow the card on show along one spring.
                    readonly property real active: Math.max(0, Math.min(1, activeness.value))
                    readonly property color idleColor: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.15) : Qt.rgba(1, 1, 1, 0.15)
                    objectName: "featureDot"
                    width: 6 + 14 * activeness.value
                    height: 6
                    Accessible.name: root.features[index].title
                    // The feature on show is selected on the bus as its dot is drawn wide.
                    Accessible.selected: dot.index === root.currentIndex
                    onClicked: root.show(index, 0.8)
                    SpringValue { id: activeness; to: dot.index === root.currentIndex ? 1 : 0; response: 0.3; dampingFraction: 0.7 }
                    background: Rectangle {
                        radius: 3
                        color: Qt.rgba(dot.idleColor.r + (Theme.ploxenAccent.r - dot.idleColor.r) * dot.active,
                                       dot.idleColor.g + (Theme.ploxenAccent.g - dot.idleColor.g) * dot.active,
                                       dot.idleColor.b + (Theme.ploxenAccent.b - dot.idleColor.b) * dot.active,
                                       dot.idleColor.a + (Theme.ploxenAccent.a - dot.idleColor.a) * dot.active)
                        border.width: dot.KeyboardLook.shown ? 1 : 0
                        border.color: Theme.ploxenBlue
                    }
                }
            }
        }
    }
}

import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// The welcome's art: the orb breathing as if it heard speech (its level from `level`), with the
// name across its lower part. No logo image ships: the sparkles and the name stand for it.
Item {
    id: hero
    property real level: 0.18
    implicitWidth: 320
    implicitHeight: 250

    // Centred where the design's 220-point frame is (60 right, 20 down); the box is larger because
    // the orb draws at its own size and its rings reach past that frame.
    EnergyOrb {
        objectName: "heroOrb"
        x: 60 + 110 - width / 2
        y: 20 + 110 - height / 2
        width: 320
        height: 320
        audioLevel: hero.level
        isRecording: true
        appState: "recording"
        speedMultiplier: 0.88
        useCompactWaveformOverlay: false
        isOnDarkSurface: !Theme.lightMode
        // Idle animations are off here: the level alone moves it.
        animationActive: false
    }
    Row {
        objectName: "heroLogo"
        x: 18
        y: 118
        width: 220
        height: 80
        spacing: 8
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "sparkles"
            pointSize: 28
            color: Theme.ploxenText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Ploxen"
            color: Theme.ploxenText
            font.pixelSize: 36
            font.weight: Font.Bold
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls
import "../window"

// The large card at the top of the home page: the recorder orb midway between the card's top and
// the footer (a click starts or stops a dictation), the footer (the live waveform while recording,
// the processing phase with a shimmer, or the hint that a tap on the trigger key locks dictation),
// and the quick settings bar along the bottom.
HomeGlassCard {
    id: card
    required property var page
    radius: 24

    HomePalette { id: palette }

    Item {
        anchors.fill: parent

        // What the application is doing, top left.
        StatusPillView {
            x: 20
            y: 20
            page: card.page
        }

        AbstractButton {
            id: orbButton
            objectName: "recorderOrb"
            anchors.horizontalCenter: parent.horizontalCenter
            // Midway between the card's top edge and the footer.
            y: Math.max(0, (footer.y - height) / 2)
            width: 140
            height: 140
            padding: 0
            Accessible.role: Accessible.Button
            Accessible.name: card.page.isRecording ? "Stop dictation" : "Start dictation"
            Keys.onReturnPressed: clicked()
            Keys.onSpacePressed: clicked()
            onClicked: card.page.toggleRecording()
            background: FocusRing { shown: orbButton.visualFocus; inset: -4; radius: width / 2 }
            // The orb's rings and glow reach well past the orb: drawn on a larger canvas around it.
            contentItem: Item {
                RecorderOrb {
                    id: orb
                    anchors.centerIn: parent
                    width: 320
                    height: 320
                    audioLevel: card.page.audioLevel
                    isRecording: card.page.isRecording
                    Accessible.ignored: true
                }
            }
        }

        Item {
            id: footer
            objectName: "recorderFooter"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: quickSettings.top
            anchors.bottomMargin: 24
            width: parent.width - 32
            height: 20

            // Recording: the live level, and whether this dictation is locked.
            Row {
                anchors.centerIn: parent
                spacing: 8
                visible: card.page.footer === "waveform"
                CompactWaveform {
                    objectName: "recorderWaveform"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 72
                    height: 20
                    level: card.page.waveformLevel
                    animationActive: card.page.isRecording
                }
                Text {
                    objectName: "recorderLockedMarker"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.page.isLockedRecording
                    text: "• locked"
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: palette.alpha(palette.auroraTeal, 0.9)
                }
            }

            // Processing: what the dictation is doing now.
            Row {
                id: phaseRow
                anchors.centerIn: parent
                spacing: 8
                visible: card.page.footer === "phase"
                MiniWaveform {
                    anchors.verticalCenter: parent.verticalCenter
                    animationActive: phaseRow.visible
                }
                Text {
                    objectName: "recorderPhase"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: card.page.processingPhaseLabel
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.neutral400
                }
            }
            PloxenShimmer { source: phaseRow; active: phaseRow.visible }

            // At rest: how to lock dictation.
            Row {
                objectName: "recorderLockHint"
                anchors.centerIn: parent
                spacing: 4
                visible: card.page.footer === "lockHint"
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Tap"
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.neutral400
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: keyCap.implicitWidth + 8
                    height: keyCap.implicitHeight + 4
                    radius: 4
                    color: Theme.ploxenSidebarHover
                    border.width: 0.7
                    border.color: Theme.ploxenBorder10
                    Text {
                        id: keyCap
                        objectName: "recorderLockKey"
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: card.page.lockKeyCaption
                        font.pixelSize: 10
                        font.family: "monospace"
                        color: Theme.neutral400
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "to lock dictation"
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.neutral400
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.page.isLockedRecording
                    text: "• locked"
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: palette.alpha(palette.auroraTeal, 0.9)
                }
            }
        }

        QuickSettingsBarView {
            id: quickSettings
            objectName: "quickSettingsBar"
            page: card.page
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The round record button of the classic and compact cards: a click only asks the application
// to start or stop; the ring, the bars and the spinner follow what the application answers.
PlainButton {
    id: button
    required property var page
    property real ringSize: 110
    property real discSize: 80
    property real symbolSize: 24
    property real barsWidth: 40
    property real barsHeight: 25
    property real discOpacity: 0.08
    property real ringOpacity: 0.05
    readonly property bool recording: page.isRecording
    readonly property bool processing: page.appState === "processing"

    text: recording ? "Stop recording" : "Start recording"
    ringRadius: ringSize / 2
    implicitWidth: ringSize
    implicitHeight: ringSize
    scale: hovered && !recording ? 1.01 : 1
    Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
    onClicked: page.toggleRecording()

    contentItem: Item {
        Rectangle {
            objectName: "pulseRing"
            anchors.centerIn: parent
            visible: button.recording
            width: button.ringSize
            height: width
            radius: width / 2
            color: Qt.rgba(Theme.ploxenContrast.r, Theme.ploxenContrast.g, Theme.ploxenContrast.b, button.ringOpacity)
        }
        Rectangle {
            objectName: "recordDisc"
            anchors.centerIn: parent
            width: button.discSize
            height: width
            radius: width / 2
            color: Qt.rgba(Theme.ploxenContrast.r, Theme.ploxenContrast.g, Theme.ploxenContrast.b, button.discOpacity)
            border.width: 1
            border.color: Qt.rgba(Theme.ploxenContrast.r, Theme.ploxenContrast.g, Theme.ploxenContrast.b, button.hovered ? 0.15 : 0.08)
            Behavior on border.color { ColorAnimation { duration: 200 } }
        }
        BusyIndicator {
            objectName: "recordSpinner"
            anchors.centerIn: parent
            visible: button.processing
            running: visible
            width: 20
            height: 20
        }
        WaveformView {
            objectName: "recordBars"
            anchors.centerIn: parent
            visible: !button.processing && button.recording
            heights: button.page.waveformHeights
            color: Theme.ploxenText
        }
        Symbol {
            objectName: "recordMic"
            anchors.centerIn: parent
            visible: !button.processing && !button.recording
            name: "mic.fill"
            pointSize: button.symbolSize
            color: Theme.ploxenText
        }
    }
}

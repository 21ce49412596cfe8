import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The dashboard layout's dictation control: a status pill, the round record button (a word,
// the bars while recording, a spinner while processing, a warning after a failure), a hint line
// and, while a recording or its processing runs, a cancel pill. The button asks the application;
// what shows follows the application's answers. `page` is an EarlierHomeModel.
Column {
    id: root
    required property var page
    readonly property var look: page.areaLook
    readonly property string status: page.appState
    readonly property bool recording: page.isRecording
    RoleColor { id: roles }
    readonly property color statusColor: roles.of(look.color)

    spacing: 16
    topPadding: 32
    bottomPadding: 32

    Rectangle {
        objectName: "areaStatusPill"
        anchors.horizontalCenter: parent.horizontalCenter
        width: pillRow.implicitWidth + 24
        height: pillRow.implicitHeight + 12
        radius: height / 2
        color: Qt.rgba(root.statusColor.r, root.statusColor.g, root.statusColor.b, 0.15)
        Row {
            id: pillRow
            anchors.centerIn: parent
            spacing: 6
            Symbol { anchors.verticalCenter: parent.verticalCenter; visible: root.page.isLocked && root.status === "recording"; name: "lock.fill"; pointSize: 9; color: root.statusColor }
            Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 6; height: 6; radius: 3; color: root.statusColor }
            Text { objectName: "areaStatusText"; textFormat: Text.PlainText; text: root.look.label; font.pixelSize: 11; font.weight: Font.Medium; color: root.statusColor }
        }
    }
    Item {
        width: parent.width
        height: 120
        PlainButton {
            id: button
            objectName: "areaRecordButton"
            x: (parent.width - width) / 2 + root.page.shakeOffset
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 120
            implicitHeight: 120
            ringRadius: 60
            text: root.status === "processing" ? "Cancel transcription" : root.recording ? "Stop recording" : "Start recording"
            onClicked: root.page.tapRecordArea()
            contentItem: Item {
                Rectangle {
                    objectName: "areaPulseRing"
                    anchors.centerIn: parent
                    visible: root.recording
                    width: 120; height: 120; radius: 60
                    color: Qt.rgba(Theme.ploxenCyan.r, Theme.ploxenCyan.g, Theme.ploxenCyan.b, 0.15)
                }
                Rectangle {
                    objectName: "areaDisc"
                    anchors.centerIn: parent
                    width: 96; height: 96; radius: 48
                    readonly property color base: root.look.fill === "white" ? Theme.ploxenContrast : roles.of(root.look.fill)
                    color: Qt.rgba(base.r, base.g, base.b, root.look.fillOpacity)
                    border.width: 1
                    border.color: Qt.rgba(Theme.ploxenContrast.r, Theme.ploxenContrast.g, Theme.ploxenContrast.b, button.hovered ? 0.25 : 0.1)
                    Behavior on color { ColorAnimation { duration: 200 } }
                }
                BusyIndicator {
                    objectName: "areaSpinner"
                    anchors.centerIn: parent
                    visible: root.status === "processing"
                    running: visible
                    scale: 0.8
                }
                WaveformView {
                    objectName: "areaBars"
                    anchors.centerIn: parent
                    visible: root.status !== "processing" && root.recording
                    heights: root.page.waveformHeights
                    color: "black"
                }
                Symbol {
                    objectName: "areaWarning"
                    anchors.centerIn: parent
                    visible: root.status !== "processing" && !root.recording && root.status === "error"
                    name: "exclamationmark.triangle.fill"
                    pointSize: 24
                    color: "white"
                }
                Text {
                    objectName: "areaCentreWord"
                    anchors.centerIn: parent
                    visible: root.status !== "processing" && !root.recording && root.status !== "error"
                    textFormat: Text.PlainText
                    text: root.look.centreWord
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    // Light on the coloured discs, the page's text colour on the faint one.
                    color: root.look.fill === "white" ? Theme.ploxenText : "white"
                    opacity: button.hovered ? 1 : 0.9
                }
            }
        }
    }
    Text {
        objectName: "areaHint"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, root.width - 48)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.page.errorMessage.length > 0 ? root.page.errorMessage : root.look.hint
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: root.page.errorMessage.length > 0 ? Theme.ploxenRed : Theme.ploxenTextMuted
    }
    Item {
        width: parent.width
        height: cancel.visible ? cancel.height + 8 : 0
        visible: root.recording || root.status === "processing"
        PlainButton {
            id: cancel
            objectName: "areaCancel"
            y: 8
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Cancel recording"
            ringRadius: height / 2
            implicitWidth: cancelRow.implicitWidth + 24
            implicitHeight: cancelRow.implicitHeight + 12
            scale: hovered ? 1.02 : 1
            readonly property color tone: hovered ? Qt.rgba(Theme.ploxenRed.r, Theme.ploxenRed.g, Theme.ploxenRed.b, 0.9) : Theme.ploxenTextMuted
            background: Rectangle {
                radius: height / 2
                color: Qt.rgba(Theme.ploxenContrast.r, Theme.ploxenContrast.g, Theme.ploxenContrast.b, cancel.hovered ? 0.15 : 0.1)
                border.width: cancel.visualFocus ? 2 : 0
                border.color: Theme.ploxenBlue
            }
            contentItem: Item {
                Row {
                    id: cancelRow
                    anchors.centerIn: parent
                    spacing: 4
                    Symbol { anchors.verticalCenter: parent.verticalCenter; name: "xmark"; pointSize: 10; weight: Font.DemiBold; color: cancel.tone }
                    Text { anchors.verticalCenter: parent.verticalCenter; text: "cancel"; font.pixelSize: 11; font.weight: Font.Medium; color: cancel.tone }
                }
            }
            onClicked: root.page.cancelRecording()
        }
    }
}

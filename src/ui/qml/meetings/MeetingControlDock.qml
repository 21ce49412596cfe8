import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The floating bar at the bottom of the meeting screen: summary and key points on the left,
// clear and recent on the right, and the primary slot in the middle (record, stop with pause or
// resume, saving, checking, or the readiness's own action). What shows and what is enabled comes
// whole from `primary` and `secondaries` (MeetingScreenController); a tap reports its action, as
// Space or Return on a button that has the keyboard does.
Item {
    id: dock
    property var primary: ({})
    property var secondaries: []
    signal act(string action)


    width: Math.min(640, parent ? parent.width - 32 : 640)
    height: 50 + 28

    // A soft dark band below stands in for the shadow the software renderer cannot draw.
    Rectangle { x: 6; y: 12; width: parent.width - 12; height: parent.height; radius: 28; color: Qt.rgba(0, 0, 0, 0.16) }
    MeetingGlassPanel {
        anchors.fill: parent
        cornerRadius: 28
        whiteOverlay: 0.009
        borderOpacity: 0.042
        includeTint: true
    }

    component MeetingDockIconLabel: AbstractButton {
        id: label
        property string caption
        property string accessibleName: caption
        property string symbol
        property bool isDisabled: false
        readonly property bool lit: hovered && !isDisabled
        width: 72
        height: 50
        enabled: !isDisabled
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: if (!label.isDisabled) label.clicked()
        Keys.onEnterPressed: if (!label.isDisabled) label.clicked()
        opacity: isDisabled ? 0.45 : 1
        scale: lit ? 1.02 : 1
        Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.InOutQuad } }
        Accessible.role: Accessible.Button
        Accessible.name: accessibleName
        background: Rectangle {
            radius: 14
            color: Qt.rgba(1, 1, 1, label.lit ? 0.046 : 0.026)
            border.width: 1
            border.color: label.lit || label.KeyboardLook.shown ? Theme.alpha(Theme.ploxenCyan, 0.34) : Theme.ploxenBorder10
        }
        contentItem: Column {
            spacing: 6
            topPadding: 9
            Symbol {
                anchors.horizontalCenter: parent.horizontalCenter
                name: label.symbol
                pointSize: 15
                weight: 600
                color: label.isDisabled ? Theme.ploxenTextMuted : Theme.alpha(Theme.ploxenText, 0.9)
            }
            PloxenText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: label.caption
                textFormat: Text.PlainText
                font.pixelSize: 9
                font.weight: Font.DemiBold
                font.letterSpacing: 0.6
                color: label.isDisabled ? Theme.ploxenTextMuted : Theme.alpha(Theme.ploxenText, 0.9)
            }
        }
    }

    component MeetingDockPrimaryButton: AbstractButton {
        id: primaryButton
        property string caption
        property string symbol
        property bool danger: false
        property bool isDisabled: false
        width: 84
        height: 64
        enabled: !isDisabled
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: if (!primaryButton.isDisabled) primaryButton.clicked()
        Keys.onEnterPressed: if (!primaryButton.isDisabled) primaryButton.clicked()
        opacity: isDisabled ? 0.55 : 1
        scale: hovered && !isDisabled ? 1.08 : 1
        Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.InOutQuad } }
        Accessible.role: Accessible.Button
        Accessible.name: caption
        background: Rectangle {
            radius: 18
            color: primaryButton.danger ? Theme.ploxenRed : "transparent"
            gradient: primaryButton.danger ? null : glassFill
            border.width: 1
            border.color: primaryButton.danger ? Theme.alpha(Theme.ploxenRed, 0.85)
                                               : Qt.rgba(1, 1, 1, primaryButton.hovered || primaryButton.KeyboardLook.shown ? 0.13 : 0.07)
            Gradient {
                id: glassFill
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.035) }
                GradientStop { position: 0.5; color: Qt.rgba(25 / 255, 25 / 255, 25 / 255, 0.055) }
                GradientStop { position: 1; color: Qt.rgba(22 / 255, 22 / 255, 22 / 255, 0.045) }
            }
        }
        contentItem: Column {
            spacing: 8
            topPadding: 12
            Symbol {
                anchors.horizontalCenter: parent.horizontalCenter
                name: primaryButton.symbol
                pointSize: 18
                weight: 700
                color: primaryButton.danger ? "white" : Theme.ploxenText
            }
            PloxenText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: primaryButton.caption
                textFormat: Text.PlainText
                font.pixelSize: 10
                font.bold: true
                font.letterSpacing: 0.6
                color: primaryButton.danger ? "white" : Theme.ploxenText
            }
        }
    }

    // The round pause or resume button beside the primary slot; never disabled.
    component MeetingDockSecondaryCircle: AbstractButton {
        id: circle
        property string symbol
        property string accessibleName
        width: 34
        height: 34
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: circle.clicked()
        Keys.onEnterPressed: circle.clicked()
        scale: hovered ? 1.08 : 1
        Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.InOutQuad } }
        Accessible.role: Accessible.Button
        Accessible.name: accessibleName
        background: Rectangle {
            radius: 17
            color: Qt.rgba(1, 1, 1, 0.028)
            border.width: 1
            border.color: circle.KeyboardLook.shown ? Theme.alpha(Theme.ploxenCyan, 0.34) : Qt.rgba(1, 1, 1, 0.05)
        }
        contentItem: Item {
            Symbol { anchors.centerIn: parent; name: circle.symbol; pointSize: 14; weight: 700; color: Theme.ploxenText }
        }
    }

    // Layer 1: the secondary row.
    Row {
        id: secondaryRow
        anchors.verticalCenter: parent.verticalCenter
        x: 24
        width: parent.width - 48
        spacing: 16
        // The controls stay as what they show changes (dimmed while a meeting records): the
        // keyboard on one stays there, and a screen reader hears the change on the same control.
        Repeater {
            model: 2
            delegate: MeetingDockIconLabel {
                required property int index
                readonly property var control: dock.secondaries[index] || ({})
                objectName: "meetingDock_" + (control.action || "")
                caption: control.caption || ""
                accessibleName: control.accessibleName || ""
                symbol: control.icon || ""
                isDisabled: control.disabled === true
                onClicked: dock.act(control.action)
            }
        }
    }
    Row {
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 24
        spacing: 16
        layoutDirection: Qt.LeftToRight
        Repeater {
            model: 2
            delegate: MeetingDockIconLabel {
                required property int index
                readonly property var control: dock.secondaries[index + 2] || ({})
                objectName: "meetingDock_" + (control.action || "")
                caption: control.caption || ""
                accessibleName: control.accessibleName || ""
                symbol: control.icon || ""
                isDisabled: control.disabled === true
                onClicked: dock.act(control.action)
            }
        }
    }
    Rectangle { x: 24 + 72 * 2 + 16 + 20; anchors.verticalCenter: parent.verticalCenter; width: 1; height: 48; color: Qt.rgba(1, 1, 1, 0.07) }
    Rectangle { x: parent.width - 24 - 72 * 2 - 16 - 21; anchors.verticalCenter: parent.verticalCenter; width: 1; height: 48; color: Qt.rgba(1, 1, 1, 0.07) }

    // Layer 2: the primary slot, centred in the gap.
    Row {
        anchors.centerIn: parent
        spacing: 12
        MeetingDockPrimaryButton {
            objectName: "meetingRecordButton"
            anchors.verticalCenter: parent.verticalCenter
            caption: dock.primary.title || ""
            symbol: dock.primary.icon || ""
            danger: dock.primary.danger === true
            isDisabled: dock.primary.disabled === true
            onClicked: if (dock.primary.action) dock.act(dock.primary.action)
        }
        MeetingDockSecondaryCircle {
            objectName: "meetingPauseResumeButton"
            visible: (dock.primary.roundIcon || "") !== ""
            anchors.verticalCenter: parent.verticalCenter
            symbol: dock.primary.roundIcon || ""
            accessibleName: dock.primary.roundAction === "resume" ? "Resume" : "Pause"
            onClicked: dock.act(dock.primary.roundAction)
        }
    }
}

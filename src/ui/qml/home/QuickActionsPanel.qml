import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import "../window"

// The overview column's "QUICK ACTIONS" panel: closed, one line with a chevron; a click anywhere
// on it (but on a switch) opens or closes it; opened, the cloud, auto-inject and light-look
// switches. `actions` is a QuickActionsModel.
HomeGlassCard {
    id: panel
    required property var actions
    radius: 16
    implicitHeight: Math.max(actions.expanded ? 0 : 58, content.implicitHeight + 20)

    // The whole panel is the button that opens and closes it.
    AbstractButton {
        id: opener
        objectName: "quickActionsHeader"
        anchors.fill: parent
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: "Quick actions"
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: panel.actions.toggleExpanded()
        background: FocusRing { shown: opener.visualFocus; inset: 1; radius: 16 }
    }

    Column {
        id: content
        x: 12
        // Closed, the header line sits in the middle of the panel's 58.
        y: panel.actions.expanded ? 10 : (panel.height - header.height) / 2
        width: parent.width - 24
        spacing: 10
        Item {
            id: header
            width: parent.width
            height: Math.max(caption.implicitHeight, chevron.height)
            Text {
                id: caption
                anchors.verticalCenter: parent.verticalCenter
                text: "QUICK ACTIONS"
                font.pixelSize: 9
                font.weight: Font.DemiBold
                font.letterSpacing: 1.2
                color: Theme.alpha(Theme.ploxenTextMuted, 0.72)
            }
            Symbol {
                id: chevron
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                name: panel.actions.expanded ? "chevron.down" : "chevron.right"
                pointSize: 10
                color: Theme.neutral400
            }
        }
        Column {
            visible: panel.actions.expanded
            width: parent.width
            spacing: 8
            QuickActionToggleRow {
                objectName: "quickActionCloud"
                width: parent.width
                icon: "cloud"
                title: "Cloud"
                subtitle: panel.actions.cloudSubtitle
                isOn: panel.actions.cloudOn
                isEnabled: panel.actions.cloudEnabled
                onToggled: (on) => panel.actions.setCloudOn(on)
            }
            QuickActionToggleRow {
                objectName: "quickActionAutoInject"
                width: parent.width
                icon: "arrow.turn.down.right"
                title: "Auto Inject"
                subtitle: panel.actions.autoInjectSubtitle
                isOn: panel.actions.autoInject
                onToggled: (on) => panel.actions.setAutoInject(on)
            }
            QuickActionToggleRow {
                objectName: "quickActionLightMode"
                width: parent.width
                icon: panel.actions.lightMode ? "sun.max.fill" : "moon.fill"
                title: "Light Mode"
                subtitle: panel.actions.lightModeSubtitle
                isOn: panel.actions.lightMode
                onToggled: (on) => panel.actions.setLightMode(on)
            }
        }
    }
}

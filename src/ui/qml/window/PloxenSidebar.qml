import QtQuick
import QtQuick.Controls
import QtQuick.Shapes as Shapes
import Ploxen.Controls as PloxenControls
import Ploxen.Theme
import Ploxen.Visuals

// The main window's left column: the product's name, one row per section that has a page, empty
// space, and the footer with the account, feedback, settings and help buttons; the help popover
// and the guides it opens belong to it. It can narrow to a rail of symbols (72 wide, 200
// expanded, 0.2 s). The selected section, the collapsed flag and the account popover belong to
// the window (`controller`, a MainWindowController).
Item {
    id: sidebar
    required property var controller
    readonly property bool collapsed: controller.sidebarCollapsed
    readonly property var easeInOut: Theme.easeInOut

    // A layer covers the window (tooltips stay away, they would take its Escape).
    property bool covered: false
    readonly property bool blocked: covered || helpPopover.visible || helpGuides.visible

    // The feedback button, for the popover that hangs above it.
    signal feedbackRequested(Item anchor)

    width: collapsed ? 72 : 200
    Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: sidebar.easeInOut } }
    clip: true

    // Background: the sidebar's base, a touch of contrast, a faint diagonal tint, a faint shade.
    Rectangle { anchors.fill: parent; color: Theme.ploxenSidebarBase }
    Rectangle { anchors.fill: parent; color: Theme.alpha(Theme.ploxenContrast, 0.018) }
    Shapes.Shape {
        anchors.fill: parent
        Shapes.ShapePath {
            strokeWidth: -1
            fillGradient: Shapes.LinearGradient {
                x1: 0; y1: 0; x2: sidebar.width; y2: sidebar.height
                GradientStop { position: 0; color: Qt.rgba(30 / 255, 31 / 255, 31 / 255, 0.038) }
                GradientStop { position: 0.5; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(32 / 255, 31 / 255, 33 / 255, 0.014) }
            }
            PathLine { x: sidebar.width; y: 0 }
            PathLine { x: sidebar.width; y: sidebar.height }
            PathLine { x: 0; y: sidebar.height }
            PathLine { x: 0; y: 0 }
        }
    }
    Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.03) }
    Rectangle {
        anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
        width: 0.5
        color: Theme.ploxenBorder5
    }

    // Header: the name, and the collapse button; collapsed, the monogram, and a tap expands.
    Item {
        id: header
        objectName: "sidebarHeader"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 20 + 30 + 24

        TapHandler {
            enabled: sidebar.collapsed
            onTapped: sidebar.controller.sidebarCollapsed = false
        }

        Text {
            objectName: "brandName"
            visible: !sidebar.collapsed
            x: 16
            y: 20
            height: 30
            verticalAlignment: Text.AlignVCenter
            text: "Ploxen"
            color: Theme.ploxenText
            font.pixelSize: 16
            font.weight: Theme.lightMode ? Font.DemiBold : Font.Bold
        }

        AbstractButton {
            id: collapseButton
            objectName: "collapseSidebar"
            visible: !sidebar.collapsed
            x: parent.width - 16 - width
            y: 20 + 3
            width: 24
            height: 24
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.Button
            Accessible.name: "Collapse sidebar"
            property bool tooltipDismissed: false
            onPressed: tooltipDismissed = true
            ToolTip.visible: collapseHover.hovered && !tooltipDismissed && !sidebar.blocked
            ToolTip.delay: 600
            ToolTip.text: "Collapse sidebar"
            Keys.onReturnPressed: clicked()
            onClicked: sidebar.controller.sidebarCollapsed = !sidebar.controller.sidebarCollapsed
            background: Rectangle {
                radius: 6
                color: Theme.alpha(Theme.ploxenBgLight, 0.7)
                FocusRing { shown: collapseButton.visualFocus; inset: -2; radius: 8 }
            }
            contentItem: Item {
                Symbol {
                    anchors.centerIn: parent
                    name: "sidebar.left"
                    pointSize: 12
                    weight: Font.DemiBold
                    color: Theme.ploxenTextMuted
                }
            }
            HoverHandler {
                id: collapseHover
                onHoveredChanged: if (!hovered) collapseButton.tooltipDismissed = false
            }
        }

        // Collapsed: the gradient monogram, 6 to the right of the centre; it also expands the
        // sidebar from the keyboard.
        AbstractButton {
            id: monogram
            objectName: "expandSidebar"
            visible: sidebar.collapsed
            x: (parent.width - width) / 2 + 6
            y: 20 + 3
            width: 24
            height: 24
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.Button
            Accessible.name: "Expand sidebar"
            Keys.onReturnPressed: clicked()
            onClicked: sidebar.controller.sidebarCollapsed = false
            background: Item {
                PloxenControls.DiagonalGradientTile {
                    objectName: "monogramTile"
                    anchors.fill: parent
                    radius: 6
                    fromColor: Theme.ploxenBlue
                    toColor: Theme.ploxenAccent
                }
                FocusRing { shown: monogram.visualFocus; inset: -2; radius: 8 }
            }
            contentItem: Text {
                textFormat: Text.PlainText
                text: "P"
                color: "white"
                font.pixelSize: 14
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    // The sections that have a page, in their order.
    Column {
        id: rows
        objectName: "sidebarRows"
        anchors { left: parent.left; right: parent.right; top: header.bottom; leftMargin: 12; rightMargin: 12 }
        spacing: 2
        Repeater {
            model: sidebar.controller.sections
            delegate: SidebarNavItem {
                required property var modelData
                objectName: "nav_" + modelData.view
                width: rows.width
                symbol: modelData.icon
                title: sidebar.collapsed ? "" : modelData.title
                sectionName: modelData.title
                active: sidebar.controller.currentView === modelData.view
                onClicked: sidebar.controller.selectView(modelData.view)
            }
        }
    }

    // Footer: a row of icons, a column while collapsed (without feedback).
    component SidebarFooter: Item {
        id: footer
        required property var controller
        property bool isCompact: false
        // Tooltips stay away while something covers the column.
        property bool blocked: false
        signal feedbackRequested(Item anchor)
        signal helpRequested(Item anchor)
        objectName: "sidebarFooter"
        height: icons.height + 20

        Rectangle {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 1
            color: Theme.alpha(Theme.ploxenBorder, 0.3)
        }

        Grid {
            id: icons
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            columns: footer.isCompact ? 1 : 4
            rowSpacing: 4
            columnSpacing: 0

            FooterIcon {
                objectName: "footerAccount"
                visible: footer.controller.accountAvailable
                symbol: "person.circle"
                tooltipAllowed: !footer.blocked
                tooltip: "Account"
                onClicked: footer.controller.toggleAccountPopover()
            }
            FooterIcon {
                id: feedbackIcon
                objectName: "footerFeedback"
                visible: !footer.isCompact && footer.controller.feedbackAvailable
                symbol: "bubble.left"
                tooltipAllowed: !footer.blocked
                tooltip: "Send Feedback"
                onClicked: {
                    footer.controller.bringToFront()
                    footer.feedbackRequested(feedbackIcon)
                }
            }
            FooterIcon {
                objectName: "footerSettings"
                visible: footer.controller.settingsAvailable
                symbol: "gearshape"
                tooltipAllowed: !footer.blocked
                tooltip: "Settings"
                onClicked: footer.controller.openSettings()
            }
            FooterIcon {
                id: helpIcon
                objectName: "footerHelp"
                visible: footer.controller.helpAvailable
                symbol: "questionmark.circle"
                tooltipAllowed: !footer.blocked
                tooltip: "Help"
                onClicked: {
                    if (!footer.isCompact)
                        footer.controller.bringToFront()
                    footer.helpRequested(helpIcon)
                }
            }
        }
    }

    SidebarFooter {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        controller: sidebar.controller
        isCompact: sidebar.collapsed
        blocked: sidebar.blocked
        onFeedbackRequested: (anchor) => sidebar.feedbackRequested(anchor)
        onHelpRequested: (anchor) => helpPopover.toggleAt(anchor, sidebar.collapsed)
    }

    HelpPopoverLayer {
        id: helpPopover
        controller: sidebar.controller
    }
    HelpGuideLayer {
        id: helpGuides
        guides: sidebar.controller.helpGuides
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls
import "../notes"

// The meeting screen: over the ambient background, one glass panel with the header, the live
// transcript and the insights column, the control dock floating at its bottom, the page's Space
// key, the connector sheet over a dark scrim and the export alert. `page` is a
// MeetingScreenController; the same page shows in the main window's Meetings section and in the
// floating meeting window.
Item {
    id: root
    required property var page

    // Space starts, pauses or resumes while the page has the keyboard and no control of it takes
    // the key: a focused button presses (the dock's, the sidebar's beside the page), a text field
    // types its space, and only what none of them takes reaches the page. The page holds the
    // keyboard where no control does: as it comes up (the keyboard's user keeps the control they
    // pressed) and when the user clicks its background. It is a stop of the Tab chain itself,
    // before its controls, so that a keyboard user, who always arrives on a control, reaches its
    // Space in the main window as well: a reader hears it as the meeting's panel and what Space
    // does there.
    focus: true
    activeFocusOnTab: true
    Accessible.role: Accessible.Pane
    Accessible.name: "Meeting"
    Accessible.description: "Space starts, pauses or resumes the meeting"
    Accessible.focusable: true
    Keys.onPressed: function(event) {
        if (event.key !== Qt.Key_Space || event.modifiers !== Qt.NoModifier)
            return
        event.accepted = true
        if (!event.isAutoRepeat && !connectorLayer.visible && !exportAlert.visible && !documentLayer.visible)
            root.page.spacePressed()
    }
    function holdTheKeysWhereNoControlDoes() {
        const focused = root.Window.activeFocusItem
        if (!focused || !focused.activeFocusOnTab)
            root.forceActiveFocus()
    }
    TapHandler { onTapped: root.forceActiveFocus() }

    Component.onCompleted: {
        root.page.appeared()
        root.holdTheKeysWhereNoControlDoes()
    }
    // The window this screen shows in: an Escape nothing takes there is the meeting's. A page
    // left behind (the main window shows another section now) is no longer in any.
    Binding { target: root.page; property: "hostWindow"; value: root.Window.window }
    Component.onDestruction: if (root.page) root.page.hostWindow = null

    MeetingAmbientBackground { anchors.fill: parent }

    // The panel keeps to 760..1200 by 700..860 where the host has the room and shrinks to the
    // host where it has less, rather than reaching past its edges.
    Item {
        id: panelFrame
        objectName: "meetingPanel"
        anchors.centerIn: parent
        width: Math.min(parent.width - 24, 1200, Math.max(760, Math.min(parent.width - 24, 1040)))
        height: Math.min(parent.height - 24, 860, Math.max(700, Math.min(parent.height - 24, 760)))

        Rectangle { x: 8; y: 16; width: parent.width - 16; height: parent.height; radius: 22; color: Qt.rgba(0, 0, 0, 0.22) }
        // The page itself has the keyboard's focus.
        Rectangle {
            objectName: "focusRing"
            anchors.fill: parent
            anchors.margins: -3
            radius: 25
            color: "transparent"
            border.width: 2
            border.color: Theme.alpha(Theme.ploxenCyan, 0.5)
            visible: root.KeyboardLook.shown
        }
        MeetingGlassPanel {
            anchors.fill: parent
            cornerRadius: 22
            whiteOverlay: 0.008
            borderOpacity: 0.05
            includeTint: true

            MeetingHeaderBar {
                id: header
                width: parent.width
                elapsedText: root.page.elapsedText
                showSidePanel: root.page.showSidePanel
                howToSteps: root.page.howToSteps
                canOpenInOwnWindow: root.page.canOpenInOwnWindow
                onToggleSidePanel: root.page.toggleSidePanel()
                onOpenInOwnWindow: root.page.openInOwnWindow()
            }
            Rectangle { id: divider; anchors.top: header.bottom; width: parent.width; height: 1; color: Theme.ploxenBorder5 }

            Item {
                id: contentRow
                anchors { left: parent.left; right: parent.right; top: divider.bottom; bottom: parent.bottom; margins: 16 }

                MeetingTranscriptCard {
                    objectName: "meetingTranscriptPanel"
                    anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                    width: root.page.showSidePanel ? parent.width - 320 - 16 : parent.width
                    shows: root.page.transcriptContent
                    rows: root.page.segmentRows
                    isRecording: root.page.isRecording
                    shortcutKeys: root.page.meetingShortcutKeys
                    audioLevel: root.page.audioLevel
                    errorMessage: root.page.errorMessage
                    readinessTitle: root.page.readinessTitle
                    readinessBody: root.page.readinessBody
                    readinessIcon: root.page.readinessIcon
                }
                MeetingSidePanel {
                    objectName: "meetingSidePanel"
                    visible: root.page.showSidePanel
                    anchors { right: parent.right; top: parent.top; bottom: parent.bottom; bottomMargin: 96 }
                    width: 320
                    insights: root.page.insights
                    recent: root.page.recentSessions
                    selectedTab: root.page.selectedSideTab
                    onTabChosen: function(tab) { root.page.selectedSideTab = tab }
                    onConnectorChosen: function(kind) { root.page.connectorAction(kind) }
                    onCancelProcessing: root.page.cancelProcessing()
                    onSessionChosen: function(id) { root.page.selectRecentSession(id) }
                    onExportChosen: root.page.exportTranscript()
                    onDocumentChosen: function(kind) { root.page.openDocument(kind) }
                }
            }
        }

        MeetingControlDock {
            objectName: "meetingControlDock"
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 18 }
            primary: root.page.dockPrimary
            secondaries: root.page.dockSecondaries
            onAct: function(action) { root.page.dock(action) }
        }
    }

    // The connector sheet over a dark scrim; a click on the scrim or Escape closes it without
    // sending anything. The click keeps what was typed for the next opening; Escape, as the
    // sheet's Cancel, forgets it.
    PloxenPopup {
        id: connectorLayer
        objectName: "meetingConnectorLayer"
        contentIsDialog: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 440 + 48
        height: (sheetLoader.item ? sheetLoader.item.height : 0) + 48
        padding: 24
        modal: true
        background: null
        closePolicy: Popup.CloseOnPressOutside
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.56) }
        readonly property bool wanted: root.page.connectorSheet !== null
        onWantedChanged: wanted ? open() : close()
        // A sheet the page was left with is there again when it comes back.
        Component.onCompleted: if (wanted) open()
        onClosed: root.page.closeConnectorSheetFromOutside()
        contentItem: Loader {
            id: sheetLoader
            active: connectorLayer.wanted
            sourceComponent: NoteConnectorActionSheet { model: root.page.connectorSheet }
            onLoaded: item.forceActiveFocus()
            Keys.onEscapePressed: root.page.dismissConnectorSheet()
        }
    }

    // The whole summary or key-point document over the screen; Escape or a click beside it closes.
    PloxenPopup {
        id: documentLayer
        objectName: "meetingDocumentLayer"
        title: root.page.document.page ? root.page.document.page.title : ""
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(760, panelFrame.width - 48)
        height: panelFrame.height - 48
        padding: 0
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.56) }
        readonly property bool wanted: root.page.document.kind !== undefined
        onWantedChanged: wanted ? open() : close()
        onClosed: root.page.closeDocument()
        background: Rectangle { radius: 14; color: Theme.ploxenBg850; border.width: 1; border.color: Theme.ploxenBorder5 }
        contentItem: MeetingDocumentView {
            objectName: "meetingDocumentView"
            document: root.page.document
        }
    }

    Dialog {
        id: exportAlert
        objectName: "meetingExportAlert"
        title: "Export Successful"
        // Qt Quick 6.4 names no dialog by its title: its own item carries its title and message.
        readonly property Item dialogItem: contentItem ? contentItem.parent : null
        onDialogItemChanged: {
            if (!dialogItem)
                return
            dialogItem.Accessible.name = Qt.binding(() => exportAlert.title)
            dialogItem.Accessible.description = Qt.binding(() => root.page.exportMessage)
        }
        width: 380
        modal: true
        anchors.centerIn: parent
        padding: 16
        closePolicy: Popup.CloseOnEscape
        // Opened and closed by the meeting's flag; closing it here sets the flag back.
        readonly property bool wanted: root.page.showExportSuccess
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: root.page.closeExportAlert()
        // In the application's look: the style's light background would hide the theme's text.
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }
        background: Rectangle { radius: 14; color: Theme.ploxenBg850; border.width: 1; border.color: Theme.ploxenBorder5 }
        header: Label {
            objectName: "meetingExportTitle"
            padding: 16
            bottomPadding: 0
            text: exportAlert.title
            textFormat: Text.PlainText
            color: Theme.ploxenText
            font.pixelSize: 14
            font.bold: true
        }
        contentItem: Text {
            objectName: "meetingExportMessage"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            text: root.page.exportMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.ploxenText
        }
        footer: DialogButtonBox {
            padding: 12
            background: null
            Button {
                text: "OK"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
                onClicked: root.page.closeExportAlert()
            }
            // Opens the folder in the desktop's file manager, the file selected.
            Button {
                text: "Show in Files"
                DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
                onClicked: root.page.revealExportedFile()
            }
        }
    }
}

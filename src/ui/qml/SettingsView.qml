import QtQuick
import QtQuick.Window
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import "window"

// The main window: the sidebar beside the page of the selected section, and above them, bottom
// to top, the settings modal or onboarding, the central sign-in card and the account popover.
// Everything it shows and does comes from `controller` (MainWindowController). It goes full
// screen with F11 or Ctrl+Meta+F and, like any ordinary window, moves only by its title bar.
Window {
    id: root
    required property var controller

    // Retries a research history question: `researchRetry.retryAnswer(question)` returns a request
    // id; the answer comes later through its `answerRetried(requestId, answer)` signal, a failure
    // through `answerRetryFailed(requestId, message)`. Set by the application.
    property QtObject researchRetry: null
    // The account's popover view (AccountPopoverContent.qml), set by the application.
    property url accountPopoverSource

    function toggleFullScreen() {
        visibility = visibility === Window.FullScreen ? Window.Windowed : Window.FullScreen
    }

    title: "Ploxen"
    width: 1200
    height: 800
    minimumWidth: 1040
    minimumHeight: 720
    visible: false
    color: Theme.ploxenBg
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowSystemMenuHint | Qt.WindowMinMaxButtonsHint
           | Qt.WindowCloseButtonHint | Qt.WindowFullscreenButtonHint

    // Sections swap with an entrance; the page the window opens with appears with the window. A
    // software renderer also draws each frame of that entrance slowly, so the window would reach
    // its place late.
    property bool firstFrameDrawn: false
    onFrameSwapped: firstFrameDrawn = true
    onVisibleChanged: {
        if (!visible)
            firstFrameDrawn = false
        controller.setWindowVisible(visible)
    }
    Component.onCompleted: if (visible) controller.setWindowVisible(true)

    Shortcut {
        sequences: ["F11", "Ctrl+Meta+F"]
        onActivated: root.toggleFullScreen()
    }

    PloxenSidebar {
        id: sidebar
        objectName: "sidebar"
        controller: root.controller
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        covered: modalLayer.visible || centralLayer.visible || accountLayer.visible || feedbackPopover.visible
        onFeedbackRequested: (anchor) => feedbackPopover.openAt(anchor)
    }

    // The page of the selected section, made anew on every entry; it grows from 0.98 and fades in.
    Rectangle {
        id: content
        objectName: "contentArea"
        anchors { left: sidebar.right; right: parent.right; top: parent.top; bottom: parent.bottom }
        color: Theme.ploxenPageBase
        clip: true

        ContentLoader {
            id: pageLoader
            objectName: "pageLoader"
            anchors.fill: parent
            wanted: root.controller.pageSource
            properties: ({ page: root.controller.pageModel })
            onLoaded: {
                if (!root.firstFrameDrawn)
                    return
                item.scale = 0.98
                item.opacity = 0
                pageEntrance.restart()
            }
        }
        ParallelAnimation {
            id: pageEntrance
            NumberAnimation { target: pageLoader.item; property: "scale"; to: 1; duration: 300; easing.type: Easing.OutBack; easing.overshoot: 0.6 }
            NumberAnimation { target: pageLoader.item; property: "opacity"; to: 1; duration: 300; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut }
        }
    }

    // Settings modal or onboarding: pages of their own subsystems, over a dimmed window. Not a
    // modal popup: one would swallow the mouse wheel over the popups opened on top of it (More
    // settings, the agent's capabilities, a picker's list), which are not its children. Its dimmer
    // keeps every press, hover and wheel off the window beneath as a modal one does.
    PloxenPopup {
        id: modalLayer
        objectName: "modalLayer"
        contentIsDialog: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: false
        dim: true
        Overlay.modeless: Rectangle {
            color: Qt.rgba(0, 0, 0, 0.5)
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.AllButtons
                onWheel: (wheel) => wheel.accepted = true
            }
        }
        focus: true
        padding: 0
        visible: root.controller.settingsModalOpen || root.controller.onboardingOpen
        closePolicy: Popup.CloseOnEscape
        onClosed: {
            root.controller.onboardingOpen = false
            root.controller.settingsModalOpen = false
        }
        background: null
        contentItem: Item {
            implicitWidth: Math.max(settingsLoader.implicitWidth, onboardingLoader.implicitWidth)
            implicitHeight: Math.max(settingsLoader.implicitHeight, onboardingLoader.implicitHeight)
            ContentLoader {
                id: settingsLoader
                anchors.fill: parent
                wanted: root.controller.settingsSource
                properties: ({ page: root.controller.settingsModel })
            }
            ContentLoader {
                id: onboardingLoader
                anchors.fill: parent
                wanted: root.controller.onboardingSource
                properties: ({ page: root.controller.onboardingModel })
            }
        }
        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300 }
            NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 300; easing.type: Easing.OutBack; easing.overshoot: 0.6 }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200 }
            NumberAnimation { property: "scale"; from: 1; to: 0.96; duration: 200 }
        }
    }

    // The central sign-in card over a dark backdrop; a tap on the backdrop, Escape or the card's
    // own close closes it and forgets its launch request.
    PloxenPopup {
        id: centralLayer
        objectName: "centralAccountLayer"
        contentIsDialog: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent.width - 96, 430)
        modal: true
        focus: true
        padding: 0
        visible: root.controller.centralAccountAuthOpen && root.controller.centralAccount !== null
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: root.controller.closeCentralAccountAuth()
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.82) }
        background: null
        contentItem: ContentLoader {
            objectName: "centralAccountCard"
            wanted: centralLayer.visible && root.controller.centralAccount ? root.accountPopoverSource : ""
            properties: ({ popover: root.controller.centralAccount })
            // The card's form starts afresh and applies its launch request as it shows.
            onLoaded: if (root.controller.centralAccount) root.controller.centralAccount.appear()
            Connections {
                target: root.controller.centralAccount
                ignoreUnknownSignals: true
                function onCloseRequested() { root.controller.closeCentralAccountAuth() }
            }
        }
        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
            NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 150 }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 }
            NumberAnimation { property: "scale"; from: 1; to: 0.96; duration: 150 }
        }
    }

    // The account popover above the sidebar's account button: 16 from the left (72 with the
    // sidebar collapsed) and 52 from the bottom. A tap anywhere outside closes it.
    PloxenPopup {
        id: accountLayer
        objectName: "accountPopoverLayer"
        contentIsDialog: true
        parent: Overlay.overlay
        x: root.controller.sidebarCollapsed ? 72 : 16
        y: parent.height - 52 - height
        modal: true
        dim: false
        focus: true
        padding: 0
        visible: root.controller.accountPopoverOpen && !root.controller.centralAccountAuthOpen
                 && root.controller.accountPopover !== null
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: root.controller.accountPopoverOpen = false
        background: null
        contentItem: ContentLoader {
            objectName: "accountPopoverContent"
            wanted: accountLayer.visible && root.controller.accountPopover ? root.accountPopoverSource : ""
            properties: ({ popover: root.controller.accountPopover })
            onLoaded: if (root.controller.accountPopover) root.controller.accountPopover.appear()
            Connections {
                target: root.controller.accountPopover
                ignoreUnknownSignals: true
                function onCloseRequested() { root.controller.accountPopoverOpen = false }
            }
        }
        enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
        exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 } }
    }

    // The feedback popover, above the sidebar's feedback button; made afresh each time it opens,
    // with the message a click outside left (Escape forgets it).
    PloxenPopup {
        id: feedbackPopover
        objectName: "feedbackPopover"
        title: "Send Feedback"
        question: "Help us improve Ploxen"
        parent: Overlay.overlay
        modal: true
        dim: false
        focus: true
        padding: 0
        closePolicy: Popup.CloseOnPressOutside
        property var form: null
        // Centred over the button and above it, kept inside the window as its height settles.
        property point anchorCentre
        property real anchorTop: 0
        x: Math.max(8, Math.min(anchorCentre.x - width / 2, parent.width - width - 8))
        y: Math.max(8, anchorTop - height - 8)
        function openAt(anchor) {
            if (visible) {
                close()
                return
            }
            form = root.controller.makeFeedbackPopover(feedbackPopover)
            if (!form)
                return
            const place = anchor.mapToItem(parent, 0, 0)
            anchorCentre = Qt.point(place.x + anchor.width / 2, place.y)
            anchorTop = place.y
            open()
        }
        // The closed card goes at once: the next opening shows its own model's message, not
        // this one's for a frame.
        onClosed: {
            form = null
            feedbackContent.reload()
        }
        // The card fills the popover and draws its edge itself.
        background: null
        contentItem: ContentLoader {
            id: feedbackContent
            wanted: feedbackPopover.form !== null ? "qrc:/qml/window/FeedbackPopoverContent.qml" : ""
            properties: ({ feedback: feedbackPopover.form })
            // A shortcut, not a key handler: the message's editor keeps the keys it is given.
            Shortcut {
                sequence: "Escape"
                enabled: feedbackPopover.visible
                onActivated: {
                    if (feedbackPopover.form)
                        feedbackPopover.form.cancel()
                    feedbackPopover.close()
                }
            }
        }
    }
}

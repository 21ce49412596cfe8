import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls

// The first-run setup card over the dimmed main window: close button (tour and celebration only),
// the phase dots, the current phase's screen (made afresh on every phase change) and the
// navigation bar. Driven by `page` (OnboardingV2View); this file only binds.
Item {
    id: root
    required property var page
    readonly property var win: Window.window
    readonly property size card: page.cardSize(win ? win.width : 1280, win ? win.height : 800)

    objectName: "onboardingSetup"
    // What the current step is called, as its screen heads it: the setup's dialog is named by it.
    readonly property string stepTitle: [
        "Voice control for faster work.", page.permissionsTitle, "Give Ploxen Your Trigger Key",
        page.engine ? page.engine.title : "", "What Ploxen can do", page.celebrationTitle][page.phase] || ""
    Accessible.role: Accessible.Dialog
    Accessible.name: stepTitle

    // A step's heading and its text, said as the setup comes to it: the focus may stay where it
    // was (Continue), and a reader says nothing of a dialog it does not enter anew. The first
    // step is read as the setup's dialog takes the focus.
    function sentences(parts) {
        return parts.filter(part => part && part.length > 0)
                    .map(part => /[.!?…:]$/.test(part) ? part : part + ".").join(" ")
    }
    readonly property var stepTexts: [
        ["Get more done, hands-free."], [page.permissionsSubtitle], [page.fnSubtitle, page.fnTestText],
        [page.engine ? page.engine.subtitle : ""],
        ["Use the arrows or dots to browse.", screen.item && screen.item.shownFeature ? screen.item.shownFeature : ""],
        [page.celebrationSubtitle]][page.phase] || []
    readonly property string stepWords: sentences([stepTitle].concat(stepTexts))
    readonly property int shownPhase: page.phase
    // Made anew with its step (a page given to it as it is made), it says nothing of that step.
    property bool made: false
    onShownPhaseChanged: if (made) Qt.callLater(() => stepNews.announce(root.stepWords))
    PloxenAnnouncement { id: stepNews; objectName: "stepAnnouncement" }
    implicitWidth: card.width
    implicitHeight: card.height
    focus: true

    Component.onCompleted: {
        made = true
        page.appear()
    }
    Component.onDestruction: page.disappear()
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                root.page.applicationBecameActive()
        }
    }

    // The main window shows through, dimmed.
    Rectangle {
        x: -(root.win ? (root.win.width - root.width) / 2 : 0)
        y: -(root.win ? (root.win.height - root.height) / 2 : 0)
        width: root.win ? root.win.width : root.width
        height: root.win ? root.win.height : root.height
        color: "black"
        opacity: 0.82
    }

    SetupBackground {
        id: cardFrame
        objectName: "setupCard"
        anchors.fill: parent
    }

    Item {
        id: topRow
        anchors { top: parent.top; left: parent.left; right: parent.right; topMargin: 24; leftMargin: 24; rightMargin: 24 }
        height: 32
        AbstractButton {
            id: closeButton
            objectName: "closeButton"
            visible: root.page.showsClose
            anchors.right: parent.right
            width: 28
            height: 28
            Accessible.name: "Close"
            onClicked: root.page.closeFlow()
            background: Rectangle { radius: 14; color: Qt.rgba(1, 1, 1, parent.KeyboardLook.shown ? 0.16 : 0.06) }
            contentItem: Text {
                text: "✕"
                color: Theme.ploxenTextMuted
                font.pixelSize: 13
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    Row {
        id: dots
        objectName: "phaseDots"
        anchors { top: topRow.bottom; topMargin: 10; horizontalCenter: parent.horizontalCenter }
        spacing: 8
        Repeater {
            model: 6
            Rectangle {
                objectName: "phaseDot"
                // Read as the steps they stand for, the current one checked; no choice the
                // keyboard goes to.
                Accessible.role: Accessible.RadioButton
                Accessible.name: "Step " + (index + 1) + " of 6"
                Accessible.focusable: false
                Accessible.checkable: true
                Accessible.checked: index === root.page.phase
                anchors.verticalCenter: parent.verticalCenter
                width: index === root.page.phase ? 8 : 6
                height: width
                radius: width / 2
                // The other phases' dots: a faint tint of the text colour, which shows on the card
                // in either look (white would vanish on the light card).
                color: index === root.page.phase ? Theme.ploxenAccent
                                                 : (Theme.lightMode ? Qt.rgba(0, 0, 0, 0.15) : Qt.rgba(1, 1, 1, 0.15))
                Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.OutBack } }
            }
        }
    }

    Loader {
        id: screen
        objectName: "phaseScreen"
        anchors { top: dots.bottom; topMargin: 6; left: parent.left; right: parent.right; bottom: navigation.top; bottomMargin: 12 }
        clip: true
        sourceComponent: [welcome, permissions, fnSetup, engine, discover, celebration][root.page.phase]
        onLoaded: {
            item.opacity = 0
            item.x = root.page.movingForward ? 40 : -40
            entrance.restart()
        }
        ParallelAnimation {
            id: entrance
            NumberAnimation { target: screen.item; property: "opacity"; to: 1; duration: 350; easing.type: Easing.OutCubic }
            NumberAnimation { target: screen.item; property: "x"; to: 0; duration: 500; easing.type: Easing.OutCubic }
        }
    }

    // A step's own control that goes with the keyboard on it (a model's download, the sign-in)
    // leaves it where the window's focus keeper finds a control near (Back, Close): the keyboard
    // goes on to the primary button once what the step waits for is done (the download, the
    // sign-in), unless the user moved it on meanwhile to a control of the step. The page keeps
    // that it waits, as this view is made again while the sign-in's form shows.
    readonly property bool primaryTakesFocus: root.page.primaryTakesFocus
    // What the step waits for: on the last step the sign-in it offers, on the others what opens
    // their Continue.
    readonly property bool stepWaits: root.page.phase === 5 ? root.page.offersSignIn : !root.page.primaryEnabled
    Connections {
        target: screen.item
        ignoreUnknownSignals: true
        function onKeyboardWaitsForPrimary() { root.page.primaryTakesFocus = true }
    }
    onStepWaitsChanged: if (!stepWaits && primaryTakesFocus) Qt.callLater(root.givePrimaryTheFocus)
    Connections {
        target: root.win
        ignoreUnknownSignals: true
        // At once, as the focus comes back into the setup: before the window's focus keeper
        // hands a focus left on the setup itself to its first control (Close).
        function onActiveFocusItemChanged() { root.givePrimaryTheFocus() }
    }
    function givePrimaryTheFocus() {
        if (!primaryTakesFocus || stepWaits)
            return
        const at = root.win ? root.win.activeFocusItem : null
        // Nowhere, or in a layer over the setup (the sign-in's form, still closing): once the
        // focus is back in the setup.
        if (!at || !isInside(at, root))
            return
        root.page.primaryTakesFocus = false
        // The user went on to a control of the step meanwhile: it stays there.
        const waitingOn = screen.item && screen.item.keyboardWaitsOn !== undefined ? screen.item.keyboardWaitsOn : null
        if (at !== root && at !== backButton && at !== skipButton && at !== closeButton && at !== waitingOn && screen.item
                && isInside(at, screen.item))
            return
        primary.forceActiveFocus(Qt.TabFocusReason)
    }
    function isInside(item, ancestor) {
        for (let above = item; above; above = above.parent) {
            if (above === ancestor)
                return true
        }
        return false
    }
    Component { id: welcome; OnboardingV2Welcome {} }
    Component { id: permissions; OnboardingV2Permissions { page: root.page } }
    Component { id: fnSetup; OnboardingV2FnSetup { page: root.page } }
    Component { id: engine; OnboardingV2Engine { engine: root.page.engine } }
    Component { id: discover; OnboardingV2Discover {} }
    Component { id: celebration; OnboardingV2Celebration {
            keyName: root.page.fnKeyName
            titleText: root.page.celebrationTitle
            subtitleText: root.page.celebrationSubtitle
            showsSignIn: root.page.offersSignIn
            commandChord: root.page.commandChord
            meetingChord: root.page.meetingChord
            onSignInClicked: root.page.signIn()
        } }

    Item {
        id: navigation
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 48; rightMargin: 48; bottomMargin: 40 }
        height: Math.max(primary.implicitHeight, 40)

        PloxenAnnouncedText {
            objectName: "notice"
            visible: text.length > 0
            anchors { left: backButton.right; leftMargin: 16; right: skipButton.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
            textFormat: Text.PlainText
            text: root.page.notice
            color: Theme.ploxenRed
            font.pixelSize: 12
            wrapMode: Text.WordWrap
            maximumLineCount: 3
        }
        AbstractButton {
            id: backButton
            objectName: "backButton"
            visible: root.page.showsBack
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            implicitWidth: backLabel.implicitWidth + 8
            implicitHeight: 32
            Accessible.name: "Back"
            onClicked: root.page.back()
            contentItem: Text {
                id: backLabel
                text: "‹  Back"
                color: Theme.ploxenTextMuted
                font.pixelSize: 14
                font.weight: Font.Medium
                font.underline: backButton.KeyboardLook.shown
                verticalAlignment: Text.AlignVCenter
            }
            background: null
        }
        AbstractButton {
            id: skipButton
            objectName: "skipButton"
            visible: root.page.showsSkip
            anchors { right: primary.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
            implicitWidth: skipLabel.implicitWidth + 8
            implicitHeight: 32
            Accessible.name: "Skip"
            onClicked: root.page.skip()
            contentItem: Text {
                id: skipLabel
                text: "Skip"
                color: Theme.ploxenTextMuted
                font.pixelSize: 14
                font.weight: Font.Medium
                font.underline: skipButton.KeyboardLook.shown
                verticalAlignment: Text.AlignVCenter
            }
            background: null
        }
        OnboardingV2PrimaryButton {
            id: primary
            objectName: "primaryButton"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            title: root.page.primaryTitle
            enabled: root.page.primaryEnabled
            onClicked: root.page.primaryAction()
        }
    }
}

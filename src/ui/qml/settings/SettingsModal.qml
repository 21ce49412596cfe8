import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The settings modal over the main window (its layer dims the window): a click beside the panel
// closes it; the panel holds the sections' sidebar with the version and the update button, the
// shown section's title with the close button, and the section's page, made afresh each time the
// section is shown. `page` is the SettingsModalModel.
Item {
    id: modal
    // The dialog a screen reader enters, named by what it holds.
    Accessible.role: Accessible.Dialog
    Accessible.name: "Settings"
    required property var page

    readonly property Item host: Overlay.overlay
    implicitWidth: host ? host.width : 1200
    implicitHeight: host ? host.height : 800

    Component.onCompleted: page.appear()

    // Page Up and Page Down, Ctrl+Home and Ctrl+End scroll the page, whichever control has the focus.
    function scrollPage(to) {
        const flick = scroller.contentItem
        const last = Math.max(0, flick.contentHeight - flick.height)
        flick.contentY = Math.max(0, Math.min(last, to(flick, last)))
    }
    Shortcut { sequences: [StandardKey.MoveToNextPage]; onActivated: modal.scrollPage((f) => f.contentY + f.height * 0.9) }
    Shortcut { sequences: [StandardKey.MoveToPreviousPage]; onActivated: modal.scrollPage((f) => f.contentY - f.height * 0.9) }
    Shortcut { sequences: ["Ctrl+End"]; onActivated: modal.scrollToEnd() }
    Shortcut { sequences: ["Ctrl+Home"]; onActivated: modal.scrollPage(() => 0) }

    // The end is the end of the page as the next frame lays it out: a fold the click just before
    // opened has not grown the page yet when the key comes right after it on a busy machine, and
    // the end of the page as it was would stop short of what the fold brought.
    property bool keepsToTheEnd: false
    function scrollToEnd() {
        keepsToTheEnd = true
        scrollPage((f, last) => last)
    }
    Connections {
        target: scroller.contentItem
        function onContentHeightChanged() {
            if (modal.keepsToTheEnd)
                modal.scrollPage((f, last) => last)
        }
        function onMovementStarted() { modal.keepsToTheEnd = false }
    }
    Connections {
        target: modal.Window.window
        function onFrameSwapped() { modal.keepsToTheEnd = false }
    }

    Rectangle {
        objectName: "settingsBackdrop"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.5)
        MouseArea {
            anchors.fill: parent
            onClicked: modal.page.close()
        }
    }

    // A control the keyboard reaches below or above the visible part of the page scrolls into view.
    function revealFocused() {
        const focused = modal.Window.activeFocusItem
        if (!focused || !pageLoader.item)
            return
        let ancestor = focused.parent
        while (ancestor && ancestor !== pageLoader)
            ancestor = ancestor.parent
        if (!ancestor)
            return
        const flick = scroller.contentItem
        const top = focused.mapToItem(pageLoader, 0, 0).y + pageLoader.y
        const bottom = top + focused.height
        if (top - 16 < flick.contentY)
            flick.contentY = Math.max(0, top - 16)
        else if (bottom + 16 > flick.contentY + flick.height)
            flick.contentY = Math.min(Math.max(0, flick.contentHeight - flick.height), bottom + 16 - flick.height)
    }
    Connections {
        target: modal.Window.window
        function onActiveFocusItemChanged() { Qt.callLater(modal.revealFocused) }
    }

    Rectangle {
        id: panel
        objectName: "settingsPanel"
        width: Math.min(920, modal.width - 32)
        height: Math.min(640, modal.height - 32)
        anchors.centerIn: parent
        radius: 16
        color: Theme.ploxenBg
        clip: true
        // Clicks on the panel stay on it.
        MouseArea { anchors.fill: parent }

        Rectangle {
            id: sidebar
            objectName: "settingsSidebar"
            width: 192
            height: parent.height
            color: Theme.ploxenBg925
            radius: 16
            Rectangle { anchors.right: parent.right; width: 16; height: parent.height; color: parent.color }

            Column {
                id: navigation
                x: 10
                y: 20
                width: parent.width - 20
                spacing: 2
                PloxenText {
                    leftPadding: 12
                    topPadding: 6
                    bottomPadding: 16
                    text: "Settings"
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.ploxenTextMuted
                }
                Repeater {
                    id: sectionButtons
                    model: modal.page.sections
                    delegate: ModalNavItemDark {
                        required property var modelData
                        required property int index
                        objectName: "settingsNav-" + modelData.id
                        text: modelData.title
                        symbol: modelData.icon
                        selected: index === modal.page.selectedSection
                        onClicked: modal.page.chooseSection(index)
                    }
                }
            }
            Column {
                x: 22
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 28
                width: parent.width - 44
                spacing: 4
                PloxenText {
                    objectName: "settingsVersion"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: modal.page.versionText
                    font.pixelSize: 11
                    color: Theme.alpha(Theme.ploxenTextMuted, 0.7)
                    wrapMode: Text.Wrap
                }
                AbstractButton {
                    id: updateButton
                    objectName: "settingsUpdateButton"
                    text: modal.page.updateTitle
                    focusPolicy: Qt.TabFocus
                    Accessible.name: text
                    leftPadding: modal.page.updateAccent ? 10 : 0
                    rightPadding: leftPadding
                    topPadding: modal.page.updateAccent ? 5 : 0
                    bottomPadding: topPadding
                    Keys.onReturnPressed: clicked()
                    onClicked: modal.page.updateButtonClicked()
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: updateButton.text
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: modal.page.updateAccent ? "white" : Theme.ploxenTextMuted
                    }
                    background: Rectangle {
                        radius: 8
                        color: modal.page.updateAccent ? Theme.alpha(Theme.ploxenBlue, 0.18) : "transparent"
                        border.width: updateButton.visualFocus ? 2 : 0
                        border.color: Theme.ploxenBlue
                    }
                }
            }
        }

        Item {
            id: content
            anchors.left: sidebar.right
            anchors.right: parent.right
            height: parent.height

            Item {
                id: header
                x: 32
                y: 28
                width: parent.width - 64
                height: 28
                PloxenText {
                    id: titleText
                    objectName: "settingsTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: modal.page.title
                    font.pixelSize: 21
                    font.weight: Font.DemiBold
                    color: Theme.ploxenText
                }
                // The how-to tag: a small tag beside the title whose popover lists the steps.
                AbstractButton {
                    id: howTo
                    objectName: "howToTag"
                    visible: modal.page.howToSteps.length > 0
                    anchors.left: titleText.right
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: "How to"
                    focusPolicy: Qt.TabFocus
                    Accessible.name: "How to use the assistant"
                    Keys.onReturnPressed: clicked()
                    onClicked: howToPopover.open()
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: 3
                    bottomPadding: 3
                    contentItem: Row {
                        spacing: 4
                        Symbol { name: "questionmark.circle"; pointSize: 10; color: Theme.ploxenTextMuted; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            textFormat: Text.PlainText
                            text: howTo.text
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: Theme.ploxenTextMuted
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: howTo.hovered ? Theme.ploxenSidebarHover : "transparent"
                        border.width: howTo.visualFocus ? 2 : 1
                        border.color: howTo.visualFocus ? Theme.ploxenBlue : Theme.ploxenBorder5
                    }
                    PloxenPopup {
                        id: howToPopover
                        objectName: "howToPopover"
                        title: "How to use this feature"
                        question: modal.page.howToSteps.map((step, index) => (index + 1) + ". " + step).join(" ")
                        y: howTo.height + 6
                        width: 300
                        padding: 14
                        focus: true
                        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                        background: Rectangle {
                            radius: 10
                            color: Theme.ploxenBg850
                            border.width: 1
                            border.color: Theme.ploxenBorder5
                        }
                        contentItem: Column {
                            objectName: "howToSteps"
                            spacing: 8
                            Repeater {
                                model: modal.page.howToSteps
                                delegate: Row {
                                    required property string modelData
                                    required property int index
                                    spacing: 8
                                    PloxenText {
                                        textFormat: Text.PlainText
                                        text: (index + 1) + "."
                                        font.pixelSize: 12
                                        font.weight: Font.DemiBold
                                        color: Theme.ploxenTextMuted
                                    }
                                    PloxenText {
                                        width: 300 - 28 - 20
                                        textFormat: Text.PlainText
                                        text: modelData
                                        font.pixelSize: 12
                                        color: Theme.ploxenText
                                        wrapMode: Text.Wrap
                                    }
                                }
                            }
                        }
                    }
                }
                AbstractButton {
                    id: closeButton
                    objectName: "settingsClose"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    height: 28
                    focusPolicy: Qt.TabFocus
                    Accessible.name: "Close settings"
                    Keys.onReturnPressed: clicked()
                    onClicked: modal.page.close()
                    background: Rectangle {
                        radius: 14
                        color: Theme.ploxenSidebarHover
                        border.width: closeButton.visualFocus ? 2 : 0
                        border.color: Theme.ploxenBlue
                    }
                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            name: "xmark"
                            pointSize: 12
                            color: Theme.ploxenTextMuted
                        }
                    }
                }
            }

            ScrollView {
                id: scroller
                objectName: "settingsScroll"
                anchors.top: header.bottom
                anchors.topMargin: 20
                anchors.bottom: parent.bottom
                width: parent.width
                contentWidth: availableWidth
                ScrollBar.vertical.policy: ScrollBar.AsNeeded
                clip: true

                Loader {
                    id: pageLoader
                    objectName: "settingsPageLoader"
                    x: 32
                    y: 4
                    width: scroller.availableWidth - 64
                    property url wanted: modal.page.pageSource
                    property var wantedModel: modal.page.pageModel
                    function reload() {
                        if (wanted.toString().length === 0 || !wantedModel)
                            setSource("")
                        else
                            setSource(wanted, { page: wantedModel })
                    }
                    onWantedChanged: Qt.callLater(reload)
                    onWantedModelChanged: Qt.callLater(reload)
                    Component.onCompleted: reload()
                    onLoaded: {
                        scroller.contentItem.contentY = 0
                        modal.page.pageShown()
                    }
                }
                // The page's column ends 36 above the bottom.
                contentHeight: (pageLoader.item ? pageLoader.item.implicitHeight : 0) + 40
            }
        }
    }

    // The agent set-up sheet the Assistant page asks for, over the panel. Closed, the keyboard goes
    // once to the section's button that shows the page under it, however the sheet came up: asked
    // for by the section as it showed, or up already as Settings opened.
    Loader {
        active: modal.page.showAssistantOnboarding
        sourceComponent: ProModeOnboardingView {
            status: modal.page.sectionId === 4 && modal.page.pageModel ? modal.page.pageModel.status : null
            keyboardGoesTo: sectionButtons.count > modal.page.selectedSection ? sectionButtons.itemAt(modal.page.selectedSection) : null
            onCloseRequested: modal.page.showAssistantOnboarding = false
        }
    }
}

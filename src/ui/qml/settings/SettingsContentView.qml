import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import Ploxen.Controls

// The "More settings" sheet over the settings modal: its title and close button, the row of tabs
// and, under it, the scrolling page of the selected tab, made afresh each time its tab is chosen.
// Escape closes the sheet first, the modal with the next. `shell` is the SettingsPagesShellModel.
Item {
    id: root
    required property var shell
    signal closeRequested()

    Component.onCompleted: sheet.open()

    // A control the keyboard reaches outside the visible part of the page scrolls into view.
    function revealFocused() {
        const focused = root.Window.activeFocusItem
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
        target: root.Window.window
        function onActiveFocusItemChanged() { Qt.callLater(root.revealFocused) }
    }

    PloxenPopup {
        id: sheet
        objectName: "moreSettingsSheet"
        title: "More settings"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(880, parent ? parent.width - 48 : 880)
        height: Math.min(620, parent ? parent.height - 48 : 620)
        modal: true
        focus: true
        padding: 0
        closePolicy: Popup.CloseOnEscape
        onClosed: root.closeRequested()
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
        background: Rectangle {
            radius: 16
            color: Theme.ploxenBg
            border.width: 1
            border.color: Theme.ploxenBorder5
        }
        contentItem: Item {
            clip: true
            Item {
                id: header
                x: 24
                y: 20
                width: parent.width - 48
                height: 28
                PloxenText {
                    objectName: "moreSettingsTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "More settings"
                    font.pixelSize: 19
                    font.weight: Font.DemiBold
                    color: Theme.ploxenText
                }
                AbstractButton {
                    id: closeButton
                    objectName: "moreSettingsClose"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    height: 28
                    focusPolicy: Qt.TabFocus
                    Accessible.name: "Close more settings"
                    Keys.onReturnPressed: clicked()
                    onClicked: sheet.close()
                    background: Rectangle {
                        radius: 14
                        color: Theme.ploxenSidebarHover
                        border.width: closeButton.visualFocus ? 2 : 0
                        border.color: Theme.ploxenBlue
                    }
                    contentItem: Item {
                        Symbol { anchors.centerIn: parent; name: "xmark"; pointSize: 12; color: Theme.ploxenTextMuted }
                    }
                }
            }

            // The tab row: the tabs at the leading edge over the chrome colour, a hairline below.
            Rectangle {
                id: tabRow
                objectName: "settingsTabRow"
                anchors.top: header.bottom
                anchors.topMargin: 12
                width: parent.width
                height: tabs.implicitHeight + 20
                color: Theme.ploxenChromeBase
                Row {
                    id: tabs
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Repeater {
                        model: root.shell.tabs
                        delegate: AbstractButton {
                            id: tab
                            required property var modelData
                            objectName: "settingsTab-" + modelData.index
                            text: modelData.title
                            focusPolicy: Qt.StrongFocus
                            Accessible.role: Accessible.PageTab
                            Accessible.name: text
                            Accessible.selected: modelData.selected
                            Keys.onReturnPressed: clicked()
                            onClicked: root.shell.selectTab(modelData.index)
                            leftPadding: 12
                            rightPadding: 12
                            topPadding: 6
                            bottomPadding: 6
                            contentItem: Text {
                                textFormat: Text.PlainText
                                text: tab.text
                                font.pixelSize: 13
                                font.weight: tab.modelData.selected ? Font.DemiBold : Font.Medium
                                color: tab.modelData.selected ? Theme.ploxenText : Theme.ploxenTextMuted
                            }
                            background: Rectangle {
                                radius: 8
                                color: tab.modelData.selected ? Theme.ploxenSidebarActive
                                                              : (tab.hovered ? Theme.ploxenSidebarHover : "transparent")
                                border.width: tab.visualFocus ? 2 : 0
                                border.color: Theme.ploxenBlue
                                Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }
                            }
                        }
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Theme.alpha(Theme.ploxenBorder, 0.3)
                }
            }

            ScrollView {
                id: scroller
                objectName: "moreSettingsScroll"
                anchors.top: tabRow.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                contentWidth: availableWidth
                ScrollBar.vertical.policy: ScrollBar.AlwaysOn
                clip: true
                Loader {
                    id: pageLoader
                    x: 20
                    y: 20
                    width: scroller.availableWidth - 40
                    property url wanted: root.shell.pageSource
                    property var wantedModel: root.shell.pageModel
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
                        root.shell.pageShown()
                    }
                }
                contentHeight: (pageLoader.item ? pageLoader.item.implicitHeight : 0) + 40
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import "../window"

// The strip along the bottom of the recorder card: the dictation language (a menu of seven) and
// the microphone in use (opens the desktop's sound input settings), centred, a short rule between.
Rectangle {
    id: bar
    required property var page

    HomePalette { id: palette }

    implicitHeight: pills.implicitHeight + 24
    color: palette.alpha(palette.homeNeutral900, 0.3)
    Rectangle { width: parent.width; height: 1; color: Theme.ploxenBorder5 }

    Row {
        id: pills
        anchors.centerIn: parent
        QuickSettingButton {
            id: languagePill
            objectName: "languagePill"
            anchors.verticalCenter: parent.verticalCenter
            symbol: "globe"
            text: bar.page.languageName
            showsChevron: true
            Accessible.name: "Dictation language: " + bar.page.languageName
            onClicked: languageMenu.visible ? languageMenu.close() : languageMenu.open()
        }
        Item {
            width: 25
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            Rectangle { anchors.centerIn: parent; width: 1; height: 16; color: Theme.ploxenBorder10 }
        }
        QuickSettingButton {
            objectName: "microphonePill"
            anchors.verticalCenter: parent.verticalCenter
            symbol: "mic.fill"
            text: bar.page.microphoneName
            trailingSymbol: "arrow.up.right.square"
            Accessible.name: "Microphone: " + bar.page.microphoneName + ". Opens the sound input settings"
            onClicked: bar.page.openMicrophoneSettings()
        }
    }

    // The language menu, above its pill, with its arrow on the pill's top edge.
    PloxenPopup {
        id: languageMenu
        objectName: "languageMenu"
        role: Accessible.PopupMenu
        parent: languagePill
        x: (languagePill.width - width) / 2
        y: -height - 8
        padding: 8
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: Rectangle {
            color: Theme.ploxenBg925
            radius: 10
            border.width: 1
            border.color: Theme.ploxenBorder10
            Rectangle {
                width: 12; height: 12; rotation: 45
                x: (parent.width - width) / 2
                y: parent.height - 7
                color: Theme.ploxenBg925
                border.width: 1
                border.color: Theme.ploxenBorder10
                z: -1
            }
        }
        contentItem: Column {
            spacing: 4
            width: Math.max(170 - 16, implicitWidth)
            // Rows only while the menu shows: laid out while closed, the names in other scripts
            // (Japanese, Chinese) would load a fallback font of several megabytes for nothing drawn.
            Repeater {
                model: languageMenu.visible ? bar.page.languageChoices : []
                delegate: AbstractButton {
                    id: choice
                    required property var modelData
                    objectName: "language_" + modelData.code
                    // Not the column's width: the rows come as the menu opens, when the menu has
                    // already taken its width from a column that had none.
                    width: Math.max(170 - 16, implicitWidth)
                    implicitWidth: choiceLabel.implicitWidth + 20
                    implicitHeight: 28
                    text: modelData.name
                    Accessible.role: Accessible.MenuItem
                    Accessible.name: modelData.name
                    Keys.onReturnPressed: clicked()
                    onClicked: {
                        bar.page.chooseLanguage(modelData.code)
                        languageMenu.close()
                    }
                    background: Rectangle {
                        radius: 6
                        color: choice.hovered || choice.visualFocus ? Theme.ploxenSidebarHover : "transparent"
                    }
                    contentItem: Text {
                        id: choiceLabel
                        leftPadding: 10
                        verticalAlignment: Text.AlignVCenter
                        textFormat: Text.PlainText
                        text: choice.text
                        font.pixelSize: 13
                        color: Theme.ploxenText
                    }
                }
            }
        }
    }
}

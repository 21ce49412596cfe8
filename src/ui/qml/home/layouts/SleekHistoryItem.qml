import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// A taller card for one dictation: up to two lines of its text; the whole card copies, and under
// the pointer icons copy and delete it. Whether it shows "Copied!" is its caller's to say.
// Retry and download are handed in for the caller's menus; no control here runs them.
PlainButton {
    id: item
    property string itemText
    property bool isCopied: false
    property var onCopy: null
    property var onDelete: null
    property var onRetry: null
    property var onDownload: null
    readonly property bool isHovered: hovered
    function faded(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    objectName: "sleekHistoryItem"
    text: itemText
    ringRadius: 8
    implicitHeight: Math.max(label.implicitHeight, 28) + 20
    onClicked: if (typeof onCopy === "function") onCopy()

    background: Rectangle {
        radius: 8
        color: item.faded(Theme.ploxenBgLight, item.hovered ? 0.9 : 0.5)
        border.width: item.visualFocus ? 2 : 1
        border.color: item.visualFocus ? Theme.ploxenBlue : item.faded(Theme.ploxenBorder5, item.hovered ? Theme.ploxenBorder5.a * 0.8 : 0)
        Behavior on color { ColorAnimation { duration: 150 } }
    }
    contentItem: Item {
        Text {
            id: label
            objectName: "sleekText"
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 24 - (badge.visible ? badge.width + 8 : 0) - (icons.visible ? icons.width + 8 : 0)
            text: item.itemText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 11
            color: Theme.ploxenTextSecondary
        }
        Rectangle {
            id: badge
            objectName: "sleekCopied"
            visible: item.isCopied
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            width: badgeText.implicitWidth + 16
            height: badgeText.implicitHeight + 8
            radius: 4
            color: Theme.ploxenBgLight
            Text { id: badgeText; anchors.centerIn: parent; text: "Copied!"; font.pixelSize: 9; font.weight: Font.DemiBold; color: Theme.ploxenTextMuted }
        }
        Row {
            id: icons
            visible: item.hovered && !item.isCopied
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 6
            Repeater {
                model: [{ name: "doc.on.doc", tip: "Copy" }, { name: "trash", tip: "Delete" }]
                delegate: PlainButton {
                    required property var modelData
                    objectName: "sleek" + modelData.tip
                    focusPolicy: Qt.NoFocus
                    text: modelData.tip
                    implicitWidth: 28
                    implicitHeight: 28
                    ToolTip.visible: hovered
                    ToolTip.text: modelData.tip
                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            name: modelData.name
                            pointSize: 10
                            color: modelData.name === "trash" ? item.faded(Theme.ploxenRed, 0.8) : Theme.ploxenTextMuted
                        }
                    }
                    onClicked: {
                        const run = modelData.name === "trash" ? item.onDelete : item.onCopy
                        if (typeof run === "function")
                            run()
                    }
                }
            }
        }
    }
}

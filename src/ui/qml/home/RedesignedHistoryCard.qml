import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals
import "../window"

// The home page's "RECENT HISTORY" card under the recorder: the newest dictations (four, or all
// once opened with "View all"), each a RedesignedHistoryRowView, in a list at most 280 high (400 opened)
// that fades out along its bottom when more lie below; an empty state before the first
// dictation; a line to undo a deletion for a few seconds. `history` is a HomeHistoryModel.
HomeGlassCard {
    id: card
    required property var history
    radius: 20
    implicitHeight: column.implicitHeight

    HomePalette { id: palette }

    Column {
        id: column
        width: parent.width

        // --- Header ---------------------------------------------------------------------------
        Item {
            id: header
            width: parent.width
            height: Math.max(titleText.implicitHeight, toggle.implicitHeight) + 40
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: palette.alpha(Theme.ploxenContrast, 0.02) }
                    GradientStop { position: 0.5; color: palette.alpha(Theme.ploxenContrast, 0.012) }
                    GradientStop { position: 1; color: "transparent" }
                }
            }
            Text {
                id: titleText
                objectName: "recentHistoryTitle"
                anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
                text: "RECENT HISTORY"
                font.pixelSize: 11
                font.weight: Font.Medium
                font.letterSpacing: 1.2
                color: palette.alpha(Theme.ploxenText, 0.58)
            }
            AbstractButton {
                id: toggle
                objectName: "recentHistoryToggle"
                visible: card.history.showsToggle
                anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
                padding: 2
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: toggleLabel.text
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: card.history.toggleExpanded()
                background: FocusRing { shown: toggle.visualFocus; inset: -2; radius: 4 }
                contentItem: Row {
                    spacing: 2
                    Text {
                        id: toggleLabel
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: card.history.expanded ? "Show less" : "View all"
                        font.pixelSize: 10
                        font.weight: Font.Medium
                        color: Theme.neutral400
                    }
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: card.history.expanded ? "chevron.up" : "chevron.right"
                        pointSize: 9
                        color: Theme.neutral400
                    }
                }
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: Theme.ploxenBorder5
            }
        }

        // --- Empty state ----------------------------------------------------------------------
        Item {
            objectName: "recentHistoryEmpty"
            visible: card.history.isEmpty
            width: parent.width
            height: visible ? 180 : 0
            Column {
                anchors.centerIn: parent
                spacing: 8
                Symbol {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "waveform"
                    pointSize: 32
                    color: Theme.neutral700
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "No transcriptions yet"
                    font.pixelSize: 13
                    color: Theme.neutral500
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Start recording to see your history"
                    font.pixelSize: 11
                    color: Theme.neutral700
                }
            }
        }

        // --- The list -------------------------------------------------------------------------
        Item {
            visible: !card.history.isEmpty
            width: parent.width
            height: visible ? Math.min(list.contentHeight + 16, card.history.expanded ? 400 : 280) : 0
            Behavior on height { enabled: !Theme.prefersReducedCompositorEffects; NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
            ListView {
                id: list
                objectName: "recentHistoryList"
                anchors.fill: parent
                anchors.margins: 8
                clip: true
                spacing: 2
                boundsBehavior: Flickable.StopAtBounds
                model: card.history.rows
                keyNavigationEnabled: false
                ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
                delegate: RedesignedHistoryRowView {
                    width: ListView.view.width - 10
                    history: card.history
                }
            }
            // More lies below: the list fades into the card; clicks pass through.
            Rectangle {
                objectName: "recentHistoryFade"
                visible: card.history.showsFade
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 42
                enabled: false
                gradient: Gradient {
                    GradientStop { position: 0; color: palette.alpha(palette.homeNeutral950, 0) }
                    GradientStop { position: 1; color: palette.alpha(palette.homeNeutral950, 0.82) }
                }
            }
        }

        // --- Undo and copy failures -----------------------------------------------------------
        Item {
            visible: card.history.undoText.length > 0 || card.history.statusText.length > 0
            width: parent.width
            height: visible ? Math.max(undoText.implicitHeight, undoButton.implicitHeight) + 16 : 0
            Text {
                id: undoText
                objectName: "recentHistoryStatus"
                anchors { left: parent.left; leftMargin: 20; right: undoButton.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                textFormat: Text.PlainText
                text: card.history.undoText.length > 0 ? card.history.undoText : card.history.statusText
                font.pixelSize: 11
                color: card.history.undoText.length > 0 ? Theme.neutral400 : Theme.ploxenRed
                elide: Text.ElideRight
            }
            Button {
                id: undoButton
                objectName: "recentHistoryUndo"
                visible: card.history.undoText.length > 0
                anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
                text: "Undo"
                onClicked: card.history.undo()
            }
        }
    }
}

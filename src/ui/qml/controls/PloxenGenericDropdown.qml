import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// A single-choice picker whose list opens inline under its trigger and pushes what follows down.
// Options are distinct values; `displayText` gives each one's text; `icon` is an optional leading
// symbol. Only the trigger and a row fold it. A row writes `selection` and reports `selected`; an
// owner that binds `selection` to its own value sets the binding again on `selected`.
// The trigger and, while open, every row take the keyboard focus in turn (Space or Return
// chooses); `accessibleName` names the trigger.
Column {
    id: root
    property var options: []
    property var selection
    property var displayText: function(option) { return String(option) }
    property string icon: ""
    property string placeholder: "Select..."
    property string accessibleName: ""
    property bool isExpanded: false
    signal selected(var option)
    readonly property bool hovered: trigger.hovered
    spacing: 0

    component Press: AbstractButton {
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }

    Press {
        id: trigger
        objectName: "trigger"
        width: root.width
        height: triggerRow.implicitHeight + 16
        Accessible.role: Accessible.ComboBox
        // The name carries the value, which a screen reader reads from a combo box's name.
        Accessible.name: root.accessibleName.length > 0 ? root.accessibleName + ": " + root.displayText(root.selection)
                                                        : root.displayText(root.selection)
        Accessible.description: root.displayText(root.selection)
        onClicked: root.isExpanded = !root.isExpanded
        background: Rectangle {
            radius: 6
            color: trigger.hovered ? Theme.ploxenBgLight : Theme.ploxenBg850
            Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
            border.width: trigger.visualFocus ? 2 : 1
            border.color: trigger.visualFocus ? Theme.ploxenBlue : Theme.ploxenBorder5
        }
        contentItem: Item {
            Row {
                id: triggerRow
                x: 12
                width: parent.width - 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Symbol {
                    id: leading
                    objectName: "icon"
                    visible: root.icon.length > 0
                    name: root.icon
                    pointSize: 11
                    color: Theme.ploxenTextMuted
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "triggerText"
                    // The selection's text wraps rather than being cut; the chevron keeps its place.
                    width: triggerRow.width - (leading.visible ? leading.width + triggerRow.spacing : 0) - chevron.width - triggerRow.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: root.displayText(root.selection)
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: Theme.ploxenText
                }
            }
            Symbol {
                id: chevron
                objectName: "chevron"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                pointSize: 10
                weight: Font.Medium
                color: Theme.ploxenTextMuted
                rotation: root.isExpanded ? 180 : 0
                Behavior on rotation { NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
            }
        }
    }
    Item {
        id: listHolder
        objectName: "list"
        // Part of the layout: while open it moves what follows down by its height.
        visible: opacity > 0
        opacity: 0
        width: root.width
        height: root.isExpanded ? list.height + 4 : 0
        Behavior on height { NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
        z: 100
        PloxenShadow { source: list; color: Qt.rgba(0, 0, 0, 0.2); radius: 8; yOffset: 4 }
        Rectangle {
            id: list
            objectName: "listPanel"
            y: 4
            width: parent.width
            height: rows.height
            radius: 8
            color: Theme.ploxenBg850
            border.width: 1
            border.color: Theme.ploxenBorder10
            clip: true
            transformOrigin: Item.Top
            Column {
                id: rows
                objectName: "rows"
                width: parent.width
                topPadding: 4
                bottomPadding: 4
                spacing: 2
                Repeater {
                    model: root.options
                    delegate: Press {
                        id: row
                        required property var modelData
                        readonly property bool isSelected: modelData === root.selection
                        objectName: "option:" + root.displayText(modelData)
                        width: rows.width
                        height: rowText.implicitHeight + 16
                        enabled: root.isExpanded
                        Accessible.role: Accessible.MenuItem
                        Accessible.name: root.displayText(modelData)
                        Accessible.checkable: true
                        Accessible.checked: isSelected
                        onClicked: {
                            root.selection = row.modelData
                            root.isExpanded = false
                            if (row.activeFocus)
                                trigger.forceActiveFocus(Qt.TabFocusReason)
                            root.selected(row.modelData)
                        }
                        background: Rectangle {
                            color: row.isSelected ? Theme.alpha(Theme.ploxenBgLight, 0.5) : "transparent"
                            border.width: row.visualFocus ? 2 : 0
                            border.color: Theme.ploxenBlue
                        }
                        contentItem: Item {
                            Text {
                                id: rowText
                                x: 12
                                width: parent.width - 24 - (check.visible ? check.width + 8 : 0)
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: root.displayText(row.modelData)
                                wrapMode: Text.Wrap
                                font.pixelSize: 13
                                color: Theme.ploxenText
                            }
                            Symbol {
                                id: check
                                objectName: "checkmark"
                                visible: row.isSelected
                                anchors.right: parent.right
                                anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                name: "checkmark"
                                pointSize: 11
                                weight: Font.Medium
                                color: Theme.ploxenCyan
                            }
                        }
                    }
                }
            }
        }
    }

    // Opening grows the list from 0.95 at its top while it fades in; closing only fades it out.
    Component.onCompleted: listHolder.opacity = isExpanded ? 1 : 0
    onIsExpandedChanged: {
        if (isExpanded) {
            closing.stop()
            opening.restart()
        } else {
            opening.stop()
            closing.restart()
        }
    }
    ParallelAnimation {
        id: opening
        NumberAnimation { target: list; property: "scale"; from: 0.95; to: 1; duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut }
        NumberAnimation { target: listHolder; property: "opacity"; to: 1; duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut }
    }
    NumberAnimation { id: closing; target: listHolder; property: "opacity"; to: 0; duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut }
}

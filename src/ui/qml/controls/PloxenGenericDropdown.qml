import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// A single-choice picker whose list opens inline under its trigger and pushes what follows down.
// Options are distinct values; `displayText` gives each one's text; `icon` is an optional leading
// symbol. Only the trigger and a row fold it. A row writes `selection` and reports `selected`; an
// owner that binds `selection` to its own value sets the binding again on `selected`.
// The trigger and, while open, every row take the keyboard focus in turn (Space or Return
// chooses; Up and Down move too, Escape folds the list unchanged), the chosen row first when the
// keyboard opened it (Space, Return or Down); `accessibleName` names the trigger, a combo box on
// the bus.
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

    // The list's rows, in order.
    function optionRows() {
        const found = []
        for (let i = 0; i < rows.children.length; ++i) {
            const row = rows.children[i]
            if (row.isSelected !== undefined && row.enabled)
                found.push(row)
        }
        return found
    }
    function focusChosenRow() {
        const found = optionRows()
        const chosen = found.find(row => row.isSelected) || found[0]
        if (chosen)
            chosen.forceActiveFocus(Qt.TabFocusReason)
    }
    // Up and Down from a row to its neighbour.
    function stepRow(from, step) {
        const found = optionRows()
        const at = found.indexOf(from)
        const next = found[Math.max(0, Math.min(found.length - 1, at + step))]
        if (next && next !== from)
            next.forceActiveFocus(Qt.TabFocusReason)
    }
    // Escape on a row: the list folds unchanged, the keyboard back on the trigger.
    function foldToTrigger() {
        triggerPress.forceActiveFocus(Qt.TabFocusReason)
        isExpanded = false
    }

    // The trigger: drawn here, a combo box of the keyboard and the bus by the press area over it
    // (a button control names itself a push button on the bus, whatever it is told).
    Rectangle {
        id: trigger
        objectName: "trigger"
        readonly property bool hovered: triggerHover.hovered
        width: root.width
        height: triggerRow.implicitHeight + 16
        radius: 6
        color: hovered ? Theme.ploxenBgLight : Theme.ploxenBg850
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
        border.width: 1
        border.color: Theme.ploxenBorder5
        HoverHandler { id: triggerHover }
        Item {
            anchors.fill: parent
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
        PloxenPressArea {
            id: triggerPress
            // The name carries the value, which a screen reader reads from a combo box's name.
            name: root.accessibleName.length > 0 ? root.accessibleName + ": " + root.displayText(root.selection)
                                                 : root.displayText(root.selection)
            Accessible.role: Accessible.ComboBox
            // Its value is read from its name alone: a reader keeps a description as it first read
            // it, and would say the value chosen before once the choice changed.
            onActivated: {
                root.isExpanded = !root.isExpanded
                // Opened from the keyboard, the list has it on its chosen row.
                if (root.isExpanded && byKeyboard)
                    Qt.callLater(root.focusChosenRow)
            }
            // Down opens it too, as it opens every combo box of ours.
            Keys.onDownPressed: {
                byKeyboard = true
                if (!root.isExpanded)
                    root.isExpanded = true
                Qt.callLater(root.focusChosenRow)
            }
            // Its rows take the focus themselves: the bus hears the list open and close.
            AccessibleChoiceList {
                control: triggerPress
                expanded: root.isExpanded
            }
        }
    }
    Item {
        id: listHolder
        objectName: "list"
        // Part of the layout: while open it moves what follows down by its height. Shown as soon as
        // it opens, so that its chosen row can take the keyboard before the fade has begun.
        visible: root.isExpanded || opacity > 0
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
                    // A menu item: its own role and checked state are what the bus reads (a
                    // control's C++ sets them as it completes, over constants given here).
                    delegate: MenuItem {
                        id: row
                        required property var modelData
                        readonly property bool isSelected: modelData === root.selection
                        objectName: "option:" + root.displayText(modelData)
                        width: rows.width
                        height: rowText.implicitHeight + 16
                        padding: 0
                        indicator: null
                        arrow: null
                        enabled: root.isExpanded
                        focusPolicy: Qt.StrongFocus
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        Keys.onUpPressed: root.stepRow(row, -1)
                        Keys.onDownPressed: root.stepRow(row, 1)
                        Keys.onEscapePressed: root.foldToTrigger()
                        checkable: true
                        checked: isSelected
                        Accessible.name: root.displayText(modelData)
                        onClicked: {
                            // A pick the owner did not take leaves the row as the selection says.
                            checked = Qt.binding(() => row.isSelected)
                            // Asked first: the row is disabled as the list folds, and its focus
                            // goes with it.
                            if (row.activeFocus)
                                triggerPress.forceActiveFocus(Qt.TabFocusReason)
                            root.selection = row.modelData
                            root.isExpanded = false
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

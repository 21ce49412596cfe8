import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// The compact single-choice picker of the settings pages: a 32-point trigger showing the current
// choice and, while open, a panel under it listing the options (with a search field once a
// searchable list has six or more). Only the trigger and a row close it; the search text survives
// a close from the trigger. Options are distinct values; `displayText` gives each one's text.
Item {
    id: root
    property var options: []
    property var selection
    property var displayText: function(option) { return String(option) }
    property string placeholder: "Select..."
    property real maxHeight: 200
    property bool searchable: false
    property bool isExpanded: false
    property string searchText: ""
    signal selected(var option)

    readonly property bool hovered: hoverHandler.hovered
    readonly property bool showsSearch: searchable && options.length > 5
    readonly property var filteredOptions: {
        if (searchText.length === 0)
            return options
        const needle = searchText.toLocaleLowerCase()
        return options.filter(o => displayText(o).toLocaleLowerCase().indexOf(needle) >= 0)
    }
    readonly property color triggerFill: hovered || isExpanded ? Theme.ploxenBgLight : Theme.ploxenBg850
    readonly property color triggerBorder: isExpanded ? Theme.alpha(Theme.ploxenBlue, 0.5)
                                                      : (hovered ? Theme.ploxenBorder10 : Theme.ploxenBorder5)

    function choose(option) {
        selection = option
        isExpanded = false
        searchText = ""
        selected(option)
    }

    width: 160
    height: 32
    z: isExpanded ? 3000 : 0

    Rectangle {
        objectName: "trigger"
        anchors.fill: parent
        radius: 8
        color: root.triggerFill
        border.width: 1
        border.color: root.triggerBorder
        Text {
            objectName: "triggerText"
            x: 12
            width: parent.width - 24 - chevron.width - 8
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: root.displayText(root.selection)
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Theme.ploxenText
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Symbol {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.down"
            pointSize: 10
            color: Theme.ploxenTextMuted
            rotation: chevronSpring.value
            SpringValue { id: chevronSpring; to: root.isExpanded ? 180 : 0; response: 0.3; dampingFraction: 0.7 }
        }
        HoverHandler { id: hoverHandler }
        TapHandler {
            onTapped: {
                root.isExpanded = !root.isExpanded
                if (root.isExpanded && root.showsSearch)
                    searchInput.forceActiveFocus()
            }
        }
    }

    Rectangle {
        id: panel
        objectName: "panel"
        visible: root.isExpanded
        y: 36
        width: root.width
        height: column.height
        radius: 10
        color: Theme.ploxenBg850
        border.width: 1
        border.color: Theme.ploxenBorder10
        clip: true
        Column {
            id: column
            width: parent.width
            Rectangle {
                objectName: "search"
                visible: root.showsSearch
                width: parent.width
                height: visible ? 32 : 0
                color: Theme.ploxenBg
                Row {
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Symbol { name: "magnifyingglass"; pointSize: 12; color: Theme.ploxenTextMuted; anchors.verticalCenter: parent.verticalCenter }
                    TextInput {
                        id: searchInput
                        objectName: "searchInput"
                        width: panel.width - 20 - 28 - 16
                        text: root.searchText
                        onTextEdited: root.searchText = text
                        font.pixelSize: 12
                        color: Theme.ploxenText
                        clip: true
                        Text {
                            visible: searchInput.text.length === 0
                            text: "Search..."
                            font: searchInput.font
                            color: Theme.ploxenTextMuted
                        }
                    }
                    Symbol {
                        objectName: "clearSearch"
                        visible: root.searchText.length > 0
                        name: "xmark.circle.fill"
                        pointSize: 12
                        color: Theme.ploxenTextMuted
                        anchors.verticalCenter: parent.verticalCenter
                        TapHandler { onTapped: root.searchText = "" }
                    }
                }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.ploxenBorder5 }
            }
            Flickable {
                id: list
                width: parent.width
                height: Math.min(root.maxHeight, rows.height)
                contentHeight: rows.height
                clip: true
                Column {
                    id: rows
                    width: parent.width
                    padding: 4
                    spacing: 2
                    Text {
                        objectName: "noResults"
                        visible: root.filteredOptions.length === 0
                        width: parent.width - 8
                        topPadding: 20
                        bottomPadding: 20
                        horizontalAlignment: Text.AlignHCenter
                        text: "No results"
                        font.pixelSize: 12
                        color: Theme.ploxenTextMuted
                    }
                    Repeater {
                        model: root.filteredOptions
                        delegate: Rectangle {
                            id: row
                            required property var modelData
                            readonly property bool isSelected: modelData === root.selection
                            objectName: "option:" + root.displayText(modelData)
                            width: rows.width - 8
                            height: rowText.implicitHeight + 16
                            radius: 6
                            color: rowHover.hovered ? Theme.ploxenBgLight : (isSelected ? Theme.alpha(Theme.ploxenBlue, 0.08) : "transparent")
                            Text {
                                id: rowText
                                x: 10
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: root.displayText(row.modelData)
                                font.pixelSize: 13
                                font.weight: row.isSelected ? Font.Medium : Font.Normal
                                color: row.isSelected ? Theme.ploxenText : Theme.ploxenTextMuted
                            }
                            Symbol {
                                objectName: "checkmark"
                                visible: row.isSelected
                                anchors.right: parent.right
                                anchors.rightMargin: 10
                                anchors.verticalCenter: parent.verticalCenter
                                name: "checkmark"
                                pointSize: 11
                                color: Theme.ploxenBlue
                            }
                            HoverHandler { id: rowHover }
                            TapHandler { onTapped: root.choose(row.modelData) }
                        }
                    }
                }
            }
        }
    }
}

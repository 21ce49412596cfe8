// The origin filter: one tab per case, each its symbol and title; the selected tab is black on a
// white pill, one pill for the control that springs (response 0.26, damping 0.78) from tab to tab.
import QtQuick
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

Rectangle {
    id: root
    property var tabs: []
    property string selection: "all"
    signal selected(string raw)

    readonly property int selectedIndex: {
        for (let i = 0; i < tabs.length; ++i) {
            if (tabs[i].raw === selection)
                return i
        }
        return -1
    }
    readonly property Item selectedTab: selectedIndex >= 0 && repeater.count === tabs.length ? repeater.itemAt(selectedIndex) : null

    width: row.implicitWidth + 8
    height: row.implicitHeight + 8
    radius: 12
    color: Theme.ploxenBg850

    // The pill's first place is taken at once (a spring's first target is a jump); every change
    // after that slides it.
    SpringValue { id: pillX; response: 0.26; dampingFraction: 0.78 }
    SpringValue { id: pillWidth; response: 0.26; dampingFraction: 0.78 }
    Binding { target: pillX; property: "to"; value: root.selectedTab ? root.selectedTab.x : 0; when: root.selectedTab !== null }
    Binding { target: pillWidth; property: "to"; value: root.selectedTab ? root.selectedTab.width : 0; when: root.selectedTab !== null }

    Rectangle {
        objectName: "selectionPill"
        visible: root.selectedTab !== null
        x: 4 + pillX.value
        y: 4
        width: pillWidth.value
        height: row.height
        radius: 8
        color: "white"
    }

    Row {
        id: row
        x: 4; y: 4
        spacing: 4
        Repeater {
            id: repeater
            model: root.tabs
            delegate: Item {
                id: tab
                required property var modelData
                readonly property bool isSelection: modelData.raw === root.selection
                objectName: "tab_" + modelData.raw
                width: label.implicitWidth + 22
                height: label.implicitHeight + 14
                Row {
                    id: label
                    anchors.centerIn: parent
                    spacing: 6
                    Symbol {
                        objectName: "tabSymbol"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 11; height: 11
                        name: tab.modelData.symbol
                        pointSize: 11
                        color: tab.isSelection ? "black" : Theme.ploxenTextMuted
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: tab.modelData.title
                        font.pixelSize: 13; font.weight: Font.Medium
                        color: tab.isSelection ? "black" : Theme.ploxenTextMuted
                    }
                }
                PloxenPressArea {
                    name: tab.modelData.title
                    Accessible.role: Accessible.PageTab
                    Accessible.checkable: true
                    Accessible.checked: tab.isSelection
                    onActivated: root.selected(tab.modelData.raw)
                }
            }
        }
    }
}

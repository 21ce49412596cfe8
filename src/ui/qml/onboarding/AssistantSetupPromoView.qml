import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// The assistant steps' demo: in the mode "chatOnly" the scripted chat showcase, in the mode
// "expanded" the "Productivity Commands" card over a two-column grid of the promoted features.
// A column at most 500 wide, at the leading edge of the space it is given. It only presents.
Item {
    id: view
    objectName: "assistantSetupPromoView"
    // "chatOnly" or "expanded".
    property string mode: "chatOnly"
    // The showcase's script (DemoScript), in the mode "chatOnly".
    property var showcase: null
    property string keyName: "fn"
    // Icon, title and summary of each promoted feature, in the grid's order; a title names one.
    readonly property var promotedFeatures: [
        { icon: "checklist", title: "Tasks", summary: "Turn quick asks into concrete action items." },
        { icon: "note.text", title: "Notes", summary: "Capture thoughts fast and keep them structured." },
        { icon: "bell.badge.fill", title: "Reminders", summary: "Set reminders in natural language without breaking flow." },
        { icon: "timer", title: "Work timer", summary: "Start focused sessions from one short command." }
    ]

    implicitWidth: column.width
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: Math.min(500, view.width)
        spacing: 18

        Loader {
            objectName: "showcaseLoader"
            active: view.mode === "chatOnly"
            visible: active
            width: column.width
            height: active && item ? item.implicitHeight : 0
            sourceComponent: Component { AssistantChatShowcaseCard { demo: view.showcase; keyName: view.keyName } }
        }

        Loader {
            objectName: "productivityHeaderLoader"
            active: view.mode === "expanded"
            visible: active
            width: column.width
            height: active && item ? item.implicitHeight : 0
            sourceComponent: Component {
                Rectangle {
                    objectName: "productivityHeader"
                    implicitHeight: headerColumn.implicitHeight + 32
                    radius: 16
                    color: Qt.rgba(1, 1, 1, 0.035)
                    Column {
                        id: headerColumn
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 10
                        Row {
                            width: parent.width
                            spacing: 10
                            Symbol { id: gridSymbol; anchors.verticalCenter: parent.verticalCenter; name: "square.grid.2x2.fill"; pointSize: 18; color: Theme.ploxenBlue }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - gridSymbol.width - 10
                                textFormat: Text.PlainText
                                text: "Productivity Commands"
                                color: Theme.ploxenText
                                font.pixelSize: 23
                                font.bold: true
                                wrapMode: Text.WordWrap
                            }
                        }
                        Text {
                            width: parent.width
                            textFormat: Text.PlainText
                            text: "Tasks, notes, reminders, and work timers through command flows."
                            color: Theme.ploxenTextMuted
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }
        }

        Loader {
            objectName: "promoGridLoader"
            active: view.mode === "expanded"
            visible: active
            width: column.width
            height: active && item ? item.implicitHeight : 0
            sourceComponent: Component {
                Grid {
                    id: grid
                    objectName: "promoGrid"
                    columns: 2
                    columnSpacing: 8
                    rowSpacing: 12
                    Repeater {
                        model: view.promotedFeatures
                        AssistantFeaturePromoCard {
                            width: (column.width - grid.columnSpacing) / 2
                            feature: modelData
                        }
                    }
                }
            }
        }
    }
}

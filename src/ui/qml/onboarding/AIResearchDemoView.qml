import QtQuick
import Ploxen.Theme
import Ploxen.Visuals

// The research step's demo: a request pill comes in, three headlines arrive one after another in
// a results box, an AI summary pops in, then the scene clears and plays again. Its script
// (DemoScript) sets the state; this view draws it and starts the script when it shows. Every
// change springs (response 0.4, damping 0.7).
Item {
    id: view
    objectName: "aiResearchDemoView"
    required property var demo
    readonly property var s: demo ? demo.state : ({})
    readonly property string query: s.query || ""
    readonly property bool showResults: s.showResults === true
    readonly property var results: s.results || []
    readonly property bool showSummary: s.showSummary === true
    // What the pill says while it leaves: its last request.
    property string shownQuery: ""
    onQueryChanged: if (query.length > 0) shownQuery = query

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    Component.onCompleted: if (demo) demo.start()

    // Rows follow the script's list: an arriving headline is added alone, the reset takes all.
    ListModel { id: rows }
    onResultsChanged: {
        const next = results
        let keeps = next.length >= rows.count
        for (let i = 0; keeps && i < rows.count; ++i)
            keeps = rows.get(i).headline === next[i]
        if (!keeps)
            rows.clear()
        for (let j = rows.count; j < next.length; ++j)
            rows.append({ headline: next[j] })
    }

    SpringValue { id: pillIn; to: view.query.length > 0 ? 1 : 0; response: 0.4; dampingFraction: 0.7 }
    SpringValue { id: summaryIn; to: view.showSummary ? 1 : 0; response: 0.4; dampingFraction: 0.7 }

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 24

        // The request: grows with its text, scales and fades in and out.
        Rectangle {
            objectName: "queryPill"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: view.query.length > 0 || pillIn.value > 0.001
            width: pillRow.implicitWidth + 32
            height: pillRow.implicitHeight + 20
            radius: 20
            color: Theme.ploxenBg850
            opacity: Math.min(1, Math.max(0, pillIn.value))
            scale: Math.max(0.00001, pillIn.value)
            Row {
                id: pillRow
                anchors.centerIn: parent
                spacing: 8
                Symbol { anchors.verticalCenter: parent.verticalCenter; name: "sparkles"; pointSize: 14; color: Theme.ploxenAccent }
                Text {
                    objectName: "queryText"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: view.shownQuery
                    color: Theme.ploxenText
                    font.pixelSize: 14
                    font.weight: Font.Medium
                }
            }
        }

        // The headlines, 280 wide inside 16 of padding; empty, the box is 312 by 32.
        Rectangle {
            id: resultsBox
            objectName: "resultsCard"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: view.showResults || opacity > 0
            width: 280 + 32
            height: resultsList.height + 32
            radius: 12
            color: Theme.ploxenBg850
            border.width: 1
            border.color: Theme.alpha(Theme.ploxenBorder, 0.2)
            opacity: view.showResults ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
            ListView {
                id: resultsList
                objectName: "resultRows"
                x: 16
                y: 16
                width: 280
                height: contentHeight
                interactive: false
                spacing: 8
                model: rows
                delegate: Row {
                    objectName: "resultRow"
                    spacing: 8
                    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 6; height: 6; radius: 3; color: Theme.ploxenBlue }
                    Text {
                        objectName: "resultHeadline"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 280 - 14
                        textFormat: Text.PlainText
                        text: model.headline
                        color: Theme.ploxenTextMuted
                        font.pixelSize: 12
                        wrapMode: Text.WordWrap
                    }
                }
                // A headline fades in from the leading edge, and out the same way.
                add: Transition {
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 400; easing.type: Easing.OutCubic }
                    NumberAnimation { property: "x"; from: -24; to: 0; duration: 400; easing.type: Easing.OutBack; easing.overshoot: 0.8 }
                }
                remove: Transition {
                    NumberAnimation { property: "opacity"; to: 0; duration: 300 }
                    NumberAnimation { property: "x"; to: -24; duration: 300; easing.type: Easing.InOutQuad }
                }
            }
        }

        Rectangle {
            objectName: "summaryCard"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: view.showSummary || summaryIn.value > 0.001
            width: 280 + 32
            height: summaryColumn.implicitHeight + 32
            radius: 12
            color: Theme.ploxenBg850
            border.width: 1
            border.color: Theme.alpha(Theme.ploxenGreen, 0.3)
            opacity: Math.min(1, Math.max(0, summaryIn.value))
            scale: Math.max(0.00001, summaryIn.value)
            Column {
                id: summaryColumn
                x: 16
                y: 16
                width: 280
                spacing: 8
                Row {
                    spacing: 8
                    Symbol { anchors.verticalCenter: parent.verticalCenter; name: "doc.text.fill"; pointSize: 14; color: Theme.ploxenGreen }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("AI Summary")
                        color: Theme.ploxenText
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                }
                Text {
                    objectName: "summaryText"
                    width: parent.width
                    text: qsTr("Latest AI developments focus on efficiency and accessibility...")
                    color: Theme.ploxenTextMuted
                    font.pixelSize: 11
                    wrapMode: Text.WordWrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }
        }
    }
}

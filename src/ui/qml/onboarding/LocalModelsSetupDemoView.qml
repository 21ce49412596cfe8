import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// The model step's choice: the two local models (a click chooses and loads one), the chosen one's
// status chip, its progress or error, and a line saying what Continue still waits for. The step
// prepares what the route needs by itself: there is no download button. Binds to `setup`
// (LocalModelsSetupStep).
Column {
    id: root
    required property var setup
    spacing: 14

    Rectangle {
        objectName: "modelsCard"
        width: Math.min(460, root.width)
        height: models.implicitHeight + 28
        radius: 12
        color: Theme.lightMode ? Qt.rgba(0, 0, 0, 0.03) : Qt.rgba(1, 1, 1, 0.03)
        Column {
            id: models
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 8
            Item {
                width: parent.width
                height: Math.max(header.implicitHeight, modelChip.implicitHeight)
                Text {
                    id: header
                    anchors { left: parent.left; verticalCenter: parent.verticalCenter; right: modelChip.left; rightMargin: 8 }
                    text: "Local intelligence model"
                    color: Theme.ploxenText
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    wrapMode: Text.WordWrap
                }
                StatusChip {
                    id: modelChip
                    objectName: "modelChip"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    text: root.setup.chipText
                    role: root.setup.chipRole
                }
            }
            // The rows stay in place as the choice and the statuses change: the model chosen from
            // the keyboard keeps the focus.
            PloxenKeyedListModel { id: modelRows }
            Connections {
                target: root.setup
                function onChanged() { modelRows.sync(root.setup.models) }
            }
            Component.onCompleted: modelRows.sync(root.setup.models)
            Repeater {
                model: modelRows
                AbstractButton {
                    id: row
                    readonly property var modelData: model
                    objectName: "modelRow"
                    width: models.width
                    implicitHeight: rowTexts.implicitHeight + 20
                    Accessible.name: modelData.name
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: root.setup.selectModel(modelData.id)
                    background: Rectangle {
                        radius: 10
                        color: modelData.selected ? Theme.alpha(Theme.ploxenBlue, 0.12)
                                                  : (Theme.lightMode ? Qt.rgba(0, 0, 0, 0.03) : Qt.rgba(1, 1, 1, 0.03))
                        border.width: row.KeyboardLook.shown ? 2 : 1
                        border.color: row.KeyboardLook.shown ? Theme.ploxenBlue
                                      : modelData.selected ? Theme.alpha(Theme.ploxenBlue, 0.4)
                                                           : (Theme.lightMode ? Qt.rgba(0, 0, 0, 0.08) : Qt.rgba(1, 1, 1, 0.08))
                    }
                    contentItem: Item {
                        Column {
                            id: rowTexts
                            x: 12
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 24 - (check.visible ? check.width + 8 : 0)
                            spacing: 2
                            Text {
                                objectName: "modelName"
                                textFormat: Text.PlainText
                                text: modelData.name
                                color: Theme.ploxenText
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                            }
                            Text {
                                width: parent.width
                                textFormat: Text.PlainText
                                text: modelData.subtitle
                                color: Theme.ploxenTextMuted
                                font.pixelSize: 11
                                elide: Text.ElideRight
                            }
                        }
                        Symbol {
                            id: check
                            visible: modelData.selected
                            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                            name: "checkmark.circle.fill"
                            pointSize: 16
                            color: Theme.ploxenBlue
                        }
                    }
                }
            }
        }
    }

    // The chosen model's progress, or why it failed.
    Rectangle {
        objectName: "modelProgress"
        visible: root.setup.showsProgress
        width: Math.min(460, root.width)
        height: 4
        radius: 2
        color: Theme.alpha(Theme.ploxenBlue, 0.2)
        Rectangle {
            width: parent.width * Math.max(0, Math.min(1, root.setup.progress))
            height: parent.height
            radius: 2
            color: Theme.ploxenBlue
        }
    }
    Text {
        objectName: "modelProgressCaption"
        visible: root.setup.showsProgress
        textFormat: Text.PlainText
        text: root.setup.progressCaption
        color: Theme.ploxenTextMuted
        font.family: "monospace"
        font.pixelSize: 11
    }
    Row {
        visible: root.setup.errorLine.length > 0
        width: Math.min(460, root.width)
        spacing: 8
        Symbol {
            name: "exclamationmark.triangle.fill"
            pointSize: 12
            color: Theme.ploxenRed
        }
        Text {
            objectName: "modelError"
            width: parent.width - 20
            textFormat: Text.PlainText
            text: root.setup.errorLine
            color: Theme.ploxenRed
            font.pixelSize: 11
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
    Row {
        objectName: "readinessHint"
        topPadding: 4
        width: Math.min(460, root.width)
        spacing: 6
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: root.setup.hintReady ? "checkmark.seal.fill" : "arrow.down.circle"
            pointSize: 12
            color: root.setup.hintReady ? Theme.ploxenGreen : Theme.ploxenBlue
        }
        Text {
            objectName: "readinessText"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 20
            textFormat: Text.PlainText
            text: root.setup.hint
            color: Theme.ploxenTextMuted
            font.pixelSize: 12
            font.weight: Font.DemiBold
            wrapMode: Text.WordWrap
        }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls

// A meeting's whole summary or key-point document as a page: the title with its context chip,
// then the sections (the overview paragraphs, titled bullet blocks, bullets, action items grouped
// by priority), or the plain text when the meeting has no document. Read only; the texts can be
// selected and copied. `document` comes from MeetingScreenController.document.
Flickable {
    id: view
    property var document: ({})
    readonly property var page: document.page
    contentHeight: column.height + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    function accent(priority) {
        return priority === "high" ? Theme.ploxenCyan : (priority === "medium" ? Theme.ploxenGreen : Theme.ploxenBlue)
    }

    component Paragraph: TextEdit {
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        activeFocusOnPress: false
        wrapMode: TextEdit.Wrap
        font.pixelSize: 15
        color: Theme.ploxenText
        selectionColor: Theme.alpha(Theme.ploxenCyan, 0.35)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    component BulletRows: Column {
        id: bullets
        property var items: []
        spacing: 12
        Repeater {
            model: bullets.items
            delegate: Row {
                required property var modelData
                width: bullets.width
                spacing: 10
                Rectangle {
                    y: 7
                    width: 7
                    height: 7
                    radius: 3.5
                    gradient: MeetingAurora {}
                }
                Column {
                    width: parent.width - 17
                    spacing: 4
                    Paragraph { width: parent.width; text: modelData.headline; font.weight: Font.DemiBold }
                    Paragraph {
                        visible: modelData.detail !== ""
                        width: parent.width
                        text: modelData.detail
                        font.pixelSize: 14
                        color: Theme.ploxenTextMuted
                    }
                }
            }
        }
    }

    Column {
        id: column
        x: 24
        y: 24
        width: view.width - 48
        spacing: 22

        // The header: the title and, when it holds a character, the context chip.
        Column {
            visible: view.page !== undefined
            width: parent.width
            spacing: 8
            PloxenText {
                objectName: "meetingDocumentTitle"
                width: parent.width
                text: view.page ? view.page.title : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 26
                font.bold: true
                color: Theme.ploxenText
            }
            Rectangle {
                visible: view.page !== undefined && view.page.contextLine !== ""
                width: Math.min(parent.width, contextText.implicitWidth + 24)
                height: contextText.implicitHeight + 14
                radius: 10
                color: Qt.rgba(1, 1, 1, 0.05)
                border.width: 1
                border.color: Theme.ploxenBorder10
                PloxenText {
                    id: contextText
                    x: 12
                    y: 7
                    width: parent.width - 24
                    text: view.page ? view.page.contextLine : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.ploxenTextMuted
                }
            }
        }

        Repeater {
            model: view.page ? view.page.sections : []
            delegate: Column {
                id: section
                required property var modelData
                required property int index
                objectName: "meetingDocumentSection" + index
                width: column.width
                spacing: 10
                PloxenText {
                    text: section.modelData.title
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    font.capitalization: Font.AllUppercase
                    font.letterSpacing: 1.1
                    color: Theme.ploxenCyan
                }
                // The overview: plain paragraphs, and a heading the model wrote as a heading.
                Column {
                    visible: section.modelData.paragraphs !== undefined
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: section.modelData.paragraphs !== undefined ? section.modelData.paragraphs : []
                        delegate: Paragraph {
                            required property var modelData
                            required property int index
                            objectName: "meetingDocumentParagraph" + index
                            width: parent.width
                            text: modelData.text
                            font.weight: modelData.heading ? Font.DemiBold : Font.Normal
                            font.pixelSize: modelData.heading ? 16 : 15
                        }
                    }
                }
                BulletRows {
                    visible: section.modelData.items !== undefined
                    width: parent.width
                    items: section.modelData.items !== undefined ? section.modelData.items : []
                }
                Column {
                    visible: section.modelData.blocks !== undefined
                    width: parent.width
                    spacing: 16
                    Repeater {
                        model: section.modelData.blocks !== undefined ? section.modelData.blocks : []
                        delegate: Column {
                            required property var modelData
                            width: parent.width
                            spacing: 10
                            PloxenText {
                                width: parent.width
                                text: modelData.title
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: 16
                                font.weight: Font.DemiBold
                                color: Theme.ploxenText
                            }
                            BulletRows { width: parent.width; items: modelData.items }
                        }
                    }
                }
                Column {
                    visible: section.modelData.groups !== undefined
                    width: parent.width
                    spacing: 16
                    Repeater {
                        model: section.modelData.groups !== undefined ? section.modelData.groups : []
                        delegate: Column {
                            id: group
                            required property var modelData
                            width: parent.width
                            spacing: 12
                            Row {
                                spacing: 8
                                Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 8; height: 8; radius: 4; color: view.accent(group.modelData.priority) }
                                PloxenText {
                                    text: group.modelData.title
                                    textFormat: Text.PlainText
                                    font.pixelSize: 16
                                    font.weight: Font.DemiBold
                                    color: Theme.ploxenText
                                }
                            }
                            Repeater {
                                model: group.modelData.items
                                delegate: Row {
                                    required property var modelData
                                    width: group.width
                                    spacing: 10
                                    Rectangle { y: 2; width: 4; height: 30; radius: 4; color: Theme.alpha(view.accent(group.modelData.priority), 0.9) }
                                    Column {
                                        width: parent.width - 14
                                        spacing: 4
                                        Paragraph { width: parent.width; text: modelData.headline; font.weight: Font.DemiBold }
                                        Paragraph {
                                            visible: modelData.detail !== ""
                                            width: parent.width
                                            text: modelData.detail
                                            font.pixelSize: 14
                                            color: Theme.ploxenTextMuted
                                        }
                                        Rectangle {
                                            visible: modelData.owner !== ""
                                            width: ownerText.implicitWidth + 18
                                            height: ownerText.implicitHeight + 8
                                            radius: height / 2
                                            color: Theme.alpha(view.accent(group.modelData.priority), 0.12)
                                            PloxenText {
                                                id: ownerText
                                                anchors.centerIn: parent
                                                text: modelData.owner
                                                textFormat: Text.PlainText
                                                font.pixelSize: 12
                                                font.weight: Font.DemiBold
                                                color: view.accent(group.modelData.priority)
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        // No document: the plain text, or the empty line.
        Paragraph {
            objectName: "meetingDocumentFallback"
            visible: view.page === undefined && (view.document.fallback || "") !== ""
            width: parent.width
            text: view.document.fallback || ""
            font.pixelSize: 14
        }
        PloxenText {
            visible: view.page === undefined && (view.document.fallback || "") === ""
            text: view.document.emptyText || ""
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.ploxenTextMuted
        }
    }
}

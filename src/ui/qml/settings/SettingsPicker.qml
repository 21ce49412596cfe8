import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Controls
import Ploxen.Visuals

// A menu-style picker of the settings rows: `options` are {value, title} (or {value, title,
// detail}); it shows the option whose value is `value` (or `placeholder`), and a pick only
// reports `picked(value)`: the owner's value decides what it shows afterwards. Its list leaves the
// focus with the box, whose keys walk it (PloxenComboBox).
PloxenComboBox {
    id: picker
    property var options: []
    property var value
    property string placeholder: "Select..."
    property real panelWidth: width
    signal picked(var value)

    implicitWidth: 180
    implicitHeight: 30
    model: options
    textRole: "title"
    valueRole: "value"
    // From the options and the value (a JS array has no roles the combo box could look up early).
    readonly property int valueIndex: {
        for (let i = 0; i < options.length; ++i) {
            if (options[i].value === value)
                return i
        }
        return -1
    }
    currentIndex: valueIndex
    displayText: valueIndex >= 0 ? options[valueIndex].title : placeholder
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.55
    // Named for a screen reader as every combo box of ours is: the name its row gives it, then
    // what it shows ("Translate: Right Ctrl + Super").
    onActivated: (index) => {
        const chosen = options[index].value
        currentIndex = Qt.binding(() => picker.valueIndex)
        // Told once the box has closed its list: an owner that makes its rows anew on a pick would
        // otherwise destroy the box in the middle of its own key or click.
        Qt.callLater(function() { picker.picked(chosen) })
    }

    contentItem: Text {
        leftPadding: 12
        rightPadding: 28
        textFormat: Text.PlainText
        text: picker.displayText
        font.pixelSize: 12
        font.weight: Font.Medium
        color: Theme.ploxenText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: Symbol {
        x: picker.width - width - 12
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron.up.chevron.down"
        pointSize: 10
        color: Theme.ploxenTextMuted
        opacity: picker.popup.visible ? 0.6 : 1
    }
    background: Rectangle {
        radius: 8
        color: Theme.ploxenBgLight
        border.width: picker.visualFocus ? 2 : 1
        border.color: picker.visualFocus ? Theme.ploxenBlue : Theme.ploxenBorder5
    }
    delegate: ItemDelegate {
        id: option
        required property var modelData
        required property int index
        // Its row draws the title; a screen reader and a look for it by name read it here.
        objectName: "option:" + option.modelData.title
        Accessible.name: option.modelData.title
        width: picker.panelWidth - 8
        height: 32
        highlighted: picker.highlightedIndex === index
        contentItem: Row {
            spacing: 8
            Text {
                width: 14
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: option.index === picker.currentIndex ? "✓" : ""
                color: Theme.ploxenAccent
                font.pixelSize: 12
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: option.width - 40
                textFormat: Text.PlainText
                text: option.modelData.title
                font.pixelSize: 12
                color: Theme.ploxenText
                elide: Text.ElideRight
            }
        }
        background: Rectangle {
            radius: 6
            color: option.highlighted || option.hovered ? Theme.ploxenSidebarHover : "transparent"
        }
    }
    popup: Popup {
        y: picker.height + 4
        x: picker.width - width
        width: picker.panelWidth
        height: Math.min(contentItem.implicitHeight + 8, 260)
        padding: 4
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: picker.popup.visible ? picker.delegateModel : null
            currentIndex: picker.highlightedIndex
            ScrollIndicator.vertical: ScrollIndicator {}
        }
        background: Rectangle {
            radius: 10
            color: Theme.ploxenBg850
            border.width: 1
            border.color: Theme.alpha(Theme.ploxenText, 0.1)
        }
    }
}

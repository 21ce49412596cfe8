import QtQuick
import QtQuick.Window
import "dictionary"

// The main window's frame: a navigation column and the selected section's page. Sections
// without a page yet show which section was asked for, so that navigation can be seen working. It can go full screen (F11 or Ctrl+Meta+F toggles)
// and, like any ordinary window, moves only by its title bar, never by dragging its background.
Window {
    id: root
    // "home", "notes", "reminders", "assistant", "workTimer" or "dictionary".
    property string section: "home"
    // The note or reminder to open in that section; empty for none.
    property string selectedItemId: ""
    // Retries a research history question: `researchRetry.retryAnswer(question)` returns a request
    // id; the answer comes later through its `answerRetried(requestId, answer)` signal, a failure
    // through `answerRetryFailed(requestId, message)`. Set by the application.
    property QtObject researchRetry: null
    // The dictionary page's model (a DictionaryPageModel), set by the application; without one the
    // section has no page.
    property QtObject dictionaryPage: null
    readonly property color ploxenBg: "#111216"

    // Shows a section's page (the navigation's entries call it).
    function openSection(name) {
        selectedItemId = ""
        section = name
    }

    // Full screen and back to the size it had before.
    function toggleFullScreen() {
        visibility = visibility === Window.FullScreen ? Window.Windowed : Window.FullScreen
    }

    title: "Ploxen"
    width: 1200
    height: 800
    minimumWidth: 1040
    minimumHeight: 720
    visible: false
    color: ploxenBg
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowSystemMenuHint | Qt.WindowMinMaxButtonsHint
           | Qt.WindowCloseButtonHint | Qt.WindowFullscreenButtonHint

    Shortcut {
        sequences: ["F11", "Ctrl+Meta+F"]
        onActivated: root.toggleFullScreen()
    }

    Column {
        id: navigation
        objectName: "navigation"
        width: 200
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; topMargin: 20 }
        spacing: 4

        Repeater {
            model: [
                { section: "home", title: "Home" },
                { section: "notes", title: "Notes" },
                { section: "reminders", title: "Reminders" },
                { section: "assistant", title: "Assistant" },
                { section: "workTimer", title: "Work timer" },
                { section: "dictionary", title: "Dictionary" }
            ]
            delegate: Rectangle {
                required property var modelData
                objectName: "nav_" + modelData.section
                x: 10
                width: navigation.width - 20
                height: 32
                radius: 8
                color: root.section === modelData.section ? "#24262c" : (navArea.containsMouse ? "#1b1c21" : "transparent")
                Text {
                    anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                    text: modelData.title
                    color: root.section === modelData.section ? "#f4f4f6" : "#a8a9b0"
                    font.pixelSize: 13
                    font.weight: root.section === modelData.section ? Font.DemiBold : Font.Normal
                }
                MouseArea {
                    id: navArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: root.openSection(modelData.section)
                }
            }
        }
    }

    Item {
        id: content
        anchors { left: navigation.right; right: parent.right; top: parent.top; bottom: parent.bottom }

        Loader {
            id: dictionaryLoader
            objectName: "dictionaryPageLoader"
            anchors.fill: parent
            active: root.section === "dictionary" && root.dictionaryPage !== null
            sourceComponent: Component {
                DictionaryPage {
                    page: root.dictionaryPage
                    // Enters scaling up from 0.98 with a fade.
                    scale: 0.98
                    opacity: 0
                    Component.onCompleted: { scale = 1; opacity = 1 }
                    Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
                    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
                }
            }
        }

        Text {
            anchors.centerIn: parent
            visible: !dictionaryLoader.active
            color: "#e8e8ec"
            font.pixelSize: 18
            text: root.selectedItemId.length > 0 ? root.section + " · " + root.selectedItemId : root.section
        }
    }
}

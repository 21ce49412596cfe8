import QtQuick
import Ploxen.Theme
import Ploxen.Controls

// What the application does, as five feature rows under a title.
Item {
    id: root
    implicitWidth: 560
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; leftMargin: 48; rightMargin: 48 }
        spacing: 32
        PloxenText {
            objectName: "featuresTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "What Ploxen Can Do"
            color: Theme.ploxenText
            font.pixelSize: 24
            font.weight: Font.Bold
        }
        Column {
            width: parent.width
            spacing: 16
            Repeater {
                objectName: "featureRows"
                model: [
                    { icon: "waveform", title: "Voice to Text", description: "Speak naturally and watch your words appear instantly" },
                    { icon: "sparkles", title: "AI Polish", description: "Grammar correction and text refinement powered by AI" },
                    { icon: "scissors", title: "Remove Filler Words", description: "Automatically cleans up 'um', 'uh', and 'you know'" },
                    { icon: "book.fill", title: "Personal Dictionary", description: "Teach Ploxen your names, terms, and jargon" },
                    { icon: "keyboard", title: "Global Hotkey", description: "Activate Ploxen from anywhere with a keyboard shortcut" }
                ]
                OnboardingFeatureRow {
                    width: parent.width
                    icon: modelData.icon
                    title: modelData.title
                    description: modelData.description
                }
            }
        }
    }
}

import QtQuick

// The "Local LLM" card of the transcription page: the on-device model rows in a titled section.
SettingsSection {
    id: section

    // The page's local model rows model; the card stays empty without one.
    property QtObject localModels: null

    objectName: "localLLMCard"
    visible: section.localModels !== null
    title: "Local LLM"

    Loader {
        width: parent.width
        active: section.localModels !== null
        height: item ? item.implicitHeight : 0
        sourceComponent: LocalLLMSettingsRows { localModels: section.localModels }
    }
}

import QtQuick
import QtQuick.Controls
import Ploxen.Theme
import Ploxen.Visuals

// The Performance tab of "More settings": memory, clean-up, cache, history export, feedback and
// the onboarding flow switch. `page` is the PerformanceContentModel.
Column {
    id: performance
    required property var page
    readonly property var values: page.values
    // The platform's orange and red for the two high memory levels.
    readonly property color systemOrange: "#ff9f0a"
    readonly property color systemRed: "#ff453a"
    readonly property color levelColor: page.memoryLevel === "critical" ? systemRed
                                        : page.memoryLevel === "warning" ? systemOrange
                                        : page.memoryLevel === "normal" ? Theme.ploxenCyan : Theme.ploxenGreen
    width: parent ? parent.width : 600
    spacing: 16

    Component.onCompleted: page.shown()

    component WideButton: AbstractButton {
        id: wide
        property string symbol
        property color tint: Theme.ploxenCyan
        width: parent ? parent.width : 0
        focusPolicy: Qt.StrongFocus
        Accessible.name: text
        Keys.onReturnPressed: clicked()
        leftPadding: 16
        rightPadding: 16
        topPadding: 14
        bottomPadding: 14
        contentItem: Item {
            implicitHeight: Math.max(label.implicitHeight, 16)
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 28
                textFormat: Text.PlainText
                text: wide.text
                font.pixelSize: 13
                font.weight: Font.Medium
                color: wide.tint
                elide: Text.ElideRight
            }
            Symbol {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: wide.symbol
                pointSize: 12
                color: wide.tint
            }
        }
        background: Rectangle {
            radius: 12
            color: wide.hovered ? Theme.ploxenSidebarHover : "transparent"
            border.width: wide.visualFocus ? 2 : 0
            border.color: Theme.ploxenBlue
        }
    }

    SettingsSection {
        title: "Memory Status"
        SettingsGroupCard {
            SettingsRow {
                title: "Current Usage"
                subtitle: performance.page.memoryMessage
                subtitleColor: performance.levelColor
                trailing: Text {
                    objectName: "memoryUsage"
                    textFormat: Text.PlainText
                    text: performance.page.memoryUsage
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: performance.levelColor
                }
            }
        }
    }

    SettingsSection {
        title: "Memory Management"
        SettingsGroupCard {
            SettingsToggle {
                title: "Auto Cleanup"
                subtitle: "Automatically free memory when idle"
                checked: performance.values.autoCleanup
                onToggled: (on) => performance.page.set("autoCleanup", on)
            }
            SettingsRow {
                title: "History Limit"
                subtitle: performance.page.historyLimitCaption
                trailing: SpinBox {
                    id: limit
                    objectName: "historyLimit"
                    Accessible.name: "History limit"
                    from: 20
                    to: 500
                    stepSize: 10
                    editable: false
                    focusPolicy: Qt.StrongFocus
                    value: performance.values.historyRetentionLimit
                    // Only a step the user took is written: a stored value outside the range
                    // stays as it is until then.
                    onValueModified: {
                        const wanted = value
                        value = Qt.binding(() => performance.values.historyRetentionLimit)
                        performance.page.set("historyRetentionLimit", wanted)
                    }
                    implicitWidth: 110
                    implicitHeight: 28
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: limit.textFromValue(limit.value, limit.locale)
                        font.pixelSize: 12
                        color: Theme.ploxenText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 8
                        color: Theme.ploxenBgLight
                        border.width: limit.visualFocus ? 2 : 1
                        border.color: limit.visualFocus ? Theme.ploxenBlue : Theme.ploxenBorder5
                    }
                }
            }
        }
    }

    SettingsSection {
        title: "Cache Management"
        SettingsGroupCard {
            SettingsRow {
                title: "Cache Size"
                subtitle: "Saved recordings and temporary files"
                trailing: Text {
                    objectName: "cacheSize"
                    textFormat: Text.PlainText
                    text: performance.page.cacheSize
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.ploxenText
                }
            }
            Item {
                width: parent.width
                height: clearCaches.implicitHeight
                WideButton {
                    id: clearCaches
                    objectName: "clearAllCaches"
                    text: "Clear All Caches"
                    symbol: "trash"
                    tint: Theme.alpha(performance.systemRed, 0.9)
                    onClicked: clearConfirmation.open()
                }
            }
        }
    }

    SettingsSection {
        title: "History Export"
        SettingsGroupCard {
            Item {
                width: parent.width
                height: exportButton.implicitHeight
                WideButton {
                    id: exportButton
                    objectName: "exportHistory"
                    text: performance.page.showExportSuccess ? "Exported Successfully!" : "Export History to File"
                    symbol: performance.page.showExportSuccess ? "checkmark.circle.fill" : "square.and.arrow.up"
                    tint: performance.page.showExportSuccess ? Theme.ploxenGreen : Theme.ploxenCyan
                    onClicked: performance.page.exportHistory()
                }
            }
        }
    }

    SettingsSection {
        objectName: "feedbackSection"
        visible: performance.page.feedback !== null
        title: "Give Feedback"
        SettingsGroupCard {
            Loader {
                width: parent.width
                height: item ? item.implicitHeight : 0
                Component.onCompleted: {
                    if (performance.page.feedback)
                        setSource("qrc:/qml/account/FeedbackForm.qml", { feedback: performance.page.feedback })
                }
            }
        }
    }

    SettingsSection {
        title: "Feature Flags"
        SettingsGroupCard {
            SettingsToggle {
                title: "Use Onboarding V2"
                subtitle: "Switch between the current multi-step onboarding flow and the legacy onboarding"
                checked: performance.values.useOnboardingV2
                onToggled: (on) => performance.page.set("useOnboardingV2", on)
            }
        }
    }

    SettingsConfirmation {
        id: clearConfirmation
        objectName: "clearCachesConfirmation"
        title: "Clear All Caches?"
        message: "Saved recordings, cached responses and downloaded model files other than the ones in use are deleted."
        confirmText: "Clear"
        destructive: true
        onConfirmed: performance.page.clearAllCaches()
    }
}

import QtQuick

// A one-point rule across the available width.
Rectangle {
    color: Qt.rgba(229 / 255, 229 / 255, 229 / 255, 1)
    implicitHeight: 1
    height: implicitHeight
}

import QtQuick
import QtQuick.Shapes
import Ploxen.Theme

// Behind the meeting panel: the meeting base fading into the page base from the top leading
// corner, with two faint grey glows in opposite corners.
Item {
    id: ambient

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.ploxenHomeMeetingBase }
            GradientStop { position: 1; color: Theme.ploxenPageBase }
        }
    }
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: 0; centerY: 0; centerRadius: 520
                focalX: 0; focalY: 0; focalRadius: 55
                GradientStop { position: 0; color: Qt.rgba(25 / 255, 25 / 255, 25 / 255, 0.021) }
                GradientStop { position: 1; color: "transparent" }
            }
            PathSvg { path: "M 0 0 L " + ambient.width + " 0 L " + ambient.width + " " + ambient.height + " L 0 " + ambient.height + " Z" }
        }
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: ambient.width; centerY: ambient.height; centerRadius: 560
                focalX: ambient.width; focalY: ambient.height; focalRadius: 60
                GradientStop { position: 0; color: Qt.rgba(22 / 255, 22 / 255, 22 / 255, 0.019) }
                GradientStop { position: 1; color: "transparent" }
            }
            PathSvg { path: "M 0 0 L " + ambient.width + " 0 L " + ambient.width + " " + ambient.height + " L 0 " + ambient.height + " Z" }
        }
    }
}

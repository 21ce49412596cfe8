import QtQuick
import Ploxen.Theme

// The meeting views' accent, shared by the key-point and bullet dots of the meeting screens and
// of the saved-meeting cards: leading to trailing, cyan into green into blue, faint.
Gradient {
    orientation: Gradient.Horizontal
    GradientStop { position: 0; color: Theme.alpha(Theme.ploxenCyan, 0.24) }
    GradientStop { position: 1 / 3; color: Theme.alpha(Theme.ploxenCyan, 0.16) }
    GradientStop { position: 2 / 3; color: Theme.alpha(Theme.ploxenGreen, 0.12) }
    GradientStop { position: 1; color: Theme.alpha(Theme.ploxenBlue, 0.14) }
}

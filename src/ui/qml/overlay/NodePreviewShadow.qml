import QtQuick
import Qt5Compat.GraphicalEffects
import Ploxen.Theme

// The accent-coloured shadow of a NodePreviewCard (`preview`) under the pointer. In a file of its
// own, loaded by address only where shader effects render: importing the graphical effects loads
// their shader compiler, about 7 MB of memory, in a process that would never draw one.
DropShadow {
    property Item preview
    property Item card
    source: card
    color: preview ? Theme.alpha(preview.accent, 0.25) : "transparent"
    radius: 14
    samples: 29
    verticalOffset: 6
    transparentBorder: true
}

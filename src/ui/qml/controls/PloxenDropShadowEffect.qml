import QtQuick
import Qt5Compat.GraphicalEffects

// The drop shadow drawn for a PloxenShadow (`shadow`). In a file of its own, loaded by address
// only where shader effects render: importing the graphical effects loads their shader compiler,
// whose tables alone hold about 7 MB of memory, in a process that would never draw one.
DropShadow {
    property Item shadow
    source: shadow ? shadow.source : null
    color: shadow ? shadow.color : "transparent"
    radius: shadow ? shadow.radius : 0
    samples: Math.ceil(radius) * 2 + 1
    horizontalOffset: shadow ? shadow.xOffset : 0
    verticalOffset: shadow ? shadow.yOffset : 0
    transparentBorder: true
}
